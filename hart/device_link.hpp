// What a host exchanges with a device: a command number and a request data
// field go out, the reply's two status bytes and its data come back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltra::hart {

struct DeviceReply {
    std::uint8_t responseCode = 0;  // first status byte; bit 7 set: communication error flags
    std::uint8_t deviceStatus = 0;  // second status byte
    std::vector<std::uint8_t> data;  // the data after the status bytes
};

// The reply's data field as a command description lays it out: the two
// status bytes, then the data.
inline std::vector<std::uint8_t> DataField(const DeviceReply& reply) {
    std::vector<std::uint8_t> field{reply.responseCode, reply.deviceStatus};
    field.insert(field.end(), reply.data.begin(), reply.data.end());
    return field;
}

// One exchange; nothing when no answer came.
using DeviceLink =
    std::function<std::optional<DeviceReply>(std::uint8_t command, std::span<const std::uint8_t> request)>;

}  // namespace veltra::hart
