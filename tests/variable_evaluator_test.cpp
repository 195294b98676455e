// The variable evaluator on a small table of its own: step order, handling
// rules, validity shapes, unit selection, guarded entries, repeated evaluation.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "variables/catalogue.hpp"
#include "variables/evaluator.hpp"
#include "variables/model.hpp"

namespace veltra::variables {
namespace {

using cond::var;
using Lines = std::vector<std::string>;
using nlohmann::json;

// Conditions the cases switch by setting A, B and G on the host. Each compares one variable with a
// constant, so kGuard holds only when G reads 68, and A or B at 0 makes its condition fail.
inline constexpr auto kAOn = var("A") == 1;
inline constexpr auto kBOn = var("B") == 1;
inline constexpr auto kGuard = var("G") == 68;

// The unit texts a selector picks from by position: SEL at 0 takes the first and at 2 the third.
// kUnits wraps them as the text table UnitBy is given below.
inline constexpr std::array<std::string_view, 3> kUnitTexts = {"|en|u0", "|en|u1", "|en|u2"};
inline constexpr TextTable kUnits{kUnitTexts};

// 0; [A: 1, [B: 2], 3]; 4
inline constexpr EnumStep kNestedEntries[] = {
    Entry(0, "zero"), If(kAOn, 4), Entry(1, "one"), If(kBOn, 1), Entry(2, "two"), Entry(3, "three"),
    Entry(4, "four", "help four"),
};

// A written row in the compact form the engine reads, built at run time by the
// catalogue's own compaction into a table of its own.
class CompactRow : VariableCounter {
public:
    // Compact calls back into this object's sink methods while record_ is being initialised. Each
    // sink fills one of the tables below and forwards to the private VariableCounter base, which
    // hands back the reference or index the record stores.
    explicit CompactRow(const VariableRow& row) : record_(Compact(*this, SharedTextLists(*this), row)) {}

    // record() and view() are used as a pair: the record's texts, conditions, steps and lists are
    // references into the tables that view() gathers.
    const VariableRecord& record() const { return record_; }
    VariableTableView view() const {
        return {pool_, conditions_, enumSteps_, bits_, texts_, values_, details_, actions_};
    }

    // The sink of the compaction.
    VarText Text(std::string_view text) {
        pool_.append(text);
        return VariableCounter::Text(text);
    }
    // conditions_ receives only conditions that are not always true. The reference for either kind
    // comes from the counter.
    ConditionRef Condition(const cond::Condition& condition) {
        if (!condition.always()) conditions_.push_back(condition);
        return VariableCounter::Condition(condition);
    }
    // Each sink from here on keeps its item in its own table and then forwards it to the counter.
    // Where the counter returns an index, that index is passed back to the compaction.
    void EnumStep(const EnumRecord& step) {
        enumSteps_.push_back(step);
        VariableCounter::EnumStep(step);
    }
    void Bit(const BitRecord& bit) {
        bits_.push_back(bit);
        VariableCounter::Bit(bit);
    }
    std::uint16_t ListText(VarText text) {
        texts_.push_back(text);
        return VariableCounter::ListText(text);
    }
    void Value(std::int32_t value) {
        values_.push_back(value);
        VariableCounter::Value(value);
    }
    std::uint16_t Details(const TypeDetails& details) {
        details_.push_back(details);
        return VariableCounter::Details(details);
    }
    std::uint16_t Actions(const ActionsRecord& actions) {
        actions_.push_back(actions);
        return VariableCounter::Actions(actions);
    }
    using VariableCounter::counts;

private:
    // Every text of the row, concatenated; a VarText's offset and length select from it.
    std::string pool_;
    std::vector<cond::Condition> conditions_;
    std::vector<EnumRecord> enumSteps_;
    std::vector<BitRecord> bits_;
    std::vector<VarText> texts_;
    std::vector<std::int32_t> values_;
    std::vector<TypeDetails> details_;
    std::vector<ActionsRecord> actions_;
    // Must stay after the tables: its initializer fills them through the sinks, and members are
    // constructed in declaration order.
    VariableRecord record_;
};

class VariableEvaluatorTest : public ::testing::Test {
protected:
    // Registers each variable the rows and cases below read, so the kernel can return one for
    // every name. Each case sets the values it needs with SetValue.
    VariableEvaluatorTest() {
        for (const char* name : {"A", "B", "G", "HMISTATELOCKING", "__ZEMO__LASTCOMMUNICATIONSTATUS", "header_state",
                                 "SEL"}) {
            host.AddItem<refhost::DevVariable>(name, host::kKindVariable);
        }
    }

