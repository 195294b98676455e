// What a decoder refuses: a message, and the byte where the fault is found
// (of the frame or message decoded; a stream reader counts from the start of
// its stream).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace veltra::hart {

class WireError : public std::runtime_error {
public:
    WireError(std::size_t offset, const std::string& message)
        : std::runtime_error(message + " at byte " + std::to_string(offset)), offset_(offset), message_(message) {}
    std::size_t offset() const { return offset_; }
    // The message without the offset.
    const std::string& message() const { return message_; }

private:
    std::size_t offset_;
    std::string message_;
};

// A stream reader's answer while a frame or message is still incomplete.
struct NeedMoreBytes {
    bool operator==(const NeedMoreBytes&) const = default;
};

}  // namespace veltra::hart
