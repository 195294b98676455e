// A HART modem on a serial line: 1200 baud, 8 data bits, odd parity, one stop
// bit; the master raises RTS to send and drops it to listen.
//
//   auto channel = link::OpenSerial("/dev/ttyUSB0", {});
//   auto reply = channel->Exchange(hart::Command0Request(0), std::chrono::milliseconds(500));
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/channel.hpp"
#include "link/serial_port.hpp"

namespace veltra::link {

struct SerialOptions {
    // Preambles sent before each request.
    std::size_t preambles = hart::kDefaultPreambles;
    // How long a request waits for a carrier the modem hears to drop.
    std::chrono::milliseconds carrierWait{500};
};

// What exchanges passed over on the way to their replies, over the channel's
// life.
struct SerialLineCounts {
    std::size_t skippedBytes = 0;      // noise outside frames
    std::size_t unreadableFrames = 0;  // bad check byte, damaged byte, cut off, unknown delimiter
    std::size_t echoes = 0;            // request frames heard back (the modem's or the line's echo)
    std::size_t strayReplies = 0;      // replies from another address or to another command
    std::size_t bursts = 0;            // burst frames a device in burst mode sent unasked
};

// A master on a serial line. Each exchange throws away what came in before,
// sends the request, and takes the first reply from the request's address
// to its command; the timeout counts from the moment the request is out.
class SerialChannel final : public Channel {
public:
    SerialChannel(SerialPort port, std::string path, const SerialOptions& options);

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override;
    // "serial:/dev/ttyUSB0"
    std::string Name() const override { return "serial:" + path_; }

    SerialLineCounts Counts() const;

private:
    SerialPort port_;
    std::string path_;
    SerialOptions options_;
    LineFrameReader reader_;
    LineInput input_;
    std::vector<std::uint8_t> outgoing_;
    SerialLineCounts counts_;
};

// Opens and sets up the line. LinkError, the path quoted, with the reason,
// when the device file cannot be opened or is not a terminal.
std::unique_ptr<Channel> OpenSerial(const std::string& path, const SerialOptions& options);

}  // namespace veltra::link
