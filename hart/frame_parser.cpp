#include "hart/frame_parser.hpp"

#include <string>

namespace veltra::hart {

void FrameParser::Feed(std::span<const std::uint8_t> bytes) {
    Compact();
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

// Drops what is consumed: everything before the frame begun, or before the
// hunting position (the preamble run is counted, not kept).
void FrameParser::Compact() {
    const std::size_t consumed = frameStart_ ? *frameStart_ : position_;
    if (consumed == 0) return;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed));
    base_ += consumed;
    position_ -= consumed;
    if (frameStart_) *frameStart_ -= consumed;
}

FrameEvent FrameParser::Next() {
    if (!frameStart_) {
        // Hunt for a delimiter after at least two preambles.
        while (position_ < pending_.size()) {
            const std::uint8_t byte = pending_[position_];
            if (byte == kPreamble) {
                ++preambleRun_;
            } else if (preambleRun_ >= kMinPreambles) {
                break;
            } else {
                skipped_ += preambleRun_ + 1;
                preambleRun_ = 0;
            }
            ++position_;
        }
        if (position_ == pending_.size()) return NeedMoreBytes{};
        frameStart_ = position_;
        framePreambles_ = preambleRun_;
        preambleRun_ = 0;
    }

    const std::size_t start = *frameStart_;
    const std::uint8_t delimiter = pending_[start];
    const std::size_t header = HeaderSize(delimiter);
    if (header == 0) {
        // Not a delimiter: hunt on from the next byte.
        frameStart_.reset();
        position_ = start + 1;
        skipped_ += framePreambles_ + 1;
        return WireError(base_ + start, "unknown delimiter " + HexByte(delimiter));
    }
    const std::size_t available = pending_.size() - start;
    if (available < header) return NeedMoreBytes{};
    const std::size_t size = header + pending_[start + header - 1] + 1;
    if (available < size) return NeedMoreBytes{};

    frameStart_.reset();
    const auto bytes = std::span(pending_).subspan(start, size);
    // A bad check byte leaves the frame's length in doubt: look again from
    // the byte after the delimiter. After any other fault the frame was whole.
    const bool checkFailed = bytes.back() != CheckByte(bytes.first(size - 1));
    try {
        ReceivedFrame received{DecodeFrame(bytes), base_ + start, framePreambles_};
        position_ = start + size;
        return received;
    } catch (const WireError& error) {
        position_ = checkFailed ? start + 1 : start + size;
        skipped_ += framePreambles_ + (position_ - start);
        return WireError(base_ + start + error.offset(), error.message());
    }
}

std::optional<WireError> FrameParser::Flush() {
    std::optional<WireError> error;
    if (frameStart_) {
        const std::size_t start = *frameStart_;
        const std::size_t available = pending_.size() - start;
        const std::size_t header = HeaderSize(pending_[start]);
        std::string message = "truncated frame: " + std::to_string(available);
        if (available >= header) {
            message += " of " + std::to_string(header + pending_[start + header - 1] + 1) + " bytes";
        } else {
            message += " bytes, cut before the byte count";
        }
        error.emplace(base_ + pending_.size(), message);
        skipped_ += framePreambles_ + available;
    } else {
        skipped_ += pending_.size() - position_ + preambleRun_;
    }
    base_ += pending_.size();
    pending_.clear();
    position_ = 0;
    preambleRun_ = 0;
    frameStart_.reset();
    return error;
}

}  // namespace veltra::hart
