// The subcommands that look at the description: info, items, compute, describe.
#pragma once

#include <CLI/CLI.hpp>

#include "command_line.hpp"

namespace veltra::ddhost {

Subcommand AddInfo(CLI::App& app);
Subcommand AddItems(CLI::App& app);
Subcommand AddCompute(CLI::App& app, const CommonOptions& common);
Subcommand AddDescribe(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
