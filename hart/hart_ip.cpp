/*
 * Builds, encodes and decodes HART-IP messages, and cuts them out of a TCP byte stream. The
 * builders wrap a body in a header whose byte count is worked out from the body. AppendEncoded
 * writes that header most significant byte first, followed by the body. DecodeMessage reads a
 * header without checks, then checks it, then checks that its byte count matches the bytes given,
 * then checks the body against the message id and type. MessageReader buffers fed bytes, cuts
 * messages by their byte count, and adds each message's stream offset to error offsets. It stops
 * for good once a byte count leaves no way to find the next message.
 */
#include "hart/hart_ip.hpp"

#include <stdexcept>
#include <string>

namespace veltra::hart::ip {
namespace {

// ReadHeader casts any byte to MessageType, so a value outside the listed enumerators falls out of
// the switch and gets false.
bool KnownType(MessageType type) {
    switch (type) {
        case MessageType::Request:
        case MessageType::Response:
        case MessageType::Publish:
        case MessageType::Error:
        case MessageType::Nak: return true;
    }
    return false;
}

// The same test for ids. CheckBody's switch relies on it, having no case for an unknown id.
bool KnownId(MessageId id) {
    switch (id) {
        case MessageId::SessionInitiate:
        case MessageId::SessionClose:
        case MessageId::KeepAlive:
        case MessageId::TokenPassingPdu: return true;
    }
    return false;
}

// The cast lets an enum class, which has no std::to_string overload, print as its number:
// MessageType::Nak gives "15".
std::string Number(auto value) { return std::to_string(static_cast<unsigned>(value)); }

// The header is initialized before the body, so body.size() is read before the body is moved from.
// AppendEncoded does not use this byteCount; it recomputes the size from the body.
Message Make(MessageType type, MessageId id, std::uint8_t status, std::uint16_t sequence,
             std::vector<std::uint8_t> body) {
    return Message{.header = {.type = type,
                              .id = id,
                              .status = status,
                              .sequence = sequence,
                              .byteCount = static_cast<std::uint16_t>(kHeaderSize + body.size())},
                   .body = std::move(body)};
}

// Master type, then the time most significant byte first. The defaults (master 1, 60000 ms =
// 0xEA60) give 01 00 00 EA 60; ReadSessionTerms reverses it.
std::vector<std::uint8_t> TermsBody(const SessionTerms& terms) {
    const std::uint32_t time = terms.inactivityCloseTimeMs;
    return {terms.masterType, static_cast<std::uint8_t>(time >> 24), static_cast<std::uint8_t>(time >> 16),
            static_cast<std::uint8_t>(time >> 8), static_cast<std::uint8_t>(time)};
}

std::vector<std::uint8_t> FrameBody(const Frame& frame) { return hart::Encode(frame, 0); }

// Words for CheckBody's error text. The empty string is only reached by a value outside the three
// kinds.
std::string_view KindWord(FrameKind kind) {
    switch (kind) {
        case FrameKind::Request: return "request";
        case FrameKind::Reply: return "reply";
        case FrameKind::Burst: return "burst";
    }
    return "";
}

// The body against what the message's id and type ask of it; offsets within
// the message.
void CheckBody(const Header& header, std::span<const std::uint8_t> body) {
    // What an error or NAK carries is the sender's business.
    if (header.type == MessageType::Error || header.type == MessageType::Nak) return;
    // A failed response may come without its body.
    if (header.type != MessageType::Request && header.status != kSuccess && body.empty()) return;
    // DecodeMessage runs CheckHeader first, so only the four known ids arrive here.
    switch (header.id) {
        case MessageId::SessionInitiate:
            // Requests and successful or non-empty responses all carry exactly the five bytes of
            // SessionTerms.
            if (body.size() != kSessionTermsSize) {
                throw WireError(kHeaderSize, "session initiate body of " + Number(body.size()) + " bytes, 5 expected");
            }
            return;
        case MessageId::SessionClose:
        case MessageId::KeepAlive:
            if (!body.empty()) {
                throw WireError(kHeaderSize, "body of " + Number(body.size()) + " bytes where none belongs");
            }
            return;
        case MessageId::TokenPassingPdu: {
            Frame frame;
            // DecodeFrame's offset counts from the start of the frame. Adding the header size
            // makes it a message offset: a fault at frame byte 3 is reported at byte 11.
            try {
                frame = DecodeFrame(body);
            } catch (const WireError& error) {
                throw WireError(kHeaderSize + error.offset(), "PDU: " + error.message());
            }
            // Error and Nak returned earlier, so a Response is what remains for Reply.
            const FrameKind expected = header.type == MessageType::Request   ? FrameKind::Request
                                       : header.type == MessageType::Publish ? FrameKind::Burst
                                                                             : FrameKind::Reply;
            if (frame.kind != expected) {
                throw WireError(kHeaderSize, "PDU carries a " + std::string(KindWord(frame.kind)) + " frame where a " +
                                                 std::string(KindWord(expected)) + " belongs");
            }
            return;
        }
    }
}

}  // namespace

// ---- statuses -----------------------------------------------------------------------------------

std::string_view StatusWords(std::uint8_t status) {
    // Each ROW of VELTRA_HART_IP_STATUSES expands to one case returning its words. A new row in
    // the header is picked up here with no change.
    switch (status) {
#define VELTRA_HART_IP_STATUS_WORDS(code, name, words) \
    case code: return words;
        VELTRA_HART_IP_STATUSES(VELTRA_HART_IP_STATUS_WORDS)
#undef VELTRA_HART_IP_STATUS_WORDS
        default: return {};
    }
}

std::string DescribeStatus(std::uint8_t status) {
    const auto words = StatusWords(status);
    return "status " + Number(status) + (words.empty() ? "" : ", " + std::string(words));
}

// ---- building -----------------------------------------------------------------------------------

Message SessionInitiateRequest(std::uint16_t sequence, const SessionTerms& terms) {
    // Each request builder sends kSuccess as its status.
    return Make(MessageType::Request, MessageId::SessionInitiate, kSuccess, sequence, TermsBody(terms));
}

Message SessionCloseRequest(std::uint16_t sequence) {
    return Make(MessageType::Request, MessageId::SessionClose, kSuccess, sequence, {});
}

Message KeepAliveRequest(std::uint16_t sequence) {
    return Make(MessageType::Request, MessageId::KeepAlive, kSuccess, sequence, {});
}

Message PduRequest(std::uint16_t sequence, const Frame& request) {
    // Checked before encoding, so no message is built around a reply or burst frame.
    if (request.kind != FrameKind::Request) throw std::invalid_argument("a PDU request carries a request frame");
    return Make(MessageType::Request, MessageId::TokenPassingPdu, kSuccess, sequence, FrameBody(request));
}

// The id and sequence come from the request's header, so the client can pair the answer with its
// request.
Message ResponseTo(const Header& request, std::uint8_t status, std::vector<std::uint8_t> body) {
    return Make(MessageType::Response, request.id, status, request.sequence, std::move(body));
}

Message ResponseTo(const Header& request, Status status, std::vector<std::uint8_t> body) {
    return ResponseTo(request, Code(status), std::move(body));
}

Message SessionInitiateResponse(const Header& request, std::uint8_t status, const SessionTerms& terms) {
    return ResponseTo(request, status, TermsBody(terms));
}

Message PduResponse(const Header& request, std::uint8_t status, const Frame& reply) {
    // Mirrors PduRequest's check. CheckBody would refuse any other kind in a response on the
    // receiving side.
    if (reply.kind != FrameKind::Reply) throw std::invalid_argument("a PDU response carries a reply frame");
    return ResponseTo(request, status, FrameBody(reply));
}

// ---- encoding and decoding ----------------------------------------------------------------------

void AppendEncoded(std::vector<std::uint8_t>& out, const Message& message) {
    // The size is checked before anything is appended, so `out` is left unchanged when this
    // throws.
    const std::size_t size = kHeaderSize + message.body.size();
    if (size > kMaxMessageSize) {
        throw std::invalid_argument("message of " + Number(size) + " bytes, at most " + Number(kMaxMessageSize));
    }
    const Header& header = message.header;
    out.reserve(out.size() + size);
    out.push_back(header.version);
    out.push_back(static_cast<std::uint8_t>(header.type));
    out.push_back(static_cast<std::uint8_t>(header.id));
    out.push_back(header.status);
    // The sequence goes most significant byte first: 0x0102 gives 01 02.
    out.push_back(static_cast<std::uint8_t>(header.sequence >> 8));
    out.push_back(static_cast<std::uint8_t>(header.sequence));
    // The byte count comes from the actual size, not header.byteCount: a keep alive with its empty
    // body gives 00 08.
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), message.body.begin(), message.body.end());
}

