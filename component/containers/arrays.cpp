#include "containers/arrays.hpp"

#include <string>

#include "common/objects.hpp"
#include "containers/collections.hpp"

namespace veltra::containers {
namespace {

// ---- checks of the tables ----------------------------------------------------------

constexpr bool IsArray(std::string_view name) {
    for (const auto& array : kArrays) {
        if (array.name == name) return true;
    }
    return false;
}

constexpr bool IsCollection(std::string_view name) {
    for (const auto& collection : kCollections) {
        if (collection.name == name) return true;
    }
    return false;
}

constexpr const ArrayRow& ArrayNamed(std::string_view name) {
    for (const auto& array : kArrays) {
        if (array.name == name) return array;
    }
    throw "no such array";
}

// The host finds an element by its index, so no two elements of one array share one.
constexpr bool IndicesDistinct(const ArrayRow& array) {
    for (std::size_t i = 0; i < array.elements.size(); ++i) {
        for (std::size_t j = i + 1; j < array.elements.size(); ++j) {
            if (array.elements[i].index == array.elements[j].index) return false;
        }
    }
    return true;
}

// An element names a registered array or collection where it names one at all.
constexpr bool ElementsResolvable(const ArrayRow& array) {
    for (const auto& element : array.elements) {
        if (std::holds_alternative<ResolvedElement>(element.item)) {
            const auto& resolved = std::get<ResolvedElement>(element.item);
            if (!IsArray(resolved.array) || resolved.array == array.name) return false;
        } else {
            const auto& item = std::get<ItemRef>(element.item);
            if (item.kind == host::kKindCollection && !IsCollection(item.name)) return false;
            if (item.kind == host::kKindArray && !IsArray(item.name)) return false;
        }
    }
    return true;
}

constexpr bool AllArrays(bool (*check)(const ArrayRow&)) {
    for (const auto& array : kArrays) {
        if (!check(array)) return false;
    }
    return true;
}

static_assert(kArrays.size() == 7);
static_assert(ArrayNamed("arrVarParams1SubIdx1").elements.size() == 150);
static_assert(AllArrays(IndicesDistinct));
static_assert(AllArrays(ElementsResolvable));

// ---- the engine ----------------------------------------------------------------------

// The element's reference: made here for a plain element, asked of the host for
// a resolved one, which may give none (the host has then been told).
host::Ptr<host::IItemReference> ElementReference(const ArrayElementRow& row, const HostContext& context) {
    if (const auto* resolved = std::get_if<ResolvedElement>(&row.item)) {
        return refs::ResolveArrayElement(context, resolved->array, resolved->index, resolved->nothingText);
    }
    return refs::NewReference(std::get<ItemRef>(row.item));
}

}  // namespace

host::Ptr<host::IDevArray> ComputeArray(const ArrayRow& row, const HostContext& context,
                                        host::Ptr<host::IDevArray>& Obj) {
    auto& array = Deref(Obj);
    if (row.help) array.Help(*row.help);
    // A new list drops whatever an earlier computation left.
    array.Elements(host::New<host::IArrayElementList>());
    for (const auto& elementRow : row.elements) {
        auto element = host::New<host::IArrayElement>();
        element->Index(elementRow.index);
        if (auto reference = ElementReference(elementRow, context)) element->Reference(reference);
        element->Description(elementRow.description);
        element->Help(elementRow.help);
        Deref(array.Elements()).Add(element, 0, 0);
    }
    return Obj;
}

}  // namespace veltra::containers
