// Packed ASCII: four characters in three bytes, six bits each, the first
// character in the most significant bits. It carries the 64 characters from
// the blank (0x20) to the underscore (0x5F): a character's six low bits go on
// the wire, and reading back, 0x00-0x1F are 0x40-0x5F and 0x20-0x3F stay.
// A lower-case letter goes as its upper case; a text shorter than its field is
// padded with blanks.
//
//   hart::PackAscii("ft-1", 8);            // 19 4B 71 82 08 20 ("FT-1    ")
//   hart::UnpackAscii(bytes);              // "FT-1    ": the padding is the reader's
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::hart {

// The bytes that carry `characters` characters (a multiple of 4).
inline constexpr std::size_t PackedSize(std::size_t characters) { return characters / 4 * 3; }

// A character packed ASCII does not carry: its place in the text, from 0.
class PackedAsciiError : public std::invalid_argument {
public:
    PackedAsciiError(std::size_t index, unsigned char character);
    std::size_t index() const { return index_; }

private:
    std::size_t index_;
};

// Whether packed ASCII carries `c` (lower case as its upper case).
bool PackedAsciiCarries(char c);
// The place of the first character of `text` packed ASCII does not carry;
// nothing when it carries them all.
std::optional<std::size_t> FirstNotPacked(std::string_view text);

// `text`, padded with blanks to out.size() / 3 * 4 characters, into `out`.
// std::invalid_argument for an `out` whose size is no multiple of 3 or a text
// longer than it carries; PackedAsciiError for a character it does not carry
// (`out` is then left as it was).
void PackAscii(std::string_view text, std::span<std::uint8_t> out);
// The same into PackedSize(characters) new bytes; `characters` a multiple of 4.
std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters);

// Every character the bytes carry, padding included. std::invalid_argument
// for a size that is no multiple of 3.
std::string UnpackAscii(std::span<const std::uint8_t> bytes);

}  // namespace veltra::hart
