// Packed ASCII: four characters in three bytes, six bits each. The bytes below
// are worked out by hand from the characters' codes: the six low bits of
// 0x20 to 0x5F ('A' 0x41 -> 000001, blank 0x20 -> 100000, '_' 0x5F -> 011111).
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "hart/packed_ascii.hpp"

namespace veltra {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PackedAscii, PacksAndUnpacksByHand) {
    struct Case {
        std::string text;
        std::size_t characters;
        Bytes bytes;
        std::string unpacked;  // padding kept
    };
    const std::vector<Case> cases = {
        // 000001 000010 000011 000100
        {"ABCD", 4, {0x04, 0x20, 0xC4}, "ABCD"},
        // F 000110, T 010100, - 101101, 1 110001; then four blanks.
        {"FT-1", 8, {0x19, 0x4B, 0x71, 0x82, 0x08, 0x20}, "FT-1    "},
        // Lower case goes as upper case.
        {"ft-1", 8, {0x19, 0x4B, 0x71, 0x82, 0x08, 0x20}, "FT-1    "},
        // 0 110000, 4 110100, 2 110010, blank 100000.
        {"FT-1042", 8, {0x19, 0x4B, 0x71, 0xC3, 0x4C, 0xA0}, "FT-1042 "},
        {"", 4, {0x82, 0x08, 0x20}, "    "},
        // The ends of the set: blank 100000, '@' 000000, '_' 011111, '?' 111111.
        {" @_?", 4, {0x80, 0x07, 0xFF}, " @_?"},
        // a 000001, z 011010: the letters' upper case.
        {"az", 4, {0x05, 0xA8, 0x20}, "AZ  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hart::PackAscii(c.text, c.characters), c.bytes);
        EXPECT_EQ(hart::UnpackAscii(c.bytes), c.unpacked);
    }
}

// Every six-bit code reads back as a character that packs to it again.
TEST(PackedAscii, EveryCodeRoundTrips) {
    for (unsigned code = 0; code < 64; ++code) {
        // Three blanks (100000 each), then the code.
        const Bytes bytes = {0x82, 0x08, static_cast<std::uint8_t>(code)};
        const auto text = hart::UnpackAscii(bytes);
        ASSERT_EQ(text.size(), 4U);
        EXPECT_TRUE(text[3] >= 0x20 && text[3] <= 0x5F) << code;
        EXPECT_EQ(hart::PackAscii(text, 4), bytes) << code;
    }
}

TEST(PackedAscii, RefusesWhatItDoesNotCarryAndWritesNothing) {
    struct Case {
        std::string text;
        std::size_t index;
    };
    const std::vector<Case> cases = {
        {"a~b", 1},        // 0x7E
        {"ABCDE{", 5},     // past the first group
        {"`", 0},          // 0x60: just past the underscore, no letter
        {"A\x1F", 1},      // a control character below the blank
        {"A\xC3\xA9", 1},  // UTF-8
        {std::string(1, '\0'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hart::FirstNotPacked(c.text), c.index);
        Bytes out(6, 0xEE);
        try {
            hart::PackAscii(c.text, out);
            ADD_FAILURE() << "packed";
        } catch (const hart::PackedAsciiError& error) {
            EXPECT_EQ(error.index(), c.index);
            EXPECT_NE(std::string(error.what()).find("character " + std::to_string(c.index + 1) + " (0x"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(out, Bytes(6, 0xEE));
    }
    EXPECT_FALSE(hart::FirstNotPacked("FT-1042 z"));
}

TEST(PackedAscii, RefusesSizesThatAreNoWholeGroups) {
    EXPECT_THROW(hart::PackAscii("ABCDEFGHI", 8), std::invalid_argument);  // longer than its field
    EXPECT_THROW(hart::PackAscii("AB", 6), std::invalid_argument);
    Bytes four(4);
    EXPECT_THROW(hart::PackAscii("AB", four), std::invalid_argument);
    EXPECT_THROW(hart::UnpackAscii(Bytes{0x04, 0x20}), std::invalid_argument);
    EXPECT_EQ(hart::UnpackAscii(Bytes{}), "");
}

}  // namespace
}  // namespace veltra
