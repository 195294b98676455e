// The shapes of the procedures the router reaches by item name, and the row
// that names one of them. Each item kind offers tables of such rows.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

// The procedure of row I of a kind's table: the kind's one engine applied to that row.
template <class Item, const auto& Rows, auto Engine, std::size_t I>
host::Ptr<Item> RowProcedure(const HostContext& context, host::Ptr<Item>& Obj) {
    return Engine(Rows[I], context, Obj);
}

// The routes of a table of rows (each with a .name), in table order.
template <class Item, const auto& Rows, auto Engine>
consteval auto RoutesFor() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Route<ItemProcedure<Item>>, sizeof...(I)>{
            {{Rows[I].name, &RowProcedure<Item, Rows, Engine, I>}...}};
    }(std::make_index_sequence<Rows.size()>{});
}

// The names of a table of rows, in table order.
template <const auto& Rows>
consteval auto NamesOf() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, sizeof...(I)>{{std::string_view(Rows[I].name)...}};
    }(std::make_index_sequence<Rows.size()>{});
}

}  // namespace veltra
