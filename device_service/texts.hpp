// Texts for people: one language's section of a multilingual text, arguments
// and messages shown safely on one line, numbers in hexadecimal, and the word
// a person most likely meant.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::device_service {

// The languages the description's texts are written in.
inline constexpr std::array<std::string_view, 4> kLanguages = {"en", "de", "fr", "it"};

// The section tagged |lang|; else the untagged default or the |en| section;
// else the first section. The empty text gives the empty text.
std::string_view PickLanguage(std::string_view text, std::string_view lang);

// An argument as a message quotes it: in double quotes, with control
// characters, quotes, backslashes, C1 controls and bytes that are not UTF-8
// escaped (\n, \", \\, \xNN), and cut after about 60 bytes, its length added.
std::string Shown(std::string_view argument);
// A whole message from elsewhere (a parser's, a peer's), escaped the same way
// and cut to one sane line.
std::string ShownLine(std::string_view message);

// "0x" and upper-case hexadecimal digits, at least |digits| of them.
std::string HexNumber(std::uint32_t value, int digits);

// The candidate a person most likely meant by |word|: one that differs only in
// case, else the nearest by edits of one character (insertion, deletion,
// substitution, swapping neighbours), if few enough to be a typo. Candidates
// are considered in order; the first of equally near ones wins.
class NearestWord {
public:
    explicit NearestWord(std::string_view word);
    void Consider(std::string_view candidate);
    const std::optional<std::string>& Best() const { return best_; }

private:
    std::string folded_;
    std::size_t limit_;
    std::size_t bestDistance_;
    std::optional<std::string> best_;
};

}  // namespace veltra::device_service
