// A value against a variable's computed type: what, if anything, is wrong with
// it, as data. A caller words it as its own answer (a sentence, a response code).
#pragma once

#include <cstdint>
#include <optional>

#include "host/variant.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {

struct TypeMismatch {
    enum class What : std::uint8_t {
        ExpectsText,    // a text kind (ASCII, packed ASCII, date) given no string
        ExpectsNumber,  // a numeric kind given no number
        ExpectsWhole,   // a kind other than float given a fraction (or NaN)
        NoEntry,        // an enumeration with entries given none of them
        BitsOutside,    // a bit enumeration with entries given bits it does not define
        NoIndex,        // an index given none of its array's indices
        BelowLimits,    // below the minimum of every range of limits
        AboveLimits,    // outside every range, and not below all of them
        NaNLimits,      // NaN against ranges of limits
        BeyondSize,     // more than its size holds, whatever the limits say
    };
    What what;
    std::int64_t knownBits = 0;  // BitsOutside: the bits the entries define
    host::Variant lowest;        // BeyondSize: the lowest and highest number the size holds
    host::Variant highest;
};

// The first thing wrong with the value for the type, checked in the order of
// TypeMismatch::What; none when it may be sent. A type without a kind is
// checked as a whole number.
std::optional<TypeMismatch> CheckAgainstType(const VariableTypeState& type, const host::Variant& value);

}  // namespace veltra::refhost
