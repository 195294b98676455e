/*
 * Reads what a person typed for a variable into a host::Variant, chosen by the kind of the
 * variable's type. Text kinds pass through with their quotes dropped. An enumeration is looked up
 * by entry text, and a bit enumeration is built part by part. Everything else, a typed enumeration
 * number included, goes to ParseValue, and text that reads as nothing becomes a Refusal naming the
 * label.
 */
#include "device_service/typing.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>

#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "refhost/type_kinds.hpp"

namespace veltra::device_service {

namespace kind = refhost::kind;

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps tolower defined for bytes above 127, such as those of UTF-8
    // text.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// "OFF" as OFF: a choice may be given in quotes, as the command line takes it.
std::string Unquoted(const std::string& text) {
    // Only a pair of quotes at both ends is dropped, so a lone quote character, or text quoted on
    // one side only, stays as typed.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// Compares |text| with each entry's description in |lang|, ignoring case, and gives the map key of
// the first match in map order. Entries that are not this host's own objects are passed over.
template <class Entry, class Map>
std::optional<std::int32_t> EntryNamed(const Map& entries, const std::string& text, std::string_view lang) {
    const std::string wanted = Lower(text);
    for (const auto& [value, entry] : entries) {
        auto own = refhost::OwnOf<Entry>(entry);
        if (own && Lower(PickLanguage(own->state().description.value_or(""), lang)) == wanted) {
            return static_cast<std::int32_t>(value);
        }
    }
    return std::nullopt;
}

}  // namespace

host::Variant ValueFromText(const std::string& variable, const std::string& label,
                            const refhost::VariableTypeState* type, const std::string& text,
                            std::string_view lang) {
    // With no type the kind is -1, which matches no branch, so the text is read as a number.
    const std::int32_t typeKind = type ? type->kind.value_or(-1) : -1;
    if (typeKind == kind::kAscii || typeKind == kind::kPackedAscii || typeKind == kind::kDate) {
        return host::Variant::Str(Unquoted(text));
    }
    // What a refusal quotes of the text typed.
    const std::string typed = ShownValueOf(variable, Shown(text));
    if (typeKind == kind::kEnumerated) {
        // A name is tried first. A typed number fails this lookup and reaches ParseValue below as
        // a plain number.
        if (const auto value = EntryNamed<refhost::EnumValue>(type->enumValues, Unquoted(text), lang))
            return host::Variant::I4(*value);
    }
    if (typeKind == kind::kBitEnumerated) {
        std::int64_t bits = 0;
        std::istringstream parts(Unquoted(text));
        std::string part;
        bool any = false;
        // Each part between '+' signs is one bit, given as hex, a non-negative decimal or an entry
        // text, and the parts are ORed: "0x4 + 1" gives 5, and "1+1" gives 1.
        while (std::getline(parts, part, '+')) {
            part = Unquoted(Trimmed(part));
            std::int64_t mask = -1;
            if (part.starts_with("0x") || part.starts_with("0X")) {
                std::uint32_t hex = 0;
                const auto [end, error] =
                    std::from_chars(part.data() + 2, part.data() + part.size(), hex, 16);
                if (error == std::errc() && end == part.data() + part.size() && part.size() > 2) mask = hex;
            } else if (const auto number = IntText(part); number && *number >= 0) {
                mask = *number;
            } else if (const auto named =
                           EntryNamed<refhost::BitEnumValue>(type->bitEnumValues, part, lang)) {
                mask = *named;
            }
            if (mask < 0) throw Refusal(Shown(part) + " is no bit of " + label);
            bits |= mask;
            any = true;
        }
        // Empty text has no parts, so any stays false and the text goes on to ParseValue, which
        // refuses it.
        if (any) return host::Variant::I4(static_cast<std::int32_t>(bits));
    }
    const auto value = ParseValue(text);
    if (!value || !value->isNumeric()) {
        if (typeKind == kind::kEnumerated) throw Refusal(typed + " is no choice of " + label);
        // Integer-shaped text beyond 32 bits gets the range message instead of the bare "not a
        // number".
        if (const auto range = IntegerRangeProblem(text)) throw Refusal(typed + ": " + *range);
        throw Refusal(typed + " is not a number");
    }
    return *value;
}

}  // namespace veltra::device_service
