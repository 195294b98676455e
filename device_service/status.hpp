// The device's status as people read it: the header the description works
// out from the last exchange, and the texts of the status bits set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/device.hpp"

namespace veltra::device_service {

// header_status worked out again, as the method attached to device_status
// does, from whether the last exchange with the device got through. A method
// that fails leaves the header as it was.
void UpdateHeader(Device& device, bool lastExchangeFailed);

// The transaction that reads the device's own status bytes, when a command carries them.
std::optional<Carrier> StatusCarrier(Device& device);

struct StatusBit {
    std::string label;  // the status variable's
    std::string text;   // the bit's
};

// The bits set in the status byte, then in the device's own status bytes, in
// registration order, from the values the host holds now.
std::vector<StatusBit> StatusBits(Device& device, std::string_view lang);

}  // namespace veltra::device_service
