// The host's component model and kernel: the registered items, the error list,
// and the look-ups the component makes by name and kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refhost/objects.hpp"

namespace veltra::refhost {

// A reference's name and kind, read without tracing (any IItemReference).
std::string NameOf(const host::Ptr<host::IItemReference>& reference);
// The same without a copy where this host holds the name; another host's name
// is fetched into |fetched|. Valid while the reference and |fetched| are.
std::string_view NameOf(const host::Ptr<host::IItemReference>& reference, std::string& fetched);
std::int32_t KindOf(const host::Ptr<host::IItemReference>& reference);
// A generic item's reference, read without tracing.
host::Ptr<host::IItemReference> ReferenceOf(const host::Ptr<host::IDevItem>& item);

// An item is registered under the name and kind its reference bears when it is
// added; the component binds the reference before it adds the item. A host's
// collection also gives each variable it registers that host to read its value
// from (DevVariable::Value).
class ItemCollection final : public Object<host::IItemCollection> {
public:
    explicit ItemCollection(const Host& host) : host_(&host) {}

    void Add(const host::Ptr<host::IDevItem>& item) override;
    host::Ptr<host::IDevItem> Item(const host::Ptr<host::IItemReference>& reference) override;

    // The items in the order they were added.
    const std::vector<host::Ptr<host::IDevItem>>& items() const { return items_; }
    // The first item added under this name and kind, or Nothing. Untraced.
    host::Ptr<host::IDevItem> Find(std::string_view name, std::int32_t kind) const;
    host::Ptr<host::IDevItem> Find(const host::Ptr<host::IItemReference>& reference) const;

    // The host is going: the variables it gave itself to read EMPTY from now on,
    // and items added later get none.
    void LeaveHost();

private:
    struct Key {
        std::int32_t kind;
        std::string name;
    };
    struct KeyView {
        std::int32_t kind;
        std::string_view name;
    };
    // Looked up by a view: finding an item allocates nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(KeyView key) const noexcept;
        std::size_t operator()(const Key& key) const noexcept { return (*this)(KeyView{key.kind, key.name}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.kind == b.kind && std::string_view(a.name) == std::string_view(b.name);
        }
    };

    const Host* host_ = nullptr;
    std::vector<host::Ptr<host::IDevItem>> items_;
    std::unordered_map<Key, host::Ptr<host::IDevItem>, KeyHash, KeyEqual> index_;
};

class ErrorList final : public Object<host::IErrorList> {
public:
    void Add(std::string_view text) override;
    const std::vector<std::string>& texts() const { return texts_; }
    // The host's own doing, not a call of the component: untraced.
    void Clear() { texts_.clear(); }

private:
    std::vector<std::string> texts_;
};

class ComponentModel final : public Object<host::IComponentModel> {
public:
    ComponentModel(host::Ptr<ItemCollection> items, host::Ptr<ErrorList> errors)
        : items_(std::move(items)), errors_(std::move(errors)) {}

    host::Ptr<host::IItemCollection> Items() override;
    host::Ptr<host::IErrorList> Errors() override;
    // A new context of the method run in progress; outside a run a clear error.
    host::Ptr<host::IObject> GetMethodContext(const host::Ptr<host::IDevItem>& method, std::string_view name) override;

    // Where contexts come from while a method runs; none outside a run.
    using ContextSource = std::function<host::Ptr<host::IObject>(std::string_view methodName)>;
    void SetContextSource(ContextSource source) { contextSource_ = std::move(source); }

private:
    host::Ptr<ItemCollection> items_;
    host::Ptr<ErrorList> errors_;
    ContextSource contextSource_;
};

class Kernel final : public Object<host::IKernel> {
public:
    explicit Kernel(host::Ptr<ItemCollection> items) : items_(std::move(items)) {}

    // The registered item of the reference's name and of the member's kind, as
    // its typed object; Nothing for another kind or an unknown name.
    host::Ptr<host::IObject> GetVariable(const host::Ptr<host::IItemReference>& reference) override;
    host::Ptr<host::IObject> GetArray(const host::Ptr<host::IItemReference>& reference) override;
    host::Ptr<host::IObject> GetCollection(const host::Ptr<host::IItemReference>& reference) override;
    host::Ptr<host::IObject> GetMethod(const host::Ptr<host::IItemReference>& reference) override;
    // From the array's current elements: the first whose index equals the numeric
    // value of the index; a non-numeric, null or empty index finds nothing.
    host::Ptr<host::IDevItem> GetArrayElement(const host::Ptr<host::IDevArray>& array,
                                              const host::Variant& index) override;
    // From the collection's current members: the one of that name (a string).
    host::Ptr<host::IDevItem> GetCollectionMember(const host::Ptr<host::IDevCollection>& collection,
                                                  const host::Variant& memberName) override;

    // How the host computes an array or collection whose contents were never
    // computed, when it is asked for one of its elements or members.
    using ComputeOnDemand = std::function<void(const host::Ptr<host::IObject>& item)>;
    void SetComputeOnDemand(ComputeOnDemand compute) { computeOnDemand_ = std::move(compute); }

    // Untraced forms of the look-ups above.
    host::Ptr<host::IDevItem> FindArrayElement(const host::Ptr<host::IDevArray>& array, const host::Variant& index) const;
    host::Ptr<host::IDevItem> FindCollectionMember(const host::Ptr<host::IDevCollection>& collection,
                                                   const host::Variant& memberName) const;

private:
    host::Ptr<host::IObject> Typed(std::string_view member, const host::Ptr<host::IItemReference>& reference,
                                   host::ItemKind kind);

    void EnsureComputed(const host::Ptr<host::IObject>& item, bool computed) const;

    host::Ptr<ItemCollection> items_;
    ComputeOnDemand computeOnDemand_;
};

}  // namespace veltra::refhost
