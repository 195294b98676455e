/*
 * Reads values as people type them and writes values as people read them. ParseValue sorts text
 * into null, empty, quoted string, 16- or 32-bit integer, or double. IntegerRangeProblem and
 * WhyNoAssignment explain its refusals, and ParseAssignment splits NAME=X around it.
 * DisplayFormatted reads the display format into a Conversion itself, builds the digits with
 * to_chars, and falls back to Shortest for anything it cannot show.
 */
#include "device_service/values.hpp"

#include <algorithm>
#include <array>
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
    // One leading minus is allowed. A '+' or a space makes the text non-integer, and from_chars
    // refuses both in the double reading as well.
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What a display format asks for, as printf would read it.
struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    std::optional<int> precision;
    char letter = 0;
};

// Beyond these a format is taken as malformed: no description needs them, and
// a number shown with them would be no line to read.
constexpr int kWidest = 64;
constexpr int kMostDigits = 40;

// Decimal digits at |at|, at most |most|; false when there are more.
bool ReadDigits(std::string_view format, std::size_t& at, int most, int& out) {
    out = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
        out = out * 10 + (format[at] - '0');
        // The bound is checked after each digit, so with most at 64 a width of "65" or "100" fails
        // as soon as it passes 64.
        if (out > most) return false;
        ++at;
    }
    return true;
}

std::optional<Conversion> ReadFormat(std::string_view format) {
    if (format.starts_with('%')) format.remove_prefix(1);
    Conversion c;
    std::size_t at = 0;
    // Flags may repeat and come in any order. A '0' here is always a flag, so in "07.2f" the 0 is
    // the zero flag and 7 is the width.
    for (; at < format.size(); ++at) {
        const char flag = format[at];
        if (flag == '-')
            c.left = true;
        else if (flag == '+')
            c.plus = true;
        else if (flag == ' ')
            c.space = true;
        else if (flag == '#')
            c.alternate = true;
        else if (flag == '0')
            c.zero = true;
        else
            break;
    }
    if (!ReadDigits(format, at, kWidest, c.width)) return std::nullopt;
    if (at < format.size() && format[at] == '.') {
        int precision = 0;
        if (!ReadDigits(format, ++at, kMostDigits, precision)) return std::nullopt;
        c.precision = precision;
    }
    // Length letters say how printf reads its argument; the number here is the value itself.
    for (int letters = 0; letters < 2 && at < format.size() &&
                          std::string_view("hlL").find(format[at]) != std::string_view::npos;
         ++letters)
        ++at;
    // Exactly one character must remain after the width, precision and length letters: "7.2f"
    // leaves "f", but "7.2fx" and "7.2" fail.
    if (at + 1 != format.size()) return std::nullopt;
    c.letter = format[at];
    if (std::string_view("diuoxXfFeEgG").find(c.letter) == std::string_view::npos) return std::nullopt;
    return c;
}

// The number a HART float stands for: the shortest decimal that reads back as it.
double AsSingle(double number) {
    // NaN, the infinities and values beyond the float range pass through unchanged. to_chars on a
    // float writes the shortest digits that read back as that float, and reading those digits as a
    // double drops the float's binary tail. If that reading fails, decimal keeps the input.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return number;
    std::array<char, 64> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(number));
    double decimal = number;
    std::from_chars(buffer.data(), written.ptr, decimal);
    return decimal;
}

std::string Chars(double number, std::chars_format style, int precision) {
    std::array<char, 128> buffer{};  // the widest: 21 digits before the point, kMostDigits after
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, style, precision);
    // An error gives an empty string, which DisplayFormatted turns into the shortest form.
    return written.ec == std::errc{} ? std::string(buffer.data(), written.ptr) : std::string();
}

std::string Shortest(double number, bool single) {
    // Whole numbers below 10^15 are printed as integers, so 42.0 shows as 42. Anything else goes
    // to ShortestForm at the precision the value is held in.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(number));
    }
    return single ? refhost::ShortestForm(static_cast<float>(number)) : refhost::ShortestForm(number);
}

// A whole number's digits in |base|, at least |precision| of them.
std::string WholeDigits(std::uint64_t magnitude, int base, bool upper, std::optional<int> precision) {
    std::array<char, 72> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, base);
    std::string digits(buffer.data(), written.ptr);
    if (upper) {
        for (char& c : digits) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    }
    if (precision && static_cast<int>(digits.size()) < *precision) {
        // Leading zeros are added up to the precision: 5 with precision 3 gives "005".
        digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
    }
    return digits;
}

}  // namespace

