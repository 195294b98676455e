// What differs between two configurations of the description: the values of
// the variables that configure the device. Measured values and the device's
// status (the variables the description puts in its dynamic class), and the
// device's own identity (device_id), are not compared.
//
//   store::Comparison compare;                  // the description's variables, computed once
//   for (const auto& difference : compare(a, b)) ...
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

// Numbers compare by value (I2 5 equals I4 5); a single-precision number
// equals a double that rounds to it; NaN equals NaN.
bool SameValue(const host::Variant& a, const host::Variant& b);

class Comparison {
public:
    // Computes which variables configure the device, once (a device of the
    // description is registered for it).
    Comparison();

    // In registration order; variables the description does not have come
    // last, by name.
    std::vector<Difference> operator()(const Configuration& a, const Configuration& b) const;

private:
    std::vector<std::string> compared_;  // registration order
    std::vector<std::string> known_;     // every variable of the description, sorted
};

// Comparison()(a, b), for one comparison.
std::vector<Difference> Compare(const Configuration& a, const Configuration& b);

}  // namespace veltra::store
