#include "common/binary_shift.hpp"

#include <concepts>
#include <type_traits>
#include <variant>

#include "host/error.hpp"

namespace veltra::BinaryShift {
namespace {

enum class Direction { Right, Left };

// The integer subtypes a shift accepts, by their stored C++ type.
template <class T>
concept ShiftableWidth =
    std::same_as<T, std::uint8_t> || std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t>;

host::Variant Wrap(std::uint8_t v) { return host::Variant::UI1(v); }
host::Variant Wrap(std::int16_t v) { return host::Variant::I2(v); }
host::Variant Wrap(std::int32_t v) { return host::Variant::I4(v); }

// The count is a magnitude up to 2^31 (the negated INT32_MIN), hence 64 bits.
template <ShiftableWidth T>
T ShiftPattern(T value, Direction direction, std::int64_t count) {
    using Pattern = std::make_unsigned_t<T>;
    constexpr std::int64_t kWidth = sizeof(T) * 8;
    if (count >= kWidth) return T{0};
    // Work on the unsigned pattern widened to 32 bits: no promotion to a signed
    // int, no signed overflow, and the count is below 32.
    const std::uint32_t pattern = static_cast<Pattern>(value);
    const auto bits = static_cast<unsigned>(count);
    const std::uint32_t shifted = direction == Direction::Right ? pattern >> bits : pattern << bits;
    // Truncating to the width and reading it back as T is modular (two's complement).
    return static_cast<T>(static_cast<Pattern>(shifted));
}

host::Variant Shift(const host::Variant& value, Direction direction, std::int64_t count) {
    if (count == 0) return value;
    return std::visit(
        [&](const auto& stored) -> host::Variant {
            using T = std::decay_t<decltype(stored)>;
            if constexpr (ShiftableWidth<T>) {
                return Wrap(ShiftPattern(stored, direction, count));
            } else {
                throw host::Error(host::hresult::kInvalidArg,
                                  direction == Direction::Right ? "BinaryShift.RShift"
                                                                : "BinaryShift.LShift",
                                  "wrong data type");
            }
        },
        value.storage());
}

// A negative count is a shift the other way by its magnitude; negating in 64
// bits keeps INT32_MIN sound (a shift by 2^31, past every width).
host::Variant ShiftSigned(const host::Variant& value, Direction direction, std::int32_t count) {
    if (count >= 0) return Shift(value, direction, count);
    const Direction opposite = direction == Direction::Right ? Direction::Left : Direction::Right;
    return Shift(value, opposite, -static_cast<std::int64_t>(count));
}

}  // namespace

host::Variant RShift(const host::Variant& value, std::int32_t count) {
    return ShiftSigned(value, Direction::Right, count);
}

host::Variant LShift(const host::Variant& value, std::int32_t count) {
    return ShiftSigned(value, Direction::Left, count);
}

}  // namespace veltra::BinaryShift
