/*
 * Builds the terminal session's menu screen and turns what a person types into menu entries,
 * menus, variables and methods. Each screen is computed afresh from Views(), so the values shown
 * are current. MenuText joins HeaderLine, a breadcrumb from path_ and the numbered entries.
 * ShowMenu remembers the text in shownMenu_, so ShowMenuIfChanged prints only a rendering that
 * differs. Entry is the shared lookup by number, name or label; Open, ChangeMenu, VariableNamed
 * and MethodNamed build on it, adding device-wide name searches and suggestions.
 */
#include <sstream>

#include "device_service/values.hpp"
#include "tools/ddhost/session/terminal_session.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;

// The current menu's entries, computed now.
TreeNode TerminalSession::Level() {
    auto items = Views();
    return MenuLevel(items, CurrentMenu());
}

std::string TerminalSession::HeaderLine() {
    auto items = Views();
    const TreeNode header = items.Variable("header_status");
    const TreeNode access = items.Variable("HMISTATELOCKING");
    // Appended: GCC 12 warns falsely on a chain of + here (-Wrestrict).
    std::string line = "[";
    line.append(Where()).append(" | ");
    // While linkLost_ is set, the word link-lost takes the place of the status value.
    line.append(linkLost_ ? std::string(Word("link-lost", lang_)) : EntryText(header.value));
    line.append(" | ").append(Word("access", lang_)).append(" ").append(EntryText(access.value));
    // Offline, the header counts the edits held in pending_; the wording differs when a stored
    // configuration, not a device, is being edited.
    if (options_.offline) {
        const std::string count = std::to_string(pending_.size());
        line.append(" | ").append(configuration_ ? Word("offline-unsaved", lang_, {count})
                                                 : Word("offline-pending", lang_, {count}));
    }
    return line + "]";
}

std::string TerminalSession::MenuText() {
    const TreeNode level = Level();
    std::ostringstream text;
    text << HeaderLine() << '\n';
    std::string crumbs;
    auto items = Views();
    for (const auto& menu : path_) {
        // Each crumb is the menu's label, or its name when the label is missing or empty.
        const std::string label = items.Menu(menu).label.value_or(menu);
        crumbs += (crumbs.empty() ? "" : " / ") + (label.empty() ? menu : label);
    }
    text << crumbs << '\n';
    int number = 0;
    for (const auto& entry : level.children) {
        ++number;
        // Numbers below 10 get one more space so the columns line up: "   9  " and "  10  ".
        text << (number < 10 ? "   " : "  ") << number << "  ";
        switch (entry.kind) {
            case TreeNode::Kind::Menu:
                text << entry.label << " >";
                break;
            case TreeNode::Kind::Method:
                text << entry.label << " ... " << Word("method", lang_);
                break;
            case TreeNode::Kind::Variable:
                text << entry.label << ": " << ShownValueOf(entry.name, entry.value);
                if (entry.readOnly) text << "  " << Word("read-only", lang_);
                if (entry.hidden) text << "  " << Word("invalid", lang_);
                // Edited marks a variable whose change is held in pending_ and not yet written.
                if (pending_.contains(entry.name)) text << "  " << Word("edited", lang_);
                break;
            default:
                text << entry.label;
        }
        if (!entry.failure.empty()) text << "  " << entry.failure;
        text << '\n';
    }
    if (level.children.empty()) text << "  " << Word("no-entries", lang_) << '\n';
    return text.str();
}

void TerminalSession::ShowMenu() {
    // The printed text is kept so ShowMenuIfChanged can compare a later rendering against it.
    shownMenu_ = MenuText();
    out_ << shownMenu_;
}

void TerminalSession::ShowMenuIfChanged() {
    std::string now = MenuText();
    // A recomputed screen equal to the last one printed is not printed again.
    if (now == shownMenu_) return;
    shownMenu_ = std::move(now);
    out_ << shownMenu_;
}

// An entry of the current menu by number, item name or label.
std::optional<TreeNode> TerminalSession::Entry(const std::string& which) {
    TreeNode level = Level();
    // A number picks an entry by its 1-based position; out of range is a Mistake naming the count,
    // e.g. "7" in a menu of 5 entries.
    if (const auto number = IntText(which)) {
        if (*number < 1 || static_cast<std::size_t>(*number) > level.children.size()) {
            throw Mistake{"no entry " + which + " here: the menu has " +
                          std::to_string(level.children.size())};
        }
        return std::move(level.children[static_cast<std::size_t>(*number - 1)]);
    }
    for (auto& entry : level.children) {
        // Otherwise the item name must match exactly, or the label ignoring case; the first match
        // wins, and with none the caller decides what to try next.
        if (entry.name == which || (!entry.label.empty() && Lower(entry.label) == Lower(which))) {
            return std::move(entry);
        }
    }
    return std::nullopt;
}

void TerminalSession::Open(const std::string& which) {
    const auto entry = Entry(which);
    // Menus are entered, read-only variables shown, writable ones edited and methods run; any
    // other kind is refused.
    switch (entry->kind) {
        case TreeNode::Kind::Menu:
            path_.push_back(entry->name);
            break;
        case TreeNode::Kind::Variable:
            if (entry->readOnly) {
                ShowVariable(entry->name);
            } else {
                Edit(entry->name, std::nullopt);
            }
            break;
        case TreeNode::Kind::Method:
            RunMethod(entry->name);
            break;
        default:
            throw Mistake{"entry " + which + " (" + entry->label + ") cannot be opened"};
    }
}

void TerminalSession::ChangeMenu(const std::string& where) {
    // Empty or "/" returns to the root and ".." never leaves it. An entry here that is a menu is
    // entered, and any other menu the device knows replaces the path, directly under the root.
    if (where.empty() || where == "/") {
        path_ = {root_};
    } else if (where == "..") {
        if (path_.size() > 1) path_.pop_back();
    } else if (const auto entry = Entry(where); entry && entry->kind == TreeNode::Kind::Menu) {
        path_.push_back(entry->name);
    } else if (device_.host().items().Find(where, host::kKindMenu)) {
        path_ = {root_, where};
    } else {
        throw Mistake{"no menu " + Shown(where) + " here or among the device's menus" +
                      Suggestion(where, device_.Names(host::kKindMenu))};
    }
}

std::string TerminalSession::VariableNamed(const std::string& which) {
    if (const auto entry = Entry(which)) {
        if (entry->kind != TreeNode::Kind::Variable) throw Mistake{Shown(which) + " is not a variable"};
        return entry->name;
    }
    // Only names that are not entries here are searched device-wide by exact name; an entry here
    // of another kind was already refused above.
    if (!device_.host().items().Find(which, host::kKindVariable)) {
        throw Mistake{"no variable " + Shown(which) + " (a number of this menu, or a variable's name)" +
                      Suggestion(which, device_.Names(host::kKindVariable))};
    }
    return which;
}

std::string TerminalSession::MethodNamed(const std::string& which) {
    // Lookup order is entry here, then exact method name, then any method's label ignoring case;
    // the first hit wins.
    if (const auto entry = Entry(which); entry && entry->kind == TreeNode::Kind::Method) return entry->name;
    if (device_.host().items().Find(which, host::kKindMethod)) return which;
    auto items = Views();
    for (const auto& name : device_.Names(host::kKindMethod)) {
        if (Lower(items.Method(name).label) == Lower(which)) return name;
    }
    throw Mistake{"no method " + Shown(which) + " (a number of this menu, a method's name or its label)" +
                  Suggestion(which, device_.Names(host::kKindMethod))};
}

}  // namespace veltra::ddhost::terminal
