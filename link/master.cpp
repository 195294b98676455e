#include "link/master.hpp"

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "hart/packed_ascii.hpp"

namespace veltra::link {
namespace {

constexpr std::uint8_t kReadUniqueIdentifierWithTag = 11;

// First status byte: bit 7 set carries communication error flags (the device
// got a garbled request), not a response code.
constexpr std::uint8_t kCommunicationError = 0x80;

// Response codes that ask the master to come back later, and those that end
// such a wait.
constexpr std::uint8_t kBusy = 32;
constexpr std::uint8_t kDelayedResponseInitiated = 33;
constexpr std::uint8_t kDelayedResponseRunning = 34;

bool AsksToWait(std::uint8_t responseCode) {
    return responseCode == kBusy || responseCode == kDelayedResponseInitiated ||
           responseCode == kDelayedResponseRunning;
}

// Command 0's and 11's identity after the status bytes: 254, then by
// universal revision either manufacturer id and device type (5) or the
// expanded device type (7 and later, with the manufacturer id further on).
constexpr std::size_t kUniversalRevisionAt = 4;
constexpr std::uint8_t kExpandedRevision = 7;
constexpr std::size_t kExpandedIdentitySize = 19;  // up to the manufacturer id

// The tag of command 11: eight characters of packed ASCII.
constexpr std::size_t kTagCharacters = 8;

std::vector<std::uint8_t> PackedTag(std::string_view tag) {
    if (tag.size() > kTagCharacters) {
        throw std::invalid_argument("a tag has at most " + std::to_string(kTagCharacters) + " characters");
    }
    try {
        return hart::PackAscii(tag, kTagCharacters);
    } catch (const hart::PackedAsciiError& error) {
        // The tag as it would go, blanks after it; the caller shows it safely.
        std::string padded(tag);
        padded.resize(kTagCharacters, ' ');
        throw std::invalid_argument("tag: character " + std::to_string(error.index() + 1) + " of \"" + padded +
                                    "\" is not carried by packed ASCII");
    }
}

}  // namespace

Master::Master(Channel& channel, MasterOptions options) : channel_(channel), options_(std::move(options)) {
    if (!options_.sleep) options_.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
}

void Master::Pause(std::chrono::milliseconds pause) { options_.sleep(pause); }

// A reply that answers this request: same command, same device. A broadcast
// command 11 is answered from the device's own long address by some devices.
// A device in burst mode sets the burst bit in its replies too; its burst
// frames are of their own kind and never taken for a reply.
std::optional<hart::Frame> Master::Transact(const hart::Frame& request, bool anyLongReplyAddress) {
    ++counts_.frames;
    auto reply = channel_.Exchange(request, options_.timeout);
    if (!reply || reply->kind != hart::FrameKind::Reply || reply->command != request.command ||
        reply->data.size() < 2 || (reply->data[0] & kCommunicationError) != 0) {
        return std::nullopt;
    }
    const auto& sent = request.address;
    const auto& came = reply->address;
    const bool sameDevice =
        anyLongReplyAddress ? came.IsLong() : came.WithMaster(sent.master()).WithBurst(sent.burst()) == sent;
    if (!sameDevice) return std::nullopt;
    return reply;
}

std::optional<hart::Frame> Master::SendUntilReadable(const hart::Frame& request, bool anyLongReplyAddress) {
    const std::string channel = options_.retrying ? channel_.Name() : std::string();
    Retry retry{.command = request.command,
                .address = request.address,
                .attempts = options_.retries + 1,
                .channel = channel};
    // The end of the tries is told where a re-send was, however they end.
    auto tellOver = [&] {
        if (retry.attempt == 0 || !options_.retrying) return;
        retry.stage = Retry::Stage::Over;
        options_.retrying(retry);
    };
    std::optional<hart::Frame> reply;
    try {
        for (int attempt = 1;; ++attempt) {
            reply = Transact(request, anyLongReplyAddress);
            if (reply || attempt > options_.retries) break;
            ++counts_.retries;
            retry.attempt = attempt + 1;
            if (options_.retrying) options_.retrying(retry);
        }
    } catch (...) {
        tellOver();
        throw;
    }
    tellOver();
    return reply;
}

std::optional<Identity> Master::Identify(const hart::Frame& request) {
    const bool broadcast = request.command == kReadUniqueIdentifierWithTag;
    auto reply = SendUntilReadable(request, broadcast);
    if (!reply || reply->ResponseCode() != 0) return std::nullopt;
    Identity identity;
    try {
        identity.address = hart::UniqueAddress(reply->Payload(), options_.master);
    } catch (const hart::WireError&) {
        return std::nullopt;
    }
    const auto payload = reply->Payload();
    identity.universalRevision = payload[kUniversalRevisionAt];
    if (identity.universalRevision >= kExpandedRevision) {
        // The expanded device type in bytes 1 and 2, the manufacturer id in
        // 17 and 18.
        if (payload.size() < kExpandedIdentitySize) return std::nullopt;
        identity.deviceType = static_cast<std::uint16_t>(payload[1] << 8 | payload[2]);
        identity.manufacturerId = static_cast<std::uint16_t>(payload[17] << 8 | payload[18]);
    } else {
        identity.manufacturerId = payload[1];
        identity.deviceType = payload[2];
    }
    identity.deviceId = identity.address.deviceId();
    identity.reply = {reply->ResponseCode(), reply->DeviceStatus(), {payload.begin(), payload.end()}};
    identity_ = identity;
    return identity_;
}

std::optional<Identity> Master::IdentifyByPollingAddress(std::uint8_t pollingAddress) {
    return Identify(hart::Command0Request(pollingAddress, options_.master));
}

std::optional<Identity> Master::IdentifyByTag(std::string_view tag) {
    const auto broadcast = hart::Address::Unique(0, 0, 0, options_.master);
    return Identify(hart::Frame::Request(broadcast, kReadUniqueIdentifierWithTag, PackedTag(tag)));
}

std::optional<hart::DeviceReply> Master::Exchange(std::uint8_t command, std::span<const std::uint8_t> request) {
    if (!identity_) throw std::logic_error("the master has identified no device");
    const auto frame = hart::Frame::Request(identity_->address, command, {request.begin(), request.end()});
    auto reply = SendUntilReadable(frame, false);
    std::chrono::milliseconds waited{0};
    while (reply && AsksToWait(reply->ResponseCode()) && waited + options_.busyPause <= options_.busyLimit) {
        Pause(options_.busyPause);
        waited += options_.busyPause;
        ++counts_.busyResends;
        reply = SendUntilReadable(frame, false);
    }
    if (!reply) return std::nullopt;
    const auto payload = reply->Payload();
    return hart::DeviceReply{reply->ResponseCode(), reply->DeviceStatus(), {payload.begin(), payload.end()}};
}

hart::DeviceLink Master::Link() {
    return [this](std::uint8_t command, std::span<const std::uint8_t> request) { return Exchange(command, request); };
}

}  // namespace veltra::link
