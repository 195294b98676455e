// HART frames as the loop carries them, for a device of universal revision 5:
//
//   preambles  FF .. FF      (5 to 20 sent; a receiver syncs on two)
//   delimiter  02 / 06 / 01  short-frame request / reply / burst frame
//              82 / 86 / 81  long-frame request / reply / burst frame (bit 7:
//                            long address)
//   address    1 byte        master bit, burst bit, polling address 0..15
//              5 bytes       master bit, burst bit, manufacturer id (6 bits);
//                            device type; device id (24 bits)
//   command, byte count (of the data), data, check byte
//
// The check byte is the XOR of every byte from the delimiter to the last data
// byte. A reply's data starts with two status bytes: the response code and
// the field device status; so does a burst frame's, which a device in burst
// mode sends unasked. Such a device sets the burst bit in every frame it
// sends, its replies too: the delimiter, not that bit, tells the two apart.
//
//   auto request = hart::Encode(hart::Command0Request(0), hart::kDefaultPreambles);
//   auto reply = hart::DecodeFrame(bytes);               // throws hart::WireError
//   auto device = hart::UniqueAddress(reply.Payload());  // the long address to use from now on
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hart/wire_error.hpp"

namespace veltra::hart {

inline constexpr std::size_t kDefaultPreambles = 5;
// A receiver takes a run of at least this many preambles before a delimiter.
inline constexpr std::size_t kMinPreambles = 2;
inline constexpr std::uint8_t kPreamble = 0xFF;
inline constexpr std::size_t kMaxDataBytes = 255;
// Delimiter, long address, command, byte count, 255 data bytes, check byte.
inline constexpr std::size_t kMaxFrameSize = 1 + 5 + 2 + kMaxDataBytes + 1;

struct Frame;

enum class Master : std::uint8_t { Secondary = 0, Primary = 1 };

// A short (polling) or long (unique) address with its master and burst bits.
// The factories hold the value ranges; a decoded address is always in range.
class Address {
public:
    static constexpr std::uint8_t kMaxPollingAddress = 15;
    static constexpr std::uint32_t kMaxDeviceId = 0xFFFFFF;

    // std::invalid_argument for a polling address above 15.
    static Address Polling(std::uint8_t pollingAddress, Master master = Master::Primary, bool burst = false);
    // The manufacturer id's low six bits go into the address, as a device of
    // universal revision 5 expects. std::invalid_argument for a device id
    // beyond 24 bits.
    static Address Unique(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId,
                          Master master = Master::Primary, bool burst = false);

    bool IsLong() const { return isLong_; }
    Master master() const { return master_; }
    bool burst() const { return burst_; }
    std::uint8_t pollingAddress() const { return pollingAddress_; }  // short addresses
    std::uint8_t manufacturerId() const { return manufacturerId_; }  // long: its six bits
    std::uint8_t deviceType() const { return deviceType_; }
    std::uint32_t deviceId() const { return deviceId_; }

    // The same device, as seen from another master (a reply echoes the
    // request's master bit).
    Address WithMaster(Master master) const;
    // The same device, in or out of burst mode.
    Address WithBurst(bool burst) const;

    std::size_t Size() const { return isLong_ ? 5 : 1; }
    void AppendTo(std::vector<std::uint8_t>& out) const;

    bool operator==(const Address&) const = default;

private:
    friend Frame DecodeFrame(std::span<const std::uint8_t> bytes);
    Address() = default;

    bool isLong_ = false;
    Master master_ = Master::Primary;
    bool burst_ = false;
    std::uint8_t pollingAddress_ = 0;
    std::uint8_t manufacturerId_ = 0;
    std::uint8_t deviceType_ = 0;
    std::uint32_t deviceId_ = 0;
};

enum class FrameKind : std::uint8_t { Request, Reply, Burst };

struct Frame {
    FrameKind kind = FrameKind::Request;
    Address address = Address::Polling(0);
    std::uint8_t command = 0;
    // Replies: the response code and the device status, then the payload.
    std::vector<std::uint8_t> data;

    static Frame Request(Address address, std::uint8_t command, std::vector<std::uint8_t> data = {});
    static Frame Reply(Address address, std::uint8_t command, std::uint8_t responseCode, std::uint8_t deviceStatus,
                       std::span<const std::uint8_t> payload = {});

    // Replies and burst frames only (std::logic_error for a request or one
    // without its two status bytes). Bit 7 of the response code set: communication error flags.
    std::uint8_t ResponseCode() const;
    std::uint8_t DeviceStatus() const;
    std::span<const std::uint8_t> Payload() const;

    std::uint8_t Delimiter() const;

    bool operator==(const Frame&) const = default;
};

// A short-frame command 0 to the device at this polling address.
Frame Command0Request(std::uint8_t pollingAddress, Master master = Master::Primary);

// The long address of the device that sent this identity: the payload of a
// command 0 (or 11) reply, after the two status bytes: 254, manufacturer id,
// device type, ..., device id in bytes 9 to 11. WireError for a payload too
// short or without 254 first.
Address UniqueAddress(std::span<const std::uint8_t> identity, Master master = Master::Primary);

// The frame with this many preambles (none for a HART-IP PDU).
// std::invalid_argument for more than 255 data bytes, or a reply or burst
// frame without its two status bytes.
std::vector<std::uint8_t> Encode(const Frame& frame, std::size_t preambles);
void AppendEncoded(std::vector<std::uint8_t>& out, const Frame& frame, std::size_t preambles);

// XOR of the bytes.
std::uint8_t CheckByte(std::span<const std::uint8_t> bytes);

// The bytes from the delimiter up to and including the byte count; 0 for a
// byte that is not a known delimiter.
std::size_t HeaderSize(std::uint8_t delimiter);

// One frame, exactly: delimiter to check byte, no preambles (a HART-IP PDU).
// WireError, offset within `bytes`, for an unknown delimiter, too few bytes,
// a byte count that disagrees with the length, a bad check byte, a polling
// address above 15 or a reply or burst frame without its status bytes.
Frame DecodeFrame(std::span<const std::uint8_t> bytes);

// "0x5a": a byte as errors show it.
std::string HexByte(std::uint8_t byte);

}  // namespace veltra::hart
