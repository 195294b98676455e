// The subcommands that look at the description: info, items, compute, describe.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "command_line.hpp"
#include "device_service/device.hpp"

namespace veltra::ddhost {

Subcommand AddInfo(CLI::App& app);
Subcommand AddItems(CLI::App& app);
Subcommand AddCompute(CLI::App& app, const CommonOptions& common);
Subcommand AddDescribe(CLI::App& app, const CommonOptions& common);

// What describe prints, for the device's values: every item computed once.
// The members of |more| follow "items" in the JSON document.
int DescribeDevice(device_service::Device& device, bool asJson, const std::string& lang, std::ostream& out,
                   const nlohmann::json* more = nullptr);

}  // namespace veltra::ddhost
