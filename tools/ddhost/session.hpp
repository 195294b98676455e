// One ddhost run against the reference host: the component's data model, every
// item registered, the values set on the command line, and the untraced
// computations the host needs before the operation it reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/comps.hpp"
#include "refhost/host.hpp"
#include "values.hpp"

namespace veltra::ddhost {

class Session {
public:
    // Registers every item, stores the values (each must name a registered
    // variable: a Refusal otherwise), then computes, untraced, every
    // array and collection and the four code tables other variables copy from.
    explicit Session(const std::vector<Assignment>& values);

    refhost::Host& host() { return host_; }
    host::IDDDataModel& model() { return *model_; }

    // The arrays, collections and code tables computed again for the values now.
    void Recompute() { Prepare(); }

    // Lets go of what was computed for a registered item once it has been shown,
    // unless other items read it: the items Prepare computes keep theirs.
    void Release(const host::Ptr<host::IDevItem>& item);

private:
    void Prepare();

    std::unique_ptr<host::IDDDataModel> model_;
    refhost::Host host_;
};

}  // namespace veltra::ddhost
