// Frames out of a byte stream from the loop (a modem, a serial port): bytes go
// in as they arrive, in pieces of any size; frames or errors come out.
//
//   hart::FrameParser parser;
//   parser.Feed(received);
//   for (;;) {
//       auto event = parser.Next();
//       if (std::holds_alternative<hart::NeedMoreBytes>(event)) break;
//       if (auto* found = std::get_if<hart::ReceivedFrame>(&event)) Handle(found->frame);
//       else Log(std::get<hart::WireError>(event));   // the parser has moved past it
//   }
//   if (auto cut = parser.Flush()) Log(*cut);        // the line went quiet mid-frame
//
// A frame starts after a run of at least two preambles; bytes before that
// run are skipped. After a bad check byte the parser looks for the next frame
// from the byte after the delimiter, so a frame inside a garbled one is not
// lost; after any other error it skips the whole frame. Error offsets count
// from the first byte fed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "hart/frame.hpp"
#include "hart/wire_error.hpp"

namespace veltra::hart {

struct ReceivedFrame {
    Frame frame;
    std::size_t offset = 0;     // of the delimiter in the stream
    std::size_t preambles = 0;  // the run of 0xFF before it
};

using FrameEvent = std::variant<NeedMoreBytes, ReceivedFrame, WireError>;

class FrameParser {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    FrameEvent Next();
    // The end of a transmission: a frame begun and not complete is an error
    // ("truncated frame: N of M bytes"); the parser starts afresh either way.
    std::optional<WireError> Flush();

    // Bytes passed over outside frames (noise, a partial frame heard late).
    std::size_t SkippedBytes() const { return skipped_; }

private:
    void Compact();

    std::vector<std::uint8_t> pending_;  // bytes fed and not yet consumed
    std::size_t base_ = 0;               // stream offset of pending_[0]
    std::size_t position_ = 0;           // next byte of pending_ to look at while hunting
    std::size_t preambleRun_ = 0;        // 0xFF bytes just before position_
    std::optional<std::size_t> frameStart_;  // index of a delimiter found in pending_
    std::size_t framePreambles_ = 0;
    std::size_t skipped_ = 0;
};

}  // namespace veltra::hart