    // Compaction and evaluation both run inside the traced lambda. The three objects passed first
    // appear as #1, #2 and #3 in the trace, which is why the expected lines name the kernel #1 and
    // the variable #3. Objects created during the run are numbered from #4.
    refhost::TracedRun Attributes(const VariableRow& row, host::Ptr<host::IDevVariable>& obj) {
        return host.RunTraced({host.Kernel(), host.ComponentModel(), obj},
                              [&] {
                                  const CompactRow compact(row);
                                  ComputeAttributesIn(compact.record(), compact.view(),
                                                      HostContext{host.Kernel(), host.ComponentModel()}, obj);
                              });
    }

    // Evaluates into a fresh variable object and fails the test on a run error. It returns the
    // attributes the object ended up holding, as JSON.
    json Computed(const VariableRow& row) {
        host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
        auto run = Attributes(row, obj);
        EXPECT_FALSE(run.error) << run.Text();
        return refhost::ItemJson(obj);
    }

    refhost::Host host;
};

// Handling: read before write; the access rules read their condition first.
TEST_F(VariableEvaluatorTest, HandlingRulesGrantByAccessLevel) {
    struct Case {
        Handling rule;
        int access;
        bool read;
        bool write;
    };
    // Access level is HMISTATELOCKING. For example, Unlocked grants write from level 1, Service
    // from 2, and ServiceOnly at 2 but not at 3. Customer grants write at 1 but not at 2, and
    // ReadOnly never grants write.
    const Case cases[] = {
        {Handling::ReadOnly, 3, true, false},  {Handling::WriteOnly, 0, false, true},
        {Handling::ReadWrite, 0, true, true},  {Handling::Unlocked, 0, true, false},
        {Handling::Unlocked, 1, true, true},   {Handling::Unlocked, 3, true, true},
        {Handling::Service, 1, true, false},   {Handling::Service, 2, true, true},
        {Handling::Service, 3, true, true},    {Handling::ServiceOnly, 2, true, true},
        {Handling::ServiceOnly, 3, true, false}, {Handling::Customer, 1, true, true},
        {Handling::Customer, 2, true, false},
    };
    for (const auto& c : cases) {
        host.SetValue("HMISTATELOCKING", host::Variant::I2(static_cast<std::int16_t>(c.access)));
        const json handling = Computed({.name = "X", .classes = Classes(2), .handling = c.rule})["handling"];
        EXPECT_EQ(handling.value("read", false), c.read) << static_cast<int>(c.rule) << " at " << c.access;
        EXPECT_EQ(handling.value("write", false), c.write) << static_cast<int>(c.rule) << " at " << c.access;
    }
    // Null access counts as locked.
    host.SetValue("HMISTATELOCKING", host::Variant::Null());
    // The default of true means a missing write key fails this check too: write must be present
    // and false.
    EXPECT_FALSE(Computed({.name = "X", .handling = Handling::Unlocked})["handling"].value("write", true));
}

// The header rule reads header_state only when not communicating.
TEST_F(VariableEvaluatorTest, HeaderHandlingReadsTheStateOnlyWhenNotCommunicating) {
    const VariableRow row{.name = "X", .steps = Steps(Step::Handling), .handling = Handling::Header};
    host.SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS", host::Variant::I2(0));
    host.SetValue("header_state", host::Variant::I2(0));
    host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
    auto run = Attributes(row, obj);
    // Both flags are cleared first. The communication status is then read, and header_state is
    // read only because that status is 0. At the end only read is set.
    const Lines expected = {
        "#3 IDevVariable.Handling(0) = False",
        "#3 IDevVariable.Handling(1) = False",
        "new IItemReference #4",
        "#4 IItemReference.Init(\"__ZEMO__LASTCOMMUNICATIONSTATUS\", 0)",
        "#1 IKernel.GetVariable(#4) -> #5",
        "#5 IDevVariable.Value -> I2(0)",
        "new IItemReference #6",
        "#6 IItemReference.Init(\"header_state\", 0)",
        "#1 IKernel.GetVariable(#6) -> #7",
        "#7 IDevVariable.Value -> I2(0)",
        "#3 IDevVariable.Handling(0) = True",
    };
    EXPECT_EQ(run.lines, expected);

    // Status 1: header_state is never read, and both read and write end up granted.
    host.SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS", host::Variant::I2(1));
    auto communicating = Attributes(row, obj);
    for (const auto& line : communicating.lines) EXPECT_EQ(line.find("header_state"), std::string::npos);
    EXPECT_EQ(refhost::ItemJson(obj)["handling"], json({{"read", true}, {"write", true}}));

    // Status 0 with header_state 1: read only.
    host.SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS", host::Variant::I2(0));
    host.SetValue("header_state", host::Variant::I2(1));
    Attributes(row, obj);
    EXPECT_EQ(refhost::ItemJson(obj)["handling"], json({{"read", true}, {"write", false}}));
}

// None: no call at all; always: True once; conditional: True, then the result;
// only-if: the test's variables are read only when the guard holds.
TEST_F(VariableEvaluatorTest, ValidityShapes) {
    host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
    auto validity = [&](const Validity& rule) {
        const VariableRow row{.name = "X", .validity = rule};
        return host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            const CompactRow compact(row);
            ComputeValidityIn(compact.record(), compact.view(), HostContext{host.Kernel(), host.ComponentModel()}, obj);
        });
    };
    // kNoRule makes no call, and kAlwaysValid makes one call that sets True.
    EXPECT_EQ(validity(kNoRule).lines, Lines{});
    EXPECT_EQ(validity(kAlwaysValid).lines, Lines{"#3 IDevVariable.Validity = True"});

