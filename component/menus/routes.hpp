// The menus the router reaches by name, in registration order.
#pragma once

#include <array>

#include "common/routes.hpp"
#include "menus/catalogue.hpp"

namespace veltra::menus {

inline constexpr auto kMenuRoutes = RoutesFor<host::IDevMenu, kMenus, &ComputeMenu>();

}  // namespace veltra::menus
