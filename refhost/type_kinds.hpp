// The kinds of type descriptor, as the host codes a variable's type.
#pragma once

#include <cstdint>

namespace veltra::refhost::kind {

inline constexpr std::int32_t kFloat = 0;
inline constexpr std::int32_t kInteger = 2;
inline constexpr std::int32_t kUnsigned = 3;
inline constexpr std::int32_t kEnumerated = 4;
inline constexpr std::int32_t kBitEnumerated = 5;
inline constexpr std::int32_t kIndex = 6;
inline constexpr std::int32_t kAscii = 7;
inline constexpr std::int32_t kPackedAscii = 8;
inline constexpr std::int32_t kDate = 11;

}  // namespace veltra::refhost::kind
