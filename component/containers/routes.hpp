// The arrays and collections the router reaches by name, each in registration
// order.
#pragma once

#include "common/routes.hpp"
#include "containers/arrays.hpp"
#include "containers/collections.hpp"

namespace veltra::containers {

inline constexpr auto kArrayRoutes = RoutesFor<host::IDevArray, kArrays, &ComputeArray>();
inline constexpr auto kCollectionRoutes = RoutesFor<host::IDevCollection, kCollections, &ComputeCollection>();

}  // namespace veltra::containers
