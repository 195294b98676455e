// What differs between two configurations of the description: the values of
// the variables that configure the device. Measured values and the device's
// status (the description's dynamic variables), and the device's own
// identity (device_id), are not compared.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/variant.hpp"
#include "store/store.hpp"

namespace veltra::store {

struct Difference {
    std::string variable;
    std::optional<host::Variant> a;  // none: the variable is not in A
    std::optional<host::Variant> b;
};

// In registration order. Numbers compare by value (I2 5 equals I4 5); a
// single-precision number equals its double when the double rounds to it.
std::vector<Difference> Compare(const Configuration& a, const Configuration& b);

}  // namespace veltra::store
