// What the router reaches by item name. A kind whose items are rows offers a
// table of row routes: the item's name, its row, and the kind's one engine,
// which takes the row. One engine function per kind serves every row.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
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

// A name and the procedure it reaches.
template <class Procedure>
struct Route {
    std::string_view name;
    Procedure procedure;

    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        return procedure(std::forward<Args>(args)...);
    }
};

// The one engine of a kind: fills Obj from the item's row.
template <class Item, class Row>
using RowEngine = host::Ptr<Item> (*)(const Row&, const HostContext&, host::Ptr<Item>& Obj);

// A name, the row of the item that bears it, and the engine of its kind.
template <class Item, class Row>
struct RowRoute {
    std::string_view name;
    const Row* row;
    RowEngine<Item, Row> engine;

    host::Ptr<Item> operator()(const HostContext& context, host::Ptr<Item>& Obj) const {
        return engine(*row, context, Obj);
    }
};

// The routes of a table of rows (each with a .name), in table order, all to
// the same engine.
template <class Item, const auto& Rows, auto Engine>
consteval auto RoutesFor() {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    std::array<RowRoute<Item, Row>, std::size(Rows)> routes{};
    for (std::size_t i = 0; i < routes.size(); ++i) routes[i] = {std::string_view(Rows[i].name), &Rows[i], Engine};
    return routes;
}

// The names of a table of rows, in table order.
template <const auto& Rows>
consteval auto NamesOf() {
    std::array<std::string_view, std::size(Rows)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string_view(Rows[i].name);
    return names;
}

}  // namespace veltra
