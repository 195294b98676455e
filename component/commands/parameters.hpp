// The device's own parameters share one address space: a parameter index of
// 16 bits and a sub-index of 8 bits. Each sub-index is a parameter array whose
// element index is the parameter index, carried on the wire by the array's
// index variable; read_member_of_array reads sub-index s with transaction s,
// write_member_of_array writes sub-index 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/identity.hpp"
#include "common/references.hpp"

namespace veltra::commands {

struct SubIndexAddress {
    std::uint8_t subIndex;
    std::string_view indexVariable;
    std::string_view array;
    // The report when the index variable names no element of the array, as
    // command 174's transaction of this sub-index gives it.
    std::string_view readNothingText;
};

namespace texts {
inline constexpr auto kSubIndex1ReadNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 654, 27, refs::kEvaluatesToNothing);
inline constexpr auto kSubIndex2ReadNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 672, 27, refs::kEvaluatesToNothing);
inline constexpr auto kSubIndex3ReadNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 690, 27, refs::kEvaluatesToNothing);
inline constexpr auto kSubIndex4ReadNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 708, 27, refs::kEvaluatesToNothing);
// Command 175 resolves the element twice, once in its request and once in its reply.
inline constexpr auto kWriteRequestNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 768, 27, refs::kEvaluatesToNothing);
inline constexpr auto kWriteReplyNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 777, 27, refs::kEvaluatesToNothing);
}  // namespace texts

inline constexpr std::array<SubIndexAddress, 4> kSubIndices = {{
    {1, "varIdx11", "arrVarParams1SubIdx1", texts::kSubIndex1ReadNothing},
    {2, "varIdx12", "arrVarParams1SubIdx2", texts::kSubIndex2ReadNothing},
    {3, "varIdx13", "arrVarParams1SubIdx3", texts::kSubIndex3ReadNothing},
    {4, "varIdx14", "arrVarParams1SubIdx4", texts::kSubIndex4ReadNothing},
}};

// Parameter indices of sub-index 1 that the methods and the fixed transactions
// of read_member_of_array address.
namespace parameter {
inline constexpr std::uint16_t kAccessCode = 1646;           // HMIACCESSCODE
inline constexpr std::uint16_t kPrivateCode = 1647;          // HMIPRIVATECODE
inline constexpr std::uint16_t kStateLocking = 1648;         // HMISTATELOCKING
inline constexpr std::uint16_t kAccessCodeCounter = 1716;    // HMIACCESSCODECOUNTER
inline constexpr std::uint16_t kCurrentAdjustSelect = 2926;  // CURROUTPADJSEL
inline constexpr std::uint16_t kCurrentAdjustValue = 2927;   // CURROUTPADJVAL
}  // namespace parameter

// A parameter index on the wire: most significant byte first.
constexpr std::uint8_t HighByte(std::uint16_t index) { return static_cast<std::uint8_t>(index >> 8); }
constexpr std::uint8_t LowByte(std::uint16_t index) { return static_cast<std::uint8_t>(index & 0xFF); }

}  // namespace veltra::commands
