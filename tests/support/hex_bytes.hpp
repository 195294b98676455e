#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "refhost/codec.hpp"

namespace veltra::test_support {

// Bytes written as hex with blanks between them for reading: "01 00 0d".
inline std::vector<std::uint8_t> Hex(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits += c;
    }
    auto bytes = refhost::ParseHex(digits);
    if (!bytes) throw std::invalid_argument("not hex: " + text);
    return *bytes;
}

}  // namespace veltra::test_support
