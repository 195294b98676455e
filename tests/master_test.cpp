// The master over a scripted channel: what it sends, how often, and what it
// makes of silence, garbage, a busy device and a delayed response.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/hex_bytes.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;
using test_support::Hex;

// The device's long address at the built-in profile, as the master uses it.
const hart::Address kDevice = hart::Address::Unique(0xE1, 0x3A, 0x01A2B3);

// Answers each request with the next scripted step; silence once the script is out.
class ScriptedChannel final : public link::Channel {
public:
    using Step = std::function<std::optional<hart::Frame>(const hart::Frame& request)>;

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
        requests.push_back(request);
        timeouts.push_back(timeout);
        if (script.empty()) return std::nullopt;
        auto step = std::move(script.front());
        script.pop_front();
        return step(request);
    }
    std::string Name() const override { return "scripted"; }

    std::deque<Step> script;
    std::vector<hart::Frame> requests;
    std::vector<std::chrono::milliseconds> timeouts;
};

ScriptedChannel::Step Silence() {
    return [](const hart::Frame&) { return std::nullopt; };
}
// The reply a device gives to the request, with this response code and data.
ScriptedChannel::Step Answer(std::uint8_t responseCode, std::vector<std::uint8_t> payload = {}) {
    return [=](const hart::Frame& request) {
        return std::optional(hart::Frame::Reply(request.address, request.command, responseCode, 0x00, payload));
    };
}
ScriptedChannel::Step Frame(hart::Frame frame) {
    return [=](const hart::Frame&) { return std::optional(frame); };
}

class MasterTest : public ::testing::Test {
protected:
    MasterTest() {
        options.timeout = 250ms;
        options.busyPause = 100ms;
        options.busyLimit = 300ms;
        options.sleep = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
    }

    // A master that already knows the device: command 0 answered from the script.
    link::Master Identified() {
        link::Master master(channel, options);
        channel.script.clear();
        // 254, manufacturer 0xE1, device type 0x3A, preambles, revisions, flags, device id 01 A2 B3.
        channel.script.push_back(Answer(0, Hex("fe e1 3a 05 05 01 01 08 00 01 a2 b3")));
        EXPECT_TRUE(master.IdentifyByPollingAddress(0));
        channel.requests.clear();
        channel.script.clear();
        return master;
    }

