// Codes with a meaning on this device: access levels, hardware-module presence
// and the variable class codes the evaluators set. Rows, conditions, the
// evaluator and the tools name them instead of spelling the numbers.
#pragma once

#include <cstdint>

#ifndef VELTRA_SERVICE_ACCESS_CODE
#error "VELTRA_SERVICE_ACCESS_CODE is a setting of the build (component/build_settings.cmake)"
#endif

namespace veltra::codes {

// HMISTATELOCKING: who may change what.
enum AccessLevel : std::int16_t {
    kLocked = 0,
    kCustomer = 1,
    kService = 2,
    kAdministrator = 3,
};

// The access code that opens service access. It is set when the component is
// built; no source spells it.
inline constexpr std::int32_t kServiceAccessCode = VELTRA_SERVICE_ACCESS_CODE;
static_assert(kServiceAccessCode >= 0 && kServiceAccessCode <= 9999, "an access code has four decimal digits");

// HWBLOCKTABLEENTRY2..4 hold the code of the module fitted in that slot, or
// kModuleNotFitted: the byte 0xFF, which the slots' signed one-byte type reads
// as -1, so conditions compare it as a byte (cond::Var::byte).
enum ModuleCode : std::int16_t {
    kPulseFrequencyOutputFitted = 68,  // HWBLOCKTABLEENTRY2
    kStatusOutputFitted = 72,          // HWBLOCKTABLEENTRY3
    kStatusInputFitted = 76,           // HWBLOCKTABLEENTRY4
    kModuleNotFitted = 255,
};

// The variable class codes the evaluators set True; the others are only cleared.
enum VariableClass : std::int8_t {
    kClassDeviceParameter = 2,
    kClassTransferFunction = 4,
    kClassProtocol = 7,
    kClassDeviceInformation = 8,
    kClassDynamic = 9,
    kClassDiagnostic = 10,
    kClassLocal = 12,
};

}  // namespace veltra::codes
