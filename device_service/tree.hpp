// The navigation tree a person sees in a device manager, from one menu down,
// each menu computed afresh with the current values on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra::device_service {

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

// A menu as the host holds it just after computing it.
struct MenuView {
    struct Entry {
        bool resolved = false;  // it names an item: a reference is set
        std::int32_t kind = -1;
        std::string name;
        bool readOnly = false;  // the entry's read-only qualifier
    };
    std::optional<std::string> label;  // in the language asked, where the menu has one
    std::vector<Entry> entries;
    std::string failure;
};

// What a tree is made of: menus, and the nodes of the variables and methods
// their entries name.
class TreeSource {
public:
    virtual ~TreeSource() = default;
    virtual MenuView Menu(const std::string& name) = 0;
    virtual TreeNode Variable(const std::string& name) = 0;
    virtual TreeNode Method(const std::string& name) = 0;
};

// The tree under `menu`: every menu on every path once, a menu met again on its
// own path marked and cut there.
TreeNode BuildTree(TreeSource& source, const std::string& menu);

// The menu's entries as a person sees them on one screen: its submenus with
// their labels only.
TreeNode MenuLevel(TreeSource& source, const std::string& menu);

// Whether the node or one below it ended in a failure.
bool Failed(const TreeNode& node);

}  // namespace veltra::device_service
