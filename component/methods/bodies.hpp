// The bodies of the device's eighteen methods, in registration order: the
// locals each declares and its statements (bodies.cpp), run by the runtime
// of runtime.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "methods/runtime.hpp"

namespace veltra::methods {

// ---- what the bodies talk about --------------------------------------------------------

// The index variable through which commands 174 and 175 address a parameter.
inline constexpr std::string_view kParameterIndex = "varIdx11";

enum Parameter : std::int16_t {
    kParameterAccessCode = 1646,         // HMIACCESSCODE
    kParameterStateOfAccess = 1648,      // HMISTATELOCKING
    kParameterAccessCodeCounter = 1716,  // HMIACCESSCODECOUNTER
    kParameterTrimSelection = 2926,      // CURROUTPADJSEL
    kParameterTrimValue = 2927,          // CURROUTPADJVAL
};

enum Command : std::int32_t {
    kResetConfigChangedFlag = 38,
    kReadMemberOfArray = 174,   // transaction 1: the parameter at varIdx11
    kWriteMemberOfArray = 175,  // transaction 1: the parameter at varIdx11
};

// Transactions of commands 174 and 175: 1 (both) addresses the parameter at
// varIdx11; 5 and 6 (174 only) read fixed parameters into backups.
enum Transaction : std::int32_t {
    kByIndex = 1,
    kReadStateOfAccessBackup = 5,  // into HMISTATELOCKING_Backup
    kReadPrivateCodeBackup = 6,    // into HMIPRIVATECODE_Backup
};

// ---- locals -----------------------------------------------------------------------------

inline constexpr Local kStatusLocals[] = {Characters("status", 3)};
inline constexpr Local kTrimLocals[] = {Characters("status", 3), Characters("disp_string1", 60),
                                        Characters("disp_string2", 60), Integer("slen1", 60), Integer("slen2", 60)};
inline constexpr Local kReturnToNormalLocals[] = {Characters("disp_string1", 60), Integer("slen1", 60)};

// ---- statements -------------------------------------------------------------------------

// One parameter written to or read from the device through varIdx11.
template <Command C, Parameter P>
void ExchangeParameter(MethodRuntime& m) {
    m->AssignInt(kParameterIndex, P);
    m.SendCommandTrans(C, kByIndex);
}

void ReturnToNormal(MethodRuntime& m);
void SetLockingStateOffline(MethodRuntime& m);
void GiveUpdateNotice(MethodRuntime& m);
void CheckRelaySymmetry(MethodRuntime& m);
void CheckPulseFrequencyAssignment(MethodRuntime& m);
void TrimCurrentOutput(MethodRuntime& m);
void ResetConfigChangeFlag(MethodRuntime& m);
void ResetConfigChangedWithStatus(MethodRuntime& m);
void PreDownload(MethodRuntime& m);
void PostDownload(MethodRuntime& m);
void PreUpload(MethodRuntime& m);
void PostUpload(MethodRuntime& m);
void HeaderStatusUpdate(MethodRuntime& m);

// ---- rows -------------------------------------------------------------------------------

// clang-format off
inline constexpr std::array<MethodBodyRow, 18> kMethodBodies = {{
    {"return_to_normal",          kReturnToNormalLocals, &ReturnToNormal},
    {"set_locking_state_offline", {},                    &SetLockingStateOffline},
    {"give_update_notice",        {},                    &GiveUpdateNotice},
    {"send_HMIACCESSCODE",        {}, &ExchangeParameter<kWriteMemberOfArray, kParameterAccessCode>},
    {"rd_HMIACCESSCODE",          {}, &ExchangeParameter<kReadMemberOfArray, kParameterAccessCode>},
    {"rd_HMISTATELOCKING",        {}, &ExchangeParameter<kReadMemberOfArray, kParameterStateOfAccess>},
    {"rd_HMIACCESSCODECOUNTER",   {}, &ExchangeParameter<kReadMemberOfArray, kParameterAccessCodeCounter>},
    {"IsRelSymmetry",             kStatusLocals,         &CheckRelaySymmetry},
    {"IsPulseFreqAssign",         kStatusLocals,         &CheckPulseFrequencyAssignment},
    {"send_CURROUTPADJSEL",       {}, &ExchangeParameter<kWriteMemberOfArray, kParameterTrimSelection>},
    {"TrimmCurrOutp1",            kTrimLocals,           &TrimCurrentOutput},
    {"reset_config_change_flag",  {},                    &ResetConfigChangeFlag},
    {"__ZEMO__ResetCCFMethod",    kStatusLocals,         &ResetConfigChangedWithStatus},
    {"__ZEMO__pre_download",      {},                    &PreDownload},
    {"__ZEMO__post_download",     {},                    &PostDownload},
    {"__ZEMO__pre_upload",        {},                    &PreUpload},
    {"__ZEMO__post_upload",       {},                    &PostUpload},
    {"header_status_update",      {},                    &HeaderStatusUpdate},
}};
// clang-format on

constexpr bool LocalsFit() {
    for (const auto& body : kMethodBodies) {
        if (body.locals.size() > kMaxLocals) return false;
    }
    return true;
}
static_assert(LocalsFit(), "a body declares more locals than a run holds");

}  // namespace veltra::methods
