// Whether a double is infinite or not-a-number, read from its bits alone, so
// the answer holds whatever the floating-point environment or compiler flags.
#pragma once

#include <bit>
#include <cstdint>

namespace veltra {

// True when all eleven exponent bits are ones: in the upper 32-bit word of the
// IEEE 754 double (sign, exponent, high mantissa), word & 0x7FF00000 == 0x7FF00000.
constexpr bool IsSpecialFloat(double x) noexcept {
    constexpr std::uint32_t kExponentBits = 0x7FF00000u;
    const auto upperWord = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
    return (upperWord & kExponentBits) == kExponentBits;
}

}  // namespace veltra
