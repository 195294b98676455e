#include "device_service/values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "refhost/recorder.hpp"

namespace veltra::device_service {
namespace {

// Digits with an optional minus sign, as many as there are: an integer however
// large, which from_chars reads as out of range past 64 bits.
bool IsIntegerText(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<host::Variant> ParseValue(std::string_view text) {
    if (text == "null") return host::Variant::Null();
    if (text == "empty") return host::Variant::Empty();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return host::Variant::Str(std::string(text.substr(1, text.size() - 2)));
    }
    if (text.empty()) return std::nullopt;
    const char* const first = text.data();
    const char* const last = first + text.size();

    if (IsIntegerText(text)) {
        std::int32_t integer = 0;
        if (auto [end, error] = std::from_chars(first, last, integer); error != std::errc{} || end != last) {
            return std::nullopt;
        }
        if (integer >= std::numeric_limits<std::int16_t>::min() &&
            integer <= std::numeric_limits<std::int16_t>::max()) {
            return host::Variant::I2(static_cast<std::int16_t>(integer));
        }
        return host::Variant::I4(integer);
    }
    double number = 0;
    if (auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
        error == std::errc{} && end == last && std::isfinite(number)) {
        return host::Variant::R8(number);
    }
    return std::nullopt;
}

std::optional<std::string> IntegerRangeProblem(std::string_view text) {
    if (!IsIntegerText(text) || ParseValue(text)) return std::nullopt;
    return "an integer is " + std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
           std::to_string(std::numeric_limits<std::int32_t>::max()) +
           "; write a larger number as a decimal number (1e10, 10000000000.0)";
}

std::optional<int> IntText(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<refhost::Assignment> ParseAssignment(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    auto value = ParseValue(text.substr(equals + 1));
    if (!value) return std::nullopt;
    return refhost::Assignment{std::string(text.substr(0, equals)), std::move(*value)};
}

std::string WhyNoAssignment(std::string_view text) {
    const auto equals = text.find('=');
    if (equals != std::string_view::npos && equals > 0) {
        if (auto problem = IntegerRangeProblem(text.substr(equals + 1))) return *problem;
    }
    return "expected NAME=X with X an integer, a decimal number, null, empty or \"text\"";
}

std::string ValueText(const host::Variant& value) {
    switch (value.type()) {
        case host::VarType::Empty:
            return "(no value)";
        case host::VarType::Null:
            return "null";
        case host::VarType::Str:
            return refhost::Quote(value.as<std::string>());
        case host::VarType::R4:
            return refhost::ShortestForm(value.as<float>());
        case host::VarType::R8:
            return refhost::ShortestForm(value.as<double>());
        case host::VarType::Bool:
            return value.as<bool>() ? "True" : "False";
        case host::VarType::Object:
            return "(object)";
        default:
            return std::to_string(static_cast<std::int64_t>(value.toDouble()));
    }
}

}  // namespace veltra::device_service