    // With A at 0, validity is set True first and then False once the test has been evaluated.
    host.SetValue("A", host::Variant::I2(0));
    auto conditional = validity(ValidWhen(kAOn));
    EXPECT_EQ(conditional.lines.front(), "#3 IDevVariable.Validity = True");
    EXPECT_EQ(conditional.lines.back(), "#3 IDevVariable.Validity = False");

    // 255 fails the guard of 68, so the result is False and A is never read.
    host.SetValue("G", host::Variant::UI1(255));
    auto unfitted = validity(ValidOnlyIf(kGuard, kAOn));
    EXPECT_EQ(unfitted.lines.back(), "#3 IDevVariable.Validity = False");
    for (const auto& line : unfitted.lines) EXPECT_EQ(line.find("\"A\""), std::string::npos) << line;

    host.SetValue("G", host::Variant::I2(68));
    host.SetValue("A", host::Variant::I2(1));
    auto fitted = validity(ValidOnlyIf(kGuard, kAOn));
    EXPECT_EQ(fitted.lines.back(), "#3 IDevVariable.Validity = True");
}

TEST_F(VariableEvaluatorTest, SelectedUnitStartsEmptyAndTakesTheMatchingCase) {
    const VariableRow row{.name = "X", .steps = Steps(Step::Unit), .unit = UnitBy("SEL", kUnits)};
    struct Case {
        host::Variant selector;
        std::string unit;
    };
    // Worked cases: I2(3) is past the three texts, and -1 is negative, so both leave the unit
    // empty. Null, a string "1" and a real 1.5 also leave it empty. Empty selects the first text,
    // and UI1(1) selects the second just as I2(1) would.
    const Case cases[] = {
        {host::Variant::I2(0), "|en|u0"}, {host::Variant::I2(2), "|en|u2"}, {host::Variant::I2(3), ""},
        {host::Variant::I2(-1), ""},      {host::Variant::Null(), ""},     {host::Variant::Empty(), "|en|u0"},
        {host::Variant::Str("1"), ""},    {host::Variant::R8(1.5), ""},    {host::Variant::UI1(1), "|en|u1"},
    };
    for (const auto& c : cases) {
        host.SetValue("SEL", c.selector);
        host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
        auto run = Attributes(row, obj);
        ASSERT_FALSE(run.error);
        // The unit is cleared before the selector is read, so a selection that fails leaves it
        // empty.
        EXPECT_EQ(run.lines.front(), "#3 IDevVariable.Unit = \"\"");
        EXPECT_EQ(refhost::ItemJson(obj)["unit"], c.unit);
        // The selector is read once.
        int reads = 0;
        // Counts the lines that read a value: the selector must be read exactly once per
        // evaluation.
        for (const auto& line : run.lines) reads += line.find("IDevVariable.Value") != std::string::npos;
        EXPECT_EQ(reads, 1);
    }
}

