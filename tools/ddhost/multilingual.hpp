// Choosing one language's section of a multilingual text, for people.
#pragma once

#include <string_view>

namespace veltra::ddhost {

// The section tagged |lang|; else the untagged default or the |en| section;
// else the first section. The empty text gives the empty text.
std::string_view PickLanguage(std::string_view text, std::string_view lang);

}  // namespace veltra::ddhost
