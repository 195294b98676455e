/*
 * Reads a value typed on the command line, or an assignment NAME=VALUE, into host values. It
 * returns nullopt for text it cannot read.
 */
#include "values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace veltra::ddhost {

// The order of the tests decides the type: first the words null and empty, then a quoted string,
// then an integer, then a real. Only the outer pair of quotes is stripped, and any quotes inside
// stay as they are.
std::optional<host::Variant> ParseValue(std::string_view text) {
    if (text == "null") return host::Variant::Null();
    if (text == "empty") return host::Variant::Empty();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return host::Variant::Str(std::string(text.substr(1, text.size() - 2)));
    }
    // An empty text is no value at all; two quotes were already handled above as a string.
    if (text.empty()) return std::nullopt;
    const char* const first = text.data();
    const char* const last = first + text.size();

    std::int64_t integer = 0;
    // The whole text must be the number, so "12abc" fails here and then as a real too. The
    // smallest type that holds it is chosen: 300 gives I2, 40000 gives I4, and 3000000000 is
    // refused rather than taken as a real.
    if (auto [end, error] = std::from_chars(first, last, integer); error == std::errc{} && end == last) {
        if (integer >= std::numeric_limits<std::int16_t>::min() &&
            integer <= std::numeric_limits<std::int16_t>::max()) {
            return host::Variant::I2(static_cast<std::int16_t>(integer));
        }
        if (integer >= std::numeric_limits<std::int32_t>::min() &&
            integer <= std::numeric_limits<std::int32_t>::max()) {
            return host::Variant::I4(static_cast<std::int32_t>(integer));
        }
        return std::nullopt;
    }
    double number = 0;
    // from_chars also reads inf and nan, which the isfinite test refuses; 1.5 and 1e3 give R8.
    if (auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
        error == std::errc{} && end == last && std::isfinite(number)) {
        return host::Variant::R8(number);
    }
    return std::nullopt;
}

std::optional<Assignment> ParseAssignment(std::string_view text) {
    const auto equals = text.find('=');
    // The first = splits the text, so the value may itself contain = when it is quoted; an empty
    // name is refused.
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    auto value = ParseValue(text.substr(equals + 1));
    if (!value) return std::nullopt;
    return Assignment{std::string(text.substr(0, equals)), std::move(*value)};
}

}  // namespace veltra::ddhost
