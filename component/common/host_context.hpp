// The two host objects every procedure is given for the length of one call.
#pragma once

#include "common/objects.hpp"
#include "host/comps.hpp"

namespace veltra {

struct HostContext {
    const host::Ptr<host::IKernel>& Kernel;
    const host::Ptr<host::IComponentModel>& ComponentModel;

    // Used only where a procedure calls them: either may be Nothing until then.
    host::IKernel& kernel() const { return Deref(Kernel); }
    host::IComponentModel& model() const { return Deref(ComponentModel); }
};

}  // namespace veltra
