/*
 * Reads variable values and resolves references through arrays and collections by asking the
 * kernel, with a new item reference made for each lookup. The kernel's untyped results are viewed
 * through the expected interface, so Nothing or the wrong object ends the call with the host's
 * object or type error. Array lookups share FindArrayElement, which reports a missing element to
 * the component model's error list and hands back Nothing. The callers then return Nothing as
 * well. Collection members are not reported at all.
 */
#include "common/references.hpp"

#include <string>

#include "common/item_refs.hpp"
#include "common/objects.hpp"

namespace veltra::refs {
namespace {

// The index as the kernel is given it: a constant as I2, a variable's value as read.
host::Variant IndexValue(const HostContext& context, const ElementIndex& index) {
    // A variable index is read only here, after the array has been found, so the kernel gets the
    // value current at that moment.
    if (const auto* variable = std::get_if<IndexVariable>(&index))
        return ReadVariableValue(context, variable->name);
    return host::Variant::I2(std::get<std::int16_t>(index));
}

// The generic item of element `index` of `array`, or Nothing after reporting
// `nothingText`. The array is looked up before the index variable is read.
host::Ptr<host::IDevItem> FindArrayElement(const HostContext& context, std::string_view array,
                                           const ElementIndex& index, std::string_view nothingText) {
    auto& kernel = context.kernel();
    auto arrayItem = Viewed<host::IDevArray>(kernel.GetArray(NewReference(array, host::kKindArray))).Item();
    const host::Variant indexValue = IndexValue(context, index);
    // An array without an item makes Deref raise the object-not-set error instead of a reference
    // error.
    auto element = kernel.GetArrayElement(Deref(arrayItem).Array(), indexValue);
    // The Nothing element is still returned, so each caller must check it.
    if (!element) ReportReferenceError(context, nothingText);
    return element;
}

}  // namespace

// No caching: each occurrence of a name in a condition is a separate kernel read.
host::Variant ReadVariableValue(const HostContext& context, std::string_view variable) {
    return Viewed<host::IDevVariable>(context.kernel().GetVariable(NewReference(variable, host::kKindVariable)))
        .Value();
}

void ReportReferenceError(const HostContext& context, std::string_view text) {
    Deref(context.model().Errors()).Add(text);
}

host::Ptr<host::IItemReference> ResolveArrayElement(const HostContext& context, std::string_view array,
                                                    const ElementIndex& index, std::string_view nothingText) {
    auto element = FindArrayElement(context, array, index, nothingText);
    // A missing element was already reported, so Nothing passes on without a second report.
    return element ? element->Reference() : nullptr;
}

host::Ptr<host::IItemReference> ResolveElementMember(const HostContext& context, std::string_view array,
                                                     std::int16_t index, std::string_view member,
                                                     MemberSite site, std::string_view nothingText,
                                                     std::string_view kindText) {
    host::Ptr<host::IDevItem> memberItem;
    if (auto element = FindArrayElement(context, array, ElementIndex{index}, nothingText)) {
        memberItem = context.kernel().GetCollectionMember(element->Collection(),
                                                          host::Variant::Str(std::string(member)));
    }
    // Also reached without an element: a missing element is reported a second
    // time here, with the same text.
    if (!memberItem) {
        ReportReferenceError(context, nothingText);
        return nullptr;
    }
    auto reference = memberItem->Reference();
    // The kind decides acceptance, for example: a Menu member passes at MenuEntry, but at
    // CommandDataItem it is reported with kindText.
    if (!SiteAccepts(site, Deref(reference).Kind())) {
        ReportReferenceError(context, kindText);
        return nullptr;
    }
    return reference;
}

host::Ptr<host::IItemReference> ResolveCollectionMember(const HostContext& context,
                                                        std::string_view collection,
                                                        std::string_view member) {
    auto& kernel = context.kernel();
    auto collectionItem =
        Viewed<host::IDevCollection>(kernel.GetCollection(NewReference(collection, host::kKindCollection))).Item();
    auto memberItem = kernel.GetCollectionMember(Deref(collectionItem).Collection(),
                                                 host::Variant::Str(std::string(member)));
    // A missing member raises the object-not-set error through Deref; nothing is added to the
    // error list.
    return Deref(memberItem).Reference();
}

}  // namespace veltra::refs
