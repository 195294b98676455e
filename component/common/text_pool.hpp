// Texts of a table kept back to back in one character array and addressed by a
// 32-bit reference (offset and length), so the rows that name them hold no
// pointers: the table needs no load-time relocation and stays read-only.
//
// A catalogue counts its texts, builds its pool and its rows in one constant
// evaluation, and names itself as the pool's owner:
//
//   struct MyTexts { static constexpr std::string_view View(std::uint32_t offset, std::uint32_t length); };
//   using MyText = pool::Text<MyTexts>;   // std::string_view(text) reads MyTexts' pool
//
// The owner's View is defined once the pool constant exists. Every step is
// linear in the text's length; texts are not de-duplicated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltra::pool {

// Offset in the low 20 bits (a pool of at most 1 MiB), length in the high 12.
inline constexpr std::uint32_t kOffsetBits = 20;
inline constexpr std::uint32_t kMaxOffset = (1u << kOffsetBits) - 1;
inline constexpr std::uint32_t kMaxLength = (1u << (32 - kOffsetBits)) - 1;
// A reference to no text at all (an attribute the row does not set): the
// offset past every pool with the longest length.
inline constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// A reference to text of the pool Owner names.
template <class Owner>
class Text {
public:
    constexpr Text() = default;
    static constexpr Text At(std::uint32_t offset, std::uint32_t length) {
        if (offset > kMaxOffset || length > kMaxLength || (offset == kMaxOffset && length == kMaxLength)) {
            throw "a text pool of at most 1 MiB, a text of at most 4095 bytes";
        }
        return Text((length << kOffsetBits) | offset);
    }
    static constexpr Text Absent() { return Text(kAbsent); }

    constexpr bool present() const { return bits_ != kAbsent; }
    constexpr std::uint32_t offset() const { return bits_ & kMaxOffset; }
    constexpr std::uint32_t length() const { return bits_ >> kOffsetBits; }

    // The text in the owner's pool; empty where absent. Explicit, so that code
    // which reads another pool (a table built for a test) cannot slip into this one.
    constexpr std::string_view view() const { return present() ? Owner::View(offset(), length()) : std::string_view(); }
    constexpr explicit operator std::string_view() const { return view(); }
    constexpr bool empty() const { return length() == 0 || !present(); }

private:
    constexpr explicit Text(std::uint32_t bits) : bits_(bits) {}
    std::uint32_t bits_ = 0;  // the empty text
};

// Fills a pool of exactly Size bytes at compile time.
template <std::size_t Size>
struct Builder {
    std::array<char, Size == 0 ? 1 : Size> chars{};
    std::size_t used = 0;

    template <class Owner>
    constexpr Text<Owner> Add(std::string_view text) {
        const auto at = Text<Owner>::At(static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(text.size()));
        for (char c : text) chars[used++] = c;
        return at;
    }
};

}  // namespace veltra::pool