std::string DisplayFormatted(double number, std::string_view format, bool single) {
    if (single) number = AsSingle(number);
    const auto c = ReadFormat(format);
    if (!c || !std::isfinite(number)) return Shortest(number, single);
    // signbit is used rather than a comparison, so -0.0 counts as negative and 'f' shows it as
    // "-0.000000", as printf does.
    const bool negative = std::signbit(number);
    // Views of literals, and a char inserted below: assigning or inserting
    // literals into strings here draws a false -Wrestrict from GCC 12.
    std::string_view sign = negative ? "-" : c->plus ? "+" : c->space ? " " : "";
    std::string_view prefix;
    std::string body;
    bool zeroPads = c->zero && !c->left;
    switch (c->letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            constexpr double kBeyond = 9223372036854775808.0;  // 2^63
            const bool unsignedOnly = c->letter != 'd' && c->letter != 'i';
            // A fraction, a magnitude of 2^63 or more, or a negative for u, o, x or X falls back
            // to the shortest form. Excluding 2^63 itself keeps the uint64 cast below in range.
            if (number != std::trunc(number) || std::fabs(number) >= kBeyond ||
                (unsignedOnly && number < 0)) {
                return Shortest(number, single);
            }
            if (unsignedOnly) sign = {};
            if (number == 0 && negative) sign = c->plus ? "+" : c->space ? " " : "";  // a whole -0 is 0
            const auto magnitude = static_cast<std::uint64_t>(std::fabs(number));
            const int base = c->letter == 'o' ? 8 : c->letter == 'x' || c->letter == 'X' ? 16 : 10;
            body = WholeDigits(magnitude, base, c->letter == 'X', c->precision);
            // The alternate form on octal ensures a leading zero: 8 gives "010", while 0 stays
            // "0".
            if (c->alternate && base == 8 && !body.starts_with('0')) body.insert(body.begin(), '0');
            if (c->alternate && base == 16 && magnitude != 0) prefix = c->letter == 'X' ? "0X" : "0x";
            zeroPads = zeroPads && !c->precision;  // as printf: a precision turns the zero flag off
            break;
        }
        case 'g':
        case 'G':
            if (!c->precision) return Shortest(number, single);
            // A precision of 0 counts as 1, as printf does for g. The sign is added separately, so
            // only the magnitude is formatted.
            body = Chars(std::fabs(number), std::chars_format::general, std::max(*c->precision, 1));
            break;
        case 'e':
        case 'E':
            body = Chars(std::fabs(number), std::chars_format::scientific, c->precision.value_or(6));
            break;
        default:  // f, F
            // Beyond 10^21 fixed notation is a wall of digits: shown as the shortest form.
            if (std::fabs(number) >= 1e21) return Shortest(number, single);
            body = Chars(std::fabs(number), std::chars_format::fixed, c->precision.value_or(6));
            if (c->alternate && c->precision == 0) body += '.';
            break;
    }
    if (body.empty()) return Shortest(number, single);
    if (c->letter == 'E' || c->letter == 'G') {
        for (char& ch : body) ch = ch == 'e' ? 'E' : ch;
    }
    std::string shown(sign);
    shown += prefix;
    const std::size_t length = shown.size() + body.size();
    // Zeros go between the sign or prefix and the digits, and fill the width all three take
    // together. "+08.2f" on 3.14159 has length 5 ("+" and "3.14"), so it gains three zeros:
    // "+0003.14". "#06x" on 255 gives "0x00ff".
    if (zeroPads && static_cast<std::size_t>(c->width) > length) {
        shown.append(static_cast<std::size_t>(c->width) - length, '0');
    }
    return shown + body;
}

std::optional<host::Variant> ParseValue(std::string_view text) {
    // The words null and empty and quoted text are recognised before any number, so "12" in quotes
    // stays a string.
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
        // An all-digit text that overflows int32 is refused here rather than read as a double:
        // "3000000000" gives nothing, while "3000000000.0" reaches the double reading below.
        if (auto [end, error] = std::from_chars(first, last, integer); error != std::errc{} || end != last) {
            return std::nullopt;
        }
        // The narrowest type that holds the value is used: -5 becomes I2 and 40000 becomes I4.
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
    // The only text left with a message is an all-digit text beyond int32.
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
    // The name is everything before the first '=' and is not trimmed. The rest must parse whole,
    // so "A=B=C" gives nothing.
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

namespace {

bool SameFloat(float single, double number) {
    if (std::isnan(single) || std::isnan(number)) return std::isnan(single) && std::isnan(number);
    // Beyond a float's range no double rounds to a finite float.
    if (std::abs(number) > std::numeric_limits<float>::max()) return static_cast<double>(single) == number;
    // The double is rounded to float and compared there, so 0.1 and 0.1f match although their
    // doubles differ.
    return static_cast<float>(number) == single;
}

}  // namespace

bool SameValue(const host::Variant& a, const host::Variant& b) {
    using host::VarType;
    if (!a.isNumeric() || !b.isNumeric()) return a == b;
    // Whichever side is R4 sets the comparison to single precision.
    if (a.is(VarType::R4)) return SameFloat(a.as<float>(), b.toDouble());
    if (b.is(VarType::R4)) return SameFloat(b.as<float>(), a.toDouble());
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x == y || (std::isnan(x) && std::isnan(y));
}

}  // namespace veltra::device_service