    ScriptedChannel channel;
    link::MasterOptions options;
    std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(MasterTest, IdentifiesByPollingAddressThenTalksToTheLongAddress) {
    link::Master master(channel, options);
    channel.script.push_back(Answer(0, Hex("fe e1 3a 05 05 01 01 08 00 01 a2 b3")));
    const auto identity = master.IdentifyByPollingAddress(3);
    ASSERT_TRUE(identity);
    EXPECT_EQ(channel.requests.at(0), hart::Command0Request(3));
    EXPECT_EQ(identity->address, kDevice);
    EXPECT_EQ(identity->manufacturerId, 0xE1);  // the whole byte, not the address's six bits
    EXPECT_EQ(identity->deviceType, 0x3A);
    EXPECT_EQ(identity->deviceId, 0x01A2B3u);

    channel.script.push_back(Answer(0, Hex("41 42")));
    const auto reply = master.Exchange(12, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(channel.requests.at(1), hart::Frame::Request(kDevice, 12));
    EXPECT_EQ(reply->data, Hex("41 42"));
    EXPECT_EQ(channel.timeouts.at(1), 250ms);
}

TEST_F(MasterTest, IdentifiesByTagWithCommand11AtTheBroadcastAddress) {
    auto model = CreateDDDataModel();
    simulator::Veltra50 device(*model);
    simulator::BusDevice bus(device);
    link::ResponderChannel wire([&](const hart::Frame& request) { return bus.Answer(request); }, "sim:");
    struct Recording final : link::Channel {
        link::Channel& inner;
        std::vector<hart::Frame> sent;
        explicit Recording(link::Channel& channel) : inner(channel) {}
        std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
            sent.push_back(request);
            return inner.Exchange(request, timeout);
        }
        std::string Name() const override { return inner.Name(); }
    } recording(wire);
    link::Master master(recording, options);

    const auto identity = master.IdentifyByTag("FT-1042");
    ASSERT_TRUE(identity);
    // "FT-1042 " in packed ASCII: 06 14 2D 31 | 30 34 32 20 in six bits each.
    EXPECT_EQ(recording.sent.at(0),
              hart::Frame::Request(hart::Address::Unique(0, 0, 0), 11, Hex("19 4b 71 c3 4c a0")));
    EXPECT_EQ(identity->address, kDevice);

    EXPECT_FALSE(master.IdentifyByTag("FT-9"));  // no device of that tag: silence, retried
    EXPECT_EQ(master.counts().retries, 3u);
    EXPECT_THROW(master.IdentifyByTag("TOO-LONG-1"), std::invalid_argument);
    EXPECT_THROW(master.IdentifyByTag("a~b"), std::invalid_argument);
}

TEST_F(MasterTest, SilenceIsRetriedThreeTimesThenReportedAsNoAnswer) {
    auto master = Identified();
    const auto before = master.counts();
    EXPECT_FALSE(master.Exchange(13, {}));
    EXPECT_EQ(channel.requests.size(), 4u);
    for (const auto& request : channel.requests) EXPECT_EQ(request, hart::Frame::Request(kDevice, 13));
    EXPECT_EQ(master.counts().frames - before.frames, 4u);
    EXPECT_EQ(master.counts().retries - before.retries, 3u);
    EXPECT_TRUE(pauses.empty());
}

// Someone waiting is told of each re-send as it goes out, and once when the
// tries are over; a device that answers at once tells nothing.
TEST_F(MasterTest, TellsEachResendAndTheEndOfTheTries) {
    std::vector<std::tuple<link::Retry::Stage, int, int, int, std::string>> told;
    options.retries = 2;
    options.retrying = [&](const link::Retry& retry) {
        told.emplace_back(retry.stage, retry.command, retry.attempt, retry.attempts, std::string(retry.channel));
    };
    link::Master master(channel, options);
    EXPECT_FALSE(master.IdentifyByPollingAddress(4));
    using enum link::Retry::Stage;
    EXPECT_EQ(told, (decltype(told){{Resending, 0, 2, 3, "scripted"},
                                    {Resending, 0, 3, 3, "scripted"},
                                    {Over, 0, 3, 3, "scripted"}}));

    // Answered on the second try: told of that try, then of the end.
    told.clear();
    channel.script = {Silence(), Answer(0, Hex("fe e1 3a 05 05 01 01 08 00 01 a2 b3"))};
    EXPECT_TRUE(master.IdentifyByPollingAddress(0));
    EXPECT_EQ(told, (decltype(told){{Resending, 0, 2, 3, "scripted"}, {Over, 0, 2, 3, "scripted"}}));

    told.clear();
    channel.script = {Answer(0, Hex("41 42"))};
    EXPECT_TRUE(master.Exchange(12, {}));
    EXPECT_TRUE(told.empty());
}

TEST_F(MasterTest, RetriesAreConfigurable) {
    options.retries = 0;
    auto master = Identified();
    EXPECT_FALSE(master.Exchange(13, {}));
    EXPECT_EQ(channel.requests.size(), 1u);
}

// Each of these is no reply to the request: sent again, and the good reply after it taken.
TEST_F(MasterTest, AnswersThatAreNotTheReplyAreRetried) {
    const hart::Address other = hart::Address::Unique(0xE1, 0x3A, 0x000001);
    const std::vector<std::pair<const char*, ScriptedChannel::Step>> garbage = {
        {"another command's reply", Frame(hart::Frame::Reply(kDevice, 12, 0, 0))},
        {"another device's reply", Frame(hart::Frame::Reply(other, 13, 0, 0))},
        {"a request echoed", Frame(hart::Frame::Request(kDevice, 13))},
        {"communication error flags", Answer(0x82)},
        // Delimiter 81: what a device in burst mode sends unasked, whatever
        // its command and address.
        {"a burst frame", Frame(hart::Frame{.kind = hart::FrameKind::Burst,
                                            .address = kDevice.WithBurst(true),
                                            .command = 13,
                                            .data = {0, 0}})},
    };
    for (const auto& [what, step] : garbage) {
        SCOPED_TRACE(what);
        channel.requests.clear();
        auto master = Identified();
        channel.script = {step, Silence(), Answer(0, Hex("01 02"))};
        const auto reply = master.Exchange(13, {});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->data, Hex("01 02"));
        EXPECT_EQ(channel.requests.size(), 3u);
        EXPECT_EQ(master.counts().retries, 2u);
    }
}

// A device in burst mode sets the burst bit (40) in the address of its
// replies too: they are its replies all the same.
TEST_F(MasterTest, AReplyWithTheBurstBitIsTheReply) {
    link::Master master(channel, options);
    channel.script.push_back(Frame(hart::Frame::Reply(hart::Address::Polling(0, hart::Master::Primary, true), 0, 0, 0,
                                                      Hex("fe e1 3a 05 05 01 01 08 00 01 a2 b3"))));
    ASSERT_TRUE(master.IdentifyByPollingAddress(0));
    EXPECT_EQ(master.identity()->address, kDevice);  // the master's requests carry no burst bit

    channel.script.push_back(Frame(hart::Frame::Reply(kDevice.WithBurst(true), 13, 0, 0, Hex("41"))));
    const auto reply = master.Exchange(13, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, Hex("41"));
    EXPECT_EQ(master.counts().retries, 0u);
}

