// The --set value parser over any bytes: every text is a value, an assignment
// or a refusal; a value shows as JSON and as text, and a number's text reads
// back as the same number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "device_service/json.hpp"

namespace {

using veltra::host::Variant;
using veltra::host::VarType;

// The shown text may read back as another type (1.0 is shown as 1, an I2).
bool SameNumber(const Variant& a, const Variant& b) { return a.toDouble() == b.toDouble(); }

void Check(const Variant& value) {
    (void)veltra::device_service::ValueJson(value).dump();
    const std::string shown = veltra::device_service::ValueText(value);
    if (!value.isNumeric()) return;
    // People copy a shown number back into --set; it reads as the same number.
    // (Integers past 32 bits are refused: 1e16, not 10000000000000000.)
    const auto again = veltra::device_service::ParseValue(shown);
    if (again && !SameNumber(*again, value)) std::abort();
}

// Digits, with a minus sign or without: an integer however many digits it has.
bool IntegerText(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = veltra::device_service::ParseValue(text);
    if (value) Check(*value);
    // An integer is one of 32 bits, or refused with the range named; never a decimal number.
    if (IntegerText(text) && (value ? !value->is(VarType::I2) && !value->is(VarType::I4)
                                    : !veltra::device_service::IntegerRangeProblem(text))) {
        std::abort();
    }
    if (const auto assignment = veltra::device_service::ParseAssignment(text)) Check(assignment->value);
    // A refusal quotes the argument as one line of valid UTF-8.
    const std::string shown = veltra::device_service::Shown(text);
    for (const char c : shown) {
        if (c == '\n' || c == '\r') std::abort();
    }
    (void)nlohmann::json(shown).dump();
    return 0;
}
