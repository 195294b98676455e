// HART frames over any bytes. The whole input as one frame (delimiter to check
// byte): a decoded frame must encode to the same bytes. The input after its
// first byte as a stream, fed in pieces of 1 to 16 bytes (the first byte's
// low four bits): every frame found must encode, with its preambles, to the
// bytes it was found in, and every byte must end up in a frame or skipped.
// A WireError is a result.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <variant>

#include "hart/frame.hpp"
#include "hart/frame_parser.hpp"

namespace {

namespace hart = veltra::hart;

void Require(bool holds) {
    if (!holds) std::abort();
}

void WholeFrame(std::span<const std::uint8_t> input) {
    try {
        const auto frame = hart::DecodeFrame(input);
        const auto again = hart::Encode(frame, 0);
        Require(std::equal(again.begin(), again.end(), input.begin(), input.end()));
    } catch (const hart::WireError&) {
    }
}

void Stream(std::uint8_t pieceByte, std::span<const std::uint8_t> stream) {
    const std::size_t piece = (pieceByte & 0x0F) + 1u;
    hart::FrameParser parser;
    std::size_t inFrames = 0;
    auto drain = [&] {
        for (;;) {
            auto event = parser.Next();
            if (std::holds_alternative<hart::NeedMoreBytes>(event)) return;
            if (const auto* found = std::get_if<hart::ReceivedFrame>(&event)) {
                const auto again = hart::Encode(found->frame, found->preambles);
                Require(found->offset >= found->preambles && found->offset - found->preambles + again.size() <= stream.size());
                const auto original = stream.subspan(found->offset - found->preambles, again.size());
                Require(std::equal(again.begin(), again.end(), original.begin(), original.end()));
                inFrames += again.size();
            } else {
                Require(std::get<hart::WireError>(event).offset() <= stream.size());
            }
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        parser.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        drain();
    }
    parser.Flush();
    Require(inFrames + parser.SkippedBytes() == stream.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    WholeFrame(input);
    if (!input.empty()) Stream(input[0], input.subspan(1));
    return 0;
}
