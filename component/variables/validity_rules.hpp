// The device's validity rules: a parameter applies only while its block is
// fitted, its output assigned, its simulation on, or at the access level that
// may see it. Each rule is written once and named from the catalogue rows.
#pragma once

#include "common/conditions.hpp"
#include "common/device_codes.hpp"
#include "variables/model.hpp"

namespace veltra::variables::rules {

using cond::var;

// The current output carries a measured value.
inline constexpr auto kCurrentOutputAssignedTest = var("CURROUTPASSIGN") != 0;
// The current output is assigned and its simulation on.
inline constexpr auto kCurrentOutputSimulatingTest =
    var("CURROUTPASSIGN") != 0 && var("CURROUTPSIMMODE") == 1;
// The current output is assigned; trim at service access or while uploading.
inline constexpr auto kCurrentOutputAdjustableTest =
    var("CURROUTPASSIGN") != 0 &&
    (var("HMISTATELOCKING") == codes::kService || var("upload_started") == 1);
// As above, with a trim point selected.
inline constexpr auto kCurrentOutputAdjustingTest =
    (var("CURROUTPASSIGN") != 0 && var("CURROUTPADJSEL") != 0) &&
    (var("HMISTATELOCKING") == codes::kService || var("upload_started") == 1);
// Any access but locked.
inline constexpr auto kNotLockedTest = !(var("HMISTATELOCKING") == codes::kLocked);
// A display line shows flow in percent.
inline constexpr auto kDisplayShowsPercentTest =
    (var("HMIASSIGNLINE") == 2 || var("HMIASSIGNLINE2") == 2) || var("HMIASSIGNLINE2") == 7;
// A display line shows flow, percent or a totalizer.
inline constexpr auto kDisplayShowsFormattedValueTest =
    (((var("HMIASSIGNLINE") >= 1 && var("HMIASSIGNLINE") <= 3) ||
      (var("HMIASSIGNLINE2") >= 1 && var("HMIASSIGNLINE2") <= 3)) ||
     var("HMIASSIGNLINE") == 29) ||
    var("HMIASSIGNLINE2") == 29;
// Service access or an upload in progress.
inline constexpr auto kServiceOrUploadTest =
    var("HMISTATELOCKING") == codes::kService || var("upload_started") == 1;
// Service or administrator access, or an upload.
inline constexpr auto kServiceAdministratorOrUploadTest =
    (var("HMISTATELOCKING") == codes::kService || var("upload_started") == 1) ||
    var("HMISTATELOCKING") == codes::kAdministrator;
// Service or administrator access.
inline constexpr auto kServiceOrAdministratorTest =
    var("HMISTATELOCKING") == codes::kService || var("HMISTATELOCKING") == codes::kAdministrator;
// Administrator access.
inline constexpr auto kAdministratorTest = var("HMISTATELOCKING") == codes::kAdministrator;
// Low-flow cut-off on volume flow.
inline constexpr auto kLowFlowCutoffAssignedTest = var("PROCPARAASSIGNLOWFLOW") == 1;
// Empty-pipe detection on.
inline constexpr auto kEmptyPipeDetectionOnTest = var("PROCPARAEPD") != 0;
// Electrode cleaning fitted and on.
inline constexpr auto kElectrodeCleaningOnTest = var("VERSIONINFOFCHIPECC") == 1 && var("PROCPARAECC") != 0;
// The pulse and frequency output is fitted.
inline constexpr auto kPulseFrequencyOutputFittedTest =
    var("HWBLOCKTABLEENTRY2") == codes::kPulseFrequencyOutputFitted;
// The pulse and frequency output works as a frequency output.
inline constexpr auto kFrequencyModeTest = var("PULSEFREQOUTPOPERATIONMODE") == 1;
// The frequency output is assigned.
inline constexpr auto kFrequencyOutputAssignedTest =
    var("FREQOUTPASSIGN") != 0 && var("PULSEFREQOUTPOPERATIONMODE") == 1;
// The frequency output's fail-safe mode uses the fail-safe level.
inline constexpr auto kFrequencyFailSafeLevelTest =
    (var("PULSEFREQOUTPOPERATIONMODE") == 1 && var("FREQOUTPASSIGN") != 0) &&
    var("FREQOUTPFAILSAFEMODE") == 1;
// The frequency output's simulation is on.
inline constexpr auto kFrequencyOutputSimulatingTest =
    (var("PULSEFREQOUTPOPERATIONMODE") == 1 && var("FREQOUTPASSIGN") != 0) && var("FREQOUTPSIMMODE") == 1;
// The pulse and frequency output works as a pulse output.
inline constexpr auto kPulseModeTest = var("PULSEFREQOUTPOPERATIONMODE") == 0;
// The pulse output is assigned.
inline constexpr auto kPulseOutputAssignedTest =
    var("PULSEOUTPASSIGN") != 0 && var("PULSEFREQOUTPOPERATIONMODE") == 0;
// Pulse simulation exists from I/O software 4 on.
inline constexpr auto kPulseSimulationAvailableTest =
    (var("VERSIONINFOIOSWREV") >= 4 && var("PULSEOUTPASSIGN") != 0) && var("PULSEFREQOUTPOPERATIONMODE") == 0;
// Pulse simulation counts down (not continuous).
inline constexpr auto kPulseSimulatingCountdownTest =
    ((var("VERSIONINFOIOSWREV") >= 4 && var("PULSEOUTPASSIGN") != 0) &&
     var("PULSEFREQOUTPOPERATIONMODE") == 0) &&
    var("PULSEOUTPSIMMODE") == 1;
// The status input is fitted.
inline constexpr auto kStatusInputFittedTest =
    var("HWBLOCKTABLEENTRY4") == codes::kStatusInputFitted;
// The status input is assigned.
inline constexpr auto kStatusInputAssignedTest = var("STATEINPASSIGN") != 0;
// The status input is assigned, but not to the test display.
inline constexpr auto kStatusInputSimulatableTest = var("STATEINPASSIGN") != 0 && var("STATEINPASSIGN") != 3;
// The status input's simulation is on.
inline constexpr auto kStatusInputSimulatingTest = var("STATEINPSIM") == 1 && var("STATEINPASSIGN") != 0;
// The status output is fitted.
inline constexpr auto kStatusOutputFittedTest =
    var("HWBLOCKTABLEENTRY3") == codes::kStatusOutputFitted;
// The status output signals flow direction or a flow limit.
inline constexpr auto kStatusOutputFlowDirectionOrLimitTest =
    var("STATERELOUTPASSIGN") == 6 || var("STATERELOUTPASSIGN") == 8;
// The status output signals a flow limit.
inline constexpr auto kStatusOutputFlowLimitTest = var("STATERELOUTPASSIGN") == 8;
// The status output is assigned.
inline constexpr auto kStatusOutputAssignedTest = var("STATERELOUTPASSIGN") != 0;
// The status output's simulation is on.
inline constexpr auto kStatusOutputSimulatingTest =
    var("STATERELOUTPSIMMODE") == 1 && var("STATERELOUTPASSIGN") != 0;
// The nominal diameter is given in millimetres.
inline constexpr auto kDiameterInMillimetresTest = var("SYSUNITNOMINALDIAMETER") == 0;
// The nominal diameter is given in inches.
inline constexpr auto kDiameterInInchesTest = var("SYSUNITNOMINALDIAMETER") == 1;
// A system error is assigned.
inline constexpr auto kSystemErrorAssignedTest = var("SUPERVISIONASSIGNSYSERROR") != 0;
// A process error is assigned.
inline constexpr auto kProcessErrorAssignedTest = var("SUPERVISIONASSIGNPROCERROR") != 0;
// The measurand simulated is volume flow.
inline constexpr auto kSimulatingVolumeFlowTest = var("SUPERVISIONSIMMEASVAR") == 1;
// Totalizer 1 is assigned.
inline constexpr auto kTotalizer1AssignedTest = var("TOTASSIGN1") != 0;
// Totalizer 2 is assigned.
inline constexpr auto kTotalizer2AssignedTest = var("TOTASSIGN2") != 0;
// Either totalizer is assigned.
inline constexpr auto kAnyTotalizerAssignedTest = var("TOTASSIGN1") != 0 || var("TOTASSIGN2") != 0;

// Guarded rules read their test only when the block is fitted.
inline constexpr Validity kCurrentOutputAssigned = ValidWhen(kCurrentOutputAssignedTest);
inline constexpr Validity kCurrentOutputSimulating = ValidWhen(kCurrentOutputSimulatingTest);
inline constexpr Validity kCurrentOutputAdjustable = ValidWhen(kCurrentOutputAdjustableTest);
inline constexpr Validity kCurrentOutputAdjusting = ValidWhen(kCurrentOutputAdjustingTest);
inline constexpr Validity kNotLocked = ValidWhen(kNotLockedTest);
inline constexpr Validity kDisplayShowsPercent = ValidWhen(kDisplayShowsPercentTest);
inline constexpr Validity kDisplayShowsFormattedValue = ValidWhen(kDisplayShowsFormattedValueTest);
inline constexpr Validity kServiceOrUpload = ValidWhen(kServiceOrUploadTest);
inline constexpr Validity kServiceAdministratorOrUpload = ValidWhen(kServiceAdministratorOrUploadTest);
inline constexpr Validity kAdministrator = ValidWhen(kAdministratorTest);
inline constexpr Validity kLowFlowCutoffAssigned = ValidWhen(kLowFlowCutoffAssignedTest);
inline constexpr Validity kEmptyPipeDetectionOn = ValidWhen(kEmptyPipeDetectionOnTest);
inline constexpr Validity kElectrodeCleaningOn = ValidWhen(kElectrodeCleaningOnTest);
inline constexpr Validity kPulseFrequencyOutputFitted = ValidWhen(kPulseFrequencyOutputFittedTest);
inline constexpr Validity kFrequencyMode = ValidOnlyIf(kPulseFrequencyOutputFittedTest, kFrequencyModeTest);
inline constexpr Validity kFrequencyOutputAssigned =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kFrequencyOutputAssignedTest);
inline constexpr Validity kFrequencyFailSafeLevel =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kFrequencyFailSafeLevelTest);
inline constexpr Validity kFrequencyOutputSimulating =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kFrequencyOutputSimulatingTest);
inline constexpr Validity kPulseMode = ValidOnlyIf(kPulseFrequencyOutputFittedTest, kPulseModeTest);
inline constexpr Validity kPulseOutputAssigned =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kPulseOutputAssignedTest);
inline constexpr Validity kPulseSimulationAvailable =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kPulseSimulationAvailableTest);
inline constexpr Validity kPulseSimulatingCountdown =
    ValidOnlyIf(kPulseFrequencyOutputFittedTest, kPulseSimulatingCountdownTest);
