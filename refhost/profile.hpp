// The built-in device profile: the current value of each variable in a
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
