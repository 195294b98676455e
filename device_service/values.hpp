// Values as people write them (1.5, "text", NAME=X) and as people read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/variant.hpp"
#include "refhost/codec.hpp"

namespace veltra::device_service {

// An integer (I2 when it fits 16 bits, else I4), a decimal number (R8), null,
// empty, or "text" (STR). Nothing for anything else, and for an integer beyond
// 32 bits, however many digits it has: a number that large is written as a
// decimal number (1e10, 10000000000.0).
std::optional<host::Variant> ParseValue(std::string_view text);

// For an integer ParseValue refuses as beyond 32 bits: the range integers
// have, for a message. None for any other text.
std::optional<std::string> IntegerRangeProblem(std::string_view text);

// A whole number of int's range and nothing else (a menu entry's number, a
// state read from a note); none for any other text.
std::optional<int> IntText(std::string_view text);

// NAME=X; Nothing when there is no '=', no name, or the value is malformed.
std::optional<refhost::Assignment> ParseAssignment(std::string_view text);
// Why ParseAssignment gives nothing for the text, for a message.
std::string WhyNoAssignment(std::string_view text);

// Whether two values are the same value: numbers by value (I2 5 equals I4 5),
// a single-precision number equal to a double that rounds to it, NaN equal to
// NaN; anything else by type and value.
bool SameValue(const host::Variant& a, const host::Variant& b);

// A value for people: text quoted, numbers in their shortest form, "(no value)" for EMPTY.
std::string ValueText(const host::Variant& value);

// A number as people read it in the display format the description gives its
// variable: a printf-like conversion ("7.2f", "%.3e", "#x"): an optional '%',
// flags (- + space # 0), width, precision, length letters (h l L) and one of
// d i u o x X f F e E g G. The format comes from a description: it is read
// here and never handed to printf. |single|: the number is a HART float, and
// is shown from the shortest decimal that reads back as that float (1000.008,
// never 1000.0079956). g or G without a precision (the component's default
// "%G"), a format that does not read, and a number the conversion cannot show
// (a fraction or beyond 64 bits for d, a negative for u, o or x, 10^21 or more
// for f, NaN, infinity)
// give the shortest form: a whole number below 10^15 as its digits, otherwise
// the fewest digits that read back as the number. Only zeros pad to the width:
// a value on a line is not aligned in a column.
std::string DisplayFormatted(double number, std::string_view format, bool single);

}  // namespace veltra::device_service
