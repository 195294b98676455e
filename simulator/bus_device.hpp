// The simulated Veltra 50 on the loop: it takes a request frame and answers
// as a field device of universal revision 5 does.
//
// - A short frame (polling address) is answered for command 0 at the device's
//   polling address only; a device of revision 5 takes every other command by
//   its long address alone.
// - A long frame is answered when its address is the device's own: the low six
//   bits of manufacturer_id, device_type and device_id from the parameter
//   store. Command 11 is answered at the broadcast address (all zeros) too.
// - The reply echoes the request's address and master bit, the burst bit
//   clear, with the device's two status bytes before the data.
// - Requests to another device, replies and burst frames get no answer.
//
//   simulator::BusDevice bus(device);
//   auto reply = bus.Answer(hart::Command0Request(0));
#pragma once

#include <optional>

#include "hart/frame.hpp"
#include "simulator/veltra50.hpp"

namespace veltra::simulator {

class BusDevice {
public:
    // The device must outlive this.
    explicit BusDevice(Veltra50& device) : device_(device) {}

    std::optional<hart::Frame> Answer(const hart::Frame& request);

    // The device's long address, from its parameter store.
    hart::Address UniqueAddress() const;

private:
    bool Addressed(const hart::Frame& request) const;

    Veltra50& device_;
};

}  // namespace veltra::simulator
