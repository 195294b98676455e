// Shifts of byte, integer and long variants, the refusal of every other
// subtype, and the special-float test.

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/binary_shift.hpp"
#include "common/float_class.hpp"
#include "host/error.hpp"
#include "host/object.hpp"
#include "host/variant.hpp"

namespace veltra::host {
// Failures show the subtype and value, as in I2(-32768).
void PrintTo(const Variant& value, std::ostream* out) {
    // Indexed by the VarType ordinal, so the names must follow VarType's order. Only I2, I4, UI1
    // and Str print a value; the rest print the subtype alone. Defined in the variant's namespace
    // so that gtest finds it by argument-dependent lookup.
    static constexpr const char* kTypeNames[] = {"EMPTY", "NULL", "I2", "I4",  "UI1",
                                                 "R4",    "R8",   "BOOL", "STR", "OBJ"};
    *out << kTypeNames[static_cast<int>(value.type())];
    switch (value.type()) {
        case VarType::I2: *out << '(' << value.as<std::int16_t>() << ')'; break;
        case VarType::I4: *out << '(' << value.as<std::int32_t>() << ')'; break;
        // int{} prints the byte as a number rather than as a character.
        case VarType::UI1: *out << '(' << int{value.as<std::uint8_t>()} << ')'; break;
        case VarType::Str: *out << "(\"" << value.as<std::string>() << "\")"; break;
        default: break;
    }
}
}  // namespace veltra::host

