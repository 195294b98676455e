// A simulated meter's bus as a channel that keeps the command of every request
// it carries, so a test sees what was sent (and that nothing was).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hart/frame.hpp"
#include "link/channel.hpp"
#include "simulator/bus_device.hpp"

namespace veltra::test_support {

class RecordingWire final : public link::Channel {
public:
    explicit RecordingWire(simulator::BusDevice& bus) : bus_(bus) {}
    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds) override {
        commands.push_back(request.command);
        if (beforeAnswer) beforeAnswer(request);  // may throw link::LinkError: the wire is cut
        return bus_.Answer(request);
    }
    std::string Name() const override { return "test-wire"; }
    std::vector<int> commands;
    std::function<void(const hart::Frame&)> beforeAnswer;  // the device changed behind the host's back

private:
    simulator::BusDevice& bus_;
};

}  // namespace veltra::test_support
