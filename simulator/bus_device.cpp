/*
 * Decides whether a request frame is meant for the simulated device and, if so, passes its command
 * and data to the device and wraps the device's reply in a reply frame. Addressed takes a short
 * frame only for command 0 at the stored polling address, and a long frame at the unique address
 * built from three store values, or at all zeros for command 11.
 */
#include "simulator/bus_device.hpp"

#include <cstdint>

namespace veltra::simulator {
namespace {

constexpr std::uint8_t kReadUniqueIdentifier = 0;
constexpr std::uint8_t kReadUniqueIdentifierWithTag = 11;

}  // namespace

hart::Address BusDevice::UniqueAddress() const {
    auto number = [&](std::string_view variable) {
        const auto value = device_.Value(variable);
        // A missing or non-numeric value counts as 0.
        return value.isNumeric() ? static_cast<std::uint32_t>(value.toDouble()) : 0U;
    };
    return hart::Address::Unique(static_cast<std::uint8_t>(number("manufacturer_id")),
                                 static_cast<std::uint8_t>(number("device_type")),
                                 number("device_id") & hart::Address::kMaxDeviceId);
}

bool BusDevice::Addressed(const hart::Frame& request) const {
    const auto& address = request.address;
    if (!address.IsLong()) {
        const auto polling = device_.Value("polling_address");
        const double own = polling.isNumeric() ? polling.toDouble() : 0.0;
        return request.command == kReadUniqueIdentifier && address.pollingAddress() == own;
    }
    // Both comparisons use the primary form, so the request's master bit never affects the match.
    const auto asPrimary = address.WithMaster(hart::Master::Primary);
    if (asPrimary == UniqueAddress()) return true;
    // The tag itself is compared later, by the device's answer to command 11.
    return request.command == kReadUniqueIdentifierWithTag && asPrimary == hart::Address::Unique(0, 0, 0);
}

std::optional<hart::Frame> BusDevice::Answer(const hart::Frame& request) {
    if (request.kind != hart::FrameKind::Request || request.address.burst() || !Addressed(request)) {
        return std::nullopt;
    }
    const auto reply = device_.Answer(request.command, request.data);
    // The device gives no reply when command 11's tag is not its own.
    if (!reply) return std::nullopt;
    return hart::Frame::Reply(request.address, request.command, reply->responseCode, reply->deviceStatus,
                              reply->data);
}

}  // namespace veltra::simulator
