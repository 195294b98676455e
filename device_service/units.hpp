// Values the device converts when a unit changes: a flow in m³/h is in l/h
// once the flow unit is l/h, so after such a write the host reads again every
// value whose unit changed with it, and shows the device's number with the new
// unit rather than the old number.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device_service/device.hpp"
#include "link/master.hpp"

namespace veltra::device_service {

// The unit of every variable that has one, for the host's values when it was
// made; nothing unless the variable about to be written is an enumeration (a
// unit is chosen from one).
class UnitsBefore {
public:
    UnitsBefore(Device& device, const std::string& written);

    // Reads again, each with the command that reads it, the valid variables
    // whose unit differs now; a value the device does not give back stays.
    void ReadChanged(Device& device, link::Master& master, const std::string& lang) const;

private:
    std::vector<std::pair<std::string, std::string>> units_;  // name, unit text
};

}  // namespace veltra::device_service
