// The measured volume flow, the system parameters and units, and the process
// parameters (low-flow cut-off, empty-pipe detection, electrode cleaning), as
// rows in registration order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/conditions.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/shared.hpp"
#include "variables/model.hpp"
#include "variables/unit_tables.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables::catalogue {

// The group's own texts, conditions and entry lists; a namespace of their own
// keeps them apart from the other groups' files.
namespace measurement {

using cond::var;

// ---- texts several rows share ------------------------------------------------------

using shared::kOff;
using shared::kOn;
// The measured value's label, and what the low-flow cut-off may act on.
using shared::kVolumeFlow;

// Constant unit of the four read-only pipe-adjustment coefficients (EPD empty and full, OED empty
// and full) and of system damping, all of them values without a physical unit. Like the other unit
// texts in this group, it carries only an English tag.
inline constexpr std::string_view kNoUnit = "|en|";
// Shared by EPD response time (1 to 100), ECC duration (0.01 to 30) and ECC recovery time (1 to
// 600).
inline constexpr std::string_view kSeconds = "|en|s";
// Shared by the EPD period (2 to 10) and the integration time (3.3 to 65).
inline constexpr std::string_view kMilliseconds = "|en|ms";

using shared::kUpdateNotice;
// Before an edit, IsRelSymmetry works out from the status output whether
// symmetric measuring may be offered.
inline constexpr Actions kAskRelSymmetry{.preEdit = {"IsRelSymmetry"}};

// ---- conditions of the entries -------------------------------------------------------

// Symmetric measuring may be chosen (worked out by IsRelSymmetry).
inline constexpr auto kRelSymmetryAvailable = var("is_RelSymmetry") == 1;
// The sensor has electrodes for empty-pipe detection.
inline constexpr auto kSensorHasEpd = var("SENSPARAEPD") != 0;
// The electrode-cleaning option is installed.
inline constexpr auto kCleaningInstalled = var("VERSIONINFOFCHIPECC") == 1;
using shared::kAdministratorAccess;

// ---- entries ---------------------------------------------------------------------------

inline constexpr EnumStep kSysParaInstalledDirectionEntries[] = {
    Entry(0, "|en|NORMAL FORWARD|de|NORMAL|fr|NORMAL POSITIF|it|NORMALE AVANTI"),
    Entry(1, "|en|INVERS REVERSE|de|INVERS RÜCKW.|fr|INVERSENEGATIF|it|INVERSOINDIETRO"),
};

// STANDARD is always offered. If(kRelSymmetryAvailable, 1) guards only the next entry, so SYMMETRY
// appears only while is_RelSymmetry equals 1. That value comes from IsRelSymmetry, which the
// measuring-mode row runs before an edit through kAskRelSymmetry, so the choice is judged against
// the status output at edit time. For example, with is_RelSymmetry at 0 the list holds STANDARD
// alone. The empty-pipe list uses the same one-entry guard twice: values 1 and 3 each test the
// sensor, while value 2 (OED) is never guarded.
inline constexpr EnumStep kSysParaMeasuringModeEntries[] = {
    Entry(0, "|en|STANDARD|de|STANDARD|fr|STANDARD|it|STANDARD"),
    If(kRelSymmetryAvailable, 1),
    Entry(1, "|en|SYMMETRY|de|SYMMETRIE|fr|SYMETRIQUE|it|SIMMETRICO"),
};

using shared::kOffOnEntries;

// Only English texts here, and neither entry is guarded, so both units are always offered. In
// every list shown, the argument of the row's Enumeration equals the highest entry value: 1 here,
// 3 for empty-pipe detection, 2 for electrode cleaning and 4 for the pipe adjustments, where a
// single If with count 2 covers values 1 and 2 and leaves the OED adjustments 3 and 4 unguarded.
inline constexpr EnumStep kSysUnitNominalDiameterEntries[] = {
    Entry(0, "|en|MILLIMETER"),
    Entry(1, "|en|INCH"),
};

// This is a reference, so the low-flow assignment row reads the shared::kOffVolumeFlowEntries
// array itself, and any change there reaches this row. The on-value row (0 to 1e21, in the
// volume-flow unit) and the off-value row (0 to 100 %) both take their validity from
// rules::kLowFlowCutoffAssigned.
inline constexpr auto& kProcParaAssignLowFlowEntries = shared::kOffVolumeFlowEntries;

// Each conditional value tests the sensor again where it stands.
inline constexpr EnumStep kProcParaEpdEntries[] = {
    Entry(0, kOff),
    If(kSensorHasEpd, 1),
    Entry(1, "|en|ON SPECIAL|de|ON SPECIAL|fr|ON SPECIAL|it|ON SPECIAL"),
    Entry(2, "|en|OED|de|OED|fr|OED|it|OED"),
    If(kSensorHasEpd, 1),
    Entry(3, "|en|ON STANDARD|de|ON STANDARD|fr|ON STANDARD|it|ON STANDARD"),
};

// OFF is always offered. ON needs the cleaning option (VERSIONINFOFCHIPECC equal to 1), and
// COATING needs administrator access. The two guards are independent, and each covers one entry.
// For example, with no cleaning option but with administrator access the list is OFF, COATING;
// with the option but without administrator access it is OFF, ON. The duration, recovery and cycle
// rows (cycle 30 to 10800 min) take their validity from rules::kElectrodeCleaningOn.
inline constexpr EnumStep kProcParaEccEntries[] = {
    Entry(0, kOff),
    If(kCleaningInstalled, 1),
    Entry(1, kOn),
    If(kAdministratorAccess, 1),
    Entry(2, "|en|COATING|de|BELAG|fr|COATING|it|COATING"),
};

// One test covers both pipe adjustments.
inline constexpr EnumStep kProcParaEpdAdjEntries[] = {
    Entry(0, kOff),
    If(kSensorHasEpd, 2),
    Entry(1, "|en|FULL PIPE ADJUST|de|VOLLROHRABGLEICH|fr|REGLAGE PLEIN|it|CALIB.TUBO PIENO"),
    Entry(2, "|en|EMPTY PIPE ADJ.|de|LEERROHRABGLEICH|fr|REGLAGE VIDE|it|TARAT.TUBO VUOTO"),
    Entry(3, "|en|OED FULL ADJUST|de|OED FULL ADJUST|fr|OED FULL ADJUST|it|OED FULL ADJUST"),
    Entry(4, "|en|OED EMPTY ADJ.|de|OED EMPTY ADJ.|fr|OED EMPTY ADJ.|it|OED EMPTY ADJ."),
};

// ---- types ---------------------------------------------------------------------------


}  // namespace measurement

