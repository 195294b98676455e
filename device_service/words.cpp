/*
 * Looks up one of the tool's own words by key and language, and fills its "{}" slots from left to
 * right.
 */
#include "device_service/words.hpp"

#include <algorithm>

namespace veltra::device_service {

std::string_view Word(WordKey key, std::string_view lang) {
    const auto row = std::find_if(kWords.begin(), kWords.end(),
                                  [&](const WordRow& candidate) { return candidate.key == key.key(); });
    const auto language = std::find(kLanguages.begin(), kLanguages.end(), lang);
    // A language that kLanguages lacks falls back to column 0.
    const auto at = language == kLanguages.end() ? 0 : language - kLanguages.begin();
    return row->texts[static_cast<std::size_t>(at)];
}

std::string Word(WordKey key, std::string_view lang, std::initializer_list<std::string_view> values) {
    const std::string_view text = Word(key, lang);
    std::string filled;
    std::size_t from = 0;
    // Each value takes the next "{}". Surplus values are dropped, and slots left over stay as
    // "{}". For example, "{} is {}" with {"tag", "5"} gives "tag is 5".
    for (const auto value : values) {
        const auto slot = text.find("{}", from);
        if (slot == std::string_view::npos) break;
        filled.append(text.substr(from, slot - from)).append(value);
        from = slot + 2;
    }
    return filled.append(text.substr(from));
}

}  // namespace veltra::device_service
