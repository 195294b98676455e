// A simulated Veltra 50 as the bus sees it: its own parameter store (starting
// as the built-in device profile) and its answer to each request, worked out
// from the command descriptions the component gives and the reference host's
// codec, so host and device read and write the same bytes.
//
//   auto model = veltra::CreateDDDataModel();
//   simulator::Veltra50 device(*model);
//   auto reply = device.Answer(174, request);   // response code, device status, data
//
// Like the profile, the device starts locked: it refuses every write (7) but
// that of the access code (parameter 1646), which sets HMISTATELOCKING. A write
// must also be one the description grants at the present state of access, and
// within the variable's limits and entries; it sets bit 0x40 of device_status,
// which command 38 clears. Refusals carry no data; an unknown command gets 64.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/device_link.hpp"
#include "host/comps.hpp"

namespace veltra::simulator {

class Veltra50 {
public:
    // The data model describes the commands; it must outlive the device.
    explicit Veltra50(host::IDDDataModel& model);
    ~Veltra50();
    Veltra50(const Veltra50&) = delete;
    Veltra50& operator=(const Veltra50&) = delete;

    // The answer to one request data field; nothing when the device stays
    // silent (a request addressed to another device).
    std::optional<hart::DeviceReply> Answer(std::uint8_t command, std::span<const std::uint8_t> request);

    // The parameter store. A value is held as the device holds its bytes: 255
    // for a signed one-byte integer is held, and sent, as -1 (the byte 0xFF).
    host::Variant Value(std::string_view variable) const;
    void SetValue(std::string variable, host::Variant value);

    // What the data model reported while the last request was answered (a
    // reference it could not resolve); each answer starts a new list.
    const std::vector<std::string>& Errors() const;

    // This device as a run's link; the device must outlive the link.
    hart::DeviceLink Link();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltra::simulator
