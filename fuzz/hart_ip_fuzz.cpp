// HART-IP messages over any bytes. The whole input as one datagram: a decoded
// message must encode to the same bytes, and its PDU or session terms must
// read. The input after its first byte as a TCP stream, fed in pieces of 1 to
// 16 bytes (the first byte's low four bits): every message given must encode
// to the bytes it came from, a resumable error passes over exactly its byte
// count, and after a fatal one the reader gives nothing else. A WireError is
// a result.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <variant>

#include "hart/frame.hpp"
#include "hart/hart_ip.hpp"

namespace {

namespace hart = veltra::hart;
namespace ip = veltra::hart::ip;

void Require(bool holds) {
    if (!holds) std::abort();
}

void Datagram(std::span<const std::uint8_t> input) {
    try {
        const auto message = ip::DecodeMessage(input);
        const auto again = ip::Encode(message);
        Require(std::equal(again.begin(), again.end(), input.begin(), input.end()));
        if (message.header.id == ip::MessageId::TokenPassingPdu && !message.body.empty() &&
            message.header.type != ip::MessageType::Error && message.header.type != ip::MessageType::Nak) {
            const auto frame = ip::ReadPdu(message);
            Require(hart::Encode(frame, 0) == message.body);
        }
    } catch (const hart::WireError&) {
    }
}

void Stream(std::uint8_t pieceByte, std::span<const std::uint8_t> stream) {
    const std::size_t piece = (pieceByte & 0x0F) + 1u;
    ip::MessageReader reader;
    std::size_t consumed = 0;
    bool failed = false;
    auto drain = [&] {
        while (!failed) {
            auto event = reader.Next();
            if (std::holds_alternative<hart::NeedMoreBytes>(event)) return;
            if (const auto* message = std::get_if<ip::Message>(&event)) {
                const auto again = ip::Encode(*message);
                Require(consumed + again.size() <= stream.size());
                const auto original = stream.subspan(consumed, again.size());
                Require(std::equal(again.begin(), again.end(), original.begin(), original.end()));
                consumed += again.size();
                continue;
            }
            const auto& error = std::get<ip::ReadError>(event);
            Require(error.header.has_value() && error.error.offset() >= consumed);
            if (error.resumable) {
                consumed += error.header->byteCount;
                Require(consumed <= stream.size());
            } else {
                failed = true;
            }
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        drain();
    }
    Require(failed == reader.Failed());
    if (failed) {
        Require(std::holds_alternative<ip::ReadError>(reader.Next()));
    } else {
        Require(consumed + reader.Buffered() == stream.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Datagram(input);
    if (!input.empty()) Stream(input[0], input.subspan(1));
    return 0;
}
