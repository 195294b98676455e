// The commands the router reaches by name, in registration order.
#pragma once

#include <array>

#include "common/routes.hpp"

namespace veltra::commands {

inline constexpr std::array<Route<ItemProcedure<host::IDevCommand>>, 0> kAttributeRoutes{};

}  // namespace veltra::commands
