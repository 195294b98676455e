#include "device_service/operations.hpp"

#include <array>
#include <stdexcept>
#include <typeinfo>

#include "refhost/method_run.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {
namespace {

using Model = host::IDDDataModel;

// The registered item of that name and kind, or a fresh one the host never
// registered (a name without a match is no error: the object stays untouched).
template <class Interface, class Fresh>
host::Ptr<Interface> ItemFor(Device& device, const std::string& name, std::int32_t kind) {
    if (auto registered = device.host().Find<Interface>(name, kind)) return registered;
    return std::make_shared<Fresh>();
}

// One Compute operation of the data model on the item named, traced or not.
template <class Interface, class Fresh, std::int32_t Kind, auto Member>
Outcome Compute(Device& device, const std::string& name, Tracing tracing) {
    auto& host = device.host();
    host::Ptr<Interface> obj = ItemFor<Interface, Fresh>(device, name, Kind);
    std::string nameArgument = name;
    Outcome outcome;
    auto operation = [&] {
        using Result =
            decltype((device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj));
        if constexpr (std::is_same_v<Result, bool>) {
            outcome.result =
                (device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        } else {
            (device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        }
    };
    outcome.run = tracing == Tracing::On
                      ? host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, operation)
                      : host.RunUntraced(operation);
    outcome.item = obj;
    return outcome;
}

// The reference host's class of an item interface, as host/classes.def pairs them.
template <class Item>
struct HostClassOf;
#define HOST_CLASS(Class, Interface, ...) \
    template <>                           \
    struct HostClassOf<host::Interface> { \
        using type = refhost::Class;      \
    };
#include "host/classes.def"

// The Compute operations of host/data_model.def, at their places.
constexpr auto kOperations = [] {
    std::array<Operation, 13> operations{};
    std::array<bool, operations.size()> placed{};
#define COMPUTE_MEMBER(Member, Item, Kind, Word, Place)                                                      \
    operations.at(Place) = {Word, host::Kind,                                                                \
                            Compute<host::Item, HostClassOf<host::Item>::type, host::Kind, &Model::Member>}; \
    placed.at(Place) = true;
#define VALIDITY_MEMBER COMPUTE_MEMBER
#include "host/data_model.def"
    for (const bool at : placed) {
        if (!at) throw "every place of the Compute operations has its member";
    }
    return operations;
}();

}  // namespace

bool Outcome::HasAttributes() const {
    if (!item) return false;
    const std::type_info& type = typeid(*item);
    return type != typeid(refhost::DevEditDisplay) && type != typeid(refhost::UnitRelation) &&
           type != typeid(refhost::WriteAsOneRelation);
}

std::span<const Operation> Operations() { return kOperations; }

const Operation* FindOperation(std::string_view kindWord) {
    for (const auto& operation : kOperations) {
        if (operation.kindWord == kindWord) return &operation;
    }
    return nullptr;
}

const Operation* AttributesOperation(std::int32_t itemKind) {
    for (const auto& operation : kOperations) {
        if (operation.itemKind == itemKind)
            return &operation;  // the first row of a kind computes its attributes
    }
    return nullptr;
}

std::string KindWords() {
    std::string words;
    for (const auto& operation : kOperations) {
        words += (words.empty() ? "" : ", ") + std::string(operation.kindWord);
    }
    return words;
}

}  // namespace veltra::device_service
