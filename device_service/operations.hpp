// The Compute operations a host runs on one item, one row per kind word (var,
// var-type, cmd, ...), and the eight Init operations in the order a host runs them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device_service/device.hpp"
#include "refhost/host.hpp"

namespace veltra::device_service {

// What one traced operation left: the item as the host holds it afterwards,
// the Boolean a validity operation returned, and the run's trace and errors.
struct Outcome {
    host::Ptr<host::IObject> item;
    std::optional<bool> result;
    refhost::TracedRun run;

    // Whether the item carries attributes a view shows: edit displays, unit
    // and write-as-one relations carry none here.
    bool HasAttributes() const;
};

// Whether an operation records its host calls; a caller that shows no trace
// spares their cost.
enum class Tracing { On, Off };

struct Operation {
    std::string_view kindWord;  // var, var-type, cmd, ...
    std::int32_t itemKind;      // the kind the name is registered under
    Outcome (*compute)(Device&, const std::string& name, Tracing tracing);

    Outcome run(Device& device, const std::string& name, Tracing tracing = Tracing::On) const {
        return compute(device, name, tracing);
    }
};

std::span<const Operation> Operations();
const Operation* FindOperation(std::string_view kindWord);
// The operation that computes a registered item of this kind (attributes, not validity).
const Operation* AttributesOperation(std::int32_t itemKind);
// "var, var-type, ..." for messages.
std::string KindWords();

// The eight Init operations, in the order a host runs them (their places in
// host/data_model.def).
using InitMember = void (host::IDDDataModel::*)(host::IDDDataModel::ModelPtr, host::Ptr<host::IItemRefList>,
                                                host::Ptr<host::IItemRefList>);

struct InitOperation {
    std::string_view name;
    InitMember member;
};

inline constexpr std::array<InitOperation, 8> kInitOperations = [] {
    std::array<InitOperation, 8> operations{};
    std::array<bool, operations.size()> placed{};
#define INIT_MEMBER(Member, Place)                                 \
    operations.at(Place) = {#Member, &host::IDDDataModel::Member}; \
    placed.at(Place) = true;
#include "host/data_model.def"
    for (const bool at : placed) {
        if (!at) throw "every place of the Init order has its member";
    }
    return operations;
}();

}  // namespace veltra::device_service
