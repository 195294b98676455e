// A value against a computed type, and the variant a whole number is kept as.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refhost/type_kinds.hpp"
#include "refhost/value_check.hpp"
#include "refhost/whole_number.hpp"

namespace veltra {
namespace {

using host::Variant;
using What = refhost::TypeMismatch::What;
namespace kind = refhost::kind;

// Only the kind code and the byte size are set; limits, entries, bit masks and the index list stay
// at their defaults, so a type made here is checked for kind and size alone.
refhost::VariableTypeState Type(std::int32_t typeKind, std::int16_t size) {
    refhost::VariableTypeState type;
    type.kind = typeKind;
    type.size = size;
    return type;
}

// Each pair becomes one numbered range: pair i fills minValues[i] and maxValues[i], both as R8. A
// missing bound leaves that side unset, so {{nullopt, 9999}} makes range 0 open below with only a
// maximum.
refhost::VariableTypeState Limited(std::int32_t typeKind, std::int16_t size,
                                   std::vector<std::pair<std::optional<double>, std::optional<double>>> ranges) {
    auto type = Type(typeKind, size);
    for (std::int32_t range = 0; range < static_cast<std::int32_t>(ranges.size()); ++range) {
        const auto& [min, max] = ranges[static_cast<std::size_t>(range)];
        if (min) type.minValues[range] = Variant::R8(*min);
        if (max) type.maxValues[range] = Variant::R8(*max);
    }
    return type;
}

// An enumeration with no entries is built from an empty vector, and the table expects it to accept
// any value.
refhost::VariableTypeState Enumeration(std::vector<std::int32_t> entries) {
    auto type = Type(kind::kEnumerated, 1);
    for (std::int32_t entry : entries) type.enumValues.emplace_back(entry, std::make_shared<refhost::EnumValue>());
    return type;
}

// The masks are the defined bits; a mismatch reports their union as knownBits, e.g. 0x01|0x04|0x40
// = 0x45.
refhost::VariableTypeState Bits(std::vector<std::int32_t> masks) {
    auto type = Type(kind::kBitEnumerated, 1);
    for (std::int32_t mask : masks) type.bitEnumValues.emplace_back(mask, std::make_shared<refhost::BitEnumValue>());
    return type;
}

// The list holds each index as I2, while the cases pass I4 values and still match. A plain kIndex
// type from Type has no list, and then every value is NoIndex.
refhost::VariableTypeState Index(std::vector<std::int16_t> indices) {
    auto type = Type(kind::kIndex, 2);
    auto list = std::make_shared<refhost::ValueList>();
    for (std::int16_t index : indices) list->Add(Variant::I2(index));
    type.indexValues = list;
    return type;
}

// Each case names the first mismatch the check reports, so the order of checks shows in the table.
// Text against number comes first. Then the whole-number test for integer, unsigned and kindless
// types, where NaN also fails. Then enumeration entries, bits, index and limits, and size last. At
// size 1, 300 against limits 0 to 25 gives AboveLimits, not BeyondSize.
TEST(ValueCheckTest, FindsTheFirstThingWrongInItsOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        refhost::VariableTypeState type;
        Variant value;
        std::optional<What> expected;
    };
    const std::vector<Case> cases = {
        {"a text", Type(kind::kAscii, 8), Variant::Str("FT-101"), std::nullopt},
        {"a number for a text", Type(kind::kPackedAscii, 6), Variant::I2(1), What::ExpectsText},
        {"a text for a number", Type(kind::kFloat, 4), Variant::Str("1"), What::ExpectsNumber},
        {"empty for a number", Type(kind::kUnsigned, 1), Variant::Empty(), What::ExpectsNumber},
        {"a fraction for an integer", Type(kind::kInteger, 2), Variant::R8(1.5), What::ExpectsWhole},
        {"NaN for an unsigned", Type(kind::kUnsigned, 1), Variant::R8(nan), What::ExpectsWhole},
        {"a fraction for a type without a kind", refhost::VariableTypeState{}, Variant::R4(0.5f), What::ExpectsWhole},
        {"a fraction for a float", Type(kind::kFloat, 4), Variant::R4(0.5f), std::nullopt},
        {"an entry", Enumeration({1, 3}), Variant::I2(3), std::nullopt},
        {"no entry", Enumeration({1, 3}), Variant::I2(2), What::NoEntry},
        {"any value of an enumeration without entries", Enumeration({}), Variant::I2(2), std::nullopt},
        {"defined bits", Bits({0x01, 0x04}), Variant::I2(0x05), std::nullopt},
        {"a bit outside", Bits({0x01, 0x04}), Variant::I2(0x02), What::BitsOutside},
        {"negative bits", Bits({0x01}), Variant::I2(-1), What::BitsOutside},
        {"an index", Index({1, 5}), Variant::I4(5), std::nullopt},
        {"no index", Index({1, 5}), Variant::I4(2), What::NoIndex},
        {"an index without a list", Type(kind::kIndex, 2), Variant::I4(0), What::NoIndex},
        {"within the second range", Limited(kind::kFloat, 4, {{0, 1}, {10, 20}}), Variant::R8(15), std::nullopt},
        {"between the ranges", Limited(kind::kFloat, 4, {{0, 1}, {10, 20}}), Variant::R8(5), What::AboveLimits},
        {"above every range", Limited(kind::kFloat, 4, {{0, 1}, {10, 20}}), Variant::R8(25), What::AboveLimits},
        {"below every range", Limited(kind::kFloat, 4, {{0, 1}, {10, 20}}), Variant::R8(-1), What::BelowLimits},
        {"a range open below", Limited(kind::kFloat, 4, {{std::nullopt, 9999}}), Variant::R8(-1e30), std::nullopt},
        {"above a range open below", Limited(kind::kFloat, 4, {{std::nullopt, 9999}}), Variant::R8(1e4),
         What::AboveLimits},
        {"NaN against limits", Limited(kind::kFloat, 4, {{0, 25}}), Variant::R8(nan), What::NaNLimits},
        {"NaN for a float without limits", Type(kind::kFloat, 4), Variant::R8(nan), std::nullopt},
        {"limits come before the size", Limited(kind::kInteger, 1, {{0, 25}}), Variant::I2(300), What::AboveLimits},
        {"beyond a signed byte", Type(kind::kInteger, 1), Variant::I2(128), What::BeyondSize},
        {"the lowest signed byte", Type(kind::kInteger, 1), Variant::I2(-128), std::nullopt},
        {"beyond four unsigned bytes", Type(kind::kUnsigned, 4), Variant::R8(4294967296.0), What::BeyondSize},
        {"beyond a single float", Type(kind::kFloat, 4), Variant::R8(1e308), What::BeyondSize},
        {"infinity for a double", Type(kind::kFloat, 8), Variant::R8(std::numeric_limits<double>::infinity()), std::nullopt},
    };
    // Only the What code is compared; the case's text labels a failing row so one loop covers
    // every case.
    for (const auto& c : cases) {
        const auto mismatch = refhost::CheckAgainstType(c.type, c.value);
        // Mapping the mismatch to an optional What lets "no mismatch" and "this mismatch" share
        // one comparison.
        EXPECT_EQ(mismatch ? std::optional(mismatch->what) : std::nullopt, c.expected) << c.what;
    }
}

TEST(ValueCheckTest, SaysWhatTheCallerWordsItsAnswerWith) {
    const auto bits = refhost::CheckAgainstType(Bits({0x01, 0x04, 0x40}), Variant::I2(0x02));
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->knownBits, 0x45);

