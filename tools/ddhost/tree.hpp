// ddhost tree: the navigation tree a person sees in a device manager, from one
// menu down, each menu computed afresh with the current values on the way.
//
//   ddhost tree [MENU] [--offline] [--set V=X]... [--lang L] [--json]
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "device_service/tree.hpp"

namespace veltra::ddhost {

// One line a node, indented two blanks a level.
void PrintTree(std::ostream& out, const device_service::TreeNode& node, int depth = 0);

struct TreeCommand {
    std::optional<std::string> menu;  // else root_menu, or offline_root_menu
    bool offline = false;
    std::vector<refhost::Assignment> values;
    std::string lang = "en";
    bool asJson = false;
};

// The root menu (or the one named) must be a registered menu: a Refusal
// otherwise. Exit code 1 when a computation failed on the way.
int RunTree(const TreeCommand& command, std::ostream& out);

// The subcommand, for main.
Subcommand AddTree(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
