#include "device_service/texts.hpp"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

namespace veltra::device_service {
namespace {

constexpr std::size_t kShownBytes = 60;
constexpr std::size_t kLineBytes = 300;

bool IsContinuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                    unsigned char high = 0xBF) {
    if (at >= text.size()) return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of a character from U+00A0 up
// starting at |at|, or 0: a stray byte, an overlong or surrogate form, or a C1
// control (U+0080 to U+009F, which terminals act on).
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == 0xC2) return IsContinuation(text, at + 1, 0xA0) ? 2 : 0;
    if (lead > 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) &&
                       IsContinuation(text, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

// Appends |text| escaped, whole characters only, until |limit| bytes are
// appended; true when it had to stop there.
bool AppendEscaped(std::string& out, std::string_view text, std::size_t limit, bool escapeQuotes) {
    constexpr std::string_view kHex = "0123456789abcdef";
    const std::size_t start = out.size();
    for (std::size_t at = 0; at < text.size();) {
        if (out.size() - start >= limit) return true;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (escapeQuotes && (byte == '"' || byte == '\\')) {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (const std::size_t length = byte >= 0x80 ? PrintableSequence(text, at) : 0; length > 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        ++at;
    }
    return false;
}

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedCase(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
    return folded;
}

// Edits of one character between a and b, a swap of neighbours counting as one
// (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> twoBack(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], twoBack[j - 2] + 1);
            }
        }
        std::swap(twoBack, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// A tag is a bar, two lower-case letters and a bar.
bool IsTagAt(std::string_view text, std::size_t at) {
    return at + 4 <= text.size() && text[at] == '|' && text[at + 3] == '|' && text[at + 1] >= 'a' &&
           text[at + 1] <= 'z' && text[at + 2] >= 'a' && text[at + 2] <= 'z';
}

struct Section {
    std::string_view tag;  // empty for the untagged default
    std::string_view body;
};

// The section that starts at `at` (at a tag, or at 0 for the default).
Section SectionAt(std::string_view text, std::size_t at) {
    Section section;
    std::size_t bodyStart = at;
    if (IsTagAt(text, at)) {
        section.tag = text.substr(at + 1, 2);
        bodyStart = at + 4;
    }
    std::size_t end = bodyStart;
    while (end < text.size() && !IsTagAt(text, end)) ++end;
    section.body = text.substr(bodyStart, end - bodyStart);
    return section;
}

}  // namespace

std::string_view PickLanguage(std::string_view text, std::string_view lang) {
    std::optional<std::string_view> wanted, english, first;
    for (std::size_t at = 0; at < text.size();) {
        const Section section = SectionAt(text, at);
        if (!first) first = section.body;
        if (section.tag == lang) wanted = section.body;
        if ((section.tag.empty() || section.tag == "en") && !english) english = section.body;
        at = static_cast<std::size_t>(section.body.data() - text.data()) + section.body.size();
    }
    if (wanted) return *wanted;
    if (english) return *english;
    return first.value_or(std::string_view{});
}

std::string Shown(std::string_view argument) {
    std::string shown = "\"";
    const bool cut = AppendEscaped(shown, argument, kShownBytes, true);
    shown += '"';
    if (cut) shown += "... (" + std::to_string(argument.size()) + " bytes)";
    return shown;
}

std::string ShownLine(std::string_view message) {
    std::string shown;
    if (AppendEscaped(shown, message, kLineBytes, false)) shown += "...";
    return shown;
}

// At most a third of the word's characters, at least one and at most three.
NearestWord::NearestWord(std::string_view word)
    : folded_(FoldedCase(word)),
      limit_(std::clamp<std::size_t>(word.size() / 3, 1, 3)),
      bestDistance_(limit_ + 1) {}

void NearestWord::Consider(std::string_view candidate) {
    // A length that differs by more than the limit cannot be near: no work for a long argument.
    const std::size_t longer = std::max(candidate.size(), folded_.size());
    if (longer - std::min(candidate.size(), folded_.size()) > limit_ || bestDistance_ == 0) return;
    const std::size_t distance = EditDistance(folded_, FoldedCase(candidate));
    if (distance < bestDistance_) {
        bestDistance_ = distance;
        best_ = std::string(candidate);
    }
}

std::string HexNumber(std::uint32_t value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex;
    text.width(digits);
    text.fill('0');
    text << value;
    return text.str();
}

}  // namespace veltra::device_service
