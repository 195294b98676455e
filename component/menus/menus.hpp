// A menu's row: its label and its entries in order. An entry names an item
// (variable, menu or method), a member of an array element, or a member of a
// collection, and carries the qualifiers the host shows it with; an entry that
// is offered only under a condition follows a guard (common/guarded_steps.hpp).
// One engine (menus.cpp) builds the host's entry list from a row, afresh at
// every computation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "common/conditions.hpp"
#include "common/guarded_steps.hpp"
#include "common/host_context.hpp"
#include "host/types.hpp"

namespace veltra::menus {

// ---- entries ------------------------------------------------------------------------

// Qualifier codes of a menu entry; the engine only ever sets them True.
enum QualifierCode : std::int32_t {
    kDisplayValue = 0,  // the entry shows the item's value
    kReadOnly = 1,      // the item cannot be changed through this entry
};

struct Qualifiers {
    bool displayValue = false;
    bool readOnly = false;
};

inline constexpr Qualifiers kD{.displayValue = true};
inline constexpr Qualifiers kR{.readOnly = true};
inline constexpr Qualifiers kDR{.displayValue = true, .readOnly = true};

// A registered item named directly.
struct NamedItem {
    std::string_view name;
    host::ItemKind kind = host::kKindVariable;
};

// Member `member` of element `index` of `array`, resolved at every computation.
// A missing element or member is reported with `nothingText`, a member of a kind
// a menu cannot show with `kindText`; the entry then has no reference.
struct ElementMemberSite {
    std::string_view array;
    std::int16_t index = 0;
    std::string_view member;
    std::string_view nothingText;
    std::string_view kindText;
};

// Entries name their site, a constant of its own: few entries have one, and
// every entry is as large as the largest kind of target.
struct ElementMember {
    const ElementMemberSite* site = nullptr;
};

// Member `member` of `collection`, resolved at every computation, unchecked.
struct CollectionMember {
    std::string_view collection;
    std::string_view member;
};

struct MenuEntry {
    std::variant<NamedItem, ElementMember, CollectionMember> target;
    Qualifiers qualifiers;
};

// One step of a menu's entry list: an entry, or a guard over the entry after it.
struct MenuStep {
    MenuEntry entry{};
    bool guard = false;
    cond::Condition condition{};  // guards
    std::uint8_t guarded = 0;     // guards

    constexpr bool isGuard() const { return guard; }
};

constexpr MenuStep Var(std::string_view name, Qualifiers qualifiers = {}) {
    return {.entry = {NamedItem{name, host::kKindVariable}, qualifiers}};
}
constexpr MenuStep Submenu(std::string_view name) {
    return {.entry = {NamedItem{name, host::kKindMenu}, {}}};
}
constexpr MenuStep Method(std::string_view name) {
    return {.entry = {NamedItem{name, host::kKindMethod}, {}}};
}
constexpr MenuStep Member(ElementMember member, Qualifiers qualifiers = {}) {
    return {.entry = {member, qualifiers}};
}
constexpr MenuStep Member(std::string_view collection, std::string_view member, Qualifiers qualifiers = {}) {
    return {.entry = {CollectionMember{collection, member}, qualifiers}};
}
// The next entry is offered only while `condition` holds.
constexpr MenuStep OnlyIf(cond::Condition condition) {
    return {.guard = true, .condition = condition, .guarded = 1};
}

// ---- rows ---------------------------------------------------------------------------

// A menu without a label makes no Label call, so the host keeps its own.
struct MenuRow {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::span<const MenuStep> entries = {};
};

// An offline menu: the label and entries of its online twin but for the
// differences listed here. Submenus of the online menu become their offline
// twins; entries left out must not be guarded.
inline constexpr std::size_t kMaxTwinDifferences = 5;

// A few entry names: NameList{"TOTRST1"}.
class NameList {
public:
    constexpr NameList() = default;
    consteval NameList(std::initializer_list<std::string_view> names) {
        if (names.size() > kMaxTwinDifferences) throw "more names than a twin's differences hold";
        for (auto name : names) names_[count_++] = name;
    }

    constexpr std::span<const std::string_view> names() const { return {names_.data(), count_}; }
    constexpr std::size_t size() const { return count_; }
    constexpr bool contains(std::string_view name) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (names_[i] == name) return true;
        }
        return false;
    }

private:
    std::array<std::string_view, kMaxTwinDifferences> names_{};
    std::size_t count_ = 0;
};

struct TwinRow {
    std::string_view name;
    std::string_view online;
    NameList without = {};            // entries left out
    NameList readOnly = {};           // entries made read-only
    bool allReadOnly = false;         // every entry read-only
    NameList appendedVariables = {};  // variables added at the end, without qualifiers
};

// ---- the engine ---------------------------------------------------------------------

// Sets the label, attaches a new entry list and appends every entry offered.
host::Ptr<host::IDevMenu> ComputeMenu(const MenuRow& row, const HostContext& context,
                                      host::Ptr<host::IDevMenu>& Obj);

}  // namespace veltra::menus
