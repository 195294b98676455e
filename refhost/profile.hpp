// The built-in device profile: a current value for every variable of a
// plausible device with all three optional modules fitted.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/variant.hpp"

namespace veltra::refhost {

// Name -> current value; a variable not listed has no value (EMPTY).
std::map<std::string, host::Variant, std::less<>> DeviceProfile();

}  // namespace veltra::refhost
