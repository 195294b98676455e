// The names of the description's items, per kind, in registration order. The
// registration procedures and the name dispatch read them from here; kinds whose
// rows carry their names take them from the rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "containers/arrays.hpp"
#include "containers/collections.hpp"
#include "relations/refresh_relations.hpp"

namespace veltra::registration {

// 1 to 52 the universal and common-practice variables, 53 to 231 the device's own.
inline constexpr std::array<std::string_view, 231> kVariableNames = {
    "company_identification_code", "write_protect_code", "flag_assignment",
    "physical_signaling_codes", "transfer_function", "flow_percent_range", "response_code",
    "comm_status", "device_status", "manufacturer_id", "device_type", "request_preambles",
    "universal_revision", "transmitter_revision", "software_revision", "hardware_revision",
    "physical_signaling_code", "device_flags", "device_id", "polling_address", "tag", "message",
    "descriptor", "date", "write_protect", "private_label_distributor", "final_assembly_number",
    "xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2",
    "xmtr_specific_status_3", "xmtr_specific_status_4", "xmtr_specific_status_5",
    "xmtr_specific_status_6", "xmtr_specific_status_7", "xmtr_specific_status_8",
    "xmtr_specific_status_9", "xmtr_specific_status_10", "xmtr_specific_status_11",
    "xmtr_specific_status_12", "xmtr_specific_status_13", "xmtr_specific_status_14",
    "xmtr_specific_status_15", "xmtr_specific_status_16", "xmtr_specific_status_17",
    "xmtr_specific_status_18", "xmtr_specific_status_19", "xmtr_specific_status_20",
    "xmtr_specific_status_21", "xmtr_specific_status_22", "xmtr_specific_status_23",
    "xmtr_specific_status_24", "service1", "is_RelSymmetry", "is_PulseAssign", "is_FreqAssign",
    "ALARMSELECTCODEDUMMY", "LOWERRANGEVALDUMMY", "UPPERRANGEVALDUMMY", "HWBLOCKTABLEENTRY2",
    "HWBLOCKTABLEENTRY3", "HWBLOCKTABLEENTRY4", "OFFVALUE", "varSubIdx", "varIdx11", "varIdx12",
    "varIdx13", "varIdx14", "dummy_unit", "COMMHARTBUSADDRESS", "COMMHARTPROTOCOL",
    "COMMHARTMANUFACTID", "COMMHARTDEVICEID", "CURROUTPASSIGN", "CURROUTPSPAN",
    "CURROUTPASSIGNEDVAL20MA", "CURROUTPTIMECONST", "CURROUTPFAILSAFEMODE", "CURROUTPNOMINALCURR",
    "CURROUTPSIMMODE", "CURROUTPSIMVAL", "CURROUTPADJSEL", "CURROUTPADJVAL", "HMILANGUAGE",
    "HMIACCESSCODE_LOCAL", "HMIACCESSCODE", "HMIPRIVATECODE", "HMISTATELOCKING",
    "HMIACCESSCODECOUNTER", "HMIASSIGNLINE", "HMIASSIGNLINE2", "HMIHUNDREDPERCENTVAL", "HMIFORMAT",
    "HMIDAMPING", "HMILCDCONTRAST", "HMILCDBACKLIGHT", "HMITST", "HMIDISPLAYTYPE", "MEASVARVOLFLOW",
    "PROCPARAASSIGNLOWFLOW", "PROCPARALOWFLOWCUTONVAL", "PROCPARALOWFLOWCUTHYST", "PROCPARAEPD",
    "PROCPARAEPDEMPTYADJUST", "PROCPARAEPDFULLADJUST", "PROCPARAEPDRESPONSETIME", "PROCPARAEPDTIME",
    "PROCPARAOEDEMPTYADJUST", "PROCPARAOEDFULLADJUST", "PROCPARAECC", "PROCPARAECCDURATION",
    "PROCPARAECCRECOVERY", "PROCPARAECCCYCLE", "PROCPARAEPDADJ", "PULSEFREQOUTPOPERATIONMODE",
    "FREQOUTPASSIGN", "FREQOUTPENDFREQ", "FREQOUTPENDVAL", "FREQOUTPSIGNAL", "FREQOUTPTIMECONST",
    "FREQOUTPFAILSAFEMODE", "FREQOUTPFAILSAFEVAL", "FREQOUTPNOMINALVAL", "FREQOUTPSIMMODE",
    "FREQOUTPSIMVAL", "PULSEOUTPASSIGN", "PULSEOUTPVAL", "PULSEOUTPWIDTH", "PULSEOUTPSIGNAL",
    "PULSEOUTPFAILSAFEMODE", "PULSEOUTPSIMMODE", "PULSEOUTPSIMVAL", "SENSPARACALFACTORPOSITIVE",
    "SENSPARACALFACTORNEGATIVE", "SENSPARAZEROPOINT", "SENSPARANOMINALDIAMETERMM",
    "SENSPARANOMINALDIAMETERINCH", "SENSPARAREALDIAMETER", "SENSPARAMEASURINGPERIOD",
    "SENSPARASHOT", "SENSPARAEPD", "SENSPARAPOLARITYECC", "SERVICETSTPOINTACTUALPERIOD",
    "SERVICETSTPOINTACTUALRISETIME", "SERVICETSTACTELECTRODE1", "SERVICETSTACTELECTRODE2",
    "STATEINPASSIGN", "STATEINPACTIVELEVEL", "STATEINPMINPULSEWIDTH", "STATEINPSIM",
    "STATEINPSIMVAL", "STATERELOUTPASSIGN", "STATERELOUTPVALON", "STATERELOUTPVALOFF",
    "STATERELOUTPTIMECONST", "STATERELOUTPNOMINALSTATE", "STATERELOUTPSIMMODE",
    "STATERELOUTPSIMVAL", "SUPERVISIONPRESENTSYSCONDSTRING", "SUPERVISIONPREVIOUSSYSCONDSTRING",
    "SUPERVISIONASSIGNSYSERROR", "SUPERVISIONCATEGORYSYSERROR", "SUPERVISIONASSIGNPROCERROR",
    "SUPERVISIONCATEGORYPROCERROR", "SUPERVISIONALARMDELAY", "SUPERVISIONRST",
    "SUPERVISIONRSTFCTBLOCKFAILURE", "SUPERVISIONOPERATIONHOURS",
    "SUPERVISIONOPERATIONHOURSSINCERESET", "SUPERVISIONSIMFAILSAFEMODE", "SUPERVISIONSIMMEASVAR",
    "SUPERVISIONSIMVAL", "SYSPARAINSTALLEDDIRECTION", "SYSPARAMEASURINGMODE",
    "SYSPARAPOSITIVEZERORETURN", "SYSPARASYSTEMDAMPING", "SYSPARAINTEGRATIONTIME", "SYSUNITVOLFLOW",
    "SYSUNITVOL", "SYSUNITNOMINALDIAMETER", "TOTASSIGN1", "TOTASSIGN2", "TOTSUM1", "TOTSUM2",
    "TOTOVERFLOW1", "TOTOVERFLOW2", "TOTUNITVOL1", "TOTUNITVOL2", "TOTMODE1", "TOTMODE2", "TOTRST1",
    "TOTRST2", "TOTSUMINVENT1", "TOTSUMINVENT2", "TOTOVERFLOWINVENT1", "TOTOVERFLOWINVENT2",
    "TOTALLRST", "TOTALLFAILSAFEMODE", "VERSIONINFODEVICEPRODID", "VERSIONINFOSENSTYPE",
    "VERSIONINFOSENSHWREV", "VERSIONINFOSENSHWID", "VERSIONINFOSENSPRODID",
    "VERSIONINFOSENSDATSWREV", "VERSIONINFOAMPHWREV", "VERSIONINFOAMPHWID", "VERSIONINFOAMPSWREV",
    "VERSIONINFOAMPSWID", "VERSIONINFOAMPPRODID", "VERSIONINFOAMPLANGUAGEGROUP",
    "VERSIONINFOSETSWOPTION", "VERSIONINFOREMOVESWOPTION", "VERSIONINFOFCHIPECC",
    "VERSIONINFOINPOUTPTYPE", "VERSIONINFOINPOUTPHWREV", "VERSIONINFOINPOUTPHWID",
    "VERSIONINFOINPOUTPSWREV", "VERSIONINFOINPOUTPSWID", "VERSIONINFOINPOUTPPRODID",
    "VERSIONINFOIOSWREV", "__ZEMO__PatchRev", "HMIPRIVATECODE_Backup", "HMISTATELOCKING_Backup",
    "upload_started", "header_status", "header_state", "__ZEMO__LASTCOMMUNICATIONSTATUS",
    "__ZEMO__DynAvailTime", "__ZEMO__StaticAvailTime", "__ZEMO__RefreshOnConnect",
    "__ZEMO__InterfaceVersion",
};

// Registered in this order as command items. Each command's reference also goes into the command
// list. There is no sorted copy for commands, so the compile-time name look-ups below cover only
// variables, menus and methods.
inline constexpr std::array<std::string_view, 15> kCommandNames = {
    "read_unique_identifier", "read_pv_current_and_percent_range", "write_polling_address",
    "read_unique_identifier_with_tag", "read_message", "read_tag_descriptor_date",
    "read_pv_output_info", "read_final_assembly_number", "write_message",
    "write_tag_descriptor_date", "write_final_assembly_number", "reset_configuration_change_flag",
    "read_additional_transmitter_status", "read_member_of_array", "write_member_of_array",
};

// Registered as menu items with no list entry. The case-insensitive uniqueness check in
// registration.cpp covers these names too: "UPLOAD_MENU_DTM" and "UploadMenuDTM" pass it because,
// lowered, "upload_menu_dtm" still differs from "uploadmenudtm" by its underscores.
inline constexpr std::array<std::string_view, 65> kMenuNames = {
    "flow_root_hart", "flow_root_status", "flow_root_device_revisions", "upload_variables",
    "hot_key", "offline_root_menu", "root_menu", "measVarBlock5_Menu", "sysUnitBlock5_Menu",
    "hmiBlock5_Menu", "hmiBlock10_Menu", "totBlock5_Menu", "totBlock51_Menu", "totBlock52_Menu",
    "currOutpBlock7_Menu", "pulseFreqOutpBlock7_Menu", "stateRelOutpBlock6_Menu",
    "stateInpBlock6_Menu", "commBlock5_Menu", "procParaBlock5_Menu", "sysParaBlock5_Menu",
    "sensParaBlock5_Menu", "supervisionBlock5_Menu", "supervisionBlock16_Menu",
    "versionInfoBlock5_Menu", "versionInfoBlock17_Menu", "serviceBlock34_Menu",
    "MainMenuVeltra50_Menu", "DeviceData_Menu", "GroupSelection_Menu", "menuObserveTrend",
    "UPLOAD_MENU_DTM", "UploadMenuDTM", "OfflineMenuDTM", "DeviceData_Menu_OFFLINE",
    "GroupSelection_Menu_OFFLINE", "measVarBlock5_Menu_OFFLINE", "sysUnitBlock5_Menu_OFFLINE",
    "hmiBlock5_Menu_OFFLINE", "hmiBlock10_Menu_OFFLINE", "totBlock5_Menu_OFFLINE",
    "totBlock51_Menu_OFFLINE", "totBlock52_Menu_OFFLINE", "currOutpBlock7_Menu_OFFLINE",
    "pulseFreqOutpBlock7_Menu_OFFLINE", "stateRelOutpBlock6_Menu_OFFLINE",
    "stateInpBlock6_Menu_OFFLINE", "commBlock5_Menu_OFFLINE", "procParaBlock5_Menu_OFFLINE",
    "sysParaBlock5_Menu_OFFLINE", "sensParaBlock5_Menu_OFFLINE", "supervisionBlock5_Menu_OFFLINE",
    "supervisionBlock16_Menu_OFFLINE", "versionInfoBlock5_Menu_OFFLINE",
    "versionInfoBlock17_Menu_OFFLINE", "serviceBlock34_Menu_OFFLINE", "__ZEMO__connection_menu",
    "menu_Diagnosis", "menu_Header", "menu_Print_Online", "menu_Print_Offline", "menu_Reset",
    "menu_Lock", "menu_Simulation", "menu_Simulation_Output_CH_1",
};

// Registered as method items; kMethodsByName below is built from this list, so its order fixes
// each method's place.
inline constexpr std::array<std::string_view, 18> kMethodNames = {
    "return_to_normal", "set_locking_state_offline", "give_update_notice", "send_HMIACCESSCODE",
    "rd_HMIACCESSCODE", "rd_HMISTATELOCKING", "rd_HMIACCESSCODECOUNTER", "IsRelSymmetry",
    "IsPulseFreqAssign", "send_CURROUTPADJSEL", "TrimmCurrOutp1", "reset_config_change_flag",
    "__ZEMO__ResetCCFMethod", "__ZEMO__pre_download", "__ZEMO__post_download", "__ZEMO__pre_upload",
    "__ZEMO__post_upload", "header_status_update",
};

// Relation, array and collection names are taken from the tables that define them, so their order
// is those tables' order. Re-exporting them here lets registration and the uniqueness check read
// all seven kinds through this one header.
inline constexpr auto kRelationNames = relations::kRelationNames;
inline constexpr auto kArrayNames = containers::kArrayNames;
inline constexpr auto kCollectionNames = containers::kCollectionNames;

// ---- compile-time look-ups ------------------------------------------------------------

// A name list in byte order with each name's place in registration order, so
// the compile-time checks find a name by binary search: a scan per look-up
// costs more evaluation steps than some compilers allow one check.
struct PlacedName {
    // A copy of the view into the same string literal the source list holds; sorting moves views,
    // not characters.
    std::string_view name;
    // The index in the source list; the default is overwritten by ByName for every slot.
    std::size_t place = 0;
};

// Runs only at compile time. It pairs each name with its index and sorts by name, so {"b", "a"}
// becomes [{"a", 1}, {"b", 0}]. The sort is not stable, so two equal names could land in either
// order; item names are kept unique by the static_assert in registration.cpp.
template <std::size_t N>
consteval std::array<PlacedName, N> ByName(const std::array<std::string_view, N>& names) {
    std::array<PlacedName, N> sorted{};
    // The place is recorded before sorting, so each name keeps its registration index after it
    // moves.
    for (std::size_t i = 0; i < N; ++i) sorted[i] = {names[i], i};
    // std::string_view's operator< compares chars as bytes, so in ASCII every uppercase name sorts
    // before a lowercase one, e.g. "ALARMSELECTCODEDUMMY" before "company_identification_code".
    // PlaceOf must search with this same order, and it does.
    std::sort(sorted.begin(), sorted.end(), [](const PlacedName& a, const PlacedName& b) { return a.name < b.name; });
    return sorted;
}

// Built once at compile time. The catalogue uses kVariablesByName to put each variable row at its
// registered place.
inline constexpr auto kVariablesByName = ByName(kVariableNames);
inline constexpr auto kMenusByName = ByName(kMenuNames);
inline constexpr auto kMethodsByName = ByName(kMethodNames);

// The name's place in registration order, or N when the list lacks it.
template <std::size_t N>
constexpr std::size_t PlaceOf(const std::array<PlacedName, N>& byName, std::string_view name) {
    // Binary search with a mixed comparator (entry, key) finds the first entry whose name is not
    // less than the key: about 8 comparisons for the 231 variables instead of up to 231.
    const auto found = std::lower_bound(byName.begin(), byName.end(), name,
                                        [](const PlacedName& entry, std::string_view key) { return entry.name < key; });
    // lower_bound gives only a position, so the name must still match exactly; looking up "ta"
    // lands on "tag" and returns N. N works as "absent" because real places run from 0 to N-1;
    // callers compare against their list's size.
    return found != byName.end() && found->name == name ? found->place : N;
}

// True exactly when PlaceOf finds a real place, so it shares PlaceOf's exact, case-sensitive
// match.
template <std::size_t N>
constexpr bool Lists(const std::array<PlacedName, N>& byName, std::string_view name) {
    return PlaceOf(byName, name) != N;
}

}  // namespace veltra::registration
