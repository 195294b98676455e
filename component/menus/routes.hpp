// Menus, arrays, collections and refresh relations the router reaches by name,
// each in registration order.
#pragma once

#include <array>

#include "common/routes.hpp"
#include "menus/arrays.hpp"
#include "menus/catalogue.hpp"
#include "menus/collections.hpp"
#include "menus/refresh_relations.hpp"

namespace veltra::menus {

inline constexpr auto kMenuRoutes = RoutesFor<host::IDevMenu, kMenus, &ComputeMenu>();

}  // namespace veltra::menus
