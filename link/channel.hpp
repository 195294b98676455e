// One way to a device: a request frame goes out, the frame that answers it
// comes back. HART-IP over TCP or UDP, a serial modem, or a device in the same
// process; the master (retries, busy and delayed replies) sits on top.
//
//   auto channel = link::OpenHartIp({.host = "127.0.0.1"}, {});
//   auto reply = channel->Exchange(hart::Command0Request(0), std::chrono::seconds(1));
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "hart/frame.hpp"

namespace veltra::link {

// The way to the device is gone or cannot be opened (connection refused or
// closed, session refused, port unusable): no retry over it helps.
class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Channel {
public:
    virtual ~Channel() = default;

    // The reply to this request; nothing when none came within the timeout or
    // what came could not be read as the reply (a master retries both).
    // LinkError when the channel can carry no more frames.
    virtual std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) = 0;

    // The channel for messages, as an address: "hart-ip://127.0.0.1:5094".
    virtual std::string Name() const = 0;
};

// What answers frames on the device's side of a wire: the reply to a request,
// or nothing when the device stays silent (addressed to another device).
using FrameResponder = std::function<std::optional<hart::Frame>(const hart::Frame& request)>;

// A device in the same process as a channel: every request goes straight to
// the responder.
class ResponderChannel final : public Channel {
public:
    ResponderChannel(FrameResponder responder, std::string name)
        : responder_(std::move(responder)), name_(std::move(name)) {}

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds) override {
        return responder_(request);
    }
    std::string Name() const override { return name_; }

private:
    FrameResponder responder_;
    std::string name_;
};

}  // namespace veltra::link
