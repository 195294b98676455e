/*
 * Builds the navigation tree from a registered menu, using the values from --set, and prints it
 * either as indented text or as JSON, together with the errors the views gathered. AddTree
 * collects the options into a shared Options object that the callback keeps alive. The values and
 * the language are filled in only when the subcommand runs. The exit code depends on whether any
 * computation in the tree failed.
 */
#include "tree.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/views.hpp"
#include "host/types.hpp"

namespace veltra::ddhost {

using device_service::TreeNode;

// Each call writes its own line with depth*2 blanks in front, then recurses one level deeper for
// each child in order, so every child follows its parent; depth 2 gives four blanks.
void PrintTree(std::ostream& out, const TreeNode& node, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    switch (node.kind) {
        case TreeNode::Kind::Variable:
            out << node.label << ": " << node.value;
            if (node.readOnly) out << "  [read-only]";
            // The session's word for the same thing: the variable's validity is False.
            if (node.hidden) out << "  [invalid]";
            break;
        case TreeNode::Kind::Method:
            out << node.label << " (method)";
            break;
        case TreeNode::Kind::Menu:
            out << node.label;
            // The cycle mark gives the menu's name, not its label.
            if (node.cycle) out << "  [cycle: " << node.name << " is already open above]";
            break;
        // Any kind other than the three above prints its label only.
        default:
            out << node.label;
    }
    // A failure is appended to the node's own line, whatever its kind.
    if (!node.failure.empty()) out << "  " << node.failure;
    out << '\n';
    for (const auto& child : node.children) PrintTree(out, child, depth + 1);
}

int RunTree(const TreeCommand& command, std::ostream& out) {
    device_service::Device device(command.values, "--set");
    // An explicit MENU wins over --offline; the flag only changes the default root.
    const std::string root = command.menu.value_or(command.offline ? "offline_root_menu" : "root_menu");
    // Checked before any views are built, so an unregistered menu stops the command before
    // anything is printed.
    device_service::RequireRegistered(device.host(), root, host::kKindMenu);
    device_service::ItemViews views(device, command.lang);
    const TreeNode tree = device_service::BuildTree(views, root);
    // In JSON the view errors go into the object under "errors"; in text they follow the tree, one
    // line each.
    if (command.asJson) {
        nlohmann::json j = device_service::TreeJson(tree);
        j["errors"] = views.errors();
        // A text value from --set may hold bytes that are not UTF-8: shown as U+FFFD.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        PrintTree(out, tree);
        for (const auto& text : views.errors()) out << "error: " << text << '\n';
    }
    return device_service::Failed(tree) ? 1 : 0;
}

Subcommand AddTree(CLI::App& app, const CommonOptions& common) {
    struct Options {
        TreeCommand tree;
        std::vector<std::string> sets;
    };
    // Shared so the options outlive this call: CLI11 writes into them while parsing, and the
    // callback reads them afterwards.
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("tree", "the navigation tree a person sees, from a menu down");
    command->add_option("MENU", options->tree.menu, "the menu at the top (default root_menu)");
    command->add_flag("--offline", options->tree.offline, "from offline_root_menu");
    AddSetOption(*command, options->sets);
    command->add_flag("--json", options->tree.asJson, "nested objects");
    // common is captured by reference and must outlive the returned Subcommand; the --set texts
    // are parsed only when the command runs.
    return {command, [options, &common] {
                TreeCommand tree = options->tree;
                tree.values = ParseAssignments(options->sets);
                tree.lang = common.lang;
                return RunTree(tree, std::cout);
            }};
}

}  // namespace veltra::ddhost
