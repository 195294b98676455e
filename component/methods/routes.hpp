// The methods the router reaches by name, in registration order: attributes,
// validity and bodies.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "common/routes.hpp"
#include "methods/bodies.hpp"
#include "methods/catalogue.hpp"
#include "registration/item_names.hpp"

namespace veltra::methods {

// A body's name and row, run by the one runtime.
struct BodyRoute {
    // Matched against the name the router is asked for.
    std::string_view name;
    const MethodBodyRow* row = nullptr;

    // Every call builds a new MethodRuntime for the row, so locals start fresh on each run.
    void operator()(const HostContext& context, std::string& Name, host::Ptr<host::IDevItem>& Obj,
                    bool& InAbort) const {
        RunMethodBody(*row, context, Name, Obj, InAbort);
    }
};

inline constexpr auto kAttributeRoutes = RoutesFor<host::IDevMethod, kMethods, &ComputeMethod>();

// Pairs each method name with KeepMethodValidity, so every method keeps the host's own validity
// flag.
inline constexpr auto kValidityRoutes = [] {
    std::array<Route<ItemProcedure<host::IDevMethod>>, kMethods.size()> routes{};
    for (std::size_t i = 0; i < routes.size(); ++i) routes[i] = {kMethods[i].name, &KeepMethodValidity};
    return routes;
}();

// row points into kMethodBodies, a constant with static storage, so the pointer stays valid for
// the whole program.
inline constexpr auto kBodyRoutes = [] {
    std::array<BodyRoute, kMethodBodies.size()> routes{};
    for (std::size_t i = 0; i < routes.size(); ++i) routes[i] = {kMethodBodies[i].name, &kMethodBodies[i]};
    return routes;
}();

// Both tables must list their names in exactly the order of registration::kMethodNames, or the
// build fails.
static_assert(std::ranges::equal(NamesOf<kMethods>(), registration::kMethodNames),
              "method rows follow the registration order");
static_assert(std::ranges::equal(NamesOf<kMethodBodies>(), registration::kMethodNames),
              "method bodies follow the registration order");

}  // namespace veltra::methods
