// HART-IP version 1 messages (TCP or UDP, port 5094 by default). Every message
// is an 8-byte header and a body:
//
//   version (1)  message type  message id  status  sequence (2)  byte count (2)
//
// integers most significant byte first; the byte count covers the whole
// message, header included. Bodies by message id:
//   session initiate   master type (1 = primary), inactivity close time (4, ms);
//                      the server answers with the same body
//   session close, keep alive    empty
//   token-passing PDU  one frame, delimiter to check byte, no preambles (a
//                      publish carries a burst frame)
// A response carries the sequence number of its request. A response whose
// status is not success may come without its body.
//
// The header of every version is these eight bytes: a stream reader passes
// over a message of another version by its byte count.
//
//   auto bytes = hart::Encode(hart::SessionInitiateRequest(1, hart::SessionTerms{}));
//   hart::MessageReader reader;           // TCP: messages split or run together
//   reader.Feed(received);
//   auto event = reader.Next();           // NeedMoreBytes, Message or ReadError
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hart/frame.hpp"
#include "hart/wire_error.hpp"

namespace veltra::hart::ip {

inline constexpr std::uint16_t kDefaultPort = 5094;
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
// The largest message of version 1: a PDU with the longest frame.
inline constexpr std::size_t kMaxMessageSize = kHeaderSize + kMaxFrameSize;

enum class MessageType : std::uint8_t { Request = 0, Response = 1, Publish = 2, Error = 3, Nak = 15 };
enum class MessageId : std::uint8_t { SessionInitiate = 0, SessionClose = 1, KeepAlive = 2, TokenPassingPdu = 3 };

// The statuses of responses and error messages, one row each: code, name,
// what it says. 2 answers a master type other than 0 or 1 and a message not
// understood; 8 is a warning: the session is open, on the terms in the body.
#define VELTRA_HART_IP_STATUSES(ROW)                                     \
    ROW(0, Success, "success")                                         \
    ROW(2, InvalidSelection, "invalid selection")                      \
    ROW(5, TooFewDataBytes, "too few data bytes")                      \
    ROW(8, SetToNearestValue, "set to the nearest possible value")     \
    ROW(14, VersionNotSupported, "version not supported")             \
    ROW(15, AllSessionsInUse, "all sessions in use")                   \
    ROW(16, SessionAlreadyOpen, "session already open")               \
    ROW(17, NoSession, "no session open")

enum class Status : std::uint8_t {
#define VELTRA_HART_IP_STATUS_NAME(code, name, words) name = code,
    VELTRA_HART_IP_STATUSES(VELTRA_HART_IP_STATUS_NAME)
#undef VELTRA_HART_IP_STATUS_NAME
};

// What a status says ("all sessions in use"); empty for a code not in the rows.
std::string_view StatusWords(std::uint8_t status);
// "status 15, all sessions in use"; "status 99" for a code not in the rows.
std::string DescribeStatus(std::uint8_t status);

inline constexpr std::uint8_t Code(Status status) { return static_cast<std::uint8_t>(status); }

inline constexpr std::uint8_t kSuccess = Code(Status::Success);
inline constexpr std::uint8_t kPrimaryMaster = 1;
// Master type and inactivity close time.
inline constexpr std::size_t kSessionTermsSize = 5;

// The header as read: any byte value in any field.
struct Header {
    std::uint8_t version = kVersion;
    MessageType type = MessageType::Request;
    MessageId id = MessageId::KeepAlive;
    std::uint8_t status = kSuccess;
    std::uint16_t sequence = 0;
    std::uint16_t byteCount = kHeaderSize;

    bool operator==(const Header&) const = default;
};

struct Message {
    Header header;
    std::vector<std::uint8_t> body;

    bool operator==(const Message&) const = default;
};

struct SessionTerms {
    std::uint8_t masterType = kPrimaryMaster;
    std::uint32_t inactivityCloseTimeMs = 60000;

    bool operator==(const SessionTerms&) const = default;
};

// ---- building -----------------------------------------------------------------------------------

Message SessionInitiateRequest(std::uint16_t sequence, const SessionTerms& terms);
Message SessionCloseRequest(std::uint16_t sequence);
Message KeepAliveRequest(std::uint16_t sequence);
Message PduRequest(std::uint16_t sequence, const Frame& request);
// The answer to `request`: same id and sequence number, this status and body
// (for a session initiate, the terms; for a PDU, the reply frame). Version 1.
Message ResponseTo(const Header& request, std::uint8_t status, std::vector<std::uint8_t> body);
Message ResponseTo(const Header& request, Status status, std::vector<std::uint8_t> body);
Message SessionInitiateResponse(const Header& request, std::uint8_t status, const SessionTerms& terms);
Message PduResponse(const Header& request, std::uint8_t status, const Frame& reply);

// The numbers a client gives its requests, from 0, wrapping after 65535.
class SequenceCounter {
public:
    std::uint16_t Next() { return next_++; }

private:
    std::uint16_t next_ = 0;
};

// ---- encoding and decoding ----------------------------------------------------------------------

// The header's byte count is the message's size. std::invalid_argument for a
// body that makes the message larger than kMaxMessageSize.
std::vector<std::uint8_t> Encode(const Message& message);
void AppendEncoded(std::vector<std::uint8_t>& out, const Message& message);

// The eight bytes as they are, unchecked: what a server needs to answer even a
// malformed header.
Header ReadHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
// WireError for a version other than 1, a byte count below 8 or above
// kMaxMessageSize, or an unknown message type or id.
void CheckHeader(const Header& header);
// One message, exactly (a UDP datagram): the header checked, the byte count
// equal to the size given, the body as its id and type require.
Message DecodeMessage(std::span<const std::uint8_t> bytes);

// The bodies, read. WireError for another message id or a body of the wrong
// shape.
SessionTerms ReadSessionTerms(const Message& message);
Frame ReadPdu(const Message& message);

// ---- a TCP stream -------------------------------------------------------------------------------

struct ReadError {
    WireError error;
    // The header, when eight bytes of the message were there.
    std::optional<Header> header;
    // True: the reader passes over this message's bytes and reads on (the
    // stream is still in step; a server may answer and carry on; a message
    // of another version is one of these). False: the message's length is
    // unknown, and so is where the next one begins; the reader gives this
    // error again from now on and the connection must end.
    bool resumable = false;
};

using ReadEvent = std::variant<NeedMoreBytes, Message, ReadError>;

class MessageReader {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    ReadEvent Next();

    bool Failed() const { return failure_.has_value(); }
    // Bytes fed and not yet given out as a message or passed over.
    std::size_t Buffered() const { return pending_.size() - position_; }

private:
    std::vector<std::uint8_t> pending_;
    std::size_t position_ = 0;  // first byte of the next message in pending_
    std::size_t base_ = 0;      // stream offset of pending_[0]
    std::optional<ReadError> failure_;
};

}  // namespace veltra::hart::ip
