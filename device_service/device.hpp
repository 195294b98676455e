// One device as a host holds it: the component's data model, every item
// registered with the reference host, the device's values in the host's store,
// and the computations the host makes untraced so that items that copy or
// index others read what they need.
//
//   device_service::Device device(values, "--set");  // over the device profile
//   ItemViews views(device, "de");              // what people see of it
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/journal.hpp"
#include "host/comps.hpp"
#include "refhost/codec.hpp"
#include "refhost/host.hpp"

namespace veltra::device_service {

class Device {
public:
    // Registers every item and stores the values over the device profile's;
    // each must name a registered variable (a Refusal otherwise, opened by
    // |context|). Then computes, untraced, every array and collection and the
    // four code tables other variables copy from.
    explicit Device(std::span<const refhost::Assignment> values = {}, std::string_view context = {});

    refhost::Host& host() { return host_; }
    const refhost::Host& host() const { return host_; }
    host::IDDDataModel& model() { return *model_; }

    // The arrays, collections and code tables computed again for the values now.
    void Recompute();

    // Lets go of what was computed for a registered item once it has been shown,
    // unless other items read it: the items Recompute computes keep theirs.
    void Release(const host::Ptr<host::IDevItem>& item);

    // The names registered under |kind|, in registration order.
    std::vector<std::string> Names(std::int32_t kind) const;

    // Where every write to the device is told from now on (WriteVariable, the
    // write commands of a method run); none: untold. The journal must outlive
    // its use here.
    void SetJournal(WriteJournal* journal) { journal_ = journal; }
    WriteJournal* journal() const { return journal_; }

private:
    std::unique_ptr<host::IDDDataModel> model_;
    refhost::Host host_;
    WriteJournal* journal_ = nullptr;
};

}  // namespace veltra::device_service
