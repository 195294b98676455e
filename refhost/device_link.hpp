// What a host exchanges with a device: a command number and a request data
// field go out, the reply's two status bytes and its data come back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltra::refhost {

struct DeviceReply {
    std::uint8_t responseCode = 0;  // first status byte; bit 7 set: communication error flags
    std::uint8_t deviceStatus = 0;  // second status byte
    std::vector<std::uint8_t> data;  // the data after the status bytes
};

// One exchange; nothing when no answer came.
using DeviceLink =
    std::function<std::optional<DeviceReply>(std::uint8_t command, std::span<const std::uint8_t> request)>;

}  // namespace veltra::refhost
