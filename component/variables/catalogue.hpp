// The whole variable catalogue in registration order, assembled from the group
// files of catalogue/, and the routes of the two variable operations.
#pragma once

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

inline constexpr auto kAttributeRoutes = RoutesFor<host::IDevVariable, kVariables, &ComputeAttributes>();
inline constexpr auto kValidityRoutes = RoutesFor<host::IDevVariable, kVariables, &ComputeValidity>();

}  // namespace veltra::variables
