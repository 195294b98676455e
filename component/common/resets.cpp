/*
 * Clears an item's flags through the host interfaces, one host call per class code or handling
 * code, so that every flag starts False before the attribute procedure sets any.
 */
#include "common/resets.hpp"

namespace veltra {

void ResetVariableClasses(const HostContext&, host::IVariableClassSet& classes) {
    for (std::int32_t code = 0; code < kVariableClassCodes; ++code) classes.Item(code, false);
}

void ResetVariableHandling(const HostContext&, host::IDevVariable& variable) {
    variable.Handling(kHandlingWrite, false);
    variable.Handling(kHandlingRead, false);
}

void ResetMethodClasses(const HostContext&, host::IMethodClassSet& classes) {
    for (std::int32_t code = 0; code < kMethodClassCodes; ++code) classes.Item(code, false);
}

}  // namespace veltra