std::vector<std::uint8_t> Encode(const Message& message) {
    std::vector<std::uint8_t> out;
    AppendEncoded(out, message);
    return out;
}

// The enum casts keep any byte value, and the byte shifts are done in int before the 16-bit cast.
// Whatever arrives is kept for CheckHeader or for an answer.
Header ReadHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    return Header{.version = bytes[0],
                  .type = static_cast<MessageType>(bytes[1]),
                  .id = static_cast<MessageId>(bytes[2]),
                  .status = bytes[3],
                  .sequence = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]),
                  .byteCount = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7])};
}

// Checks run in the order version, byte count, type, id. The first failure is reported at its own
// field's offset: 0, 6, 1 or 2.
void CheckHeader(const Header& header) {
    if (header.version != kVersion) throw WireError(0, "HART-IP version " + Number(header.version) + ", 1 expected");
    if (header.byteCount < kHeaderSize) {
        throw WireError(6, "byte count " + Number(header.byteCount) + " below the header's 8");
    }
    if (header.byteCount > kMaxMessageSize) {
        throw WireError(6, "byte count " + Number(header.byteCount) + " above " + Number(kMaxMessageSize));
    }
    if (!KnownType(header.type)) throw WireError(1, "unknown message type " + Number(header.type));
    if (!KnownId(header.id)) throw WireError(2, "unknown message id " + Number(header.id));
}

