// The menus the router reaches by name, in registration order.
#pragma once

#include <array>

#include "common/routes.hpp"

namespace veltra::menus {

inline constexpr std::array<Route<ItemProcedure<host::IDevMenu>>, 0> kMenuRoutes{};

}  // namespace veltra::menus
