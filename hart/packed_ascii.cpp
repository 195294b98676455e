/*
 * Converts text to and from packed ASCII. CodeOf maps a character to its six bits, folding lower
 * case to upper, and CharacterOf rebuilds the character by restoring bit 6 from bit 5. PackAscii
 * checks the output size, the text length and every character before it writes any byte. It then
 * packs each group of four characters into 24 bits and writes them as three bytes. UnpackAscii
 * reverses this group by group, returning upper case and the padding blanks.
 */
#include "hart/packed_ascii.hpp"

#include <cstdio>

namespace veltra::hart {
namespace {

// Four characters of six bits are 24 bits, exactly three bytes.
constexpr std::size_t kGroupCharacters = 4;
constexpr std::size_t kGroupBytes = 3;
constexpr unsigned kBits = 6;

// The six bits that carry `c`; nothing for a character outside the set.
std::optional<std::uint8_t> CodeOf(char c) {
    // Working on unsigned char keeps a char above 0x7F from comparing as negative.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
    // Outside the carried range even after folding: '~' (0x7E) is refused, while 'a' has become
    // 'A' (0x41).
    if (byte < 0x20 || byte > 0x5F) return std::nullopt;
    // 'A' (0x41) gives 0x01, and the blank (0x20) gives 0x20.
    return static_cast<std::uint8_t>(byte & 0x3F);
}

// Bit 6 is the complement of bit 5.
char CharacterOf(std::uint8_t code) { return static_cast<char>((code & 0x20) != 0 ? code : (code | 0x40)); }

std::string Described(std::size_t index, unsigned char character) {
    char hex[8];
    // "0x" plus two hex digits and the terminator fit in the eight bytes.
    std::snprintf(hex, sizeof hex, "0x%02X", character);
    // The message counts characters from 1, while index() counts from 0.
    return "character " + std::to_string(index + 1) + " (" + hex + ") is not carried by packed ASCII";
}

}  // namespace

PackedAsciiError::PackedAsciiError(std::size_t index, unsigned char character)
    : std::invalid_argument(Described(index, character)), index_(index) {}

bool PackedAsciiCarries(char c) { return CodeOf(c).has_value(); }

// The caller gets the first bad character's place, which PackAscii passes on in its error.
std::optional<std::size_t> FirstNotPacked(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!PackedAsciiCarries(text[i])) return i;
    }
    return std::nullopt;
}

void PackAscii(std::string_view text, std::span<std::uint8_t> out) {
    if (out.size() % kGroupBytes != 0) {
        throw std::invalid_argument("packed ASCII in " + std::to_string(out.size()) +
                                    " bytes, no multiple of 3");
    }
    // 6 bytes carry 8 characters.
    const std::size_t characters = out.size() / kGroupBytes * kGroupCharacters;
    if (text.size() > characters) {
        throw std::invalid_argument(std::to_string(text.size()) + " characters where packed ASCII of " +
                                    std::to_string(out.size()) + " bytes carries " +
                                    std::to_string(characters));
    }
    // Every character is checked before the loop writes, so `out` keeps its bytes when this
    // throws.
    if (const auto bad = FirstNotPacked(text))
        throw PackedAsciiError(*bad, static_cast<unsigned char>(text[*bad]));
    for (std::size_t group = 0; group < characters / kGroupCharacters; ++group) {
        std::uint32_t bits = 0;
        for (std::size_t i = group * kGroupCharacters; i < (group + 1) * kGroupCharacters; ++i) {
            // Places past the end of the text are filled with blanks. The dereference is sound
            // because every character has passed the check above. "FT-1" gives 0x06, 0x14, 0x2D,
            // 0x31, so bits becomes 0x194B71.
            bits = bits << kBits | *CodeOf(i < text.size() ? text[i] : ' ');
        }
        // 0x194B71 is written as 19 4B 71.
        out[group * kGroupBytes] = static_cast<std::uint8_t>(bits >> 16);
        out[group * kGroupBytes + 1] = static_cast<std::uint8_t>(bits >> 8);
        out[group * kGroupBytes + 2] = static_cast<std::uint8_t>(bits);
    }
}

std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters) {
    // PackedSize rounds down, so without this check a count like 6 would leave characters out.
    if (characters % kGroupCharacters != 0) {
        throw std::invalid_argument("packed ASCII of " + std::to_string(characters) +
                                    " characters, no multiple of 4");
    }
    std::vector<std::uint8_t> out(PackedSize(characters));
    PackAscii(text, out);
    return out;
}

std::string UnpackAscii(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % kGroupBytes != 0) {
        throw std::invalid_argument("packed ASCII in " + std::to_string(bytes.size()) +
                                    " bytes, no multiple of 3");
    }
    std::string text;
    text.reserve(bytes.size() / kGroupBytes * kGroupCharacters);
    // 19 4B 71 gives the codes 06 14 2D 31. CharacterOf turns 0x06 into 'F' (0x46), and keeps 0x2D
    // as '-'.
    for (std::size_t group = 0; group < bytes.size(); group += kGroupBytes) {
        const std::uint32_t bits =
            std::uint32_t{bytes[group]} << 16 | std::uint32_t{bytes[group + 1]} << 8 | bytes[group + 2];
        // The shifts 18, 12, 6, 0 take the first character from the most significant bits.
        for (int shift = 18; shift >= 0; shift -= static_cast<int>(kBits)) {
            text += CharacterOf(static_cast<std::uint8_t>(bits >> shift & 0x3F));
        }
    }
    return text;
}

}  // namespace veltra::hart
