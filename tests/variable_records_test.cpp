// The compact records the engine reads say, field by field, what the written
// catalogue rows say: every text read back through the pool, every list
// through its side table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "variables/catalogue.hpp"

namespace veltra::variables {
namespace {

// An absent text becomes nullopt, so an optional field is compared by whether it is present, not
// only by its characters.
std::optional<std::string_view> Optional(VarText text) {
    if (!text.present()) return std::nullopt;
    return kVariableView.Text(text);
}

// Compares only as many slots as the written list has.
void ExpectSameActions(const ActionList& written, const std::array<VarText, 2>& compact) {
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(kVariableView.Text(compact[i]), written[i]);
}

TEST(VariableRecordsTest, EveryRecordSaysWhatItsRowSays) {
    // Records and rows are parallel: the record at index i is compared with the row at the same
    // index.
    ASSERT_EQ(kVariableRecords.size(), kVariables.size());
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
        const VariableRow& row = kVariables[i];
        const VariableRecord& record = kVariableRecords[i];
        SCOPED_TRACE(std::string(row.name));
        const auto& view = kVariableView;

        EXPECT_EQ(view.Text(record.name), row.name);
        EXPECT_EQ(Optional(record.label), row.label);
        EXPECT_EQ(Optional(record.help), row.help);
        ASSERT_EQ(record.steps.count(), row.steps.count);
        for (std::size_t s = 0; s < row.steps.count; ++s) EXPECT_EQ(record.steps[s], row.steps.steps[s]);
        EXPECT_EQ(record.classes, row.classes);
        EXPECT_EQ(record.handling, row.handling);

        EXPECT_EQ(record.validityShape, row.validity.shape);
        // Conditions are compared by the address of their node data: the view must hand back the
        // very node array the row holds.
        EXPECT_EQ(view.Condition(record.validityGuard).nodes().data(), row.validity.guard.nodes().data());
        EXPECT_EQ(view.Condition(record.validityTest).nodes().data(), row.validity.test.nodes().data());

        EXPECT_EQ(record.unitShape, row.unit.shape);
        if (row.unit.shape != Unit::Shape::None) {
            // unitText holds the constant text for a constant unit and the selector's name
            // otherwise.
            const auto expected = row.unit.shape == Unit::Shape::Constant ? row.unit.text : row.unit.selector;
            EXPECT_EQ(view.Text(record.unitText), expected);
        }
        const auto cases = view.Texts(record.unitCases);
        ASSERT_EQ(cases.size(), row.unit.cases.texts.size());
        for (std::size_t c = 0; c < cases.size(); ++c) EXPECT_EQ(view.Text(cases[c]), row.unit.cases.texts[c]);

        const auto& actions = view.Actions(record.actions);
        ExpectSameActions(row.actions.preEdit, actions.preEdit);
        ExpectSameActions(row.actions.postEdit, actions.postEdit);
        ExpectSameActions(row.actions.postRead, actions.postRead);

        const auto& type = row.type;
        const auto& details = view.Details(record.details);
        EXPECT_EQ(record.kind, type.kind);
        EXPECT_EQ(record.size, type.size);
        EXPECT_EQ(record.largest, type.largest);
        EXPECT_EQ(Optional(details.displayFormat), type.displayFormat);
        EXPECT_EQ(Optional(details.editFormat), type.editFormat);
        EXPECT_EQ(view.Text(details.indexedArray), type.indexedArray);
        // Each number is compared by variant type as well as value, so 100 held as I2 and 100 held
        // as R8 would differ.
        for (const auto& [compact, written] : {std::pair{details.min, type.min}, std::pair{details.max, type.max},
                                               std::pair{details.scaling, type.scaling}}) {
            ASSERT_EQ(compact.has_value(), written.has_value());
            if (written) {
                EXPECT_EQ(compact->as, written->as);
                EXPECT_EQ(compact->value, written->value);
            }
        }

        const auto steps = view.EnumSteps(record.enumSteps);
        ASSERT_EQ(steps.size(), row.entries.steps.size());
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const auto& written = row.entries.steps[s];
            EXPECT_EQ(steps[s].isGuard(), written.isGuard());
            EXPECT_EQ(steps[s].guarded, written.guarded);
            // Guard and entry conditions are matched by node address, in the same way as the
            // validity conditions.
            EXPECT_EQ(view.Condition(steps[s].condition).nodes().data(), written.condition.nodes().data());
            EXPECT_EQ(steps[s].value, written.value);
            EXPECT_EQ(view.Text(steps[s].description), written.description);
            EXPECT_EQ(view.Text(steps[s].help), written.help);
        }
        const auto table = view.Texts(record.tableTexts);
        ASSERT_EQ(table.size(), row.entries.table.texts.size());
        for (std::size_t t = 0; t < table.size(); ++t) EXPECT_EQ(view.Text(table[t]), row.entries.table.texts[t]);
        const auto bits = view.Bits(record.bits);
        ASSERT_EQ(bits.size(), row.entries.bits.size());
        for (std::size_t b = 0; b < bits.size(); ++b) {
            const auto& written = row.entries.bits[b];
            EXPECT_EQ(bits[b].mask, written.mask);
            EXPECT_EQ(view.Text(bits[b].description), written.description);
            EXPECT_EQ(bits[b].statusClasses, written.statusClasses);
            ASSERT_EQ(bits[b].outputClass().has_value(), written.outputClass.has_value());
            if (written.outputClass) {
                EXPECT_EQ(bits[b].outputClass()->kind, written.outputClass->kind);
                EXPECT_EQ(bits[b].outputClass()->flag0, written.outputClass->flag0);
                EXPECT_EQ(bits[b].outputClass()->flag1, written.outputClass->flag1);
            }
        }
        EXPECT_EQ(view.Text(record.copiedFrom), row.entries.copiedFrom);
        const auto values = view.Values(record.copiedValues);
        // The four-iterator std::equal also fails when the two lists differ in length.
        EXPECT_TRUE(std::equal(values.begin(), values.end(), row.entries.copiedValues.begin(),
                               row.entries.copiedValues.end()));
    }
}

// A text reference keeps its offset and length apart, tells an absent text
// from an empty one, and refuses what does not fit.
TEST(VariableRecordsTest, TextReferences) {
    // The largest offset that fits and the largest length are kept side by side without either
    // disturbing the other.
    constexpr auto text = VarText::At(pool::kMaxOffset - 1, pool::kMaxLength);
    static_assert(text.offset() == pool::kMaxOffset - 1 && text.length() == pool::kMaxLength && text.present());
    // A default reference is present and empty, and an absent one is empty but not present; the
    // record test's Optional relies on this difference.
    static_assert(VarText().present() && VarText().empty());
    static_assert(!VarText::Absent().present() && VarText::Absent().empty());
    // An offset or length one past its maximum throws a const char*.
    EXPECT_THROW(VarText::At(pool::kMaxOffset + 1, 0), const char*);
    EXPECT_THROW(VarText::At(0, pool::kMaxLength + 1), const char*);
    // An absent text reads back as an empty string.
    EXPECT_EQ(kVariableView.Text(VarText::Absent()), "");
}

}  // namespace
}  // namespace veltra::variables
