// A whole number as the host keeps it in a variant.
#pragma once

#include <cstdint>
#include <limits>

#include "host/variant.hpp"

namespace veltra::refhost {

// I2 where the number fits, I4 where it fits, else R8.
inline host::Variant WholeNumber(std::int64_t value) {
    if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        return host::Variant::I2(static_cast<std::int16_t>(value));
    }
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        return host::Variant::I4(static_cast<std::int32_t>(value));
    }
    return host::Variant::R8(static_cast<double>(value));
}

}  // namespace veltra::refhost
