/*
 * Carries one request at a time over a serial port and picks its reply out of what comes back.
 * Each exchange clears old input, sends the encoded request, then alternates between judging the
 * reader's events and reading more bytes until the deadline. Frames that are not the reply are
 * tallied by kind in counts_, which Counts() joins with the reader's skipped bytes.
 */
#include "link/serial_channel.hpp"

#include <utility>
#include <variant>

namespace veltra::link {

SerialChannel::SerialChannel(SerialPort port, std::string path, const SerialOptions& options)
    : port_(std::move(port)), path_(std::move(path)), options_(options) {}

SerialLineCounts SerialChannel::Counts() const {
    SerialLineCounts counts = counts_;
    counts.skippedBytes = reader_.SkippedBytes();
    return counts;
}

std::optional<hart::Frame> SerialChannel::Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) {
    // What is left of earlier traffic (a late reply, a frame half heard) must
    // not pass for this request's reply.
    port_.DiscardInput();
    if (reader_.Flush()) ++counts_.unreadableFrames;

    outgoing_.clear();
    hart::AppendEncoded(outgoing_, request, options_.preambles);
    port_.Send(outgoing_);

    // Taken after Send returns, so the carrier wait and transmit time do not shorten the reply's
    // timeout.
    const auto deadline = SerialPort::Clock::now() + timeout;
    for (;;) {
        // Every frame already parsed is judged before the port is read again.
        for (auto event = reader_.Next(); !std::holds_alternative<hart::NeedMoreBytes>(event); event = reader_.Next()) {
            const auto* received = std::get_if<hart::ReceivedFrame>(&event);
            if (received == nullptr) {
                ++counts_.unreadableFrames;
            } else if (received->frame.kind == hart::FrameKind::Request) {
                ++counts_.echoes;
            } else if (received->frame.kind == hart::FrameKind::Burst) {
                ++counts_.bursts;
            } else if (received->frame.command != request.command ||
                       received->frame.address.WithBurst(false) != request.address.WithBurst(false)) {
                // A device in burst mode sets the burst bit in its replies too.
                ++counts_.strayReplies;
            } else {
                return received->frame;
            }
        }
        input_.Clear();
        // Read gives 0 only once the deadline passed with no byte; a half-heard frame then counts
        // as unreadable.
        if (port_.Read(input_, deadline) == 0) {
            if (reader_.Flush()) ++counts_.unreadableFrames;
            return std::nullopt;
        }
        reader_.Take(input_);
    }
}

std::unique_ptr<Channel> OpenSerial(const std::string& path, const SerialOptions& options) {
    auto port = SerialPort::Open(path, {.carrierWait = options.carrierWait});
    return std::make_unique<SerialChannel>(std::move(port), path, options);
}

}  // namespace veltra::link
