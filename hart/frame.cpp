/*
 * Builds and reads single HART frames: addresses, request and reply frames, their encoding with
 * preambles and check byte, and strict decoding of exactly one frame. The Address factories
 * enforce value ranges, while DecodeFrame, a friend, sets an Address's fields directly and makes
 * its own polling-address check. Encoding derives the delimiter from the frame kind and the
 * address length, then writes address, command, byte count, data and the check byte. Decoding
 * checks the delimiter, length, byte count, check byte, polling address and status bytes in that
 * order. Each failure throws a WireError whose offset is counted within the given bytes.
 */
#include "hart/frame.hpp"

#include <stdexcept>

namespace veltra::hart {
namespace {

// Short-form delimiters; the long forms are the same values with bit 7 set, e.g. 0x02 | 0x80 =
// 0x82, which is how Delimiter and DecodeFrame move between them.
constexpr std::uint8_t kLongAddressBit = 0x80;
constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kShortReply = 0x06;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kLongReply = 0x86;
constexpr std::uint8_t kShortBurst = 0x01;
constexpr std::uint8_t kLongBurst = 0x81;

// First address byte: master and burst bits over the polling address or the
// manufacturer id.
constexpr std::uint8_t kMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
// Six bits hold a manufacturer id up to 63 but also polling addresses 16..63, so decoding must
// reject those separately.
constexpr std::uint8_t kLowBits = 0x3F;

constexpr std::uint8_t kExpandedIdentity = 254;
constexpr std::size_t kIdentitySize = 12;  // 254 .. device id, universal revision 5
constexpr std::size_t kStatusBytes = 2;

// A primary master sets 0x80 and burst sets 0x40, e.g. a primary in burst mode gives 0xC0, ORed
// over the low six bits.
std::uint8_t AddressFlags(Master master, bool burst) {
    return static_cast<std::uint8_t>((master == Master::Primary ? kMasterBit : 0) | (burst ? kBurstBit : 0));
}

}  // namespace

// High nibble first: 0x5a gives "0x5a".
std::string HexByte(std::uint8_t byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string{'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// ---- addresses ----------------------------------------------------------------------------------

Address Address::Polling(std::uint8_t pollingAddress, Master master, bool burst) {
    if (pollingAddress > kMaxPollingAddress) {
        throw std::invalid_argument("polling address " + std::to_string(pollingAddress) + " above 15");
    }
    Address address;
    address.master_ = master;
    address.burst_ = burst;
    address.pollingAddress_ = pollingAddress;
    return address;
}

Address Address::Unique(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId, Master master,
                        bool burst) {
    if (deviceId > kMaxDeviceId) {
        throw std::invalid_argument("device id " + std::to_string(deviceId) + " beyond 24 bits");
    }
    Address address;
    address.isLong_ = true;
    address.master_ = master;
    address.burst_ = burst;
    // Masking keeps the id out of the master and burst bits: 0x65 is stored as 0x25.
    address.manufacturerId_ = manufacturerId & kLowBits;
    address.deviceType_ = deviceType;
    address.deviceId_ = deviceId;
    return address;
}

Address Address::WithMaster(Master master) const {
    Address address = *this;
    address.master_ = master;
    return address;
}

Address Address::WithBurst(bool burst) const {
    Address address = *this;
    address.burst_ = burst;
    return address;
}

// A short address is one byte; a long one is five, with the 24-bit device id written high byte
// first, e.g. 0x123456 as 12 34 56.
void Address::AppendTo(std::vector<std::uint8_t>& out) const {
    const std::uint8_t flags = AddressFlags(master_, burst_);
    if (!isLong_) {
        out.push_back(flags | pollingAddress_);
        return;
    }
    out.push_back(flags | manufacturerId_);
    out.push_back(deviceType_);
    out.push_back(static_cast<std::uint8_t>(deviceId_ >> 16));
    out.push_back(static_cast<std::uint8_t>(deviceId_ >> 8));
    out.push_back(static_cast<std::uint8_t>(deviceId_));
}

Address UniqueAddress(std::span<const std::uint8_t> identity, Master master) {
    // The offset of a too-short identity is its size, the point where more bytes were expected.
    if (identity.size() < kIdentitySize) {
        throw WireError(identity.size(), "identity of " + std::to_string(identity.size()) + " bytes, " +
                                             std::to_string(kIdentitySize) + " expected");
    }
    if (identity[0] != kExpandedIdentity) {
        throw WireError(0, "identity starts with " + HexByte(identity[0]) + " (expected 0xfe)");
    }
    // Bytes 9 to 11 are read big-endian, the reverse of what AppendTo writes.
    const std::uint32_t deviceId = std::uint32_t{identity[9]} << 16 | std::uint32_t{identity[10]} << 8 | identity[11];
    return Address::Unique(identity[1], identity[2], deviceId, master);
}

// ---- frames -------------------------------------------------------------------------------------

Frame Frame::Request(Address address, std::uint8_t command, std::vector<std::uint8_t> data) {
    return Frame{.kind = FrameKind::Request, .address = address, .command = command, .data = std::move(data)};
}

Frame Frame::Reply(Address address, std::uint8_t command, std::uint8_t responseCode, std::uint8_t deviceStatus,
                   std::span<const std::uint8_t> payload) {
    // Status bytes go first so that ResponseCode, DeviceStatus and Payload can read data[0],
    // data[1] and the rest.
    Frame frame{.kind = FrameKind::Reply, .address = address, .command = command, .data = {}};
    frame.data.reserve(kStatusBytes + payload.size());
    frame.data.push_back(responseCode);
    frame.data.push_back(deviceStatus);
    frame.data.insert(frame.data.end(), payload.begin(), payload.end());
    return frame;
}

namespace {

void RequireStatusBytes(const Frame& frame) {
    // Burst frames pass, since they too carry status bytes.
    if (frame.kind == FrameKind::Request || frame.data.size() < kStatusBytes) {
        throw std::logic_error("a request or a frame without status bytes has no response code or device status");
    }
}

}  // namespace

std::uint8_t Frame::ResponseCode() const {
    RequireStatusBytes(*this);
    return data[0];
}

std::uint8_t Frame::DeviceStatus() const {
    RequireStatusBytes(*this);
    return data[1];
}

std::span<const std::uint8_t> Frame::Payload() const {
    RequireStatusBytes(*this);
    return std::span(data).subspan(kStatusBytes);
}

std::uint8_t Frame::Delimiter() const {
    const std::uint8_t longBit = address.IsLong() ? kLongAddressBit : 0;
    switch (kind) {
        case FrameKind::Request: return longBit | kShortRequest;
        case FrameKind::Reply: return longBit | kShortReply;
        case FrameKind::Burst: return longBit | kShortBurst;
    }
    // Reached only for a kind value outside the three enumerators.
    return longBit | kShortRequest;
}

Frame Command0Request(std::uint8_t pollingAddress, Master master) {
    return Frame::Request(Address::Polling(pollingAddress, master), 0);
}

// The XOR of 02 80 00 00 is 0x82.
std::uint8_t CheckByte(std::span<const std::uint8_t> bytes) {
    std::uint8_t check = 0;
    for (std::uint8_t byte : bytes) check ^= byte;
    return check;
}

void AppendEncoded(std::vector<std::uint8_t>& out, const Frame& frame, std::size_t preambles) {
    // Both checks come before anything is appended, so `out` is unchanged when either throws.
    if (frame.data.size() > kMaxDataBytes) {
        throw std::invalid_argument("data of " + std::to_string(frame.data.size()) + " bytes, at most 255 fit");
    }
    if (frame.kind != FrameKind::Request && frame.data.size() < kStatusBytes) {
        throw std::invalid_argument("a reply or burst frame carries its two status bytes");
    }
    out.reserve(out.size() + preambles + HeaderSize(frame.Delimiter()) + frame.data.size() + 1);
    out.insert(out.end(), preambles, kPreamble);
    // The check byte covers the delimiter onwards, so the preambles are left out of it.
    const std::size_t start = out.size();
    out.push_back(frame.Delimiter());
    frame.address.AppendTo(out);
    out.push_back(frame.command);
    // The cast cannot truncate because of the 255-byte check above.
    out.push_back(static_cast<std::uint8_t>(frame.data.size()));
    out.insert(out.end(), frame.data.begin(), frame.data.end());
    out.push_back(CheckByte(std::span(out).subspan(start)));
}

std::vector<std::uint8_t> Encode(const Frame& frame, std::size_t preambles) {
    std::vector<std::uint8_t> out;
    AppendEncoded(out, frame, preambles);
    return out;
}

std::size_t HeaderSize(std::uint8_t delimiter) {
    switch (delimiter) {
        case kShortRequest:
        case kShortReply:
        // Delimiter, address, command and byte count. The count is always the header's last byte
        // and the command the one before it, which DecodeFrame and FrameParser read at header - 1
        // and header - 2.
        case kShortBurst: return 1 + 1 + 2;
        case kLongRequest:
        case kLongReply:
        case kLongBurst: return 1 + 5 + 2;
        default: return 0;
    }
}

Frame DecodeFrame(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw WireError(0, "truncated frame: no delimiter");
    const std::uint8_t delimiter = bytes[0];
    const std::size_t header = HeaderSize(delimiter);
    if (header == 0) throw WireError(0, "unknown delimiter " + HexByte(delimiter));
    // At least the byte count and a check byte must be present.
    if (bytes.size() < header + 1) {
        throw WireError(bytes.size(), "truncated frame: " + std::to_string(bytes.size()) + " of at least " +
                                          std::to_string(header + 1) + " bytes");
    }
    // A short frame with count 3 must be exactly 4 + 3 + 1 = 8 bytes. The error offset points at
    // the count byte.
    const std::size_t count = bytes[header - 1];
    const std::size_t size = header + count + 1;
    if (bytes.size() != size) {
        throw WireError(header - 1, "byte count " + std::to_string(count) + " makes a frame of " +
                                        std::to_string(size) + " bytes, " + std::to_string(bytes.size()) +
                                        " given");
    }
    // The check byte is checked before any field is read, so corruption reports as a bad check
    // rather than as a bad address.
    const std::uint8_t expected = CheckByte(bytes.first(size - 1));
    if (bytes[size - 1] != expected) {
        throw WireError(size - 1, "bad check byte " + HexByte(bytes[size - 1]) + " (expected " + HexByte(expected) + ")");
    }

    Frame frame;
    // Masking bit 7 leaves 0x02, 0x06 or 0x01, since HeaderSize accepted only those six
    // delimiters; anything else here is a burst frame.
    const int shortForm = delimiter & ~kLongAddressBit;
    frame.kind = shortForm == kShortRequest ? FrameKind::Request
                 : shortForm == kShortReply ? FrameKind::Reply
                                            : FrameKind::Burst;
    const std::uint8_t first = bytes[1];
    frame.address.isLong_ = (delimiter & kLongAddressBit) != 0;
    frame.address.master_ = (first & kMasterBit) != 0 ? Master::Primary : Master::Secondary;
    frame.address.burst_ = (first & kBurstBit) != 0;
    if (frame.address.isLong_) {
        frame.address.manufacturerId_ = first & kLowBits;
        frame.address.deviceType_ = bytes[2];
        frame.address.deviceId_ = std::uint32_t{bytes[3]} << 16 | std::uint32_t{bytes[4]} << 8 | bytes[5];
    } else {
        frame.address.pollingAddress_ = first & kLowBits;
        // The offset 1 points at the address byte.
        if (frame.address.pollingAddress_ > Address::kMaxPollingAddress) {
            throw WireError(1, "polling address " + std::to_string(frame.address.pollingAddress_) + " above 15");
        }
    }
    frame.command = bytes[header - 2];
    if (frame.kind != FrameKind::Request && count < kStatusBytes) {
        throw WireError(header - 1, std::string(frame.kind == FrameKind::Reply ? "reply" : "burst frame") + " of " +
                                        std::to_string(count) + " data bytes, without its two status bytes");
    }
    // The data stops before the check byte and includes a reply's status bytes.
    frame.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header),
                      bytes.begin() + static_cast<std::ptrdiff_t>(header + count));
    return frame;
}

}  // namespace veltra::hart