inline constexpr Validity kStatusInputFitted = ValidWhen(kStatusInputFittedTest);
inline constexpr Validity kStatusInputAssigned =
    ValidOnlyIf(kStatusInputFittedTest, kStatusInputAssignedTest);
inline constexpr Validity kStatusInputSimulatable =
    ValidOnlyIf(kStatusInputFittedTest, kStatusInputSimulatableTest);
inline constexpr Validity kStatusInputSimulating =
    ValidOnlyIf(kStatusInputFittedTest, kStatusInputSimulatingTest);
inline constexpr Validity kStatusOutputFitted = ValidWhen(kStatusOutputFittedTest);
inline constexpr Validity kStatusOutputFlowDirectionOrLimit =
    ValidOnlyIf(kStatusOutputFittedTest, kStatusOutputFlowDirectionOrLimitTest);
inline constexpr Validity kStatusOutputFlowLimit =
    ValidOnlyIf(kStatusOutputFittedTest, kStatusOutputFlowLimitTest);
inline constexpr Validity kStatusOutputAssigned =
    ValidOnlyIf(kStatusOutputFittedTest, kStatusOutputAssignedTest);
inline constexpr Validity kStatusOutputSimulating =
    ValidOnlyIf(kStatusOutputFittedTest, kStatusOutputSimulatingTest);
inline constexpr Validity kDiameterInMillimetres = ValidWhen(kDiameterInMillimetresTest);
inline constexpr Validity kDiameterInInches = ValidWhen(kDiameterInInchesTest);
inline constexpr Validity kSystemErrorAssigned = ValidWhen(kSystemErrorAssignedTest);
inline constexpr Validity kProcessErrorAssigned = ValidWhen(kProcessErrorAssignedTest);
inline constexpr Validity kSimulatingVolumeFlow = ValidWhen(kSimulatingVolumeFlowTest);
inline constexpr Validity kTotalizer1Assigned = ValidWhen(kTotalizer1AssignedTest);
inline constexpr Validity kTotalizer2Assigned = ValidWhen(kTotalizer2AssignedTest);
inline constexpr Validity kAnyTotalizerAssigned = ValidWhen(kAnyTotalizerAssignedTest);

}  // namespace veltra::variables::rules
