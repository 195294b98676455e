// The variables the router reaches by name: attribute evaluators and validity
// evaluators, in registration order.
#pragma once

#include <array>

#include "common/routes.hpp"

namespace veltra::variables {

inline constexpr std::array<Route<ItemProcedure<host::IDevVariable>>, 0> kAttributeRoutes{};
inline constexpr std::array<Route<ItemProcedure<host::IDevVariable>>, 0> kValidityRoutes{};

}  // namespace veltra::variables
