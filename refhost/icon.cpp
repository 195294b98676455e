// Reads the size of the first image of a Windows icon file: the icon directory,
// its first entry and the image's bitmap header. Every read is checked against
// the bytes given; a file that does not hold together is refused.
#include <cstdint>
#include <span>
#include <string>

#include "refhost/objects.hpp"

namespace veltra::refhost {
namespace {

constexpr std::size_t kDirectorySize = 6;   // reserved, type, count
constexpr std::size_t kEntrySize = 16;      // one directory entry
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr std::int64_t kLargestSide = 256;  // icons are at most 256 x 256

[[noreturn]] void Refuse(const std::string& why) {
    throw host::Error(hresult::kInvalidPicture, "LoadIconPicture", "Invalid picture: " + why);
}

// Little-endian reads within the bytes given.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t U8(std::size_t at) const { return Byte(at); }
    std::uint32_t U16(std::size_t at) const { return Byte(at) | Byte(at + 1) << 8; }
    std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }

    bool Holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

private:
    std::uint32_t Byte(std::size_t at) const {
        if (at >= bytes_.size()) Refuse("the file ends early");
        return bytes_[at];
    }

    std::span<const std::uint8_t> bytes_;
};

std::int64_t RowBytes(std::int64_t width, std::int64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

PictureState ReadIconSize(std::span<const std::uint8_t> iconFile) {
    const Reader file(iconFile);
    if (!file.Holds(0, kDirectorySize)) Refuse("no icon directory");
    if (file.U16(0) != 0 || file.U16(2) != 1) Refuse("not an icon file");
    const std::uint32_t count = file.U16(4);
    if (count == 0) Refuse("the icon holds no image");
    if (!file.Holds(kDirectorySize, std::uint64_t{count} * kEntrySize)) Refuse("the icon directory is cut short");

    // The first entry: width and height (0 stands for 256), then where the image lies.
    constexpr std::size_t entry = kDirectorySize;
    const std::int64_t entryWidth = file.U8(entry) == 0 ? 256 : file.U8(entry);
    const std::int64_t entryHeight = file.U8(entry + 1) == 0 ? 256 : file.U8(entry + 1);
    const std::uint32_t imageSize = file.U32(entry + 8);
    const std::uint32_t imageOffset = file.U32(entry + 12);
    if (!file.Holds(imageOffset, imageSize)) Refuse("the image lies outside the file");
    if (imageSize < kBitmapHeaderSize) Refuse("the image is too small for a bitmap header");

    const std::size_t header = imageOffset;
    if (file.U32(header) == 0x474E5089u) Refuse("PNG images are not supported");  // "\x89PNG"
    const std::uint32_t headerSize = file.U32(header);
    if (headerSize < kBitmapHeaderSize || headerSize > imageSize) Refuse("bad bitmap header size");
    const std::int64_t width = file.I32(header + 4);
    const std::int64_t doubledHeight = file.I32(header + 8);  // the colour image and the mask
    const std::uint32_t planes = file.U16(header + 12);
    const std::int64_t bitsPerPixel = file.U16(header + 14);
    const std::uint32_t compression = file.U32(header + 16);
    const std::int64_t coloursUsed = file.U32(header + 32);

    if (width < 1 || width > kLargestSide) Refuse("bad width " + std::to_string(width));
    if (doubledHeight < 2 || doubledHeight > 2 * kLargestSide || doubledHeight % 2 != 0) {
        Refuse("bad height " + std::to_string(doubledHeight));
    }
    const std::int64_t height = doubledHeight / 2;
    if (width != entryWidth || height != entryHeight) Refuse("the directory and the bitmap disagree on the size");
    if (planes != 1) Refuse("bad plane count");
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: Refuse("bad bit count " + std::to_string(bitsPerPixel));
    }
    if (compression != 0) Refuse("compressed bitmaps are not supported");

    // Header, palette, colour rows and mask rows must all lie within the image.
    const std::int64_t paletteEntries = bitsPerPixel <= 8 ? (coloursUsed != 0 ? coloursUsed : 1 << bitsPerPixel) : 0;
    if (paletteEntries > 256) Refuse("bad palette size");
    const std::int64_t needed =
        headerSize + paletteEntries * 4 + height * (RowBytes(width, bitsPerPixel) + RowBytes(width, 1));
    if (needed > imageSize) Refuse("the image data is cut short");

    return {.width = static_cast<std::int32_t>(width),
            .height = static_cast<std::int32_t>(height),
            .bitsPerPixel = static_cast<std::int32_t>(bitsPerPixel)};
}

}  // namespace veltra::refhost