TEST_F(VariableEvaluatorTest, GuardedEntriesSkipWhatTheyGuard) {
    // If(kAOn, 4) covers the four steps after it: entry 1, the B guard, entry 2 and entry 3.
    // If(kBOn, 1) covers only entry 2.
    const VariableRow row{.name = "X",
                          .type = {.kind = Kind::Enumerated, .size = 1, .largest = 4},
                          .entries = {.steps = kNestedEntries}};
    struct Case {
        int a;
        int b;
        std::vector<int> values;
    };
    // A at 0 skips all four guarded steps, whatever B is, leaving {0, 4}. A at 1 with B at 0 skips
    // only entry 2, leaving {0, 1, 3, 4}.
    const Case cases[] = {{0, 1, {0, 4}}, {1, 0, {0, 1, 3, 4}}, {1, 1, {0, 1, 2, 3, 4}}};
    for (const auto& c : cases) {
        host.SetValue("A", host::Variant::I2(static_cast<std::int16_t>(c.a)));
        host.SetValue("B", host::Variant::I2(static_cast<std::int16_t>(c.b)));
        host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
        auto run = Attributes(row, obj);
        const json computed = refhost::ItemJson(obj);
        std::vector<int> values;
        for (const auto& entry : computed["type"]["enum"]) values.push_back(entry["value"]);
        EXPECT_EQ(values, c.values) << "A=" << c.a << " B=" << c.b;
        // B is tested only where A held.
        bool readB = false;
        for (const auto& line : run.lines) readB = readB || line.find("\"B\"") != std::string::npos;
        // The B guard sits inside A's span, so it is evaluated only when A holds.
        EXPECT_EQ(readB, c.a == 1);
    }
}

// Steps run in the row's order; classes end with exactly the row's codes; a
// float gets a fresh descriptor each time, so nothing of an earlier one stays.
TEST_F(VariableEvaluatorTest, StepOrderClassesAndFreshDescriptor) {
    // Num(-1e21) is stored as R8 and Num(100) as I2, as the min and max checks below confirm.
    const VariableRow row{.name = "X",
                          .steps = Steps(Step::Label, Step::Classes, Step::Type),
                          .classes = Classes(9, 2),
                          .label = "L",
                          .type = {.kind = Kind::Float, .displayFormat = "5.2f", .min = Num(-1e21), .max = Num(100),
                                   .scaling = Num(0.00027778)}};
    host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
    // Class codes 4 and 12 are set before evaluation to show that the classes step removes codes
    // the row does not list.
    auto classes = obj->Classes();
    classes->Item(4, true);
    classes->Item(12, true);
    auto first = Attributes(row, obj);
    const json once = refhost::ItemJson(obj);
    // A second evaluation into the same object gives the same trace and the same attributes.
    // Nothing from the first run leaks into the second.
    auto second = Attributes(row, obj);
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(refhost::ItemJson(obj), once);
    // Only the row's codes 9 and 2 remain, read back in ascending order.
    EXPECT_EQ(once["classes"], json({2, 9}));
    EXPECT_EQ(first.lines[0], "#3 IDevVariable.Label = \"L\"");
    EXPECT_EQ(once["type"]["scalingFactor"], json({{"R8", 0.00027778}}));
    EXPECT_EQ(once["type"]["min"]["0"], json({{"R8", -1e21}}));
    EXPECT_EQ(once["type"]["max"]["0"], json({{"I2", 100}}));
    EXPECT_EQ(once["type"]["displayFormat"], "5.2f");
    // The row gives no edit format, yet the computed type holds "%G".
    EXPECT_EQ(once["type"]["editFormat"], "%G");
}

