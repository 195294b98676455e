/*
 * Keeps the host's registry of items and answers the component's look-ups over it. ItemCollection
 * registers each added item under the kind and name of its reference. ComponentModel and Kernel
 * both resolve through that same collection, so an item added later is found by both. Before
 * reading an array's or collection's contents, the Kernel has them filled through its
 * compute-on-demand callback if they were never computed. The free helpers read this host's own
 * objects from their state without a traced call, and fall back to the interface getters for any
 * other object.
 */
#include "refhost/model.hpp"

namespace veltra::refhost {
namespace {

// Builds the host error for a null argument: kInvalidArg, the member called, and a message naming
// what was Nothing.
[[noreturn]] void RaiseNothing(std::string_view member, std::string_view what) {
    throw host::Error(host::hresult::kInvalidArg, std::string(member), std::string(what) + " is Nothing");
}

// The reference host's own variable behind a generic item, or null.
DevVariable* VariableOf(const host::Ptr<host::IDevItem>& item) {
    // Null when the item is not this host's DevItem or its typed object is not a DevVariable, so
    // other hosts' items are never given a host to read from.
    const auto* generic = OwnOf<DevItem>(item.get());
    return generic ? OwnOf<DevVariable>(generic->typed().get()) : nullptr;
}

}  // namespace

std::string NameOf(const host::Ptr<host::IItemReference>& reference) {
    // For this host's reference the state's name is read directly, and an unbound name gives an
    // empty string; a null reference takes the second branch.
    if (auto* own = OwnOf<ItemReference>(reference.get())) return own->state().name.value_or("");
    return reference ? reference->Name() : std::string();
}

std::string_view NameOf(const host::Ptr<host::IItemReference>& reference, std::string& fetched) {
    if (auto* own = OwnOf<ItemReference>(reference.get())) {
        // The view points into the reference's own state, so it lasts only as long as that
        // reference and its current name.
        if (const auto& name = own->state().name) return *name;
        return {};
    }
    // Any other reference's name is copied into the caller's string, and the view refers to that
    // copy.
    fetched = reference ? reference->Name() : std::string();
    return fetched;
}

std::int32_t KindOf(const host::Ptr<host::IItemReference>& reference) {
    // An unset kind and a null reference both read as kind 0.
    if (auto* own = OwnOf<ItemReference>(reference.get())) return own->state().kind.value_or(0);
    return reference ? reference->Kind() : 0;
}

host::Ptr<host::IItemReference> ReferenceOf(const host::Ptr<host::IDevItem>& item) {
    if (auto* own = OwnOf<DevItem>(item.get())) return own->reference();
    return item ? item->Reference() : nullptr;  // another host's object records nothing
}

// ---- item collection -----------------------------------------------------------

void ItemCollection::Add(const host::Ptr<host::IDevItem>& item) {
    auto call = HostCall::Invoke(*this, kName, "Add", item);
    if (!item) RaiseNothing("IItemCollection.Add", "The item");
    items_.push_back(item);
    // A variable gets this collection's host to read from only while one is present; after
    // LeaveHost, host_ is null and the item is listed without one.
    if (auto variable = VariableOf(item); variable && host_) variable->ReadFrom(host_);
    const auto reference = ReferenceOf(item);
    std::string fetched;
    const std::string_view name = NameOf(reference, fetched);
    // The first item under a name and kind keeps it; a later one is listed only.
    if (reference && !index_.contains(KeyView{KindOf(reference), name})) {
        // The lookup uses a KeyView, so the name is copied into an owning Key only when the key is
        // new.
        index_.emplace(Key{KindOf(reference), std::string(name)}, item);
    }
}

void ItemCollection::LeaveHost() {
    for (const auto& item : items_) {
        // Only variables that read from this host are reset; a variable that another collection
        // gave its own host keeps it.
        if (auto variable = VariableOf(item); variable && variable->host() == host_) variable->ReadFrom(nullptr);
    }
    host_ = nullptr;
}

host::Ptr<host::IDevItem> ItemCollection::Item(const host::Ptr<host::IItemReference>& reference) {
    auto call = HostCall::Query(*this, kName, "Item", reference);
    if (!reference) RaiseNothing("IItemCollection.Item", "The item reference");
    return call.Returns(Find(reference));
}

std::size_t ItemCollection::KeyHash::operator()(KeyView key) const noexcept {
    // Key and KeyView hash alike, as the transparent lookup needs: kind 3 and name "x" give
    // hash("x") xor 3 in either form.
    return std::hash<std::string_view>{}(key.name) ^ static_cast<std::size_t>(key.kind);
}

host::Ptr<host::IDevItem> ItemCollection::Find(std::string_view name, std::int32_t kind) const {
    const auto found = index_.find(KeyView{kind, name});
    return found == index_.end() ? nullptr : found->second;
}

host::Ptr<host::IDevItem> ItemCollection::Find(const host::Ptr<host::IItemReference>& reference) const {
    // A null reference finds nothing instead of being looked up under whatever name and kind
    // NameOf and KindOf would give it.
    if (!reference) return nullptr;
    std::string fetched;
    return Find(NameOf(reference, fetched), KindOf(reference));
}

// ---- error list and component model ----------------------------------------------

void ErrorList::Add(std::string_view text) {
    auto call = HostCall::Invoke(*this, kName, "Add", text);
    texts_.emplace_back(text);
}

host::Ptr<host::IItemCollection> ComponentModel::Items() {
    return Fetch(*this, "Items", host::Ptr<host::IItemCollection>(items_));
}

host::Ptr<host::IErrorList> ComponentModel::Errors() {
    return Fetch(*this, "Errors", host::Ptr<host::IErrorList>(errors_));
}

host::Ptr<host::IObject> ComponentModel::GetMethodContext(const host::Ptr<host::IDevItem>& method,
                                                          std::string_view name) {
    auto call = HostCall::Query(*this, kName, "GetMethodContext", method, name);
    // The context source is set only while a run is in progress, and it is handed the method's
    // name alone, not the item.
    if (!contextSource_) {
        throw host::Error(hresult::kInvalidCall, "IComponentModel.GetMethodContext",
                          "No method is running; method \"" + std::string(name) + "\" gets no context");
    }
    return call.Returns(contextSource_(name));
}

// ---- kernel ----------------------------------------------------------------------

host::Ptr<host::IObject> Kernel::Typed(std::string_view member, const host::Ptr<host::IItemReference>& reference,
                                       host::ItemKind kind) {
    auto call = HostCall::Query(*this, kName, member, reference);
    if (!reference) RaiseNothing("IKernel." + std::string(member), "The item reference");
    host::Ptr<host::IObject> typed;
    // The reference's own kind must match the member's kind before any look-up: GetArray given a
    // variable's reference returns Nothing even when that name is registered.
    if (KindOf(reference) == kind) {
        if (auto own = OwnOf<DevItem>(items_->Find(reference))) typed = own->typed();
    }
    // An array or collection handed out is computed first, as for its elements, so it can be listed.
    if (auto array = OwnOf<DevArray>(typed)) {
        // The flag says whether the contents were ever set; contents already computed, even an
        // empty list, are not recomputed.
        EnsureComputed(array, array->state().elements.has_value());
    } else if (auto collection = OwnOf<DevCollection>(typed)) {
        EnsureComputed(collection, collection->state().members.has_value());
    }
    return call.Returns(typed);
}

host::Ptr<host::IObject> Kernel::GetVariable(const host::Ptr<host::IItemReference>& reference) {
    return Typed("GetVariable", reference, host::kKindVariable);
}

host::Ptr<host::IObject> Kernel::GetArray(const host::Ptr<host::IItemReference>& reference) {
    return Typed("GetArray", reference, host::kKindArray);
}

host::Ptr<host::IObject> Kernel::GetCollection(const host::Ptr<host::IItemReference>& reference) {
    return Typed("GetCollection", reference, host::kKindCollection);
}

host::Ptr<host::IObject> Kernel::GetMethod(const host::Ptr<host::IItemReference>& reference) {
    return Typed("GetMethod", reference, host::kKindMethod);
}

host::Ptr<host::IDevItem> Kernel::GetArrayElement(const host::Ptr<host::IDevArray>& array, const host::Variant& index) {
    auto call = HostCall::Query(*this, kName, "GetArrayElement", array, index);
    if (!array) RaiseNothing("IKernel.GetArrayElement", "The array");
    return call.Returns(FindArrayElement(array, index));
}

host::Ptr<host::IDevItem> Kernel::GetCollectionMember(const host::Ptr<host::IDevCollection>& collection,
                                                      const host::Variant& memberName) {
    auto call = HostCall::Query(*this, kName, "GetCollectionMember", collection, memberName);
    if (!collection) RaiseNothing("IKernel.GetCollectionMember", "The collection");
    return call.Returns(FindCollectionMember(collection, memberName));
}

host::Ptr<host::IDevItem> Kernel::FindArrayElement(const host::Ptr<host::IDevArray>& array,
                                                   const host::Variant& index) const {
    auto own = OwnOf<DevArray>(array);
    // Only this host's arrays are searched; another host's array finds nothing.
    if (!own || !index.isNumeric()) return nullptr;
    EnsureComputed(own, own->state().elements.has_value());
    // If computing left the elements unset, value_or gives null and nothing is found.
    auto list = OwnOf<ArrayElementList>(own->state().elements.value_or(nullptr));
    if (!list) return nullptr;
    // Both sides are compared as doubles, so an integer 2 and a float 2.0 find the same element
    // and 2.5 finds none; elements without an index are skipped.
    const double wanted = index.toDouble();
    for (const auto& entry : list->entries()) {
        auto element = OwnOf<ArrayElement>(entry);
        if (!element || !element->state().index) continue;
        if (static_cast<double>(*element->state().index) == wanted) {
            // A matching element is resolved through the registry, so one whose item was never
            // added yields Nothing.
            return items_->Find(element->state().reference.value_or(nullptr));
        }
    }
    return nullptr;
}

host::Ptr<host::IDevItem> Kernel::FindCollectionMember(const host::Ptr<host::IDevCollection>& collection,
                                                       const host::Variant& memberName) const {
    auto own = OwnOf<DevCollection>(collection);
    // Only a string variant names a member; a numeric name finds nothing.
    if (!own || !memberName.is(host::VarType::Str)) return nullptr;
    EnsureComputed(own, own->state().members.has_value());
    auto list = OwnOf<CollectionMemberList>(own->state().members.value_or(nullptr));
    if (!list) return nullptr;
    for (const auto& entry : list->entries()) {
        auto member = OwnOf<CollectionMember>(entry);
        // A member with an unset name never matches; the first match in list order wins.
        if (member && member->state().name == memberName.as<std::string>()) {
            return items_->Find(member->state().reference.value_or(nullptr));
        }
    }
    return nullptr;
}

void Kernel::EnsureComputed(const host::Ptr<host::IObject>& item, bool computed) const {
    // Without a callback the contents stay unset, and look-ups in an array or collection that was
    // never computed find nothing.
    if (!computed && computeOnDemand_) computeOnDemand_(item);
}

}  // namespace veltra::refhost
