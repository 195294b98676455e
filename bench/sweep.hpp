// The full sweep: what a host asks of the component to know the whole device
// once. The eight Init operations on a fresh host, then every registered item's
// operations: arrays and collections first and the four code tables other
// variables copy entries from (as a host that computes on demand would have
// them), then every variable's attributes, type and validity, every command,
// menu and refresh relation, every method's attributes and validity, and every
// method body run to its end.
//
// SweepHost is the host side: Kernel(), ComponentModel(), CommandList(),
// RelationList(), Find<T>(name, kind), and RunMethod(model, name), which runs a
// body the way that host starts one.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/comps.hpp"
#include "registration/item_names.hpp"

namespace veltra::bench {

template <class Item, std::size_t N, class SweepHost, class... Members>
void ComputeEach(host::IDDDataModel& model, SweepHost& host, const std::array<std::string_view, N>& names,
                 std::int32_t kind, Members... members) {
    for (std::string_view name : names) {
        std::string nameArgument(name);
        auto obj = host.template Find<Item>(name, kind);
        ((model.*members)(host.Kernel(), host.ComponentModel(), nameArgument, obj), ...);
    }
}

template <class SweepHost>
void Sweep(host::IDDDataModel& model, SweepHost& host) {
    using M = host::IDDDataModel;
    using namespace registration;
    for (auto init : {&M::InitVariables, &M::InitCommands, &M::InitMenus, &M::InitEditDisplays, &M::InitMethods,
                      &M::InitRelations, &M::InitArrays, &M::InitCollections}) {
        (model.*init)(host.ComponentModel(), host.CommandList(), host.RelationList());
    }
    ComputeEach<host::IDevArray>(model, host, kArrayNames, host::kKindArray, &M::ComputeArrayAttrs);
    ComputeEach<host::IDevCollection>(model, host, kCollectionNames, host::kKindCollection,
                                      &M::ComputeCollectionAttrs);
    constexpr std::array<std::string_view, 4> kCodeTables = {
        "company_identification_code", "write_protect_code", "flag_assignment", "physical_signaling_codes"};
    ComputeEach<host::IDevVariable>(model, host, kCodeTables, host::kKindVariable, &M::ComputeVarAttrs);

    ComputeEach<host::IDevVariable>(model, host, kVariableNames, host::kKindVariable, &M::ComputeVarAttrs,
                                    &M::ComputeVarType, &M::ComputeVarValidity);
    ComputeEach<host::IDevCommand>(model, host, kCommandNames, host::kKindCommand, &M::ComputeCmdAttrs);
    ComputeEach<host::IDevMenu>(model, host, kMenuNames, host::kKindMenu, &M::ComputeMenuAttrs);
    ComputeEach<host::IRefreshRelation>(model, host, kRelationNames, host::kKindRelation,
                                        &M::ComputeRefreshSpecifier);
    ComputeEach<host::IDevMethod>(model, host, kMethodNames, host::kKindMethod, &M::ComputeMethodAttrs,
                                  &M::ComputeMethodValidity);
    for (std::string_view method : kMethodNames) host.RunMethod(model, std::string(method));
}

}  // namespace veltra::bench
