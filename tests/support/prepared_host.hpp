// A reference host as a host has it before it asks for commands or frames:
// every item registered, then every array and collection and the four code
// tables that other variables copy their entries from computed once, untraced,
// for the values set so far.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra::test_support {

struct PreparedHost {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;

    PreparedHost() {
        host.Register(*model);
        Prepare();
    }

    // Again, after values changed that arrays or collections follow.
    void Prepare() {
        const auto& kernel = host.Kernel();
        const auto& componentModel = host.ComponentModel();
        for (const auto& item : host.items().items()) {
            auto generic = std::dynamic_pointer_cast<refhost::DevItem>(item);
            std::string name = refhost::NameOf(generic->reference());
            if (auto array = generic->As<host::IDevArray>()) {
                model->ComputeArrayAttrs(kernel, componentModel, name, array);
            } else if (auto collection = generic->As<host::IDevCollection>()) {
                model->ComputeCollectionAttrs(kernel, componentModel, name, collection);
            }
        }
        constexpr std::array<std::string_view, 4> kCodeTables = {
            "company_identification_code", "write_protect_code", "flag_assignment", "physical_signaling_codes"};
        for (std::string_view table : kCodeTables) {
            std::string name(table);
            host::Ptr<host::IDevVariable> variable = host.Find<refhost::DevVariable>(name, host::kKindVariable);
            model->ComputeVarAttrs(kernel, componentModel, name, variable);
        }
    }
};

}  // namespace veltra::test_support
