#include "registration/registration.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/item_refs.hpp"
#include "common/objects.hpp"
#include "common/text.hpp"
#include "registration/item_names.hpp"

namespace veltra::registration {
namespace {

// Item names are unique over all kinds, even when case is ignored: a host may
// look an item up by name alone. Sorted ignoring case, equal names are neighbours.
consteval bool NamesUniqueIgnoringCase() {
    const std::span<const std::string_view> lists[] = {kVariableNames, kCommandNames,  kMenuNames,
                                                       kMethodNames,   kRelationNames, kArrayNames,
                                                       kCollectionNames};
    std::vector<std::string_view> all;
    for (auto list : lists) all.insert(all.end(), list.begin(), list.end());
    constexpr auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::sort(all.begin(), all.end(), [lower](std::string_view a, std::string_view b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [lower](char x, char y) { return lower(x) < lower(y); });
    });
    return std::adjacent_find(all.begin(), all.end(), text::SameIgnoringCase) == all.end();
}
static_assert(NamesUniqueIgnoringCase());

// One item: typed object, reference, (list entry), binding, generic item added
// to the model. The same reference object goes to the list and to the item;
// kinds without a list entry leave the list untouched.
template <class Typed, std::size_t N>
void RegisterAll(const ModelPtr& model, const std::array<std::string_view, N>& names,
                 host::ItemKind kind, const ListPtr* list = nullptr) {
    for (std::string_view name : names) {
        auto item = host::New<Typed>();
        auto reference = refs::NewReference(name, kind);
        if (list) Deref(*list).Add(reference, 0, 0);
        item->Reference(reference);
        auto generic = item->Item();
        Deref(Deref(model).Items()).Add(generic);
    }
}

}  // namespace

void RegisterVariables(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr&) {
    RegisterAll<host::IDevVariable>(ComponentModel, kVariableNames, host::kKindVariable);
}

void RegisterCommands(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr&) {
    RegisterAll<host::IDevCommand>(ComponentModel, kCommandNames, host::kKindCommand, &CommandList);
}

void RegisterMenus(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr&) {
    RegisterAll<host::IDevMenu>(ComponentModel, kMenuNames, host::kKindMenu);
}

// The device has no edit displays.
void RegisterEditDisplays(const ModelPtr&, const ListPtr&, const ListPtr&) {}

void RegisterMethods(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr&) {
    RegisterAll<host::IDevMethod>(ComponentModel, kMethodNames, host::kKindMethod);
}

void RegisterRelations(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr& RelationList) {
    RegisterAll<host::IRefreshRelation>(ComponentModel, kRelationNames, host::kKindRelation,
                                        &RelationList);
}

void RegisterArrays(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr&) {
    RegisterAll<host::IDevArray>(ComponentModel, kArrayNames, host::kKindArray);
}

void RegisterCollections(const ModelPtr& ComponentModel, const ListPtr&, const ListPtr&) {
    RegisterAll<host::IDevCollection>(ComponentModel, kCollectionNames, host::kKindCollection);
}

}  // namespace veltra::registration