// Each list is attached new and empty, then filled at the head, last method
// first; pre-edit, post-edit, post-read in that order; a list without methods
// is not attached at all.
TEST_F(VariableEvaluatorTest, ActionListsAreAttachedEmptyThenFilled) {
    const VariableRow row{.name = "X",
                          .steps = Steps(Step::Actions),
                          .actions = {.preEdit = {"before"}, .postEdit = {"second", "first"}, .postRead = {"read"}}};
    host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
    auto run = Attributes(row, obj);
    // Each list is attached to the variable before any reference is added to it. Lists follow in
    // the order pre-edit, post-edit, post-read.
    const Lines expected = {
        "new IItemRefList #4",
        "#3 IDevVariable.PreEditActions = #4",
        "new IItemReference #5",
        R"(#5 IItemReference.Init("before", 4))",
        "#4 IItemRefList.Add(#5, 1, 0)",
        "new IItemRefList #6",
        "#3 IDevVariable.PostEditActions = #6",
        "new IItemReference #7",
        R"(#7 IItemReference.Init("second", 4))",
        "#6 IItemRefList.Add(#7, 1, 0)",
        "new IItemReference #8",
        R"(#8 IItemReference.Init("first", 4))",
        "#6 IItemRefList.Add(#8, 1, 0)",
        "new IItemRefList #9",
        "#3 IDevVariable.PostReadActions = #9",
        "new IItemReference #10",
        R"(#10 IItemReference.Init("read", 4))",
        "#9 IItemRefList.Add(#10, 1, 0)",
    };
    EXPECT_EQ(run.lines, expected);
    const json held = refhost::ItemJson(obj);
    // Each Add puts its reference at the head, so the list reverses the add order. "second" went
    // in first and "first" after it, so the held list reads first, second.
    EXPECT_EQ(held["postEditActions"], json::parse(R"([{"name": "first", "kind": 4}, {"name": "second", "kind": 4}])"));

    // Only the post-edit list: nothing else is attached.
    const VariableRow postEditOnly{.name = "X", .steps = Steps(Step::Actions), .actions = {.postEdit = {"only"}}};
    host::Ptr<host::IDevVariable> fresh = std::make_shared<refhost::DevVariable>();
    // Only the post-edit list is attached: rows with an empty list get no list object at all.
    EXPECT_EQ(Attributes(postEditOnly, fresh).lines,
              (Lines{"new IItemRefList #4", "#3 IDevVariable.PostEditActions = #4", "new IItemReference #5",
                     R"(#5 IItemReference.Init("only", 4))", "#4 IItemRefList.Add(#5, 1, 0)"}));
}

TEST(NumberTest, TakesTheVariantTypeOfTheConstant) {
    // Integers that fit in 16 bits, down to -32768, become I2; 32768 and 16777215 need I4. A
    // fractional value such as 0.5, and a magnitude such as 1e21, become R8.
    static_assert(Num(15).as == Number::As::I2);
    static_assert(Num(-32768).as == Number::As::I2);
    static_assert(Num(32768).as == Number::As::I4);
    static_assert(Num(16777215).as == Number::As::I4);
    static_assert(Num(0.5).as == Number::As::R8);
    static_assert(Num(1e21).as == Number::As::R8);
    static_assert(Num(-1e21).as == Number::As::R8);
    // Every check above is compile-time, so this gives the test one run-time assertion.
    SUCCEED();
}

}  // namespace
}  // namespace veltra::variables