// ---- the rows --------------------------------------------------------------------------

inline constexpr std::array<VariableRow, 24> kMeasurementVariables = [] {
    using namespace measurement;
    using enum Handling;
    // The braced list holds exactly 24 rows, matching the array size. Fewer rows would compile and
    // leave default rows at the end; more would fail to compile. The immediately invoked constexpr
    // lambda builds the table at compile time and keeps both using-directives inside its body. The
    // measured value and the low-flow on-value take their unit from the current SYSUNITVOLFLOW
    // value through units::kVolumeFlow, the same table that lists that unit row's choices, so both
    // follow the chosen volume-flow unit. The four coefficient rows are ReadOnly and valid under
    // rules::kServiceOrUpload.
    return std::array<VariableRow, 24>{{
        // Measured value
        {.name = "MEASVARVOLFLOW",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kVolumeFlow,
         .handling = ReadOnly,
         .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
         .type = FloatType("7.6f", Num(-1e21), Num(1e21))},

        // Process parameters
        {.name = "PROCPARAASSIGNLOWFLOW",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ASSIGN LF-CUTOFF|de|ZUORD.SCHLEICHM.|fr|AFFEC.DEBI.FUITE|it|ASS.TAG.BAS.POR.",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(1),
         .entries = {.steps = kProcParaAssignLowFlowEntries}},
        {.name = "PROCPARALOWFLOWCUTONVAL",
         .validity = rules::kLowFlowCutoffAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ON-VAL.LF-CUTOFF|de|EINPKT SCHLEICHM|fr|VAL.ON.DEBI.FUIT|it|VAL.ECC.T.B.POR.",
         .handling = Unlocked,
         .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
         .type = FloatType("7.6f", Num(0), Num(1e21))},
        {.name = "PROCPARALOWFLOWCUTHYST",
         .validity = rules::kLowFlowCutoffAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|OFFVAL.LF-CUTOFF|de|AUSPKT SCHLEICHM|fr|VAL.OFF DEBI.FUI|it|VAL.DISEC.T.B.P.",
         .handling = Unlocked,
         .unit = ConstantUnit("|en|%"),
         .type = FloatType("4.0f", Num(0), Num(100))},
        {.name = "PROCPARAEPD",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|EMPTY PIPE DET.|de|MESSSTOFFUEBERW.|fr|DET.PRES.PRODUIT|it|RILEV.TUBO VUOTO",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(3),
         .entries = {.steps = kProcParaEpdEntries}},
        {.name = "PROCPARAEPDEMPTYADJUST",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|EMPTY PIPE COEF.|de|LEERROHR WERT|fr|COEF.TUBE VIDE|it|COEFF.TUBO VUOTO",
         .handling = ReadOnly,
         .unit = ConstantUnit(kNoUnit),
         .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
        {.name = "PROCPARAEPDFULLADJUST",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|FULL PIPE COEF.|de|VOLLROHR WERT|fr|COEF.TUBE PLEIN|it|COEFF.TUBO PIENO",
         .handling = ReadOnly,
         .unit = ConstantUnit(kNoUnit),
         .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
        {.name = "PROCPARAEPDRESPONSETIME",
         .validity = rules::kEmptyPipeDetectionOn,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|EPD RESPONSETIME|de|MSÜ ANSPRECHZEIT|fr|TPS.REPONSE DPP|it|TEMPO RISP.TUB.V",
         .handling = Unlocked,
         .unit = ConstantUnit(kSeconds),
         .type = FloatType("7.6f", Num(1), Num(100))},
        {.name = "PROCPARAEPDTIME",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|EPD PERIOD|de|MSÜ PERIODE|fr|PERIODE DPP|it|PERIODO EPD",
         .handling = Unlocked,
         .unit = ConstantUnit(kMilliseconds),
         .type = FloatType("7.6f", Num(2), Num(10))},
        {.name = "PROCPARAOEDEMPTYADJUST",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|OED EMPTY VALUE|de|OED EMPTY VALUE|fr|OED EMPTY VALUE|it|OED EMPTY VALUE",
         .handling = ReadOnly,
         .unit = ConstantUnit(kNoUnit),
         .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
        {.name = "PROCPARAOEDFULLADJUST",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|OED FULL VALUE|de|OED FULL VALUE|fr|OED FULL VALUE|it|OED FULL VALUE",
         .handling = ReadOnly,
         .unit = ConstantUnit(kNoUnit),
         .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
        {.name = "PROCPARAECC",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ECC|de|ECC|fr|ECC|it|ECC PULIZIA ELET",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(2),
         .entries = {.steps = kProcParaEccEntries}},
        {.name = "PROCPARAECCDURATION",
         .validity = rules::kElectrodeCleaningOn,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ECC DURATION|de|ECC REINIG.DAUER|fr|TEMPS FONCT.ECC|it|DURATA CICLO ECC",
         .handling = Unlocked,
         .unit = ConstantUnit(kSeconds),
         .type = FloatType("7.6f", Num(0.01), Num(30))},
        {.name = "PROCPARAECCRECOVERY",
         .validity = rules::kElectrodeCleaningOn,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|RECOVERYTIME ECC|de|ECC ERHOLZEIT|fr|TEMPS RECOUVREN.|it|RIPRISTINO T ECC",
         .handling = Unlocked,
         .unit = ConstantUnit(kSeconds),
         .type = FloatType("7.6f", Num(1), Num(600))},
        {.name = "PROCPARAECCCYCLE",
         .validity = rules::kElectrodeCleaningOn,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|CYCLE ECC|de|ECC REINIG.ZYKL.|fr|CYCLE ECC|it|CYCLE ECC",
         .handling = Unlocked,
         .unit = ConstantUnit("|en|min"),
         .type = FloatType("7.6f", Num(30), Num(10800))},
        {.name = "PROCPARAEPDADJ",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|EPD ADJUSTMENT|de|MSÜ ABGLEICH|fr|REGLAGE DPP|it|CALIB.TUBO VUOTO",
         .handling = Unlocked,
         .type = Enumeration(4),
         .entries = {.steps = kProcParaEpdAdjEntries}},

        // System parameters
        {.name = "SYSPARAINSTALLEDDIRECTION",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|INSTL.DIR.SENSOR|de|EINBAURICHT.AUFN|fr|SENS INSTAL.CAPT|it|INST.DIR.SENSORE",
         .handling = Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kSysParaInstalledDirectionEntries}},
        {.name = "SYSPARAMEASURINGMODE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|MEASURING MODE|de|MESSMODUS|fr|MODE MESURE|it|MODO MISURA",
         .handling = Unlocked,
         .actions = kAskRelSymmetry,
         .type = Enumeration(1),
         .entries = {.steps = kSysParaMeasuringModeEntries}},
        {.name = "SYSPARAPOSITIVEZERORETURN",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|POS. ZERO RETURN|de|MESSWERTUNTERDR.|fr|BLOCAGE MESURE|it|SISTEMA InATTESA",
         .handling = Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kOffOnEntries}},
        {.name = "SYSPARASYSTEMDAMPING",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|SYSTEM DAMPING|de|SYSTEMDÄMPFUNG|fr|AMORTIS.SYSTEME|it|SMORZAM.SISTEMA",
         .handling = Unlocked,
         .unit = ConstantUnit(kNoUnit),
         .type = FloatType("5.0f", Num(0), Num(15))},
        {.name = "SYSPARAINTEGRATIONTIME",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|INTEGRATION TIME|de|INTEGRATIONSZEIT|fr|TEMPS INTEGRATI.|it|TEMPO INTEGRAZ.",
         .handling = Unlocked,
         .unit = ConstantUnit(kMilliseconds),
         .type = FloatType("7.6f", Num(3.3), Num(65))},

        // Units
        {.name = "SYSUNITVOLFLOW",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|UNIT VOLUME FLOW|de|EINHT.VOL.FLUSS|fr|UNITE DEBIT VOL.|it|UNITA  PORT.VOL",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(83),
         .entries = {.table = units::kVolumeFlow}},
        {.name = "SYSUNITVOL",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|UNIT VOLUME|de|EINHEIT VOLUMEN|fr|UNITE VOLUME|it|UNITA  VOLUME",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(20),
         .entries = {.table = units::kVolumeEntries}},
        {.name = "SYSUNITNOMINALDIAMETER",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|UNIT LENGTH|de|EINHEIT LÄNGE|fr|UNITE LONGUEUR|it|UNITA LUNGHEZZA",
         .handling = Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(1),
         .entries = {.steps = kSysUnitNominalDiameterEntries}},
    }};
}();

}  // namespace veltra::variables::catalogue