// Command 0's identity by the universal revision in its byte 4: revision 5
// names manufacturer and device type in bytes 1 and 2; revision 7 has the
// expanded device type there and the manufacturer id in bytes 17 and 18.
TEST_F(MasterTest, ReadsTheIdentityByItsUniversalRevision) {
    struct Case {
        const char* what;
        std::string identity;
        std::optional<std::tuple<int, int, int, std::uint32_t>> read;  // manufacturer, type, revision, device id
    };
    const std::vector<Case> cases = {
        {"revision 5", "fe e1 3a 05 05 01 01 08 00 01 a2 b3", std::tuple(0xE1, 0x3A, 5, 0x01A2B3u)},
        // Expanded device type 11 C5, 5 preambles, revision 7, device
        // revision 1, software 1, hardware 1 (08), no flags, device id
        // 0A 0B 0C, 5 response preambles, 4 device variables, configuration
        // change counter 1, extended status 0, manufacturer 00 45, private
        // label 00 45, profile 1.
        {"revision 7", "fe 11 c5 05 07 01 01 08 00 0a 0b 0c 05 04 00 01 00 00 45 00 45 01",
         std::tuple(0x45, 0x11C5, 7, 0x0A0B0Cu)},
        {"revision 7 cut before its manufacturer id", "fe 11 c5 05 07 01 01 08 00 0a 0b 0c 05 04 00 01 00 00",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link::Master master(channel, options);
        channel.script = {Answer(0, Hex(c.identity))};
        const auto identity = master.IdentifyByPollingAddress(0);
        ASSERT_EQ(identity.has_value(), c.read.has_value());
        if (!identity) continue;
        const auto [manufacturer, type, revision, deviceId] = *c.read;
        EXPECT_EQ(identity->manufacturerId, manufacturer);
        EXPECT_EQ(identity->deviceType, type);
        EXPECT_EQ(identity->universalRevision, revision);
        EXPECT_EQ(identity->deviceId, deviceId);
    }
}

TEST_F(MasterTest, ABusyDeviceIsAskedAgainAfterAPause) {
    auto master = Identified();
    channel.script = {Answer(32), Answer(32), Answer(0, Hex("07"))};
    const auto reply = master.Exchange(38, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, 0);
    EXPECT_EQ(reply->data, Hex("07"));
    EXPECT_EQ(channel.requests.size(), 3u);
    EXPECT_EQ(pauses, (std::vector{100ms, 100ms}));
    EXPECT_EQ(master.counts().busyResends, 2u);
    EXPECT_EQ(master.counts().retries, 0u);
}

TEST_F(MasterTest, ADelayedResponseIsWaitedOutUntilItsResult) {
    auto master = Identified();
    channel.script = {Answer(33), Answer(34), Answer(34), Answer(0, Hex("aa"))};
    const auto reply = master.Exchange(38, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, 0);
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(MasterTest, TheWaitForABusyDeviceIsBoundedThenReported) {
    auto master = Identified();
    for (int i = 0; i < 10; ++i) channel.script.push_back(Answer(32));
    const auto reply = master.Exchange(38, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, 32);
    // 300 ms of pauses of 100 ms: three more asks after the first.
    EXPECT_EQ(channel.requests.size(), 4u);
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(MasterTest, DeadOrConflictingDelayedResponsesEndTheWait) {
    for (const std::uint8_t end : {std::uint8_t{35}, std::uint8_t{36}}) {
        SCOPED_TRACE(+end);
        pauses.clear();
        auto master = Identified();
        channel.script = {Answer(33), Answer(end), Answer(0)};
        const auto reply = master.Exchange(38, {});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->responseCode, end);
        EXPECT_EQ(channel.requests.size(), 2u);
        EXPECT_EQ(pauses.size(), 1u);
    }
}

TEST_F(MasterTest, ABusyDeviceThatFallsSilentGetsItsRetries) {
    auto master = Identified();
    channel.script = {Answer(32), Silence(), Answer(0)};
    const auto reply = master.Exchange(38, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, 0);
    EXPECT_EQ(master.counts().retries, 1u);
    EXPECT_EQ(master.counts().busyResends, 1u);
}

TEST_F(MasterTest, ALinkErrorPassesThroughUntouched) {
    auto master = Identified();
    channel.script = {[](const hart::Frame&) -> std::optional<hart::Frame> { throw link::LinkError("connection closed"); }};
    try {
        master.Exchange(13, {});
        FAIL() << "no LinkError";
    } catch (const link::LinkError& error) {
        EXPECT_STREQ(error.what(), "connection closed");
    }
    EXPECT_EQ(channel.requests.size(), 1u);
}

TEST_F(MasterTest, NothingIsSentBeforeADeviceIsIdentified) {
    link::Master master(channel, options);
    EXPECT_THROW(master.Exchange(13, {}), std::logic_error);
    EXPECT_TRUE(channel.requests.empty());

    // A command 0 reply without the identity: no device identified.
    channel.script = {Answer(0, Hex("fe e1"))};
    EXPECT_FALSE(master.IdentifyByPollingAddress(0));
    EXPECT_FALSE(master.identity());
}

}  // namespace
}  // namespace veltra
