#include "device_service/operations.hpp"

#include <array>
#include <stdexcept>
#include <typeinfo>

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
        using Result = decltype((device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj));
        if constexpr (std::is_same_v<Result, bool>) {
            outcome.result = (device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        } else {
            (device.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        }
    };
    outcome.run = tracing == Tracing::On ? host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, operation)
                                         : host.RunUntraced(operation);
    outcome.item = obj;
    return outcome;
}

using host::kKindArray, host::kKindCollection, host::kKindCommand, host::kKindEditDisplay,
    host::kKindMenu, host::kKindMethod, host::kKindRelation, host::kKindVariable;

// The device has no unit or write-as-one relations; they are asked for under the relation kind.
constexpr std::array kOperations = {
    Operation{"var", kKindVariable,
              Compute<host::IDevVariable, refhost::DevVariable, kKindVariable, &Model::ComputeVarAttrs>},
    Operation{"var-type", kKindVariable,
              Compute<host::IDevVariable, refhost::DevVariable, kKindVariable, &Model::ComputeVarType>},
    Operation{"var-validity", kKindVariable,
              Compute<host::IDevVariable, refhost::DevVariable, kKindVariable, &Model::ComputeVarValidity>},
    Operation{"cmd", kKindCommand,
              Compute<host::IDevCommand, refhost::DevCommand, kKindCommand, &Model::ComputeCmdAttrs>},
    Operation{"menu", kKindMenu, Compute<host::IDevMenu, refhost::DevMenu, kKindMenu, &Model::ComputeMenuAttrs>},
    Operation{"method", kKindMethod,
              Compute<host::IDevMethod, refhost::DevMethod, kKindMethod, &Model::ComputeMethodAttrs>},
    Operation{"method-validity", kKindMethod,
              Compute<host::IDevMethod, refhost::DevMethod, kKindMethod, &Model::ComputeMethodValidity>},
    Operation{"array", kKindArray,
              Compute<host::IDevArray, refhost::DevArray, kKindArray, &Model::ComputeArrayAttrs>},
    Operation{"collection", kKindCollection,
              Compute<host::IDevCollection, refhost::DevCollection, kKindCollection,
                      &Model::ComputeCollectionAttrs>},
    Operation{"refresh", kKindRelation,
              Compute<host::IRefreshRelation, refhost::RefreshRelation, kKindRelation,
                      &Model::ComputeRefreshSpecifier>},
    Operation{"edit-display", kKindEditDisplay,
              Compute<host::IDevEditDisplay, refhost::DevEditDisplay, kKindEditDisplay,
                      &Model::ComputeEditDisplayAttrs>},
    Operation{"unit", kKindRelation,
              Compute<host::IUnitRelation, refhost::UnitRelation, kKindRelation, &Model::ComputeUnitSpecifier>},
    Operation{"write-as-one", kKindRelation,
              Compute<host::IWriteAsOneRelation, refhost::WriteAsOneRelation, kKindRelation,
                      &Model::ComputeWriteAsOneSpecifier>},
};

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
        if (operation.itemKind == itemKind) return &operation;  // the first row of a kind computes its attributes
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