namespace veltra {
namespace {

using host::Variant;

enum class Routine { RShift, LShift };

// Lets one table of cases drive both routines.
Variant Call(Routine routine, const Variant& value, std::int32_t count) {
    return routine == Routine::RShift ? BinaryShift::RShift(value, count)
                                      : BinaryShift::LShift(value, count);
}

const char* Name(Routine routine) { return routine == Routine::RShift ? "RShift" : "LShift"; }

// kMinCount has no positive negation in 32 bits, which the cases below rely on.
constexpr std::int32_t kMinCount = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

struct ShiftCase {
    Routine routine;
    Variant value;
    std::int32_t count;
    Variant expected;  // compared with its subtype
};

TEST(BinaryShift, ShiftsWithinTheWidthAndKeepsTheSubtype) {
    using enum Routine;
    // Worked values: I2(-2) is 0xFFFE, and a right shift by 14 leaves 3. UI1(200) shifted left by
    // 1 is 400, of which the byte keeps 144.
    const std::vector<ShiftCase> cases = {
        // Logical right shift: the sign bit moves down, zeros enter from the left.
        {RShift, Variant::I2(-1), 1, Variant::I2(32767)},
        {RShift, Variant::I2(3), 1, Variant::I2(1)},
        {RShift, Variant::I2(-32768), 15, Variant::I2(1)},
        {RShift, Variant::I2(-2), 14, Variant::I2(3)},
        {RShift, Variant::I4(std::numeric_limits<std::int32_t>::min()), 31, Variant::I4(1)},
        {RShift, Variant::I4(-1), 1, Variant::I4(2147483647)},
        {RShift, Variant::I4(-1), 31, Variant::I4(1)},
        {RShift, Variant::I4(0x12345678), 4, Variant::I4(0x01234567)},
        {RShift, Variant::UI1(255), 7, Variant::UI1(1)},
        {RShift, Variant::UI1(200), 3, Variant::UI1(25)},
        // Left shift: bits leave the top, the bit reaching the top is the sign.
        {LShift, Variant::I2(16384), 1, Variant::I2(-32768)},
        {LShift, Variant::I2(1), 15, Variant::I2(-32768)},
        {LShift, Variant::I2(-1), 1, Variant::I2(-2)},
        {LShift, Variant::I2(0x5555), 1, Variant::I2(-21846)},  // 0xAAAA
        {LShift, Variant::I2(0x4000), 2, Variant::I2(0)},
        {LShift, Variant::UI1(200), 1, Variant::UI1(144)},
        {LShift, Variant::UI1(1), 7, Variant::UI1(128)},
        {LShift, Variant::I4(1), 31, Variant::I4(std::numeric_limits<std::int32_t>::min())},
        {LShift, Variant::I4(0x40000000), 1, Variant::I4(std::numeric_limits<std::int32_t>::min())},
        {LShift, Variant::I4(-1), 31, Variant::I4(std::numeric_limits<std::int32_t>::min())},
        {LShift, Variant::I4(0x12345678), 4, Variant::I4(0x23456780)},
        // A count of at least the width clears every bit.
        {LShift, Variant::I4(-1), 32, Variant::I4(0)},
        {RShift, Variant::I4(-1), 32, Variant::I4(0)},
        {RShift, Variant::I2(-1), 16, Variant::I2(0)},
        {LShift, Variant::I2(-1), 16, Variant::I2(0)},
        {RShift, Variant::UI1(255), 8, Variant::UI1(0)},
        {LShift, Variant::UI1(255), 8, Variant::UI1(0)},
        {LShift, Variant::I4(7), kMaxCount, Variant::I4(0)},
        // Count 0 returns the value as it is.
        {RShift, Variant::I2(-5), 0, Variant::I2(-5)},
        {LShift, Variant::UI1(200), 0, Variant::UI1(200)},
        // A negative count shifts the other way.
        {RShift, Variant::I2(16384), -1, Variant::I2(-32768)},
        {LShift, Variant::I2(-1), -1, Variant::I2(32767)},
        {LShift, Variant::I4(-1), -32, Variant::I4(0)},
        {RShift, Variant::UI1(1), -8, Variant::UI1(0)},
        // INT32_MIN has no positive counterpart: it is a shift by 2^31, past every width.
        {RShift, Variant::I4(-1), kMinCount, Variant::I4(0)},
        {LShift, Variant::I2(-1), kMinCount, Variant::I2(0)},
        {LShift, Variant::UI1(255), kMinCount, Variant::UI1(0)},
    };
    for (const auto& c : cases) {
        // The case index is the pointer difference from the vector's start, so a failure names the
        // row.
        SCOPED_TRACE(testing::Message() << Name(c.routine) << " by " << c.count << ", case "
                                        << (&c - cases.data()));
        EXPECT_EQ(Call(c.routine, c.value, c.count), c.expected);
    }
}

// The documented arithmetic, written independently of the bit-pattern code:
// division and masks for right shifts, masks and multiplication for left ones.
std::int64_t ReferenceShift(Routine routine, std::int64_t value, std::int64_t count, int width) {
    // Computed in 64 bits, so negating a negative count cannot overflow, not even INT32_MIN to
    // 2^31. The swapped routine then meets count >= width and returns 0.
    if (count < 0) {
        return ReferenceShift(routine == Routine::RShift ? Routine::LShift : Routine::RShift, value,
                              -count, width);
    }
    if (count == 0) return value;
    if (count >= width) return 0;
    const std::int64_t power = std::int64_t{1} << count;
    // Byte inputs are 0 to 255, so division or multiplication followed by a 255 mask is the shift.
    if (width == 8) return routine == Routine::RShift ? (value / power) & 255 : (value * power) & 255;
    const std::int64_t signBit = std::int64_t{1} << (width - 1);
    if (routine == Routine::RShift) {
        if (value >= 0) return value / power;
        // A negative value shifts right as its low bits divided, with the sign bit moved down as
        // signBit / power. For I2(-2) by 14: 32766 / 16384 = 1, plus 32768 / 16384 = 2, gives 3.
        return ((value & (signBit - 1)) / power) | (signBit / power);
    }
    // c is the bit that lands on the sign position. The bits below it are multiplied up, and if
    // bit c is set the result is sign-extended. For I2(0x5555) by 1: c = 14, 0x1555 * 2 = 10922,
    // and bit 14 is set, so 10922 - 32768 = -21846.
    const std::int64_t c = width - 1 - count;
    std::int64_t result = (value & ((std::int64_t{1} << c) - 1)) * power;
    if ((value >> c) & 1) result |= -signBit;
    return result;
}

// Exhaustive over every byte and integer for counts from -17 to 17, which go past both widths in
// both directions. ASSERT stops at the first mismatch instead of reporting thousands.
TEST(BinaryShift, AgreesWithTheArithmeticOverEveryByteAndInteger) {
    for (const Routine routine : {Routine::RShift, Routine::LShift}) {
        for (std::int32_t count = -17; count <= 17; ++count) {
            for (std::int32_t v = 0; v <= 255; ++v) {
                const Variant result = Call(routine, Variant::UI1(static_cast<std::uint8_t>(v)), count);
                ASSERT_TRUE(result.is(host::VarType::UI1));
                ASSERT_EQ(result.as<std::uint8_t>(), ReferenceShift(routine, v, count, 8))
                    << Name(routine) << " UI1 " << v << " by " << count;
            }
            for (std::int32_t v = -32768; v <= 32767; ++v) {
                const Variant result = Call(routine, Variant::I2(static_cast<std::int16_t>(v)), count);
                ASSERT_TRUE(result.is(host::VarType::I2));
                ASSERT_EQ(result.as<std::int16_t>(), ReferenceShift(routine, v, count, 16))
                    << Name(routine) << " I2 " << v << " by " << count;
            }
        }
    }
}

TEST(BinaryShift, AgreesWithTheArithmeticOverLongs) {
    // Longs are sampled: zero, the extremes, single bits, alternating patterns and their
    // negatives.
    const std::int32_t values[] = {0,          1,          -1,          2,          -2,
                                   0x7FFFFFFF, -0x7FFFFFFF - 1,         0x40000000, -0x40000000,
                                   0x12345678, -0x12345678, 0x55555555, -0x55555556, 65536};
    for (const Routine routine : {Routine::RShift, Routine::LShift}) {
        for (std::int32_t count = -33; count <= 33; ++count) {
            for (const std::int32_t v : values) {
                const auto expected = ReferenceShift(routine, v, count, 32);
                // The reference result lies within the 32-bit signed range for every count, so the
                // cast keeps it exact. The comparison includes the I4 subtype.
                ASSERT_EQ(Call(routine, Variant::I4(v), count),
                          Variant::I4(static_cast<std::int32_t>(expected)))
                    << Name(routine) << " I4 " << v << " by " << count;
            }
        }
    }
}

// Every subtype but byte, integer and long, with a count of 0 (returned as it
// is) and non-zero counts (refused, under the name of the routine that shifts).
TEST(BinaryShift, RefusesOtherSubtypesUnlessTheCountIsZero) {
    // The seven subtypes other than byte, integer and long.
    const Variant others[] = {
        Variant::Empty(),         Variant::Null(),     Variant::R4(2.0f),
        Variant::R8(-8.0),        Variant::Bool(true), Variant::Str("16"),
        Variant::Obj(std::make_shared<host::IObject>()),
    };
    struct RefusedCase {
        Routine routine;
        std::int32_t count;
        const char* source;
    };
    // Count 40 shows that a count past every width is still refused, not treated as clearing.
    const RefusedCase refused[] = {
        {Routine::RShift, 1, "BinaryShift.RShift"},
        {Routine::LShift, 1, "BinaryShift.LShift"},
        {Routine::RShift, 40, "BinaryShift.RShift"},
        // A negative count is the other routine's work, and its error.
        {Routine::RShift, -1, "BinaryShift.LShift"},
        {Routine::LShift, -1, "BinaryShift.RShift"},
        {Routine::RShift, kMinCount, "BinaryShift.LShift"},
        {Routine::LShift, kMinCount, "BinaryShift.RShift"},
    };
    for (std::size_t i = 0; i < std::size(others); ++i) {
        const Variant& value = others[i];
        SCOPED_TRACE(testing::Message() << "subtype " << static_cast<int>(value.type()));
        // Count 0 returns the value unchanged for each of these subtypes.
        EXPECT_EQ(BinaryShift::RShift(value, 0), value);
        EXPECT_EQ(BinaryShift::LShift(value, 0), value);
        for (const auto& r : refused) {
            SCOPED_TRACE(testing::Message() << Name(r.routine) << " by " << r.count);
            // ADD_FAILURE records a missing error. An exception of another type escapes the catch
            // and fails the test.
            try {
                Call(r.routine, value, r.count);
                ADD_FAILURE() << "no error raised";
            } catch (const host::Error& error) {
                EXPECT_EQ(error.number(), -2147024809);
                EXPECT_EQ(error.source(), r.source);
                EXPECT_EQ(error.description(), "wrong data type");
            }
        }
    }
}

// Count 0 returns even a string with non-ASCII bytes whole.
TEST(BinaryShift, StringWithCountZeroComesBackWhole) {
    const Variant text = Variant::Str("Gerätetyp");
    const Variant copy = BinaryShift::RShift(text, 0);
    ASSERT_TRUE(copy.is(host::VarType::Str));
    EXPECT_EQ(copy.as<std::string>(), "Gerätetyp");
}

// IsSpecialFloat reads only the exponent bits of the upper word.
constexpr double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

struct FloatCase {
    double x;
    bool special;
    const char* what;
};

// The special cases all have every exponent bit set, whatever the mantissa or sign. The plain ones
// include 0x7FEFFFFF00000000, one exponent step below, along with subnormals and both zeros.
constexpr FloatCase kFloatCases[] = {
    {std::numeric_limits<double>::infinity(), true, "+inf"},
    {-std::numeric_limits<double>::infinity(), true, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), true, "quiet NaN"},
    {std::numeric_limits<double>::signaling_NaN(), true, "signalling NaN"},
    {FromBits(0xFFF8000000000000u), true, "negative quiet NaN"},
    {FromBits(0x7FF0000000000001u), true, "NaN with its payload in the lower word only"},
    {FromBits(0x7FFFFFFFFFFFFFFFu), true, "NaN with every mantissa bit"},
    {std::numeric_limits<double>::max(), false, "largest finite"},
    {std::numeric_limits<double>::lowest(), false, "most negative finite"},
    {FromBits(0x7FEFFFFF00000000u), false, "upper word just below the exponent mask"},
    {std::numeric_limits<double>::min(), false, "smallest normal"},
    {std::numeric_limits<double>::denorm_min(), false, "smallest subnormal"},
    {FromBits(0x00000000FFFFFFFFu), false, "every lower-word bit"},
    {FromBits(0x000FFFFFFFFFFFFFu), false, "largest subnormal"},
    {0.0, false, "+0"},
    {-0.0, false, "-0"},
    {1.0, false, "1"},
    {-1e308, false, "-1e308"},
};

// A loop in a constexpr function, so the static_assert compiles only if IsSpecialFloat can be
// evaluated as a constant expression.
constexpr bool AllFloatCasesHold() {
    for (const auto& c : kFloatCases) {
        if (IsSpecialFloat(c.x) != c.special) return false;
    }
    return true;
}
static_assert(AllFloatCasesHold());

TEST(IsSpecialFloat, ClassifiesAtRunTimeAsAtCompileTime) {
    for (const auto& c : kFloatCases) {
        // volatile keeps the compiler from folding the call.
        volatile double x = c.x;
        EXPECT_EQ(IsSpecialFloat(x), c.special) << c.what;
    }
}

}  // namespace
}  // namespace veltra