Message DecodeMessage(std::span<const std::uint8_t> bytes) {
    // The offset is where the bytes ran out: 5 bytes given gives byte 5.
    if (bytes.size() < kHeaderSize) {
        throw WireError(bytes.size(), "truncated header: " + Number(bytes.size()) + " of 8 bytes");
    }
    Message message{.header = ReadHeader(bytes.first<kHeaderSize>()), .body = {}};
    CheckHeader(message.header);
    // The sizes must match exactly, so trailing or missing bytes are both refused at the byte
    // count's offset.
    if (message.header.byteCount != bytes.size()) {
        throw WireError(6, "byte count " + Number(message.header.byteCount) + ", " + Number(bytes.size()) +
                               " bytes given");
    }
    const auto body = bytes.subspan(kHeaderSize);
    // The body is checked before it is copied, so nothing is copied when it is refused.
    CheckBody(message.header, body);
    message.body.assign(body.begin(), body.end());
    return message;
}

// Only the id is checked, so a session initiate request and its response both read here.
SessionTerms ReadSessionTerms(const Message& message) {
    if (message.header.id != MessageId::SessionInitiate) {
        throw WireError(2, "message id " + Number(message.header.id) + " is not a session initiate");
    }
    const auto& body = message.body;
    if (body.size() != kSessionTermsSize) {
        throw WireError(kHeaderSize, "session initiate body of " + Number(body.size()) + " bytes, 5 expected");
    }
    return SessionTerms{.masterType = body[0],
                        .inactivityCloseTimeMs = std::uint32_t{body[1]} << 24 | std::uint32_t{body[2]} << 16 |
                                                 std::uint32_t{body[3]} << 8 | body[4]};
}

// The frame kind is not checked here. DecodeMessage has already checked it for any message that
// came through it.
Frame ReadPdu(const Message& message) {
    if (message.header.id != MessageId::TokenPassingPdu) {
        throw WireError(2, "message id " + Number(message.header.id) + " is not a token-passing PDU");
    }
    try {
        return DecodeFrame(message.body);
    } catch (const WireError& error) {
        throw WireError(kHeaderSize + error.offset(), "PDU: " + error.message());
    }
}

// ---- a TCP stream -------------------------------------------------------------------------------

void MessageReader::Feed(std::span<const std::uint8_t> bytes) {
    // Once failure_ is set it stays set, and fed bytes are dropped.
    if (failure_) return;  // nothing after a lost step is read
    // Consumed bytes are dropped only here, never in Next. base_ keeps the stream offsets right:
    // with position_ 20 and base_ 0, pending_[0] becomes stream byte 20 and base_ becomes 20.
    if (position_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(position_));
        base_ += position_;
        position_ = 0;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

ReadEvent MessageReader::Next() {
    if (failure_) return *failure_;
    const auto available = std::span(pending_).subspan(position_);
    // A header must be whole before its byte count can say how much more to wait for.
    if (available.size() < kHeaderSize) return NeedMoreBytes{};
    // The stream offset of this message's first byte. It turns a message offset into a stream
    // offset in both error paths.
    const std::size_t start = base_ + position_;
    const Header header = ReadHeader(available.first<kHeaderSize>());

    // Every version's header is these eight bytes: a message of another one is
    // passed over by its byte count.
    const bool lengthKnown = header.byteCount >= kHeaderSize && header.byteCount <= kMaxMessageSize;
    // CheckHeader always throws here, because the byte count fails its own test. A bad version is
    // still reported first. position_ is not moved, and every later call returns this failure.
    if (!lengthKnown) {
        try {
            CheckHeader(header);
        } catch (const WireError& error) {
            failure_ = ReadError{WireError(start + error.offset(), error.message()), header, false};
        }
        return *failure_;
    }
    // position_ is not moved, so the next call reads the same header again once more bytes are
    // fed.
    if (available.size() < header.byteCount) return NeedMoreBytes{};
    const auto bytes = available.first(header.byteCount);
    // The reader advances before decoding, so a message that fails to decode is still passed over.
    // That is why the error below is resumable.
    position_ += header.byteCount;
    try {
        return DecodeMessage(bytes);
    } catch (const WireError& error) {
        return ReadError{WireError(start + error.offset(), error.message()), header, true};
    }
}

}  // namespace veltra::hart::ip
