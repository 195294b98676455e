#include "menus/menus.hpp"

#include <algorithm>

#include "common/item_refs.hpp"
#include "common/objects.hpp"
#include "common/references.hpp"
#include "menus/catalogue.hpp"

namespace veltra::menus {
namespace {

// ---- checks of the tables ------------------------------------------------------------------

template <std::size_t N>
constexpr bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every entry names a registered item of the kind it gives: the host looks it
// up by name and kind.
// (std::get rather than std::get_if: see derive::NameOf.)
constexpr bool EntryRegistered(const MenuEntry& entry) {
    if (std::holds_alternative<NamedItem>(entry.target)) {
        const auto& item = std::get<NamedItem>(entry.target);
        switch (item.kind) {
            case host::kKindVariable:
                return registration::Lists(registration::kVariablesByName, item.name);
            case host::kKindMenu:
                return registration::Lists(registration::kMenusByName, item.name);
            case host::kKindMethod:
                return registration::Lists(registration::kMethodsByName, item.name);
            default:
                return false;
        }
    }
    if (std::holds_alternative<ElementMember>(entry.target)) {
        const auto* site = std::get<ElementMember>(entry.target).site;
        return Among(registration::kArrayNames, site->array) && !site->nothingText.empty() &&
               !site->kindText.empty();
    }
    return Among(registration::kCollectionNames, std::get<CollectionMember>(entry.target).collection);
}

// A guard tests registered variables only.
constexpr bool ConditionRegistered(cond::Condition condition) {
    if (condition.always()) return false;
    for (const auto& node : condition.nodes()) {
        if (!node.variable.empty() && !registration::Lists(registration::kVariablesByName, node.variable)) return false;
    }
    return true;
}

// Every entry and guard registered, every guard over the entries of its own menu.
constexpr bool StepsWellFormed(std::span<const MenuStep> steps) {
    for (const auto& step : steps) {
        if (step.isGuard() ? !ConditionRegistered(step.condition) : !EntryRegistered(step.entry)) return false;
    }
    return guarded::GuardsStayInside(steps);
}

constexpr bool AllMenusWellFormed() {
    return std::all_of(kMenus.begin(), kMenus.end(),
                       [](const MenuRow& row) { return StepsWellFormed(row.entries); });
}

static_assert(kMenus.size() == 65);
static_assert(AllMenusWellFormed());

// ---- the engine ------------------------------------------------------------------------------

// The entry's reference: made here for a named item, resolved through the host
// for a member, which may give none (the host has then been told).
host::Ptr<host::IItemReference> EntryReference(const MenuEntry& entry, const HostContext& context) {
    if (const auto* item = std::get_if<NamedItem>(&entry.target))
        return refs::NewReference(item->name, item->kind);
    if (const auto* member = std::get_if<ElementMember>(&entry.target)) {
        const ElementMemberSite& site = *member->site;
        return refs::ResolveElementMember(context, site.array, site.index, site.member,
                                          refs::MemberSite::MenuEntry, site.nothingText, site.kindText);
    }
    const auto& member = std::get<CollectionMember>(entry.target);
    return refs::ResolveCollectionMember(context, member.collection, member.member);
}

}  // namespace

host::Ptr<host::IDevMenu> ComputeMenu(const MenuRow& row, const HostContext& context,
                                      host::Ptr<host::IDevMenu>& Obj) {
    auto& menu = Deref(Obj);
    if (row.label) menu.Label(*row.label);
    // A new list drops whatever an earlier computation left.
    menu.Items(host::New<host::IMenuItemList>());
    guarded::ForEachOffered(context, row.entries, [&](const MenuStep& step) {
        const MenuEntry& entry = step.entry;
        auto item = host::New<host::IMenuItem>();
        item->Reference(EntryReference(entry, context));
        if (entry.qualifiers.displayValue) item->Qualifier(kDisplayValue, true);
        if (entry.qualifiers.readOnly) item->Qualifier(kReadOnly, true);
        Deref(menu.Items()).Add(item, 0, 0);
    });
    return Obj;
}

}  // namespace veltra::menus
