// The methods the router reaches by name, in registration order: attributes,
// validity and bodies.
#pragma once

#include <array>

#include "common/routes.hpp"

namespace veltra::methods {

inline constexpr std::array<Route<ItemProcedure<host::IDevMethod>>, 0> kAttributeRoutes{};
inline constexpr std::array<Route<ItemProcedure<host::IDevMethod>>, 0> kValidityRoutes{};
inline constexpr std::array<Route<MethodBody>, 0> kBodyRoutes{};

}  // namespace veltra::methods
