// A text in double quotes with '"', CR and LF escaped, so that it reads as one
// line whatever it holds: how a host-call trace shows a string, and how a
// message names a path.
#pragma once

#include <string>
#include <string_view>

namespace veltra::hart {

inline std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace veltra::hart
