// Where the file that holds this component lies.
#pragma once

#include <string>

namespace veltra::entry {

// The folder of the file (shared library or program) that holds the component's
// code, without a trailing separator; asked of the system at each call.
std::string ModuleFolder();

}  // namespace veltra::entry
