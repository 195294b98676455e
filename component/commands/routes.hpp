// The commands the router reaches by name, in registration order.
#pragma once

#include "commands/catalogue.hpp"
#include "commands/engine.hpp"
#include "common/routes.hpp"

namespace veltra::commands {

inline constexpr auto kAttributeRoutes = RoutesFor<host::IDevCommand, kCommands, &ComputeCommand>();

}  // namespace veltra::commands
