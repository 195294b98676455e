// ddhost tree: the navigation tree a person sees in a device manager, from one
// menu down, each menu computed afresh with the current values on the way.
//
//   ddhost tree [MENU] [--offline] [--set V=X]... [--lang L] [--json]
#pragma once

#include <algorithm>
#include <memory>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "host/types.hpp"
#include "values.hpp"

namespace veltra::ddhost {

struct TreeNode {
    enum class Kind : std::uint8_t { Menu, Variable, Method, Other, Unresolved };
    Kind kind = Kind::Other;
    std::string name;
    std::string label;      // in the language asked; the name where there is none
    std::string value;      // variables: value and unit as people read them
    bool readOnly = false;  // variables: read-only through this entry, or not writable now
    bool hidden = false;    // variables: their validity is False
    bool cycle = false;     // menus: already on the path above, so not followed
    std::string failure;    // the host's error that ended this item's computation
    std::vector<TreeNode> children;
};

// What a tree is made of: a menu as the host holds it just after computing it
// ({"label", "items": [{"ref", "qualifiers"}]}), and the nodes of the
// variables and methods its entries name.
class TreeSource {
public:
    virtual ~TreeSource() = default;
    virtual nlohmann::json Menu(const std::string& name) = 0;
    virtual TreeNode Variable(const std::string& name) = 0;
    virtual TreeNode Method(const std::string& name) = 0;
};

namespace detail {

// The menu and its entries, submenus |levels| deep (-1: every level); a
// submenu below that carries its label and no entries.
inline TreeNode Grow(TreeSource& source, const std::string& menu, std::vector<std::string>& path, int levels) {
    TreeNode node{.kind = TreeNode::Kind::Menu, .name = menu, .label = menu};
    if (std::find(path.begin(), path.end(), menu) != path.end()) {
        node.cycle = true;
        return node;
    }
    const nlohmann::json computed = source.Menu(menu);
    if (computed.contains("label") && computed["label"].is_string()) node.label = computed["label"];
    if (computed.contains("error")) node.failure = computed["error"];
    if (levels == 0) return node;
    path.push_back(menu);
    for (const auto& entry : computed.value("items", nlohmann::json::array())) {
        const nlohmann::json& ref = entry.contains("ref") ? entry["ref"] : nlohmann::json();
        if (!ref.is_object()) {
            node.children.push_back({.kind = TreeNode::Kind::Unresolved, .label = "(no reference)"});
            continue;
        }
        const std::string name = ref.value("name", std::string());
        switch (ref.value("kind", -1)) {
            case host::kKindMenu:
                node.children.push_back(Grow(source, name, path, levels - 1));
                break;
            case host::kKindVariable: {
                TreeNode variable = source.Variable(name);
                const auto qualifiers = entry.value("qualifiers", nlohmann::json::array());
                variable.readOnly = variable.readOnly ||
                                    std::find(qualifiers.begin(), qualifiers.end(), 1) != qualifiers.end();
                node.children.push_back(std::move(variable));
                break;
            }
            case host::kKindMethod:
                node.children.push_back(source.Method(name));
                break;
            default:
                node.children.push_back({.kind = TreeNode::Kind::Other, .name = name, .label = name});
        }
    }
    path.pop_back();
    return node;
}

}  // namespace detail

// The tree under `menu`: every menu on every path once, a menu met again on its
// own path marked and cut there.
inline TreeNode BuildTree(TreeSource& source, const std::string& menu) {
    std::vector<std::string> path;
    return detail::Grow(source, menu, path, -1);
}

// The menu's entries as a person sees them on one screen: its submenus with
// their labels only.
inline TreeNode MenuLevel(TreeSource& source, const std::string& menu) {
    std::vector<std::string> path;
    return detail::Grow(source, menu, path, 1);
}

// One line a node, indented two blanks a level.
inline void PrintTree(std::ostream& out, const TreeNode& node, int depth = 0) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    switch (node.kind) {
        case TreeNode::Kind::Variable:
            out << node.label << ": " << node.value;
            if (node.readOnly) out << "  [read-only]";
            if (node.hidden) out << "  [hidden]";
            break;
        case TreeNode::Kind::Method:
            out << node.label << " (method)";
            break;
        case TreeNode::Kind::Menu:
            out << node.label;
            if (node.cycle) out << "  [cycle: " << node.name << " is already open above]";
            break;
        default:
            out << node.label;
    }
    if (!node.failure.empty()) out << "  " << node.failure;
    out << '\n';
    for (const auto& child : node.children) PrintTree(out, child, depth + 1);
}

// Nested objects: {"kind", "name", "label", "value"?, "readOnly"?, "hidden"?, "cycle"?, "items"?}.
inline nlohmann::json TreeJson(const TreeNode& node) {
    static constexpr const char* kKinds[] = {"menu", "variable", "method", "other", "unresolved"};
    nlohmann::json j = {{"kind", kKinds[static_cast<int>(node.kind)]}};
    if (!node.name.empty()) j["name"] = node.name;
    j["label"] = node.label;
    if (node.kind == TreeNode::Kind::Variable) {
        j["value"] = node.value;
        j["readOnly"] = node.readOnly;
        j["hidden"] = node.hidden;
    }
    if (node.cycle) j["cycle"] = true;
    if (!node.failure.empty()) j["error"] = node.failure;
    if (node.kind == TreeNode::Kind::Menu && !node.cycle) {
        j["items"] = nlohmann::json::array();
        for (const auto& child : node.children) j["items"].push_back(TreeJson(child));
    }
    return j;
}

class Session;

// The items of a session's host, each computed untraced when asked for, texts
// in the language given; its errors() are the texts the computations added to
// the host's error list.
class ComputedItems : public TreeSource {
public:
    virtual std::vector<std::string> errors() const = 0;
};
std::unique_ptr<ComputedItems> ComputeItems(Session& session, std::string_view lang);

struct TreeCommand {
    std::optional<std::string> menu;  // else root_menu, or offline_root_menu
    bool offline = false;
    std::vector<Assignment> values;
    std::string lang = "en";
    bool asJson = false;
};

// The root menu (or the one named) must be a registered menu: a Refusal
// otherwise. Exit code 1 when a computation failed on the way.
int RunTree(const TreeCommand& command, std::ostream& out);

// The subcommand, for main.
Subcommand AddTree(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
