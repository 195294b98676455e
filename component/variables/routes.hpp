// The variables the router reaches by name: attribute evaluators and validity
// evaluators, in registration order.
#pragma once

#include "common/routes.hpp"
#include "variables/catalogue.hpp"
#include "variables/evaluator.hpp"

namespace veltra::variables {

inline constexpr auto kAttributeRoutes = RoutesFor<host::IDevVariable, kVariableRecords, &ComputeAttributes>();
inline constexpr auto kValidityRoutes = RoutesFor<host::IDevVariable, kVariableRecords, &ComputeValidity>();

}  // namespace veltra::variables
