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

}  // namespace veltra::variables
