/*
 * Checks a value against a variable type's state and reports the first mismatch as a TypeMismatch,
 * or none. Text and date kinds accept only strings. Every other kind needs a number, which must be
 * whole unless the kind is float. That number must then pass, in order, an enumeration entry, bits
 * within the known masks, a listed index, one of the type's limit ranges, and the range its size
 * allows. AgainstLimits and SizeRange supply the last two checks.
 */
#include "refhost/value_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "refhost/type_kinds.hpp"

namespace veltra::refhost {
namespace {

// The lowest and highest number a type of the kind and size holds; none when
// its size does not bound it.
std::optional<std::pair<host::Variant, host::Variant>> SizeRange(std::int32_t typeKind, std::int16_t size) {
    // Only a 4-byte float is bounded; a float of any other size gives no range.
    if (typeKind == kind::kFloat && size == 4) {
        return std::pair(host::Variant::R4(std::numeric_limits<float>::lowest()),
                         host::Variant::R4(std::numeric_limits<float>::max()));
    }
    const bool whole = typeKind == kind::kInteger || typeKind == kind::kUnsigned ||
                       typeKind == kind::kEnumerated || typeKind == kind::kBitEnumerated ||
                       typeKind == kind::kIndex;
    if (!whole || size < 1 || size > 8) return std::nullopt;
    // For a size of 2, an integer holds -32768 to 32767, and the unsigned, enumerated and index
    // kinds hold 0 to 65535.
    const int bits = 8 * size;
    if (typeKind == kind::kInteger) {
        return std::pair(host::Variant::R8(-std::ldexp(1.0, bits - 1)),
                         host::Variant::R8(std::ldexp(1.0, bits - 1) - 1));
    }
    return std::pair(host::Variant::R8(0.0), host::Variant::R8(std::ldexp(1.0, bits) - 1));
}

// Where the number lies against the type's ranges of limits: none when within
// one of them, or when the type gives none.
std::optional<TypeMismatch::What> AgainstLimits(const VariableTypeState& type, double number) {
    // Ranges are matched by key across both maps. A range with only a minimum or only a maximum is
    // open on its other side, which is why both maps are walked.
    const auto& mins = type.minValues;
    const auto& maxes = type.maxValues;
    if (mins.empty() && maxes.empty()) return std::nullopt;
    auto within = [&](std::int32_t range) {
        const auto min = mins.find(range);
        const auto max = maxes.find(range);
        return (min == mins.end() || number >= min->second.toDouble()) &&
               (max == maxes.end() || number <= max->second.toDouble());
    };
    for (const auto& [range, unused] : mins) {
        if (within(range)) return std::nullopt;
    }
    for (const auto& [range, unused] : maxes) {
        if (within(range)) return std::nullopt;
    }
    // NaN fails every comparison, so it comes here once no range has accepted it.
    if (std::isnan(number)) return TypeMismatch::What::NaNLimits;
    // The result is Below only when the number is under every minimum, otherwise Above. With mins
    // {0: 0, 1: 100} and maxes {0: 10, 1: 200}, 50 is Above and -5 is Below.
    const bool belowAll = !mins.empty() && std::all_of(mins.begin(), mins.end(), [&](const auto& entry) {
        return number < entry.second.toDouble();
    });
    return belowAll ? TypeMismatch::What::BelowLimits : TypeMismatch::What::AboveLimits;
}

}  // namespace

std::optional<TypeMismatch> CheckAgainstType(const VariableTypeState& type, const host::Variant& value) {
    using What = TypeMismatch::What;
    const std::int32_t typeKind = type.kind.value_or(-1);
    // Text kinds stop here, with no limit or size check.
    if (typeKind == kind::kAscii || typeKind == kind::kPackedAscii || typeKind == kind::kDate) {
        if (value.is(host::VarType::Str)) return std::nullopt;
        return TypeMismatch{What::ExpectsText};
    }
    if (!value.isNumeric()) return TypeMismatch{What::ExpectsNumber};
    const double number = value.toDouble();
    // For example, 2.5 for an integer kind is ExpectsWhole, while 2.0 passes.
    if (typeKind != kind::kFloat && number != std::nearbyint(number)) return TypeMismatch{What::ExpectsWhole};
    // When the type lists no entries, any whole number passes this step.
    if (typeKind == kind::kEnumerated && !type.enumValues.empty()) {
        const bool entry = std::any_of(type.enumValues.begin(), type.enumValues.end(),
                                       [&](const auto& e) { return e.first == number; });
        if (!entry) return TypeMismatch{What::NoEntry};
    }
    if (typeKind == kind::kBitEnumerated && !type.bitEnumValues.empty()) {
        std::int64_t known = 0;
        for (const auto& [mask, unused] : type.bitEnumValues) known |= mask;
        // Negative numbers, numbers from 2^62 up, and numbers with a bit outside the union of
        // masks fail; the union is reported with the mismatch.
        if (number < 0 || number >= 0x1p62 || (static_cast<std::int64_t>(number) & ~known) != 0) {
            return TypeMismatch{What::BitsOutside, known};
        }
    }
    // Unlike the enumeration check, an index type without a value list rejects every number.
    if (typeKind == kind::kIndex) {
        const auto list = OwnOf<ValueList>(type.indexValues.value_or(nullptr));
        const bool listed = list && std::any_of(list->entries().begin(), list->entries().end(),
                                                [&](const host::Variant& index) { return index.toDouble() == number; });
        if (!listed) return TypeMismatch{What::NoIndex};
    }
    // Limits are checked before size, so a value outside both is reported against the limits.
    if (const auto limits = AgainstLimits(type, number)) return TypeMismatch{*limits};
    const auto range = SizeRange(typeKind, type.size.value_or(0));
    if (range && (number < range->first.toDouble() || number > range->second.toDouble())) {
        return TypeMismatch{.what = What::BeyondSize, .lowest = range->first, .highest = range->second};
    }
    return std::nullopt;
}

}  // namespace veltra::refhost