    // For a size mismatch the answer carries the range the size holds, as R8: two unsigned bytes
    // hold 0 to 65535, so 65536 is one past.
    const auto size = refhost::CheckAgainstType(Type(kind::kUnsigned, 2), Variant::I4(65536));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->lowest, Variant::R8(0));
    EXPECT_EQ(size->highest, Variant::R8(65535));
}

// The narrowest variant is I2 for -32768..32767, I4 for the rest of the 32-bit range, and R8
// beyond it, checked on both sides of each bound.
TEST(WholeNumberTest, TheNarrowestVariantThatHoldsIt) {
    EXPECT_EQ(refhost::WholeNumber(-32768), Variant::I2(-32768));
    EXPECT_EQ(refhost::WholeNumber(32767), Variant::I2(32767));
    EXPECT_EQ(refhost::WholeNumber(32768), Variant::I4(32768));
    EXPECT_EQ(refhost::WholeNumber(-32769), Variant::I4(-32769));
    EXPECT_EQ(refhost::WholeNumber(2147483647), Variant::I4(2147483647));
    EXPECT_EQ(refhost::WholeNumber(2147483648), Variant::R8(2147483648.0));
    EXPECT_EQ(refhost::WholeNumber(-2147483649), Variant::R8(-2147483649.0));
}

}  // namespace
}  // namespace veltra
