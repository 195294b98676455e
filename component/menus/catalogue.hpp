// The device's 65 menus in registration order: the navigation trees, the
// parameter group menus, their offline twins (derived from the online menus
// by their differences), and the lists and dedicated views the host shows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/conditions.hpp"
#include "common/device_codes.hpp"
#include "common/identity.hpp"
#include "common/references.hpp"
#include "menus/menus.hpp"
#include "registration/item_names.hpp"

namespace veltra::menus {

// ---- conditions -----------------------------------------------------------------------

using cond::var;

// Every optional module slot holds a module: the parameter menus need all three.
// An empty slot holds the byte 0xFF, which a host reads as -1 or holds as 255.
inline constexpr auto kAllModulesFitted = var("HWBLOCKTABLEENTRY2").byte() != codes::kModuleNotFitted &&
                                          var("HWBLOCKTABLEENTRY3").byte() != codes::kModuleNotFitted &&
                                          var("HWBLOCKTABLEENTRY4").byte() != codes::kModuleNotFitted;
// The three module tests below each compare one slot's hardware table entry with the code of one
// particular module, and each guards that module's submenu in kGroupSelectionEntries. Unlike
// kAllModulesFitted, they compare the variable itself and not its byte().
inline constexpr auto kPulseFrequencyOutputFitted =
    var("HWBLOCKTABLEENTRY2") == codes::kPulseFrequencyOutputFitted;
// Slot 3 holding the status output module; guards stateRelOutpBlock6_Menu.
inline constexpr auto kStatusOutputFitted = var("HWBLOCKTABLEENTRY3") == codes::kStatusOutputFitted;
// Slot 4 holding the status input module; guards stateInpBlock6_Menu.
inline constexpr auto kStatusInputFitted = var("HWBLOCKTABLEENTRY4") == codes::kStatusInputFitted;
// True when either totalizer has a nonzero assignment. With both TOTASSIGN1 and TOTASSIGN2 at 0,
// the totalizer handling menu is left out of the group selection.
inline constexpr auto kTotalizerAssigned = var("TOTASSIGN1") != 0 || var("TOTASSIGN2") != 0;
// Only the service and administrator locking states show the service menu; any other
// HMISTATELOCKING value hides it.
inline constexpr auto kServiceAccess =
    var("HMISTATELOCKING") == codes::kService || var("HMISTATELOCKING") == codes::kAdministrator;
// A nonzero current output assignment shows the current output simulation submenu in
// menu_Simulation.
inline constexpr auto kCurrentOutputAssigned = var("CURROUTPASSIGN") != 0;

// ---- the dynamic variables' values in the root menus ------------------------------------

// The digital value of dynamic variable `element`, its reference errors told at
// source line `Line`, column 28. (Composed in a function: clang does not
// evaluate the texts as a variable template's own initializer.)
template <int Line>
consteval auto DigitalValueNothing() {
    return refs::ReferenceErrorText(identity::kDeviceSourcePath, Line, 28, refs::kEvaluatesToNothing);
}
template <int Line>
consteval auto DigitalValueNotShowable() {
    // The same position with the kMustBeMenuEntry error, for a value that cannot be shown as a
    // menu entry.
    return refs::ReferenceErrorText(identity::kDeviceSourcePath, Line, 28, refs::kMustBeMenuEntry);
}
// One constant per line number, so each root menu site gets its own pair of texts from a single
// evaluation of the functions above.
template <int Line>
inline constexpr auto kDigitalValueNothing = DigitalValueNothing<Line>();
template <int Line>
inline constexpr auto kDigitalValueNotShowable = DigitalValueNotShowable<Line>();

// One site per pair of line and element: element Element of dynamic_variables, its DIGITAL_VALUE
// member, and the two error texts. Each instance of this inline variable template has one address,
// and DigitalValue takes that address.
template <int Line, std::int16_t Element>
inline constexpr ElementMemberSite kDigitalValueSite{.array = "dynamic_variables",
                                                     .index = Element,
                                                     .member = "DIGITAL_VALUE",
                                                     .nothingText = kDigitalValueNothing<Line>,
                                                     .kindText = kDigitalValueNotShowable<Line>};

template <int Line, std::int16_t Element>
constexpr MenuStep DigitalValue() {
    return Member(ElementMember{&kDigitalValueSite<Line, Element>}, kDR);
}

// ---- navigation trees -------------------------------------------------------------------

// clang-format off

inline constexpr MenuStep kRootEntries[] = {
    OnlyIf(kAllModulesFitted), Submenu("MainMenuVeltra50_Menu"),
    Submenu("DeviceData_Menu"),
    Submenu("flow_root_hart"),
    DigitalValue<4253, 1>(),
    DigitalValue<4254, 2>(),
    Var("CURROUTPNOMINALCURR", kDR),
    Var("FREQOUTPNOMINALVAL", kDR),
};
// The offline root repeats the online root step for step, including its online submenus. Only the
// line numbers of the digital value errors differ: 4235 and 4236 instead of 4253 and 4254.
inline constexpr MenuStep kOfflineRootEntries[] = {
    OnlyIf(kAllModulesFitted), Submenu("MainMenuVeltra50_Menu"),
    Submenu("DeviceData_Menu"),
    Submenu("flow_root_hart"),
    DigitalValue<4235, 1>(),
    DigitalValue<4236, 2>(),
    Var("CURROUTPNOMINALCURR", kDR),
    Var("FREQOUTPNOMINALVAL", kDR),
};
// OnlyIf is a step of its own and applies to the step after it, here GroupSelection_Menu alone.
// DeviceData_Menu is shown whatever modules are fitted.
inline constexpr MenuStep kMainMenuEntries[] = {
    OnlyIf(kAllModulesFitted), Submenu("GroupSelection_Menu"),
    Submenu("DeviceData_Menu"),
};
// Written out by hand rather than derived: OfflineMenuDTM is an own menu, not a twin, so these
// submenu names must be kept equal to the twin names in kOfflineTwins.
inline constexpr MenuStep kOfflineMenuEntries[] = {
    OnlyIf(kAllModulesFitted), Submenu("GroupSelection_Menu_OFFLINE"),
    Submenu("DeviceData_Menu_OFFLINE"),
};
// All four entries carry kD. DeviceData_Menu_OFFLINE copies them unchanged, since its twin row
// lists no changes.
inline constexpr MenuStep kDeviceDataEntries[] = {
    Var("tag", kD), Var("descriptor", kD), Var("message", kD), Var("date", kD),
};
// GroupSelection_Menu_OFFLINE is derived from this list, and Change redirects each submenu to its
// own offline twin. Every submenu here therefore needs a row in kOfflineTwins, or compilation
// stops. The five guards are copied unchanged, so with 20 submenus and 5 guards the twin has 25
// steps.
inline constexpr MenuStep kGroupSelectionEntries[] = {
    Submenu("measVarBlock5_Menu"),
    Submenu("sysUnitBlock5_Menu"),
    Submenu("hmiBlock5_Menu"),
    Submenu("hmiBlock10_Menu"),
    Submenu("totBlock5_Menu"),
    Submenu("totBlock51_Menu"),
    OnlyIf(kTotalizerAssigned), Submenu("totBlock52_Menu"),
    Submenu("currOutpBlock7_Menu"),
    OnlyIf(kPulseFrequencyOutputFitted), Submenu("pulseFreqOutpBlock7_Menu"),
    OnlyIf(kStatusOutputFitted), Submenu("stateRelOutpBlock6_Menu"),
    OnlyIf(kStatusInputFitted), Submenu("stateInpBlock6_Menu"),
    Submenu("commBlock5_Menu"),
    Submenu("procParaBlock5_Menu"),
    Submenu("sysParaBlock5_Menu"),
    Submenu("sensParaBlock5_Menu"),
    Submenu("supervisionBlock5_Menu"),
    Submenu("supervisionBlock16_Menu"),
    Submenu("versionInfoBlock5_Menu"),
    Submenu("versionInfoBlock17_Menu"),
    OnlyIf(kServiceAccess), Submenu("serviceBlock34_Menu"),
};
// Has no offline twin. Only request_preambles carries a qualifier.
inline constexpr MenuStep kHartOutputEntries[] = {
    Var("polling_address"), Var("request_preambles", kD),
};
// The 25 transmitter-specific status variables, 0 to 24, each with kDR. menu_Diagnosis lists the
// same variables without qualifiers.
inline constexpr MenuStep kStatusEntries[] = {
    Var("xmtr_specific_status_0", kDR),  Var("xmtr_specific_status_1", kDR),  Var("xmtr_specific_status_2", kDR),
    Var("xmtr_specific_status_3", kDR),  Var("xmtr_specific_status_4", kDR),  Var("xmtr_specific_status_5", kDR),
    Var("xmtr_specific_status_6", kDR),  Var("xmtr_specific_status_7", kDR),  Var("xmtr_specific_status_8", kDR),
    Var("xmtr_specific_status_9", kDR),  Var("xmtr_specific_status_10", kDR), Var("xmtr_specific_status_11", kDR),
    Var("xmtr_specific_status_12", kDR), Var("xmtr_specific_status_13", kDR), Var("xmtr_specific_status_14", kDR),
    Var("xmtr_specific_status_15", kDR), Var("xmtr_specific_status_16", kDR), Var("xmtr_specific_status_17", kDR),
    Var("xmtr_specific_status_18", kDR), Var("xmtr_specific_status_19", kDR), Var("xmtr_specific_status_20", kDR),
    Var("xmtr_specific_status_21", kDR), Var("xmtr_specific_status_22", kDR), Var("xmtr_specific_status_23", kDR),
    Var("xmtr_specific_status_24", kDR),
};
inline constexpr MenuStep kRevisionEntries[] = {
    Var("universal_revision", kD), Var("transmitter_revision", kD), Var("software_revision", kD),
};

// ---- parameter groups ------------------------------------------------------------------

inline constexpr MenuStep kMeasuringValueEntries[] = {Var("MEASVARVOLFLOW")};
// Each parameter group menu in this section is the online side of one offline twin. Any name that
// a twin's without or readOnly list gives must remain an entry of its menu here, or CheckNamed
// stops compilation.
inline constexpr MenuStep kSystemUnitEntries[] = {
    Var("SYSUNITVOLFLOW"), Var("SYSUNITVOL"), Var("SYSUNITNOMINALDIAMETER"),
};
// Its twin drops HMIACCESSCODECOUNTER, so the offline operation menu keeps 4 of these 5 entries.
inline constexpr MenuStep kOperationEntries[] = {
    Var("HMILANGUAGE"), Var("HMIACCESSCODE_LOCAL"), Var("HMIPRIVATECODE"), Var("HMISTATELOCKING"),
    Var("HMIACCESSCODECOUNTER"),
};
// Its twin drops HMITST, keeping 7 of these 8 entries.
inline constexpr MenuStep kUserInterfaceEntries[] = {
    Var("HMIASSIGNLINE"), Var("HMIASSIGNLINE2"), Var("HMIHUNDREDPERCENTVAL"), Var("HMIFORMAT"),
    Var("HMIDAMPING"),    Var("HMILCDCONTRAST"), Var("HMILCDBACKLIGHT"),      Var("HMITST"),
};
// The twins of both totalizer menus drop only the reset entry (TOTRST1 or TOTRST2), keeping 7 of
// 8.
inline constexpr MenuStep kTotalizer1Entries[] = {
    Var("TOTASSIGN1"), Var("TOTSUM1"),       Var("TOTOVERFLOW1"),  Var("TOTUNITVOL1"),
    Var("TOTMODE1"),   Var("TOTRST1"),       Var("TOTSUMINVENT1"), Var("TOTOVERFLOWINVENT1"),
};
inline constexpr MenuStep kTotalizer2Entries[] = {
    Var("TOTASSIGN2"), Var("TOTSUM2"),       Var("TOTOVERFLOW2"),  Var("TOTUNITVOL2"),
    Var("TOTMODE2"),   Var("TOTRST2"),       Var("TOTSUMINVENT2"), Var("TOTOVERFLOWINVENT2"),
};
inline constexpr MenuStep kTotalizerHandlingEntries[] = {Var("TOTALLRST"), Var("TOTALLFAILSAFEMODE")};
// Its twin makes the simulation and adjustment entries read-only and appends PULSEOUTPSIMMODE and
// PULSEOUTPSIMVAL, so TwinSize gives 10 - 0 + 2 = 12 steps.
inline constexpr MenuStep kCurrentOutputEntries[] = {
    Var("CURROUTPASSIGN"),      Var("CURROUTPSPAN"),    Var("CURROUTPASSIGNEDVAL20MA"), Var("CURROUTPTIMECONST"),
    Var("CURROUTPFAILSAFEMODE"), Var("CURROUTPNOMINALCURR"), Var("CURROUTPSIMMODE"),    Var("CURROUTPSIMVAL"),
    Var("CURROUTPADJSEL"),      Var("CURROUTPADJVAL"),
};
// Its twin drops the two pulse simulation entries, which the current output twin appends, and
// makes the frequency simulation entries read-only: 18 - 2 = 16 steps.
inline constexpr MenuStep kPulseFrequencyOutputEntries[] = {
    Var("PULSEFREQOUTPOPERATIONMODE"), Var("FREQOUTPASSIGN"),      Var("FREQOUTPENDFREQ"),
    Var("FREQOUTPENDVAL"),             Var("FREQOUTPSIGNAL"),      Var("FREQOUTPTIMECONST"),
    Var("FREQOUTPFAILSAFEMODE"),       Var("FREQOUTPFAILSAFEVAL"), Var("FREQOUTPNOMINALVAL"),
    Var("FREQOUTPSIMMODE"),            Var("FREQOUTPSIMVAL"),      Var("PULSEOUTPASSIGN"),
    Var("PULSEOUTPVAL"),               Var("PULSEOUTPWIDTH"),      Var("PULSEOUTPSIGNAL"),
    Var("PULSEOUTPFAILSAFEMODE"),      Var("PULSEOUTPSIMMODE"),    Var("PULSEOUTPSIMVAL"),
};
// Its twin keeps all 7 entries and makes the two simulation entries read-only.
inline constexpr MenuStep kStatusOutputEntries[] = {
    Var("STATERELOUTPASSIGN"),    Var("STATERELOUTPVALON"),        Var("STATERELOUTPVALOFF"),
    Var("STATERELOUTPTIMECONST"), Var("STATERELOUTPNOMINALSTATE"), Var("STATERELOUTPSIMMODE"),
    Var("STATERELOUTPSIMVAL"),
};
// Its twin keeps all 5 entries and makes STATEINPSIM and STATEINPSIMVAL read-only.
inline constexpr MenuStep kStatusInputEntries[] = {
    Var("STATEINPASSIGN"), Var("STATEINPACTIVELEVEL"), Var("STATEINPMINPULSEWIDTH"), Var("STATEINPSIM"),
    Var("STATEINPSIMVAL"),
};
// Its twin drops tag and COMMHARTBUSADDRESS, keeping the other 4 entries, descriptor among them.
inline constexpr MenuStep kCommunicationEntries[] = {
    Var("tag"), Var("descriptor"), Var("COMMHARTBUSADDRESS"), Var("COMMHARTPROTOCOL"), Var("COMMHARTMANUFACTID"),
    Var("COMMHARTDEVICEID"),
};
// Its twin keeps all 15 entries, with only PROCPARAEPDADJ read-only.
inline constexpr MenuStep kProcessParameterEntries[] = {
    Var("PROCPARAASSIGNLOWFLOW"),   Var("PROCPARALOWFLOWCUTONVAL"), Var("PROCPARALOWFLOWCUTHYST"),
    Var("PROCPARAEPD"),             Var("PROCPARAEPDEMPTYADJUST"),  Var("PROCPARAEPDFULLADJUST"),
    Var("PROCPARAEPDRESPONSETIME"), Var("PROCPARAEPDTIME"),         Var("PROCPARAOEDEMPTYADJUST"),
    Var("PROCPARAOEDFULLADJUST"),   Var("PROCPARAECC"),             Var("PROCPARAECCDURATION"),
    Var("PROCPARAECCRECOVERY"),     Var("PROCPARAECCCYCLE"),        Var("PROCPARAEPDADJ"),
};
inline constexpr MenuStep kSystemParameterEntries[] = {
    Var("SYSPARAINSTALLEDDIRECTION"), Var("SYSPARAMEASURINGMODE"), Var("SYSPARAPOSITIVEZERORETURN"),
    Var("SYSPARASYSTEMDAMPING"),      Var("SYSPARAINTEGRATIONTIME"),
};
// Its twin sets allReadOnly, so Change marks all 10 entries read-only.
inline constexpr MenuStep kSensorDataEntries[] = {
    Var("SENSPARACALFACTORPOSITIVE"), Var("SENSPARACALFACTORNEGATIVE"),   Var("SENSPARAZEROPOINT"),
    Var("SENSPARANOMINALDIAMETERMM"), Var("SENSPARANOMINALDIAMETERINCH"), Var("SENSPARAREALDIAMETER"),
    Var("SENSPARAMEASURINGPERIOD"),   Var("SENSPARASHOT"),                Var("SENSPARAEPD"),
    Var("SENSPARAPOLARITYECC"),
};
// Its twin drops both reset entries and makes the assignment, category and alarm delay entries
// read-only: 11 - 2 = 9 steps.
inline constexpr MenuStep kSupervisionEntries[] = {
    Var("SUPERVISIONPRESENTSYSCONDSTRING"), Var("SUPERVISIONPREVIOUSSYSCONDSTRING"),
    Var("SUPERVISIONASSIGNSYSERROR"),       Var("SUPERVISIONCATEGORYSYSERROR"),
    Var("SUPERVISIONASSIGNPROCERROR"),      Var("SUPERVISIONCATEGORYPROCERROR"),
    Var("SUPERVISIONALARMDELAY"),           Var("SUPERVISIONRST"),
    Var("SUPERVISIONRSTFCTBLOCKFAILURE"),   Var("SUPERVISIONOPERATIONHOURS"),
    Var("SUPERVISIONOPERATIONHOURSSINCERESET"),
};
// Its twin sets allReadOnly for all three entries.
inline constexpr MenuStep kSystemSimulationEntries[] = {
    Var("SUPERVISIONSIMFAILSAFEMODE"), Var("SUPERVISIONSIMMEASVAR"), Var("SUPERVISIONSIMVAL"),
};
inline constexpr MenuStep kSensorVersionEntries[] = {
    Var("VERSIONINFODEVICEPRODID"), Var("VERSIONINFOSENSTYPE"),   Var("VERSIONINFOSENSHWREV"),
    Var("VERSIONINFOSENSHWID"),     Var("VERSIONINFOSENSPRODID"), Var("VERSIONINFOSENSDATSWREV"),
};
inline constexpr MenuStep kAmplifierVersionEntries[] = {
    Var("VERSIONINFOAMPHWREV"),      Var("VERSIONINFOAMPHWID"),        Var("VERSIONINFOAMPSWREV"),
    Var("VERSIONINFOAMPSWID"),       Var("VERSIONINFOAMPPRODID"),      Var("VERSIONINFOAMPLANGUAGEGROUP"),
    Var("VERSIONINFOSETSWOPTION"),   Var("VERSIONINFOREMOVESWOPTION"), Var("VERSIONINFOINPOUTPTYPE"),
    Var("VERSIONINFOINPOUTPHWREV"),  Var("VERSIONINFOINPOUTPHWID"),    Var("VERSIONINFOIOSWREV"),
    Var("VERSIONINFOINPOUTPSWID"),   Var("VERSIONINFOINPOUTPPRODID"),
};
// Reached online only under kServiceAccess in the group selection. The twin sits behind the same
// guard in GroupSelection_Menu_OFFLINE, because guards are copied, and all its entries are
// read-only.
inline constexpr MenuStep kServiceEntries[] = {
    Var("SERVICETSTPOINTACTUALPERIOD"), Var("SERVICETSTPOINTACTUALRISETIME"), Var("SERVICETSTACTELECTRODE1"),
    Var("SERVICETSTACTELECTRODE2"),
};

// ---- lists and dedicated menus ---------------------------------------------------------------

inline constexpr MenuStep kHotKeyEntries[] = {
    Submenu("flow_root_status"), Var("CURROUTPASSIGN"),     Var("PULSEFREQOUTPOPERATIONMODE"),
    Var("FREQOUTPASSIGN"),       Var("PULSEOUTPASSIGN"),    Var("STATERELOUTPASSIGN"),
    Var("STATEINPASSIGN"),       Var("write_protect", kDR),
};
// None of the list and dedicated menus in this section is the online side of a twin, so they are
// registered exactly as written.
inline constexpr MenuStep kUploadVariablesEntries[] = {
    Var("SYSUNITVOLFLOW"),          Var("SYSUNITVOL"),                  Var("SYSUNITNOMINALDIAMETER"),
    Var("HMILANGUAGE"),             Var("HMIPRIVATECODE"),              Var("HMIASSIGNLINE"),
    Var("HMIASSIGNLINE2"),          Var("HMIHUNDREDPERCENTVAL"),        Var("HMIFORMAT"),
    Var("HMIDAMPING"),              Var("HMILCDCONTRAST"),              Var("HMILCDBACKLIGHT"),
    Var("TOTASSIGN1"),              Var("TOTUNITVOL1"),                 Var("TOTMODE1"),
    Var("TOTASSIGN2"),              Var("TOTUNITVOL2"),                 Var("TOTMODE2"),
    Var("TOTALLFAILSAFEMODE"),      Var("CURROUTPSPAN"),                Var("CURROUTPASSIGNEDVAL20MA"),
    Var("CURROUTPTIMECONST"),       Var("CURROUTPFAILSAFEMODE"),        Var("CURROUTPSIMMODE"),
    Var("CURROUTPSIMVAL"),          Var("tag"),                         Var("descriptor"),
    Var("COMMHARTBUSADDRESS"),      Var("PROCPARAASSIGNLOWFLOW"),       Var("PROCPARALOWFLOWCUTONVAL"),
    Var("PROCPARALOWFLOWCUTHYST"),  Var("SUPERVISIONASSIGNSYSERROR"),   Var("SUPERVISIONCATEGORYSYSERROR"),
    Var("SUPERVISIONASSIGNPROCERROR"), Var("SUPERVISIONCATEGORYPROCERROR"), Var("SUPERVISIONALARMDELAY"),
    Var("SUPERVISIONSIMFAILSAFEMODE"), Var("SUPERVISIONSIMMEASVAR"),    Var("SUPERVISIONSIMVAL"),
    Var("SYSPARAINSTALLEDDIRECTION"), Var("SYSPARAPOSITIVEZERORETURN"), Var("SYSPARASYSTEMDAMPING"),
    Var("SYSPARAINTEGRATIONTIME"),
};
// The same four device data variables as DeviceData_Menu, but without the kD qualifier.
inline constexpr MenuStep kUploadMenuDtmEntries[] = {
    Var("tag"), Var("descriptor"), Var("message"), Var("date"),
};
// Everything a configuration tool uploads, in the order it reads it.
inline constexpr MenuStep kUploadListEntries[] = {
    Var("HMISTATELOCKING", kR), Var("HMIACCESSCODE", kR), Var("HMIPRIVATECODE", kR),
    Var("HWBLOCKTABLEENTRY2"), Var("HWBLOCKTABLEENTRY3"), Var("HWBLOCKTABLEENTRY4"),
    Var("VERSIONINFOFCHIPECC"), Var("SENSPARAEPD", kR), Var("TOTUNITVOL1"), Var("TOTUNITVOL2"),
    Var("TOTASSIGN1"), Var("TOTASSIGN2"), Var("VERSIONINFOAMPLANGUAGEGROUP"), Var("SYSUNITVOLFLOW"),
    Var("SYSUNITVOL"), Var("MEASVARVOLFLOW"), Var("SYSUNITNOMINALDIAMETER"), Var("HMILANGUAGE"),
    Var("HMIASSIGNLINE"), Var("HMIASSIGNLINE2"), Var("HMIHUNDREDPERCENTVAL"), Var("HMIFORMAT"),
    Var("HMIDAMPING"), Var("HMILCDCONTRAST"), Var("TOTALLFAILSAFEMODE"),
    Var("TOTSUM1"), Var("TOTOVERFLOW1"), Var("TOTMODE1"), Var("TOTSUMINVENT1"), Var("TOTOVERFLOWINVENT1"),
    Var("TOTSUM2"), Var("TOTOVERFLOW2"), Var("TOTMODE2"), Var("TOTSUMINVENT2"), Var("TOTOVERFLOWINVENT2"),
    Var("CURROUTPASSIGN"), Var("CURROUTPSPAN"), Var("CURROUTPASSIGNEDVAL20MA"), Var("CURROUTPTIMECONST"),
    Var("CURROUTPFAILSAFEMODE"), Var("CURROUTPNOMINALCURR"), Var("CURROUTPSIMMODE", kR),
    Var("CURROUTPSIMVAL", kR), Var("CURROUTPADJSEL", kR), Var("CURROUTPADJVAL", kR),
    Var("PULSEFREQOUTPOPERATIONMODE"), Var("FREQOUTPASSIGN"), Var("FREQOUTPENDFREQ"), Var("FREQOUTPENDVAL"),
    Var("FREQOUTPSIGNAL"), Var("FREQOUTPTIMECONST"), Var("FREQOUTPFAILSAFEMODE"), Var("FREQOUTPFAILSAFEVAL"),
    Var("FREQOUTPNOMINALVAL"), Var("FREQOUTPSIMMODE", kR), Var("FREQOUTPSIMVAL", kR),
    Var("PULSEOUTPASSIGN"), Var("PULSEOUTPVAL"), Var("PULSEOUTPWIDTH"), Var("PULSEOUTPSIGNAL"),
    Var("PULSEOUTPFAILSAFEMODE"),
    Var("STATERELOUTPASSIGN"), Var("STATERELOUTPVALON"), Var("STATERELOUTPVALOFF"), Var("STATERELOUTPTIMECONST"),
    Var("STATERELOUTPNOMINALSTATE"), Var("STATERELOUTPSIMMODE", kR), Var("STATERELOUTPSIMVAL", kR),
    Var("STATEINPASSIGN"), Var("STATEINPACTIVELEVEL"), Var("STATEINPMINPULSEWIDTH"), Var("STATEINPSIM", kR),
    Var("STATEINPSIMVAL", kR),
    Var("tag"), Var("descriptor"), Var("message"), Var("date"),
    Var("COMMHARTPROTOCOL"), Var("COMMHARTMANUFACTID"), Var("COMMHARTDEVICEID"),
    Var("PROCPARAASSIGNLOWFLOW"), Var("PROCPARALOWFLOWCUTONVAL"), Var("PROCPARALOWFLOWCUTHYST"),
    Var("PROCPARAEPDADJ", kR), Var("PROCPARAEPDEMPTYADJUST"), Var("PROCPARAEPDFULLADJUST"),
    Var("PROCPARAOEDEMPTYADJUST"), Var("PROCPARAOEDFULLADJUST"), Var("PROCPARAEPD"), Var("PROCPARAEPDRESPONSETIME"),
    Var("PROCPARAEPDTIME"), Var("PROCPARAECC"), Var("PROCPARAECCDURATION"), Var("PROCPARAECCRECOVERY"),
    Var("PROCPARAECCCYCLE"), Var("SUPERVISIONSIMMEASVAR", kR),
    Var("SYSPARAINSTALLEDDIRECTION"), Var("SYSPARAMEASURINGMODE"), Var("SYSPARAPOSITIVEZERORETURN"),
    Var("SYSPARASYSTEMDAMPING"), Var("SYSPARAINTEGRATIONTIME"),
    Var("SENSPARACALFACTORPOSITIVE"), Var("SENSPARACALFACTORNEGATIVE"), Var("SENSPARAZEROPOINT"),
    Var("SENSPARANOMINALDIAMETERMM"), Var("SENSPARANOMINALDIAMETERINCH"), Var("SENSPARAREALDIAMETER"),
    Var("SENSPARAMEASURINGPERIOD"), Var("SENSPARASHOT"), Var("SENSPARAPOLARITYECC"),
    Var("SUPERVISIONPRESENTSYSCONDSTRING"), Var("SUPERVISIONPREVIOUSSYSCONDSTRING"),
    Var("SUPERVISIONASSIGNSYSERROR", kR), Var("SUPERVISIONCATEGORYSYSERROR", kR),
    Var("SUPERVISIONASSIGNPROCERROR", kR), Var("SUPERVISIONCATEGORYPROCERROR", kR), Var("SUPERVISIONALARMDELAY"),
    Var("SUPERVISIONOPERATIONHOURS"), Var("SUPERVISIONSIMFAILSAFEMODE", kR), Var("SUPERVISIONSIMVAL", kR),
    Var("VERSIONINFODEVICEPRODID"), Var("VERSIONINFOSENSTYPE"), Var("VERSIONINFOSENSHWREV"),
    Var("VERSIONINFOSENSHWID"), Var("VERSIONINFOSENSPRODID"), Var("VERSIONINFOSENSDATSWREV"),
    Var("VERSIONINFOAMPHWREV"), Var("VERSIONINFOAMPHWID"), Var("VERSIONINFOAMPSWREV"), Var("VERSIONINFOAMPSWID"),
    Var("VERSIONINFOAMPPRODID"), Var("VERSIONINFOSETSWOPTION"), Var("VERSIONINFOREMOVESWOPTION"),
    Var("VERSIONINFOINPOUTPTYPE"), Var("VERSIONINFOINPOUTPHWREV"), Var("VERSIONINFOINPOUTPHWID"),
    Var("VERSIONINFOINPOUTPSWREV"), Var("VERSIONINFOINPOUTPSWID"), Var("VERSIONINFOINPOUTPPRODID"),
    Var("SERVICETSTPOINTACTUALPERIOD", kR), Var("SERVICETSTPOINTACTUALRISETIME", kR),
    Var("SERVICETSTACTELECTRODE1", kR), Var("SERVICETSTACTELECTRODE2", kR),
    Var("HMILCDBACKLIGHT"),
};
// Besides two variables, the observe menu shows two members of TOTSUM, SUM1 and SUM2, as Member
// steps.
inline constexpr MenuStep kObserveEntries[] = {
    Var("MEASVARVOLFLOW"), Var("CURROUTPNOMINALCURR"), Member("TOTSUM", "SUM1"), Member("TOTSUM", "SUM2"),
};
// Two members of DTMData, of which ADDRESSNr is kR, followed by three plain variables.
inline constexpr MenuStep kConnectionEntries[] = {
    Member("DTMData", "TAG"), Member("DTMData", "ADDRESSNr", kR), Var("__ZEMO__DynAvailTime"),
    Var("__ZEMO__StaticAvailTime"), Var("__ZEMO__RefreshOnConnect"),
};
// Starts with a method step, then device_status and the 25 status variables that flow_root_status
// shows with kDR.
inline constexpr MenuStep kDiagnosisEntries[] = {
    Method("__ZEMO__ResetCCFMethod"), Var("device_status"),
    Var("xmtr_specific_status_0"),  Var("xmtr_specific_status_1"),  Var("xmtr_specific_status_2"),
    Var("xmtr_specific_status_3"),  Var("xmtr_specific_status_4"),  Var("xmtr_specific_status_5"),
    Var("xmtr_specific_status_6"),  Var("xmtr_specific_status_7"),  Var("xmtr_specific_status_8"),
    Var("xmtr_specific_status_9"),  Var("xmtr_specific_status_10"), Var("xmtr_specific_status_11"),
    Var("xmtr_specific_status_12"), Var("xmtr_specific_status_13"), Var("xmtr_specific_status_14"),
    Var("xmtr_specific_status_15"), Var("xmtr_specific_status_16"), Var("xmtr_specific_status_17"),
    Var("xmtr_specific_status_18"), Var("xmtr_specific_status_19"), Var("xmtr_specific_status_20"),
    Var("xmtr_specific_status_21"), Var("xmtr_specific_status_22"), Var("xmtr_specific_status_23"),
    Var("xmtr_specific_status_24"),
};
inline constexpr MenuStep kHeaderEntries[] = {
    Var("device_type"), Var("software_revision"), Var("tag"), Var("MEASVARVOLFLOW"), Var("CURROUTPNOMINALCURR"),
    Var("header_status"), Var("write_protect"),
};
// The print menus mirror the parameter trees: the online submenus here, and their offline twins in
// the next menu.
inline constexpr MenuStep kPrintOnlineEntries[] = {Submenu("GroupSelection_Menu"), Submenu("DeviceData_Menu")};
inline constexpr MenuStep kPrintOfflineEntries[] = {
    Submenu("GroupSelection_Menu_OFFLINE"), Submenu("DeviceData_Menu_OFFLINE"),
};
inline constexpr MenuStep kResetEntries[] = {Var("SUPERVISIONRST")};
// The last four entries of hmiBlock5_Menu, without HMILANGUAGE.
inline constexpr MenuStep kLockEntries[] = {
    Var("HMIACCESSCODE_LOCAL"), Var("HMIPRIVATECODE"), Var("HMISTATELOCKING"), Var("HMIACCESSCODECOUNTER"),
};
// The three system simulation entries are always shown; menu_Simulation_Output_CH_1 appears only
// while the current output assignment is nonzero.
inline constexpr MenuStep kSimulationEntries[] = {
    Var("SUPERVISIONSIMFAILSAFEMODE"), Var("SUPERVISIONSIMMEASVAR"), Var("SUPERVISIONSIMVAL"),
    OnlyIf(kCurrentOutputAssigned), Submenu("menu_Simulation_Output_CH_1"),
};
inline constexpr MenuStep kCurrentOutputSimulationEntries[] = {Var("CURROUTPSIMMODE"), Var("CURROUTPSIMVAL")};

// Shared by currOutpBlock7_Menu and menu_Simulation_Output_CH_1, so both carry the same
// language-tagged label.
inline constexpr std::string_view kCurrentOutputLabel =
    "|en|CURRENT OUTPUT|de|STROMAUSGANG|fr|SORTIE COURANT|it|USCITA CORRENTE";

// ---- the menus with entries of their own ------------------------------------------------------

inline constexpr MenuRow kOwnMenus[] = {
    {.name = "root_menu", .label = "Online|fr|Exploitation|de|Online|kt|onnrainn", .entries = kRootEntries},
    {.name = "offline_root_menu", .label = "|en|Offline", .entries = kOfflineRootEntries},
    {.name = "MainMenuVeltra50_Menu", .label = "Online Parameters", .entries = kMainMenuEntries},
    {.name = "OfflineMenuDTM", .label = "Offline Parameters", .entries = kOfflineMenuEntries},
    {.name = "DeviceData_Menu", .label = "Device Data", .entries = kDeviceDataEntries},
    {.name = "GroupSelection_Menu",
     .label = "|en|Group Select.|de|Gruppenwahl|fr|Fonctions|it|Selez.Gruppo",
     .entries = kGroupSelectionEntries},
    {.name = "flow_root_hart", .label = "|en|HART output|de|HART Ausgang", .entries = kHartOutputEntries},
    {.name = "flow_root_status",
     .label = "|en|ACTUAL SYS.COND|de|AKT.SYST.ZUSTAND|fr|CONDIT.SYS.ACTU.|it|COND.ATT.SISTEMA",
     .entries = kStatusEntries},
    {.name = "flow_root_device_revisions", .label = "Revision #'s", .entries = kRevisionEntries},

    {.name = "measVarBlock5_Menu",
     .label = "|en|MEASURING VALUES|de|MESSWERTE|fr|VALEURS MESUREES|it|VALORI MISURATI",
     .entries = kMeasuringValueEntries},
    {.name = "sysUnitBlock5_Menu",
     .label = "|en|SYSTEM UNITS|de|SYSTEMEINHEITEN|fr|CHOIX UNITES|it|UNITA  SISTEMA",
     .entries = kSystemUnitEntries},
    {.name = "hmiBlock5_Menu",
     .label = "|en|OPERATION|de|BETRIEB|fr|FONCTIONNEMENT|it|OPERAZIONE",
     .entries = kOperationEntries},
    {.name = "hmiBlock10_Menu",
     .label = "|en|USER INTERFACE|de|ANZEIGE|fr|INTERFACE UTILI.|it|INTERFACC.UTENTE",
     .entries = kUserInterfaceEntries},
    {.name = "totBlock5_Menu",
     .label = "|en|TOTALIZER 1|de|SUMMENZÄHLER 1|fr|TOTALISATEUR 1|it|TOTALIZZATORE 1",
     .entries = kTotalizer1Entries},
    {.name = "totBlock51_Menu",
     .label = "|en|TOTALIZER 2|de|SUMMENZÄHLER 2|fr|TOTALISATEUR 2|it|TOTALIZZATORE 2",
     .entries = kTotalizer2Entries},
    {.name = "totBlock52_Menu",
     .label = "|en|HANDLING TOTAL.|de|ZÄHLERVERWALTUNG|fr|FONCTIO. TOTAL.|it|IMPOSTAZ. TOTAL.",
     .entries = kTotalizerHandlingEntries},
    {.name = "currOutpBlock7_Menu", .label = kCurrentOutputLabel, .entries = kCurrentOutputEntries},
    {.name = "pulseFreqOutpBlock7_Menu",
     .label = "|en|PULS/FREQ.OUT.|de|IMP/FREQ.AUSG.|fr|SORT.PULS/FREQ|it|USCITA IMP/FREQ",
     .entries = kPulseFrequencyOutputEntries},
    {.name = "stateRelOutpBlock6_Menu",
     .label = "|en|STATUS OUTPUT|de|STATUS AUSGANG|fr|SORTIE REL/ETAT|it|STATO USC.RELE",
     .entries = kStatusOutputEntries},
    {.name = "stateInpBlock6_Menu",
     .label = "|en|STATUS INPUT|de|STATUSEINGANG|fr|ENTREE AUX.|it|INGRESSO STATO",
     .entries = kStatusInputEntries},
    {.name = "commBlock5_Menu",
     .label = "|en|COMMUNICATION|de|KOMMUNIKATION|fr|COMMUNICATION|it|COMUNICAZIONE",
     .entries = kCommunicationEntries},
    {.name = "procParaBlock5_Menu",
     .label = "|en|PROCESSPARAMETER|de|PROZESSPARAMETER|fr|PARAM.PROCESS|it|PARAMET.PROCESSO",
     .entries = kProcessParameterEntries},
    {.name = "sysParaBlock5_Menu",
     .label = "|en|SYSTEM PARAMETER|de|SYSTEMPARAMETER|fr|PARAM.SYSTEME|it|PARAMET.SISTEMA",
     .entries = kSystemParameterEntries},
    {.name = "sensParaBlock5_Menu",
     .label = "|en|SENSOR DATA|de|AUFNEHMER-DATEN|fr|PARAM. CAPTEUR|it|DATI SENSORE",
     .entries = kSensorDataEntries},
    {.name = "supervisionBlock5_Menu",
     .label = "|en|SUPERVISION|de|UEBERWACHUNG|fr|SUPERVISION|it|SUPERVISIONE",
     .entries = kSupervisionEntries},
    {.name = "supervisionBlock16_Menu",
     .label = "|en|SIMULAT. SYSTEM|de|SIMULAT. SYSTEM|fr|SIMULAT. SYSTEM|it|SIMULAT. SYSTEM",
     .entries = kSystemSimulationEntries},
    {.name = "versionInfoBlock5_Menu",
     .label = "|en|SENSOR VERSION|de|SENSOR VERSION|fr|SENSOR VERSION|it|SENSOR VERSION",
     .entries = kSensorVersionEntries},
    {.name = "versionInfoBlock17_Menu",
     .label = "|en|AMP. VERSION|de|AMP. VERSION|fr|AMP. VERSION|it|AMP. VERSION",
     .entries = kAmplifierVersionEntries},
    {.name = "serviceBlock34_Menu",
     .label = "|en|SERVICE&ANALYSIS|de|SERVICE&ANALYSE|fr|MAINTENANCE|it|SERVICE/ANALISI",
     .entries = kServiceEntries},

    {.name = "hot_key", .label = "Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-", .entries = kHotKeyEntries},
    {.name = "upload_variables", .label = "|en|Upload variables", .entries = kUploadVariablesEntries},
    {.name = "UPLOAD_MENU_DTM", .label = "Offline", .entries = kUploadMenuDtmEntries},
    {.name = "UploadMenuDTM", .label = "UPLOAD_MENU_DTM", .entries = kUploadListEntries},
    {.name = "menuObserveTrend", .label = "Observe", .entries = kObserveEntries},
    {.name = "__ZEMO__connection_menu", .label = "Communication|de|Kommunikation", .entries = kConnectionEntries},
    {.name = "menu_Diagnosis", .label = "Diagnosis", .entries = kDiagnosisEntries},
    {.name = "menu_Header", .label = "Header", .entries = kHeaderEntries},
    {.name = "menu_Print_Online", .entries = kPrintOnlineEntries},
    {.name = "menu_Print_Offline", .entries = kPrintOfflineEntries},
    {.name = "menu_Reset", .label = "Reset", .entries = kResetEntries},
    {.name = "menu_Lock",
     .label = "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO",
     .entries = kLockEntries},
    {.name = "menu_Simulation", .label = "Simulation", .entries = kSimulationEntries},
    {.name = "menu_Simulation_Output_CH_1", .label = kCurrentOutputLabel, .entries = kCurrentOutputSimulationEntries},
};

// ---- offline twins ----------------------------------------------------------------------------

// What an offline tool may not do to a device it is not connected to: reset,
// count access attempts, test the display, simulate, trim, or change the
// sensor's calibration; and the address and tag belong to the connection.
inline constexpr TwinRow kOfflineTwins[] = {
    {.name = "DeviceData_Menu_OFFLINE", .online = "DeviceData_Menu"},
    {.name = "GroupSelection_Menu_OFFLINE", .online = "GroupSelection_Menu"},
    {.name = "measVarBlock5_Menu_OFFLINE", .online = "measVarBlock5_Menu"},
    {.name = "sysUnitBlock5_Menu_OFFLINE", .online = "sysUnitBlock5_Menu"},
    {.name = "hmiBlock5_Menu_OFFLINE", .online = "hmiBlock5_Menu", .without = {"HMIACCESSCODECOUNTER"}},
    {.name = "hmiBlock10_Menu_OFFLINE", .online = "hmiBlock10_Menu", .without = {"HMITST"}},
    {.name = "totBlock5_Menu_OFFLINE", .online = "totBlock5_Menu", .without = {"TOTRST1"}},
    {.name = "totBlock51_Menu_OFFLINE", .online = "totBlock51_Menu", .without = {"TOTRST2"}},
    {.name = "totBlock52_Menu_OFFLINE", .online = "totBlock52_Menu", .without = {"TOTALLRST"}},
    {.name = "currOutpBlock7_Menu_OFFLINE",
     .online = "currOutpBlock7_Menu",
     .readOnly = {"CURROUTPSIMMODE", "CURROUTPSIMVAL", "CURROUTPADJSEL", "CURROUTPADJVAL"},
     .appendedVariables = {"PULSEOUTPSIMMODE", "PULSEOUTPSIMVAL"}},
    {.name = "pulseFreqOutpBlock7_Menu_OFFLINE",
     .online = "pulseFreqOutpBlock7_Menu",
     .without = {"PULSEOUTPSIMMODE", "PULSEOUTPSIMVAL"},
     .readOnly = {"FREQOUTPSIMMODE", "FREQOUTPSIMVAL"}},
    {.name = "stateRelOutpBlock6_Menu_OFFLINE",
     .online = "stateRelOutpBlock6_Menu",
     .readOnly = {"STATERELOUTPSIMMODE", "STATERELOUTPSIMVAL"}},
    {.name = "stateInpBlock6_Menu_OFFLINE",
     .online = "stateInpBlock6_Menu",
     .readOnly = {"STATEINPSIM", "STATEINPSIMVAL"}},
    {.name = "commBlock5_Menu_OFFLINE", .online = "commBlock5_Menu", .without = {"tag", "COMMHARTBUSADDRESS"}},
    {.name = "procParaBlock5_Menu_OFFLINE", .online = "procParaBlock5_Menu", .readOnly = {"PROCPARAEPDADJ"}},
    {.name = "sysParaBlock5_Menu_OFFLINE", .online = "sysParaBlock5_Menu"},
    {.name = "sensParaBlock5_Menu_OFFLINE", .online = "sensParaBlock5_Menu", .allReadOnly = true},
    {.name = "supervisionBlock5_Menu_OFFLINE",
     .online = "supervisionBlock5_Menu",
     .without = {"SUPERVISIONRST", "SUPERVISIONRSTFCTBLOCKFAILURE"},
     .readOnly = {"SUPERVISIONASSIGNSYSERROR", "SUPERVISIONCATEGORYSYSERROR", "SUPERVISIONASSIGNPROCERROR",
                  "SUPERVISIONCATEGORYPROCERROR", "SUPERVISIONALARMDELAY"}},
    {.name = "supervisionBlock16_Menu_OFFLINE", .online = "supervisionBlock16_Menu", .allReadOnly = true},
    {.name = "versionInfoBlock5_Menu_OFFLINE", .online = "versionInfoBlock5_Menu"},
    {.name = "versionInfoBlock17_Menu_OFFLINE", .online = "versionInfoBlock17_Menu"},
    {.name = "serviceBlock34_Menu_OFFLINE", .online = "serviceBlock34_Menu", .allReadOnly = true},
};

// clang-format on

// ---- deriving the twins ------------------------------------------------------------------------

namespace derive {

// std::get_if is avoided in constant evaluation: with the sanitizers on, the
// compiler does not fold its null test on the address of an inline constant.
constexpr std::string_view NameOf(const MenuEntry& entry) {
    // Only a NamedItem target has a name; any other target yields an empty view.
    return std::holds_alternative<NamedItem>(entry.target) ? std::get<NamedItem>(entry.target).name
                                                           : std::string_view{};
}

// A submenu entry is a NamedItem whose kind is host::kKindMenu; Change uses this test to find the
// entries that need redirecting.
constexpr bool IsSubmenu(const MenuEntry& entry) {
    return std::holds_alternative<NamedItem>(entry.target) &&
           std::get<NamedItem>(entry.target).kind == host::kKindMenu;
}

// Searches kOwnMenus only, so a twin's online menu must be an own menu and never another twin.
// Reaching the throw during constant evaluation stops compilation.
consteval const MenuRow& OwnMenu(std::string_view name) {
    for (const auto& row : kOwnMenus) {
        if (row.name == name) return row;
    }
    throw "a twin's online menu has entries of its own";
}

// The offline twin of an online menu, if it has one.
consteval std::string_view TwinOf(std::string_view online) {
    // Returns an empty view when no twin has this online menu; for a submenu entry, Change turns
    // that into a compile-time error.
    for (const auto& twin : kOfflineTwins) {
        if (twin.online == online) return twin.name;
    }
    return {};
}

// Entries copied, minus those left out, plus those appended, with guards counted as entries. The
// current output twin has 10 - 0 + 2 = 12 steps and the group selection twin 25 - 0 + 0 = 25.
consteval std::size_t TwinSize(const TwinRow& twin) {
    return OwnMenu(twin.online).entries.size() - twin.without.size() + twin.appendedVariables.size();
}

// Gives the size of the one array that holds every twin's entries. It must equal the number of
// steps TwinEntries writes.
consteval std::size_t AllTwinsSize() {
    std::size_t size = 0;
    for (const auto& twin : kOfflineTwins) size += TwinSize(twin);
    return size;
}

// Every name a twin changes must be an entry of its online menu.
consteval void CheckNamed(const TwinRow& twin, const NameList& names) {
    // For each name, scans the online menu's entries by NameOf; a name that matches no entry stops
    // compilation. appendedVariables are not checked here, because they are added rather than
    // changed.
    for (const auto& name : names.names()) {
        bool found = false;
        for (const auto& step : OwnMenu(twin.online).entries) found = found || NameOf(step.entry) == name;
        if (!found) throw "a twin changes an entry its online menu does not have";
    }
}

// An entry as the twin has it: read-only where listed, a submenu replaced by
// its own offline twin.
consteval void Change(const TwinRow& twin, MenuEntry& entry) {
    // allReadOnly marks every entry; otherwise only entries whose name is in readOnly are marked.
    // All other qualifiers stay as copied.
    if (twin.allReadOnly || twin.readOnly.contains(NameOf(entry))) entry.qualifiers.readOnly = true;
    // The submenu keeps its qualifiers, but its target becomes the twin's name with kind
    // kKindMenu; measVarBlock5_Menu, for instance, becomes measVarBlock5_Menu_OFFLINE.
    if (IsSubmenu(entry)) {
        const std::string_view offline = TwinOf(NameOf(entry));
        if (offline.empty()) throw "a twin's submenu has no offline twin";
        entry.target = NamedItem{offline, host::kKindMenu};
    }
}

// The twins' entries one after the other, in the order of kOfflineTwins.
consteval std::array<MenuStep, AllTwinsSize()> TwinEntries() {
    // Value-initialized, then filled in order. at is the next free slot and ends at AllTwinsSize()
    // when the sizes agree.
    std::array<MenuStep, AllTwinsSize()> steps{};
    std::size_t at = 0;
    for (const auto& twin : kOfflineTwins) {
        // Both lists are checked before anything is copied, so a misspelt name stops compilation
        // instead of the entry being left in unchanged.
        CheckNamed(twin, twin.without);
        CheckNamed(twin, twin.readOnly);
        const auto online = OwnMenu(twin.online).entries;
        for (std::size_t i = 0; i < online.size(); ++i) {
            MenuStep step = online[i];
            const std::string_view name = NameOf(step.entry);
            // Guards are never dropped by name. An entry that follows a guard may not be dropped
            // either, because the guard would then apply to the next entry instead.
            if (!step.isGuard() && twin.without.contains(name)) {
                if (i > 0 && online[i - 1].isGuard()) throw "a twin leaves out a guarded entry";
                continue;
            }
            // Guards are copied unchanged, so an offline submenu stays behind the same condition
            // as its online counterpart.
            if (!step.isGuard()) Change(twin, step.entry);
            steps[at++] = step;
        }
        // Appended variables come after all copied entries, as plain Var steps with default
        // qualifiers; the current output twin thus ends with PULSEOUTPSIMMODE and PULSEOUTPSIMVAL.
        for (const auto& name : twin.appendedVariables.names()) steps[at++] = Var(name);
    }
    return steps;
}

}  // namespace derive

// Evaluated once. TwinMenu's spans point into this array, so it sits between the two derive
// blocks: after TwinEntries, which builds it, and before TwinMenu, which uses it.
inline constexpr auto kTwinEntries = derive::TwinEntries();

namespace derive {

consteval MenuRow TwinMenu(const TwinRow& twin) {
    // The offset is the sum of the sizes of the twins listed before this one:
    // DeviceData_Menu_OFFLINE starts at 0 with 4 steps, GroupSelection_Menu_OFFLINE at 4 with 25,
    // and measVarBlock5_Menu_OFFLINE at 29 with 1. The label is taken from the online menu.
    std::size_t offset = 0;
    for (const auto& other : kOfflineTwins) {
        if (other.name == twin.name) break;
        offset += TwinSize(other);
    }
    return {.name = twin.name,
            .label = OwnMenu(twin.online).label,
            .entries = std::span<const MenuStep>(kTwinEntries).subspan(offset, TwinSize(twin))};
}

// Every menu, ordered as the menus are registered; each registered menu has
// exactly one row, own or twin.
consteval std::array<MenuRow, registration::kMenuNames.size()> InRegistrationOrder() {
    // Slot i takes the row named registration::kMenuNames[i], searched among own rows and twins
    // alike.
    std::array<MenuRow, registration::kMenuNames.size()> ordered{};
    std::size_t rows = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const std::string_view name = registration::kMenuNames[i];
        std::size_t found = 0;
        for (const auto& row : kOwnMenus) {
            if (row.name != name) continue;
            ordered[i] = row;
            ++found;
        }
        for (const auto& twin : kOfflineTwins) {
            if (twin.name != name) continue;
            ordered[i] = TwinMenu(twin);
            ++found;
        }
        // Zero matches means a registered menu has no row; two means its name appears twice across
        // the two tables.
        if (found != 1) throw "a registered menu has no row, or two";
        rows += found;
    }
    // Each registered name matched exactly one row, so rows equals the number of registered names
    // here. The tables hold 43 own rows and 22 twins, 65 in all; a larger total than rows means
    // some row matched no registered name.
    if (rows != std::size(kOwnMenus) + std::size(kOfflineTwins)) throw "a row names no registered menu";
    return ordered;
}

}  // namespace derive

// Indexed like registration::kMenuNames, so a menu's position in the registration order is also
// its index here.
inline constexpr auto kMenus = derive::InRegistrationOrder();

}  // namespace veltra::menus
