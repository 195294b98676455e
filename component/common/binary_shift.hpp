// Shifts of an integer variant within its own width, for generated code.
// Byte (UI1), integer (I2) and long (I4) values are shifted as the bit pattern
// of their width (two's complement for the signed ones) and keep their subtype.
#pragma once

#include <cstdint>

#include "host/variant.hpp"

namespace veltra::BinaryShift {

// Logical shift right: zeros enter from the left, so a negative value's sign
// bit moves down with the rest. A negative count shifts left by its magnitude
// (through LShift, whose name any error then carries). A count of 0 returns the
// value unchanged whatever its subtype; a count of at least the width gives 0.
// Any other subtype with a non-zero count throws host::Error(E_INVALIDARG,
// "BinaryShift.RShift", "wrong data type").
host::Variant RShift(const host::Variant& value, std::int32_t count);

// Shift left within the width: bits leaving the top are dropped, the bit that
// reaches the top becomes the sign bit. A negative count hands over to RShift.
// Otherwise as RShift, with the source "BinaryShift.LShift".
host::Variant LShift(const host::Variant& value, std::int32_t count);

}  // namespace veltra::BinaryShift
