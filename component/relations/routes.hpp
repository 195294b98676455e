// The refresh relations the router reaches by name, in registration order.
#pragma once

#include "common/routes.hpp"
#include "relations/refresh_relations.hpp"

namespace veltra::relations {

inline constexpr auto kRefreshRoutes =
    RoutesFor<host::IRefreshRelation, kRefreshRelations, &ComputeRefreshRelation>();

}  // namespace veltra::relations
