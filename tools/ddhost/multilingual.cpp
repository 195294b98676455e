#include "multilingual.hpp"

#include <optional>

namespace veltra::ddhost {
namespace {

// A tag is a bar, two lower-case letters and a bar.
bool IsTagAt(std::string_view text, std::size_t at) {
    return at + 4 <= text.size() && text[at] == '|' && text[at + 3] == '|' &&
           text[at + 1] >= 'a' && text[at + 1] <= 'z' && text[at + 2] >= 'a' && text[at + 2] <= 'z';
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

}  // namespace veltra::ddhost
