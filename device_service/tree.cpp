/*
 * Builds navigation trees recursively from a TreeSource, computing each menu as it is reached.
 * Grow carries the chain of menus above the current one so that a menu repeated within its own
 * chain is marked instead of followed. A level count limits the depth, and Failed searches the
 * finished tree for any recorded error.
 */
#include "device_service/tree.hpp"

#include <algorithm>

#include "host/types.hpp"

namespace veltra::device_service {
namespace {

// The menu and its entries, submenus |levels| deep (-1: every level); a
// submenu below that carries its label and no entries.
TreeNode Grow(TreeSource& source, const std::string& menu, std::vector<std::string>& path, int levels) {
    TreeNode node{.kind = TreeNode::Kind::Menu, .name = menu, .label = menu};
    // |path| holds the menus above this one, so a menu that contains itself, directly or further
    // down, stops here rather than recursing forever.
    if (std::find(path.begin(), path.end(), menu) != path.end()) {
        node.cycle = true;
        return node;
    }
    MenuView computed = source.Menu(menu);
    if (computed.label) node.label = std::move(*computed.label);
    node.failure = std::move(computed.failure);
    // BuildTree passes -1, which never reaches 0, so it grows every level; MenuLevel passes 1, so
    // each submenu gets 0 and keeps its label with no entries.
    if (levels == 0) return node;
    path.push_back(menu);
    for (const auto& entry : computed.entries) {
        if (!entry.resolved) {
            node.children.push_back({.kind = TreeNode::Kind::Unresolved, .label = "(no reference)"});
            continue;
        }
        switch (entry.kind) {
            case host::kKindMenu:
                node.children.push_back(Grow(source, entry.name, path, levels - 1));
                break;
            case host::kKindVariable: {
                TreeNode variable = source.Variable(entry.name);
                // Read-only if either the variable itself or this menu entry says so.
                variable.readOnly = variable.readOnly || entry.readOnly;
                node.children.push_back(std::move(variable));
                break;
            }
            case host::kKindMethod:
                node.children.push_back(source.Method(entry.name));
                break;
            default:
                node.children.push_back(
                    {.kind = TreeNode::Kind::Other, .name = entry.name, .label = entry.name});
        }
    }
    // Popped so that sibling branches may show the same menu again; only repeats on one path are
    // cut.
    path.pop_back();
    return node;
}

}  // namespace

TreeNode BuildTree(TreeSource& source, const std::string& menu) {
    std::vector<std::string> path;
    return Grow(source, menu, path, -1);
}

TreeNode MenuLevel(TreeSource& source, const std::string& menu) {
    std::vector<std::string> path;
    return Grow(source, menu, path, 1);
}

bool Failed(const TreeNode& node) {
    if (!node.failure.empty()) return true;
    return std::any_of(node.children.begin(), node.children.end(), Failed);
}

}  // namespace veltra::device_service
