// The whole variable catalogue in registration order, assembled from the group
// files of catalogue/, and the routes of the two variable operations.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/routes.hpp"
#include "registration/item_names.hpp"
#include "variables/evaluator.hpp"
#include "variables/catalogue/display_access_totalizers.hpp"
#include "variables/catalogue/measurement.hpp"
#include "variables/catalogue/outputs_inputs.hpp"
#include "variables/catalogue/sensor_version_auxiliary.hpp"
#include "variables/catalogue/universal.hpp"
#include "variables/model.hpp"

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
    std::array<VariableRow, RowCount()> ordered{};
    std::size_t placed = 0;
    for (std::string_view name : registration::kVariableNames) {
        std::size_t found = 0;
        for (auto group : kGroups) {
            for (const auto& row : group) {
                if (row.name == name) {
                    if (placed < ordered.size()) ordered[placed] = row;
                    ++placed;
                    ++found;
                }
            }
        }
        if (found > 1) throw "a variable has two rows";
    }
    if (placed != ordered.size()) throw "a row names no registered variable";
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
// a guard guards steps that follow it.
consteval std::int32_t LargestListed(const Entries& entries) {
    std::int32_t largest = -1;
    for (std::size_t at = 0; at < entries.steps.size(); ++at) {
        const auto& step = entries.steps[at];
        if (step.shape == EnumStep::Shape::Guard && at + step.guarded >= entries.steps.size()) {
            throw "a guard reaches past the end of its entries";
        }
        if (step.shape == EnumStep::Shape::Entry) largest = std::max(largest, step.value);
    }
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

}  // namespace veltra::variables
