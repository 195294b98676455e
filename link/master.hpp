// A HART master over one channel: it finds the device (command 0 at a polling
// address, or command 11 with a tag at the broadcast address) and from then on
// talks to the device's long address.
//
//   link::Master master(*channel, {});
//   auto identity = master.IdentifyByPollingAddress(0);   // nothing: no device answered
//   auto reply = master.Exchange(13, {});                 // nothing: no readable answer
//   refhost::MethodRun run(host, model, {.device = master.Link()});
//
// A request that gets no answer, or one that cannot be its reply (another
// command, another address, communication error flags), is sent again, up to
// `retries` times. A device that answers busy (32) or that a delayed response
// is initiated or running (33, 34) gets the same request again after a pause,
// until it answers otherwise or the wait reaches `busyLimit`; the last answer
// is then returned as it is. Delayed response dead (35) or conflict (36) ends
// the wait at once. LinkError from the channel passes through. Each re-send
// after no readable answer is told to `retrying`, and the end of the tries.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "hart/device_link.hpp"
#include "hart/frame.hpp"
#include "link/channel.hpp"

namespace veltra::link {

// A request sent again after no readable answer, as the master tells it:
// before each re-send, and once when the tries are over.
struct Retry {
    enum class Stage : std::uint8_t {
        Resending,  // the try |attempt| of |attempts| goes out now
        Over,       // the last try was answered, or none was
    };
    Stage stage = Stage::Resending;
    std::uint8_t command = 0;
    hart::Address address = hart::Address::Polling(0);
    int attempt = 0;           // from 2
    int attempts = 0;          // 1 + retries
    std::string_view channel;  // the channel's name
};

struct MasterOptions {
    std::chrono::milliseconds timeout{1000};  // for each reply
    int retries = 3;                          // re-sends after no or an unreadable answer
    std::chrono::milliseconds busyPause{100};   // before asking a busy device again
    std::chrono::milliseconds busyLimit{5000};  // the longest wait for a busy device, in pauses
    hart::Master master = hart::Master::Primary;
    // How a pause is spent; tests count instead of sleeping.
    std::function<void(std::chrono::milliseconds)> sleep;
    // Told of each re-send, so that someone waiting on a silent device sees why; none: untold.
    std::function<void(const Retry&)> retrying;
};

// What command 0 or 11 told of the device.
struct Identity {
    hart::Address address = hart::Address::Polling(0);  // its long address, as this master uses it
    // Universal revision 5: bytes 1 and 2 of the identity, whole. 7 and later:
    // the manufacturer id of bytes 17 and 18 and the expanded device type.
    std::uint16_t manufacturerId = 0;
    std::uint16_t deviceType = 0;
    std::uint8_t universalRevision = 0;
    std::uint32_t deviceId = 0;
    hart::DeviceReply reply;  // the identifying reply
};

struct MasterCounts {
    std::uint64_t frames = 0;        // requests handed to the channel
    std::uint64_t retries = 0;       // re-sends after no or an unreadable answer
    std::uint64_t busyResends = 0;   // re-sends to a busy device or one with a delayed response
};

class Master {
public:
    // The channel must outlive the master.
    Master(Channel& channel, MasterOptions options);

    // Command 0 by short frame. Nothing when no device answered readably.
    std::optional<Identity> IdentifyByPollingAddress(std::uint8_t pollingAddress);
    // Command 11 at the broadcast address with the tag as packed ASCII (8
    // characters, upper case, blanks after). std::invalid_argument for a tag
    // longer than 8 characters or with a character packed ASCII lacks.
    std::optional<Identity> IdentifyByTag(std::string_view tag);

    // The device the last identification found.
    const std::optional<Identity>& identity() const { return identity_; }

    // One exchange with the identified device (std::logic_error before one).
    std::optional<hart::DeviceReply> Exchange(std::uint8_t command, std::span<const std::uint8_t> request);
    // The same as a host's link; the master must outlive it.
    hart::DeviceLink Link();

    const MasterCounts& counts() const { return counts_; }

private:
    std::optional<hart::Frame> Transact(const hart::Frame& request, bool anyLongReplyAddress);
    std::optional<hart::Frame> SendUntilReadable(const hart::Frame& request, bool anyLongReplyAddress);
    std::optional<Identity> Identify(const hart::Frame& request);
    void Pause(std::chrono::milliseconds pause);

    Channel& channel_;
    MasterOptions options_;
    std::optional<Identity> identity_;
    MasterCounts counts_;
};

}  // namespace veltra::link
