// Clearing the flags of an item before its attribute procedure sets the ones
// that hold, so a repeated computation gives the same result. Each takes the
// call's context like every procedure of the model, and does not use it.
#pragma once

#include <cstdint>

#include "common/host_context.hpp"
#include "host/types.hpp"

namespace veltra {

// Class codes of a variable, 0 to 12, and of a method, 0 to 10.
inline constexpr std::int32_t kVariableClassCodes = 13;
inline constexpr std::int32_t kMethodClassCodes = 11;
// Handling codes of a variable.
inline constexpr std::int32_t kHandlingWrite = 0;
inline constexpr std::int32_t kHandlingRead = 1;

// Every class code set False, ascending.
void ResetVariableClasses(const HostContext& context, host::IVariableClassSet& classes);
// Write, then read, set False.
void ResetVariableHandling(const HostContext& context, host::IDevVariable& variable);
// Every method class code set False, ascending.
void ResetMethodClasses(const HostContext& context, host::IMethodClassSet& classes);

}  // namespace veltra
