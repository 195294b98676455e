// The picture loader: well-formed icon files give the first image's size; any
// file that does not hold together is refused without reading past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "refhost/object_kit.hpp"

namespace veltra {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value's low byte first and the next byte after it, so 0x1234 becomes 0x34 then 0x12.
// Bits above the sixteenth are dropped by the casts.
void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Splits the value into two little-endian halves, low half first, so the whole 32-bit value lands
// least significant byte first.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// Offsets of the fields the cases below change.
constexpr std::size_t kType = 2, kCount = 4, kEntryWidth = 6, kImageSize = 14, kImageOffset = 18;
// The bitmap header begins at byte 22, right after the 6-byte directory and its single 16-byte
// entry. Width, height, planes, bit count and compression sit at their offsets inside that header.
constexpr std::size_t kHeader = 22, kWidth = kHeader + 4, kHeight = kHeader + 8, kPlanes = kHeader + 12,
                      kBitCount = kHeader + 14, kCompression = kHeader + 16;

// A one-image icon: directory, entry, bitmap header, palette, colour rows, mask rows.
Bytes Icon(std::uint32_t side, std::uint32_t bitsPerPixel) {
    // One 4-byte palette slot per colour for 8 bits or fewer, e.g. 8 bits gives 256 * 4 = 1024
    // bytes. 24 and 32 bits carry no palette.
    const std::uint32_t palette = bitsPerPixel <= 8 ? (1u << bitsPerPixel) * 4 : 0;
    // Each colour row and each 1-bit mask row is padded to a multiple of 4 bytes. For side 48 at
    // 24 bits, a colour row is (1152 + 31) / 32 * 4 = 144 and a mask row is (48 + 31) / 32 * 4 =
    // 8, so rows = 48 * 152 = 7296.
    const std::uint32_t rows = side * ((side * bitsPerPixel + 31) / 32 * 4 + (side + 31) / 32 * 4);
    // 40 is the bitmap header length that is also written at kHeader below.
    const std::uint32_t imageSize = 40 + palette + rows;
    Bytes icon(kHeader + imageSize, 0);
    Put16(icon, kType, 1);
    Put16(icon, kCount, 1);
    icon[kEntryWidth] = static_cast<std::uint8_t>(side);  // 256 is written as 0
    icon[kEntryWidth + 1] = static_cast<std::uint8_t>(side);
    Put16(icon, kEntryWidth + 4, 1);
    Put16(icon, kEntryWidth + 6, bitsPerPixel);
    Put32(icon, kImageSize, imageSize);
    Put32(icon, kImageOffset, kHeader);
    Put32(icon, kHeader, 40);
    Put32(icon, kWidth, side);
    // The bitmap height covers the colour rows and the mask rows together, so it is twice the
    // side. The test still expects Height() to give the side alone.
    Put32(icon, kHeight, 2 * side);
    Put16(icon, kPlanes, 1);
    Put16(icon, kBitCount, bitsPerPixel);
    return icon;
}

// The cases cover 1-, 4- and 8-bit images with palettes, 24 and 32 bits without one, and side 256,
// whose entry bytes read 0.
TEST(RefhostIconTest, ReadsTheFirstImage) {
    const struct {
        std::uint32_t side, bits;
    } cases[] = {{48, 24}, {32, 24}, {16, 8}, {16, 4}, {32, 1}, {256, 32}};
    for (const auto& c : cases) {
        auto picture = host::LoadIconPicture(Icon(c.side, c.bits));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), static_cast<std::int32_t>(c.side));
        EXPECT_EQ(picture->Height(), static_cast<std::int32_t>(c.side));
        EXPECT_EQ(picture->BitsPerPixel(), static_cast<std::int32_t>(c.bits));
    }
    // The two loads are compared as pointers, so equal input must still give distinct picture
    // objects.
    EXPECT_NE(host::LoadIconPicture(Icon(48, 24)), host::LoadIconPicture(Icon(48, 24)));  // a new picture each time
}

// Each case spoils one field of a good 48-pixel, 24-bit icon. A count of 0xFFFF claims 65535
// entries, far more than the file holds. An offset of 0xFFFFFFF0 plus the image size overflows 32
// bits. 0x474E5089 places the PNG signature bytes where the header length goes.
TEST(RefhostIconTest, RefusesMalformedFiles) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"a cursor", [](Bytes& b) { Put16(b, kType, 2); }},
        {"no image", [](Bytes& b) { Put16(b, kCount, 0); }},
        {"directory past the end", [](Bytes& b) { Put16(b, kCount, 0xFFFF); }},
        {"image past the end", [](Bytes& b) { Put32(b, kImageOffset, static_cast<std::uint32_t>(b.size())); }},
        {"image size past the end", [](Bytes& b) { Put32(b, kImageSize, static_cast<std::uint32_t>(b.size())); }},
        {"offset and size wrap around", [](Bytes& b) { Put32(b, kImageOffset, 0xFFFFFFF0u); }},
        {"image smaller than its header", [](Bytes& b) { Put32(b, kImageSize, 39); }},
        {"short header", [](Bytes& b) { Put32(b, kHeader, 12); }},
        {"zero width", [](Bytes& b) { Put32(b, kWidth, 0); }},
        {"negative height", [](Bytes& b) { Put32(b, kHeight, static_cast<std::uint32_t>(-96)); }},
        {"odd height", [](Bytes& b) { Put32(b, kHeight, 95); }},
        {"huge width", [](Bytes& b) { Put32(b, kWidth, 0x7FFFFFFF); }},
        {"sizes disagree", [](Bytes& b) { b[kEntryWidth] = 32; }},
        {"two planes", [](Bytes& b) { Put16(b, kPlanes, 2); }},
        {"odd bit count", [](Bytes& b) { Put16(b, kBitCount, 3); }},
        {"compressed", [](Bytes& b) { Put32(b, kCompression, 1); }},
        {"PNG image", [](Bytes& b) { Put32(b, kHeader, 0x474E5089u); }},
        {"rows cut short", [](Bytes& b) { Put32(b, kImageSize, static_cast<std::uint32_t>(b.size() - kHeader - 1)); }},
    };
    for (const auto& c : cases) {
        Bytes icon = Icon(48, 24);
        c.spoil(icon);
        // A spoiled file that loads is reported through ADD_FAILURE. Any exception other than
        // host::Error is not caught here and fails the test.
        try {
            host::LoadIconPicture(icon);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const host::Error& error) {
            EXPECT_EQ(error.number(), refhost::hresult::kInvalidPicture) << c.what;
            EXPECT_EQ(error.source(), "LoadIconPicture") << c.what;
        }
    }
}

// Every cut of a good file is refused; the sanitizer catches any read past the cut.
TEST(RefhostIconTest, RefusesEveryTruncation) {
    const Bytes icon = Icon(16, 8);
    // Lengths run from 0 up to one short of the full file, so the empty input and every proper
    // prefix are tried.
    for (std::size_t length = 0; length < icon.size(); ++length) {
        const Bytes cut(icon.begin(), icon.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(host::LoadIconPicture(cut), host::Error) << "cut at " << length;
    }
}

}  // namespace
}  // namespace veltra
