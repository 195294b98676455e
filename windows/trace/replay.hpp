// The traced operations that the Linux and the Windows builds both run, on the
// built-in device profile: every Init operation, one whose host call fails,
// then every registered item's attribute operation and, for variables and
// methods, its validity operation.
// The text is the same on both platforms, byte for byte, when the component
// makes the same host calls.
#pragma once

#include <string>

namespace veltra::trace {

std::string Replay();

}  // namespace veltra::trace
