// A HART modem on a serial line: 1200 baud, 8 data bits, odd parity, one stop
// bit; the master raises RTS to send and drops it to listen.
#pragma once

#include <memory>
#include <string>

#include "link/channel.hpp"

namespace veltra::link {

struct SerialOptions {
    // Preambles sent before each request.
    std::size_t preambles = hart::kDefaultPreambles;
};

// Opens and sets up the line. LinkError when the device file cannot be opened
// or is not a terminal.
std::unique_ptr<Channel> OpenSerial(const std::string& path, const SerialOptions& options);

}  // namespace veltra::link
