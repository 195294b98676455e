// The whole variable catalogue in registration order, assembled from the group
// files of catalogue/, and the checks every row must pass.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/guarded_steps.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/display_access_totalizers.hpp"
#include "variables/catalogue/measurement.hpp"
#include "variables/catalogue/outputs_inputs.hpp"
#include "variables/catalogue/sensor_version_auxiliary.hpp"
#include "variables/catalogue/universal.hpp"
#include "variables/model.hpp"
#include "variables/registered.hpp"
#include "variables/unit_tables.hpp"

namespace veltra::variables {

// The group tables, each in registration order within itself.
inline constexpr std::array kGroups = {
    std::span<const VariableRow>(catalogue::kUniversalVariables),
    std::span<const VariableRow>(catalogue::kMeasurementVariables),
    std::span<const VariableRow>(catalogue::kOutputInputVariables),
    std::span<const VariableRow>(catalogue::kDisplayAccessTotalizerVariables),
    std::span<const VariableRow>(catalogue::kSensorVersionAuxiliaryVariables),
};

consteval std::size_t RowCount() {
    std::size_t count = 0;
    for (auto group : kGroups) count += group.size();
    return count;
}

// Every row, ordered as the variables are registered. Each row must name a
// registered variable, and no variable may have two rows.
consteval std::array<VariableRow, RowCount()> InRegistrationOrder() {
    if (RowCount() != registration::kVariableNames.size()) throw "a variable has no row, or a row names none";
    std::array<VariableRow, RowCount()> ordered{};
    std::array<bool, RowCount()> placed{};
    for (auto group : kGroups) {
        for (const auto& row : group) {
            const std::size_t place = registration::PlaceOf(registration::kVariablesByName, row.name);
            if (place == registration::kVariableNames.size()) throw "a row names no registered variable";
            if (placed[place]) throw "a variable has two rows";
            placed[place] = true;
            ordered[place] = row;
        }
    }
    return ordered;
}

inline constexpr auto kVariables = InRegistrationOrder();
static_assert(kVariables.size() == registration::kVariableNames.size(), "every variable has its row");

// The engine sets only what a kind has: a field given to another kind would be
// silently ignored, so it is refused here.
consteval bool TypesFitTheirKinds() {
    for (const auto& row : kVariables) {
        const auto& type = row.type;
        const bool arithmetic = type.kind == Kind::Float || type.kind == Kind::Integer || type.kind == Kind::Unsigned;
        const bool limited = type.kind == Kind::Float || type.kind == Kind::Unsigned;
        if (type.displayFormat && type.kind != Kind::Float) return false;
        if (type.editFormat && !(type.kind == Kind::Float || type.kind == Kind::Unsigned)) return false;
        if ((type.min || type.max) && !limited) return false;
        if (type.scaling && type.kind != Kind::Float) return false;
        if ((type.kind == Kind::Float) != (type.size == 0)) return false;
        if (!type.indexedArray.empty() != (type.kind == Kind::Index)) return false;
        const bool entries = !row.entries.steps.empty() || !row.entries.table.texts.empty() || !row.entries.bits.empty() ||
                             !row.entries.copiedFrom.empty();
        if (entries != (type.kind == Kind::Enumerated || type.kind == Kind::BitEnumerated)) return false;
        if (arithmetic && entries) return false;
    }
    return true;
}
static_assert(TypesFitTheirKinds());

// An enumeration's largest value is the largest of all the entries it lists,
// conditional and copied ones included (a bit enumeration's, its largest mask);
// a guard guards steps that follow it, inside its list.
consteval std::int32_t LargestListed(const Entries& entries) {
    if (!guarded::GuardsStayInside(entries.steps)) throw "a guard reaches past the end of its entries";
    std::int32_t largest = -1;
    guarded::ForEachListed(entries.steps, [&](const EnumStep& step) { largest = std::max(largest, step.value); });
    largest = std::max(largest, static_cast<std::int32_t>(entries.table.texts.size()) - 1);
    for (const auto& bit : entries.bits) largest = std::max(largest, bit.mask);
    for (std::int32_t value : entries.copiedValues) largest = std::max(largest, value);
    return largest;
}

consteval bool LargestValuesMatchTheirEntries() {
    for (const auto& row : kVariables) {
        const bool enumerated = row.type.kind == Kind::Enumerated || row.type.kind == Kind::BitEnumerated;
        if (enumerated && LargestListed(row.entries) != row.type.largest) return false;
    }
    return true;
}
static_assert(LargestValuesMatchTheirEntries());

// Index variables take their values from a registered array.
consteval bool IndexedArraysRegistered() {
    for (const auto& row : kVariables) {
        if (row.type.kind != Kind::Index) continue;
        if (std::find(registration::kArrayNames.begin(), registration::kArrayNames.end(), row.type.indexedArray) ==
            registration::kArrayNames.end()) {
            return false;
        }
    }
    return true;
}
static_assert(IndexedArraysRegistered());

// Each step a row takes, once: classes and type always, and the step of every
// attribute the row gives.
consteval bool Takes(const StepOrder& order, Step step) {
    return std::count(order.steps.begin(), order.steps.begin() + order.count, step) == 1;
}

consteval bool StepOrdersAreComplete(std::span<const VariableRow> rows) {
    for (const auto& row : rows) {
        const auto& order = row.steps;
        if (order.count > kMaxSteps) return false;
        for (std::size_t i = 0; i < order.count; ++i) {
            if (!Takes(order, order.steps[i])) return false;
        }
        const auto& actions = row.actions;
        const bool hasActions = !actions.preEdit[0].empty() || !actions.postEdit[0].empty() ||
                                !actions.postRead[0].empty();
        const bool hasEntries = !row.entries.steps.empty() || !row.entries.table.texts.empty() ||
                                !row.entries.bits.empty() || !row.entries.copiedValues.empty();
        const struct {
            Step step;
            bool given;
        } attributes[] = {
            {Step::Validity, row.validity.shape != Validity::Shape::None},
            {Step::Classes, true},
            {Step::Label, row.label.has_value()},
            {Step::Help, row.help.has_value()},
            {Step::Handling, row.handling != Handling::None},
            {Step::Unit, row.unit.shape != Unit::Shape::None},
            {Step::Actions, hasActions},
            {Step::Type, true},
            {Step::Entries, hasEntries},
        };
        for (const auto& attribute : attributes) {
            if (attribute.given && !Takes(order, attribute.step)) return false;
        }
    }
    return true;
}
static_assert(StepOrdersAreComplete(kVariables));

// Every variable a row reads is registered: those its conditions test, its
// unit selector, the source of its copied entries.
consteval bool ReadVariablesAreRegistered(std::span<const VariableRow> rows) {
    for (const auto& row : rows) {
        if (!NamesRegisteredVariables(row.validity.guard) || !NamesRegisteredVariables(row.validity.test)) {
            return false;
        }
        for (const auto& step : row.entries.steps) {
            if (step.isGuard() && !NamesRegisteredVariables(step.condition)) return false;
        }
        if (row.unit.shape == Unit::Shape::Selected && !IsRegisteredVariable(row.unit.selector)) return false;
        if (!row.entries.copiedFrom.empty() && !IsRegisteredVariable(row.entries.copiedFrom)) return false;
    }
    return true;
}
static_assert(ReadVariablesAreRegistered(kVariables));

// Every action names a registered method, and a list has no gap (a method
// after an empty place would never be added).
consteval bool ActionsAreRegisteredMethods(const ActionList& methods) {
    bool ended = false;
    for (const auto& method : methods) {
        if (method.empty()) {
            ended = true;
        } else if (ended || !IsRegisteredMethod(method)) {
            return false;
        }
    }
    return true;
}

consteval bool ActionsAreRegistered(std::span<const VariableRow> rows) {
    for (const auto& row : rows) {
        const auto& actions = row.actions;
        if (!ActionsAreRegisteredMethods(actions.preEdit) || !ActionsAreRegisteredMethods(actions.postEdit) ||
            !ActionsAreRegisteredMethods(actions.postRead)) {
            return false;
        }
    }
    return true;
}
static_assert(ActionsAreRegistered(kVariables));


// ---- the compact tables ----------------------------------------------------------
//
// One walk over the rows gives the compact rows and everything they address.
// Run with a Counter it only counts, which sizes the tables and gives the rows
// (an index is the count so far); run with a Writer it fills the tables. Both
// runs are linear in the catalogue's size. The texts of the unit tables, which
// several rows share, go into the pool once, ahead of all others.

inline constexpr std::array<const TextTable*, 6> kSharedTextTables = {
    &units::kVolumeFlow, &units::kTotalizerSum, &units::kTotalizerOverflow,
    &units::kVolumeEntries, &units::kPerPulse, &units::kDiameter,
};

consteval bool SharedTablesInTheirPlaces() {
    for (std::size_t i = 0; i < kSharedTextTables.size(); ++i) {
        if (kSharedTextTables[i]->shared != static_cast<std::int8_t>(i)) return false;
    }
    return true;
}
static_assert(SharedTablesInTheirPlaces());

struct VariableCounts {
    std::size_t chars = 0;
    std::size_t conditions = 0;
    std::size_t enumSteps = 0;
    std::size_t bits = 0;
    std::size_t texts = 0;
    std::size_t values = 0;
    std::size_t details = 0;
    std::size_t actions = 0;
};

template <VariableCounts C>
struct VariableTable {
    std::array<char, C.chars> pool{};
    std::array<EnumRecord, C.enumSteps> enumSteps{};
    std::array<BitRecord, C.bits> bits{};
    std::array<VarText, C.texts> texts{};
    std::array<std::int32_t, C.values> values{};
    std::array<TypeDetails, C.details> details{};
    std::array<ActionsRecord, C.actions> actions{};
};

// Counts what a Writer would write, and where.
struct VariableCounter {
    VariableCounts counts;
    static constexpr std::uint16_t Index(std::size_t at) {
        if (at >= kNone) throw "a side table of at most 65535 entries";
        return static_cast<std::uint16_t>(at);
    }
    constexpr VarText Text(std::string_view text) {
        const auto at = VarText::At(static_cast<std::uint32_t>(counts.chars), static_cast<std::uint32_t>(text.size()));
        counts.chars += text.size();
        return at;
    }
    constexpr ConditionRef Condition(const cond::Condition& condition) {
        if (condition.always()) return {};
        return {Index(counts.conditions++)};
    }
    constexpr void EnumStep(const EnumRecord&) { ++counts.enumSteps; }
    constexpr void Bit(const BitRecord&) { ++counts.bits; }
    constexpr std::uint16_t ListText(VarText) { return Index(counts.texts++); }
    constexpr void Value(std::int32_t) { ++counts.values; }
    constexpr std::uint16_t Details(const TypeDetails&) { return Index(counts.details++); }
    constexpr std::uint16_t Actions(const ActionsRecord&) { return Index(counts.actions++); }
};

template <VariableCounts C>
struct VariableWriter : VariableCounter {
    VariableTable<C> table;
    constexpr VarText Text(std::string_view text) {
        // Through plain pointers: clang counts every call against its constexpr step limit.
        char* out = table.pool.data() + counts.chars;
        for (const char c : text) *out++ = c;
        return VariableCounter::Text(text);
    }
    constexpr void EnumStep(const EnumRecord& step) { table.enumSteps[counts.enumSteps++] = step; }
    constexpr void Bit(const BitRecord& bit) { table.bits[counts.bits++] = bit; }
    constexpr std::uint16_t ListText(VarText text) {
        table.texts[counts.texts] = text;
        return VariableCounter::ListText(text);
    }
    constexpr void Value(std::int32_t value) { table.values[counts.values++] = value; }
    constexpr std::uint16_t Details(const TypeDetails& details) {
        table.details[counts.details] = details;
        return VariableCounter::Details(details);
    }
    constexpr std::uint16_t Actions(const ActionsRecord& actions) {
        table.actions[counts.actions] = actions;
        return VariableCounter::Actions(actions);
    }
};

// The conditions alone: the one table that holds pointers, kept apart so that
// the others need no relocation.
template <VariableCounts C>
struct ConditionWriter : VariableCounter {
    std::array<cond::Condition, C.conditions> conditions{};
    constexpr ConditionRef Condition(const cond::Condition& condition) {
        if (!condition.always()) conditions[counts.conditions] = condition;
        return VariableCounter::Condition(condition);
    }
};

template <class Sink>
constexpr Slice TextList(Sink& sink, std::span<const std::string_view> texts) {
    Slice slice{static_cast<std::uint16_t>(sink.counts.texts), static_cast<std::uint16_t>(texts.size())};
    for (std::string_view text : texts) sink.ListText(sink.Text(text));
    return slice;
}

template <class Sink>
constexpr VarText OptionalText(Sink& sink, const std::optional<std::string_view>& text) {
    return text ? sink.Text(*text) : VarText::Absent();
}

// The shared tables' slices, in kSharedTextTables order.
template <class Sink>
constexpr std::array<Slice, kSharedTextTables.size()> SharedTextLists(Sink& sink) {
    std::array<Slice, kSharedTextTables.size()> slices{};
    for (std::size_t i = 0; i < slices.size(); ++i) slices[i] = TextList(sink, kSharedTextTables[i]->texts);
    return slices;
}

// A table of texts: a shared one where the row names it, else the row's own.
template <class Sink>
constexpr Slice TextListOf(Sink& sink, const std::array<Slice, kSharedTextTables.size()>& shared,
                           const TextTable& table) {
    if (table.texts.empty()) return {};
    if (table.shared >= 0) return shared.at(static_cast<std::size_t>(table.shared));
    return TextList(sink, table.texts);
}

template <class Sink>
constexpr VariableRecord Compact(Sink& sink, const std::array<Slice, kSharedTextTables.size()>& shared,
                                 const VariableRow& written) {
    const VariableRow row = written;  // read from a copy: GCC 12 misreads members of the catalogue constant here
    VariableRecord record{
        .name = sink.Text(row.name),
        .label = OptionalText(sink, row.label),
        .help = OptionalText(sink, row.help),
        .steps = PackedSteps::Of(row.steps),
        .classes = row.classes,
        .handling = row.handling,
        .validityShape = row.validity.shape,
        .unitShape = row.unit.shape,
        .kind = row.type.kind,
        .size = row.type.size,
        .largest = row.type.largest,
    };
    record.validityGuard = sink.Condition(row.validity.guard);
    record.validityTest = sink.Condition(row.validity.test);
    if (row.unit.shape == Unit::Shape::Constant) record.unitText = sink.Text(row.unit.text);
    if (row.unit.shape == Unit::Shape::Selected) {
        record.unitText = sink.Text(row.unit.selector);
        record.unitCases = TextListOf(sink, shared, row.unit.cases);
    }
    const auto& actions = row.actions;
    if (!actions.preEdit[0].empty() || !actions.postEdit[0].empty() || !actions.postRead[0].empty()) {
        ActionsRecord names;
        for (std::size_t i = 0; i < names.preEdit.size(); ++i) names.preEdit[i] = sink.Text(actions.preEdit[i]);
        for (std::size_t i = 0; i < names.postEdit.size(); ++i) names.postEdit[i] = sink.Text(actions.postEdit[i]);
        for (std::size_t i = 0; i < names.postRead.size(); ++i) names.postRead[i] = sink.Text(actions.postRead[i]);
        record.actions = sink.Actions(names);
    }
    const auto& type = row.type;
    if (type.displayFormat || type.editFormat || type.min || type.max || type.scaling || !type.indexedArray.empty()) {
        record.details = sink.Details({.displayFormat = OptionalText(sink, type.displayFormat),
                                       .editFormat = OptionalText(sink, type.editFormat),
                                       .indexedArray = sink.Text(type.indexedArray),
                                       .min = type.min,
                                       .max = type.max,
                                       .scaling = type.scaling});
    }
    const auto& entries = row.entries;
    record.enumSteps = {static_cast<std::uint16_t>(sink.counts.enumSteps), static_cast<std::uint16_t>(entries.steps.size())};
    for (const auto& step : entries.steps) {
        sink.EnumStep({.guard = step.isGuard(),
                       .guarded = step.guarded,
                       .condition = sink.Condition(step.condition),
                       .value = step.value,
                       .description = sink.Text(step.description),
                       .help = sink.Text(step.help)});
    }
    record.tableTexts = TextListOf(sink, shared, entries.table);
    record.bits = {static_cast<std::uint16_t>(sink.counts.bits), static_cast<std::uint16_t>(entries.bits.size())};
    for (const auto& bit : entries.bits) {
        sink.Bit({.mask = bit.mask,
                  .description = sink.Text(bit.description),
                  .statusClasses = bit.statusClasses,
                  .hasOutputClass = bit.outputClass.has_value(),
                  .flag0 = bit.outputClass && bit.outputClass->flag0,
                  .flag1 = bit.outputClass && bit.outputClass->flag1,
                  .outputKind = bit.outputClass ? bit.outputClass->kind : 0});
    }
    record.copiedFrom = sink.Text(entries.copiedFrom);
    record.copiedValues = {static_cast<std::uint16_t>(sink.counts.values),
                           static_cast<std::uint16_t>(entries.copiedValues.size())};
    for (std::int32_t value : entries.copiedValues) sink.Value(value);
    return record;
}

template <class Sink>
constexpr std::array<VariableRecord, kVariables.size()> CompactAll(Sink& sink) {
    const auto shared = SharedTextLists(sink);
    std::array<VariableRecord, kVariables.size()> records{};
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = Compact(sink, shared, kVariables[i]);
    return records;
}

consteval VariableCounts CountVariables() {
    VariableCounter counter;
    CompactAll(counter);
    return counter.counts;
}

inline constexpr VariableCounts kVariableCounts = CountVariables();

// The rows the engine reads, in registration order, and the tables they address.
inline constexpr auto kVariableRecords = [] {
    VariableCounter counter;
    return CompactAll(counter);
}();

inline constexpr auto kVariableTable = [] {
    VariableWriter<kVariableCounts> writer;
    CompactAll(writer);
    return writer.table;
}();

inline constexpr auto kVariableConditions = [] {
    ConditionWriter<kVariableCounts> writer;
    CompactAll(writer);
    return writer.conditions;
}();

constexpr std::string_view VariableTexts::View(std::uint32_t offset, std::uint32_t length) {
    return {kVariableTable.pool.data() + offset, length};
}

constexpr ConditionRef::operator cond::Condition() const {
    return index == kNone ? cond::Condition() : kVariableConditions[index];
}

// The catalogue's compact table, as the engine reads it.
inline constexpr VariableTableView kVariableView{
    .pool = std::string_view(kVariableTable.pool.data(), kVariableTable.pool.size()),
    .conditions = kVariableConditions,
    .enumSteps = kVariableTable.enumSteps,
    .bits = kVariableTable.bits,
    .texts = kVariableTable.texts,
    .values = kVariableTable.values,
    .details = kVariableTable.details,
    .actions = kVariableTable.actions,
};

// The compact rows say what the written ones say.
static_assert(std::string_view(kVariableRecords[0].name) == kVariables[0].name);
static_assert(std::string_view(kVariableRecords.back().name) == kVariables.back().name);

}  // namespace veltra::variables
