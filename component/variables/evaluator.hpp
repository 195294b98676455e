// The one engine of the variables: a row's attributes written into the host's
// variable object, and its validity alone.
#pragma once

#include "common/host_context.hpp"
#include "host/comps.hpp"
#include "variables/model.hpp"

namespace veltra::variables {

// Every attribute of the row, in the row's step order; hands Obj back.
host::Ptr<host::IDevVariable> ComputeAttributes(const VariableRecord& row, const HostContext& context,
                                                host::Ptr<host::IDevVariable>& Obj);

// The validity step alone (nothing at all for a variable without a rule).
host::Ptr<host::IDevVariable> ComputeValidity(const VariableRecord& row, const HostContext& context,
                                              host::Ptr<host::IDevVariable>& Obj);

// The same over another compact table than the catalogue's (a test's).
host::Ptr<host::IDevVariable> ComputeAttributesIn(const VariableRecord& row, const VariableTableView& table,
                                                const HostContext& context, host::Ptr<host::IDevVariable>& Obj);
host::Ptr<host::IDevVariable> ComputeValidityIn(const VariableRecord& row, const VariableTableView& table,
                                              const HostContext& context, host::Ptr<host::IDevVariable>& Obj);

}  // namespace veltra::variables
