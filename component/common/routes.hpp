// The shapes of the procedures the router reaches by item name, and the row
// that names one of them. Each item kind offers tables of such rows.
#pragma once

#include <string>
#include <string_view>

#include "common/host_context.hpp"
#include "host/comps.hpp"

namespace veltra {

// Attribute, refresh-specifier and validity procedures: fill Obj, hand it back.
template <class Item>
using ItemProcedure = host::Ptr<Item> (*)(const HostContext&, host::Ptr<Item>& Obj);

// Method bodies see the host's Name, Obj and InAbort themselves.
using MethodBody = void (*)(const HostContext&, std::string& Name, host::Ptr<host::IDevItem>& Obj,
                            bool& InAbort);

template <class Procedure>
struct Route {
    std::string_view name;
    Procedure procedure;
};

}  // namespace veltra
