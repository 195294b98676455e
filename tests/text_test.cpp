// Texts assembled from pieces at compile time: every joined text is the text
// written out whole, byte for byte, and reaches a std::string unchanged.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/identity.hpp"
#include "common/text.hpp"

namespace veltra {
namespace {

using namespace std::string_view_literals;

// Standard form: default, then the French, German and Japanese sections.
constexpr auto kModelLabel = text::Join("Model", "|fr|Type d'instrument", "|de|Gerätetyp", "|kt|moderu");
static_assert(kModelLabel.view() == "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu"sv);
static_assert(kModelLabel.size() == kModelLabel.view().size());

// A help text joined from its lines and the line breaks between them; the
// trailing blank of a section belongs to it.
constexpr auto kHelp = text::Join("First line", text::kCrLf, "second line ", text::kCrLf,
                                  "|de|Erste Zeile", text::kCrLf, "zweite Zeile ");
static_assert(kHelp.view() == "First line\r\nsecond line \r\n|de|Erste Zeile\r\nzweite Zeile "sv);
static_assert(text::kCrLf.view() == "\r\n"sv);

// A piece may hold several sections; the kt markers pass unchanged.
constexpr auto kRs485 = text::Join("RS-485|fr|RS 485", "|kt|.b.RS-485.e.");
static_assert(kRs485.view() == "RS-485|fr|RS 485|kt|.b.RS-485.e."sv);

// "|en|" is a text with one empty English section, not the empty text.
static_assert(text::Join("|en|").view() == "|en|"sv);
static_assert(text::Join("").view().empty());
static_assert(text::Join("", "|en|", "").view() == "|en|"sv);
static_assert(text::Join("Device Data", "").view() == "Device Data"sv);

// Bytes beyond ASCII (UTF-8 umlauts, sharp s, accents) are copied as they are.
constexpr auto kUmlauts = text::Join("|en|Size", "|de|Größe", "|fr|Côté");
static_assert(kUmlauts.view() == "|en|Size|de|Größe|fr|Côté"sv);
// 25 characters, four of them (ö, ß, ô, é) two bytes each in UTF-8.
static_assert(kUmlauts.size() == 29);

// Identity names.
static_assert(text::HexByte(0x00).view() == "00"sv);
static_assert(text::HexByte(0x0A).view() == "0A"sv);
static_assert(text::HexByte(0xE1).view() == "E1"sv);
static_assert(text::HexByte(0xFF).view() == "FF"sv);
static_assert(identity::kMM.view() == "E1"sv);
static_assert(identity::kTT.view() == "3A"sv);
static_assert(identity::kLibraryName.view() == "ZEMOKLV_HE13A0401"sv);
static_assert(identity::kServerName.view() == "ZEMOKLV_HE13A0401.dll"sv);
// Two backslash characters per separator.
static_assert(identity::kDeviceSourcePath.view() == R"(E1\\3A\\0401\\kv3A0401.ddl)"sv);
static_assert(identity::kUniversalSourcePath.view() == R"(00\\02\\0501\\UNIV5.DDL)"sv);

TEST(HexByte, GivesTwoUpperCaseDigitsForEveryByte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (int value = 0; value <= 255; ++value) {
        const auto hex = text::HexByte(static_cast<std::uint8_t>(value));
        const std::string expected{kDigits[static_cast<std::size_t>(value / 16)],
                                   kDigits[static_cast<std::size_t>(value % 16)]};
        EXPECT_EQ(hex.view(), expected) << value;
    }
}

TEST(Text, AssembledTextsReachAStringUnchanged) {
    struct Case {
        std::string_view assembled;
        std::string_view whole;
    };
    const Case cases[] = {
        {kModelLabel, "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu"},
        {kHelp, "First line\r\nsecond line \r\n|de|Erste Zeile\r\nzweite Zeile "},
        {text::Constant<text::Join("|en|")>(), "|en|"},
        {text::Constant<text::Join("")>(), ""},
        {kUmlauts, "|en|Size|de|Größe|fr|Côté"},
        {identity::kServerName, "ZEMOKLV_HE13A0401.dll"},
        {identity::kDeviceSourcePath, "E1\\\\3A\\\\0401\\\\kv3A0401.ddl"},
    };
    for (const auto& c : cases) {
        const std::string received{c.assembled};
        EXPECT_EQ(received.size(), c.whole.size()) << c.whole;
        EXPECT_EQ(received, c.whole);
    }
    EXPECT_EQ(std::count(identity::kDeviceSourcePath.view().begin(),
                         identity::kDeviceSourcePath.view().end(), '\\'),
              6);
}

// A named constant has one storage for the whole run, so a view of it handed
// to the host never dangles and every use sees the same bytes.
TEST(Text, ConstantsShareOneStorage) {
    const std::string_view first = text::Constant<text::Join("Model", "|de|Gerätetyp")>();
    const std::string_view second = text::Constant<text::Fixed{"Model|de|Gerätetyp"}>();
    EXPECT_EQ(first, "Model|de|Gerätetyp");
    EXPECT_EQ(first.data(), second.data());
}

// Only ASCII letters fold: the neighbours of the letter ranges ('@' and '`',
// '[' and '{') and bytes of UTF-8 sequences stay themselves.
TEST(Text, SameIgnoringCaseFoldsAsciiLettersOnly) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    const Case cases[] = {
        {"tag", "TAG", true},   {"Tag_Value1", "tAG_vALUE1", true}, {"", "", true},
        {"tag", "tags", false}, {"tag", "ta", false},               {"@", "`", false},
        {"[", "{", false},      {"_", "\x7f", false},               {"Ä", "ä", false},
        {"Ä", "Ä", true},       {"a\0b"sv, "A\0B"sv, true},         {"a\0b"sv, "a\0c"sv, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace veltra
