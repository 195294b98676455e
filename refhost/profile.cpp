#include "refhost/profile.hpp"

#include <cstdint>

namespace veltra::refhost {
namespace {

// A current value as the host's value store keeps it: enumerations, bit
// enumerations, indices and integers up to two bytes as I2, the 3-byte unsigned
// values as I4, floats in single precision as HART carries them, texts and the
// date ("dd.mm.yyyy") as STR.
struct ProfileValue {
    host::VarType type = host::VarType::Empty;
    double number = 0;
    std::string_view text = {};
};

constexpr ProfileValue I2(std::int16_t value) { return {host::VarType::I2, static_cast<double>(value)}; }
constexpr ProfileValue I4(std::int32_t value) { return {host::VarType::I4, static_cast<double>(value)}; }
constexpr ProfileValue R4(double value) { return {host::VarType::R4, value}; }
constexpr ProfileValue Str(std::string_view text) { return {host::VarType::Str, 0, text}; }

struct ProfileRow {
    std::string_view name;
    ProfileValue value;
};

// A Veltra 50 on a DN80 water line, measuring about 36 m³/h of a 100 m³/h span,
// current output on volume flow, pulse output at 0.01 m³ a pulse, status output
// signalling faults, status input resetting totalizer 1; locked, no fault, no
// simulation, no upload. In registration order.
constexpr ProfileRow kProfile[] = {
    // Code tables, never shown as values: each holds the value of the variable
    // that copies its texts; device_flags sets no flag, so flag_assignment holds
    // its first entry.
    {"company_identification_code", I2(251)},
    {"write_protect_code", I2(0)},
    {"flag_assignment", I2(1)},
    {"physical_signaling_codes", I2(0)},
    // Transfer function, percent of range, status of the last reply.
    {"transfer_function", I2(0)},       // linear
    {"flow_percent_range", R4(36.25)},  // 36.25 m³/h of 0 to 100 m³/h
    {"response_code", I2(0)},
    {"comm_status", I2(0)},
    {"device_status", I2(0)},
    // Identity (command 0) and the texts of commands 12, 13 and 16.
    {"manufacturer_id", I2(0xE1)},
    {"device_type", I2(0x3A)},
    {"request_preambles", I2(5)},
    {"universal_revision", I2(5)},
    {"transmitter_revision", I2(4)},
    {"software_revision", I2(6)},  // firmware V1.06
    {"hardware_revision", I2(2)},
    {"physical_signaling_code", I2(0)},  // Bell 202 current
    {"device_flags", I2(0)},
    {"device_id", I4(0x01A2B3)},
    {"polling_address", I2(0)},
    {"tag", Str("FT-1042")},
    {"message", Str("COMMISSIONED 14.03.2024")},
    {"descriptor", Str("RAW WATER INLET")},
    {"date", Str("14.03.2024")},
    {"write_protect", I2(0)},
    {"private_label_distributor", I2(251)},  // none: sold under the maker's own name
    {"final_assembly_number", I4(1052417)},
    // Device-specific status bytes (command 48): no fault, no notice.
    {"xmtr_specific_status_0", I2(0)},
    {"xmtr_specific_status_1", I2(0)},
    {"xmtr_specific_status_2", I2(0)},
    {"xmtr_specific_status_3", I2(0)},
    {"xmtr_specific_status_4", I2(0)},
    {"xmtr_specific_status_5", I2(0)},
    {"xmtr_specific_status_6", I2(0)},
    {"xmtr_specific_status_7", I2(0)},
    {"xmtr_specific_status_8", I2(0)},
    {"xmtr_specific_status_9", I2(0)},
    {"xmtr_specific_status_10", I2(0)},
    {"xmtr_specific_status_11", I2(0)},
    {"xmtr_specific_status_12", I2(0)},
    {"xmtr_specific_status_13", I2(0)},
    {"xmtr_specific_status_14", I2(0)},
    {"xmtr_specific_status_15", I2(0)},
    {"xmtr_specific_status_16", I2(0)},
    {"xmtr_specific_status_17", I2(0)},
    {"xmtr_specific_status_18", I2(0)},
    {"xmtr_specific_status_19", I2(0)},
    {"xmtr_specific_status_20", I2(0)},
    {"xmtr_specific_status_21", I2(0)},
    {"xmtr_specific_status_22", I2(0)},
    {"xmtr_specific_status_23", I2(0)},
    {"xmtr_specific_status_24", I2(0)},
    // Auxiliary values of methods and conditions. The flags are what the
    // pre-edit methods compute for this configuration: pulse mode with the
    // pulse output assigned; the status output not on a flow limit.
    {"service1", R4(0)},
    {"is_RelSymmetry", I2(1)},
    {"is_PulseAssign", I2(1)},
    {"is_FreqAssign", I2(0)},
    {"ALARMSELECTCODEDUMMY", I2(0)},  // high, as the current output's fail-safe mode
    {"LOWERRANGEVALDUMMY", R4(0)},
    {"UPPERRANGEVALDUMMY", R4(100)},
    // Optional modules: all three fitted.
    {"HWBLOCKTABLEENTRY2", I2(68)},  // pulse and frequency output
    {"HWBLOCKTABLEENTRY3", I2(72)},  // status output
    {"HWBLOCKTABLEENTRY4", I2(76)},  // status input
    {"OFFVALUE", R4(0)},
    // Parameter access: the last read was the volume flow, parameter 618.
    {"varSubIdx", I2(1)},
    {"varIdx11", I2(618)},
    {"varIdx12", I2(2)},
    {"varIdx13", I2(2)},
    {"varIdx14", I2(2)},
    {"dummy_unit", I2(251)},
    // HART communication.
    {"COMMHARTBUSADDRESS", R4(0)},
    {"COMMHARTPROTOCOL", I2(1)},
    {"COMMHARTMANUFACTID", Str("225")},
    {"COMMHARTDEVICEID", Str("58")},
    // Current output: 4 to 20 mA for 0 to 100 m³/h.
    {"CURROUTPASSIGN", I2(1)},  // volume flow
    {"CURROUTPSPAN", I2(5)},    // 4-20 mA HART
    {"CURROUTPASSIGNEDVAL20MA", R4(100)},
    {"CURROUTPTIMECONST", R4(3)},
    {"CURROUTPFAILSAFEMODE", I2(1)},  // maximum current
    {"CURROUTPNOMINALCURR", R4(9.8)},
    {"CURROUTPSIMMODE", I2(0)},
    {"CURROUTPSIMVAL", R4(4)},
    {"CURROUTPADJSEL", I2(0)},
    {"CURROUTPADJVAL", R4(4)},
    // Display and access: English, locked.
    {"HMILANGUAGE", I2(0)},
    {"HMIACCESSCODE_LOCAL", R4(0)},
    {"HMIACCESSCODE", R4(0)},
    {"HMIPRIVATECODE", R4(50)},
    {"HMISTATELOCKING", I2(0)},  // locked
    {"HMIACCESSCODECOUNTER", R4(12)},
    {"HMIASSIGNLINE", I2(1)},   // volume flow
    {"HMIASSIGNLINE2", I2(3)},  // totalizer 1
    {"HMIHUNDREDPERCENTVAL", R4(100)},
    {"HMIFORMAT", I2(2)},  // xxx.xx
    {"HMIDAMPING", R4(5)},
    {"HMILCDCONTRAST", R4(50)},
    {"HMILCDBACKLIGHT", R4(50)},
    {"HMITST", I2(0)},
    {"HMIDISPLAYTYPE", I2(2)},
    // The measured value and the process parameters: low-flow cut-off at
    // 1 m³/h, empty pipe detection on its own electrode, no electrode cleaning.
    {"MEASVARVOLFLOW", R4(36.25)},
    {"PROCPARAASSIGNLOWFLOW", I2(1)},
    {"PROCPARALOWFLOWCUTONVAL", R4(1)},
    {"PROCPARALOWFLOWCUTHYST", R4(50)},
    {"PROCPARAEPD", I2(3)},  // on, standard
    {"PROCPARAEPDEMPTYADJUST", R4(1750)},
    {"PROCPARAEPDFULLADJUST", R4(310)},
    {"PROCPARAEPDRESPONSETIME", R4(3)},
    {"PROCPARAEPDTIME", R4(5)},
    {"PROCPARAOEDEMPTYADJUST", R4(0.85)},
    {"PROCPARAOEDFULLADJUST", R4(0.125)},
    {"PROCPARAECC", I2(0)},
    {"PROCPARAECCDURATION", R4(10)},
    {"PROCPARAECCRECOVERY", R4(60)},
    {"PROCPARAECCCYCLE", R4(40)},
    {"PROCPARAEPDADJ", I2(0)},
    // Pulse and frequency output, working as a pulse output.
    {"PULSEFREQOUTPOPERATIONMODE", I2(0)},  // pulse
    {"FREQOUTPASSIGN", I2(1)},
    {"FREQOUTPENDFREQ", R4(1000)},
    {"FREQOUTPENDVAL", R4(100)},
    {"FREQOUTPSIGNAL", I2(0)},
    {"FREQOUTPTIMECONST", R4(0)},
    {"FREQOUTPFAILSAFEMODE", I2(0)},  // fallback value
    {"FREQOUTPFAILSAFEVAL", R4(1250)},
    {"FREQOUTPNOMINALVAL", R4(0)},  // not in frequency mode
    {"FREQOUTPSIMMODE", I2(0)},
    {"FREQOUTPSIMVAL", R4(0)},
    {"PULSEOUTPASSIGN", I2(1)},  // volume flow
    {"PULSEOUTPVAL", R4(0.01)},  // m³ a pulse
    {"PULSEOUTPWIDTH", R4(100)},
    {"PULSEOUTPSIGNAL", I2(0)},
    {"PULSEOUTPFAILSAFEMODE", I2(0)},
    {"PULSEOUTPSIMMODE", I2(0)},
    {"PULSEOUTPSIMVAL", R4(0)},
    // Sensor data and service test points.
    {"SENSPARACALFACTORPOSITIVE", R4(1.0214)},
    {"SENSPARACALFACTORNEGATIVE", R4(1.0198)},
    {"SENSPARAZEROPOINT", R4(-3)},
    {"SENSPARANOMINALDIAMETERMM", I2(15)},    // DN80
    {"SENSPARANOMINALDIAMETERINCH", I2(15)},  // 3"
    {"SENSPARAREALDIAMETER", R4(80)},
    {"SENSPARAMEASURINGPERIOD", R4(80)},
    {"SENSPARASHOT", R4(2)},
    {"SENSPARAEPD", I2(1)},  // fitted
    {"SENSPARAPOLARITYECC", I2(0)},
    {"SERVICETSTPOINTACTUALPERIOD", R4(80)},
    {"SERVICETSTPOINTACTUALRISETIME", R4(2.1)},
    {"SERVICETSTACTELECTRODE1", R4(0.0125)},
    {"SERVICETSTACTELECTRODE2", R4(-0.0118)},
    // Status input: a pulse resets totalizer 1.
    {"STATEINPASSIGN", I2(1)},
    {"STATEINPACTIVELEVEL", I2(1)},  // high
    {"STATEINPMINPULSEWIDTH", R4(50)},
    {"STATEINPSIM", I2(0)},
    {"STATEINPSIMVAL", I2(0)},
    // Status output: fault message, conductive while there is none.
    {"STATERELOUTPASSIGN", I2(2)},
    {"STATERELOUTPVALON", R4(10)},
    {"STATERELOUTPVALOFF", R4(8)},
    {"STATERELOUTPTIMECONST", R4(0)},
    {"STATERELOUTPNOMINALSTATE", I2(1)},
    {"STATERELOUTPSIMMODE", I2(0)},
    {"STATERELOUTPSIMVAL", I2(0)},
    // Supervision: no error assigned, 2 years in service (the hours are counted
    // in seconds), 1000 hours since the last reset.
    {"SUPERVISIONPRESENTSYSCONDSTRING", Str("SYSTEM OK")},
    {"SUPERVISIONPREVIOUSSYSCONDSTRING", Str("POWER BRK.DWN.")},
    {"SUPERVISIONASSIGNSYSERROR", I2(0)},
    {"SUPERVISIONCATEGORYSYSERROR", I2(1)},
    {"SUPERVISIONASSIGNPROCERROR", I2(0)},
    {"SUPERVISIONCATEGORYPROCERROR", I2(0)},
    {"SUPERVISIONALARMDELAY", R4(0)},
    {"SUPERVISIONRST", I2(0)},
    {"SUPERVISIONRSTFCTBLOCKFAILURE", I2(0)},
    {"SUPERVISIONOPERATIONHOURS", R4(63072000)},
    {"SUPERVISIONOPERATIONHOURSSINCERESET", R4(3600000)},
    {"SUPERVISIONSIMFAILSAFEMODE", I2(0)},
    {"SUPERVISIONSIMMEASVAR", I2(0)},
    {"SUPERVISIONSIMVAL", R4(0)},
    // System parameters and units: m³/h, m³, millimetres.
    {"SYSPARAINSTALLEDDIRECTION", I2(0)},
    {"SYSPARAMEASURINGMODE", I2(0)},  // standard
    {"SYSPARAPOSITIVEZERORETURN", I2(0)},
    {"SYSPARASYSTEMDAMPING", R4(7)},
    {"SYSPARAINTEGRATIONTIME", R4(20)},
    {"SYSUNITVOLFLOW", I2(10)},  // m³/h
    {"SYSUNITVOL", I2(2)},       // m³
    {"SYSUNITNOMINALDIAMETER", I2(0)},
    // Totalizers: 1 balances both directions, 2 counts forward only.
    {"TOTASSIGN1", I2(2)},
    {"TOTASSIGN2", I2(2)},
    {"TOTSUM1", R4(152874.25)},
    {"TOTSUM2", R4(152890.75)},
    {"TOTOVERFLOW1", R4(0)},
    {"TOTOVERFLOW2", R4(0)},
    {"TOTUNITVOL1", I2(2)},  // m³
    {"TOTUNITVOL2", I2(2)},
    {"TOTMODE1", I2(0)},  // balance
    {"TOTMODE2", I2(1)},  // forward
    {"TOTRST1", I2(0)},
    {"TOTRST2", I2(0)},
    {"TOTSUMINVENT1", R4(168420.5)},
    {"TOTSUMINVENT2", R4(168436.75)},
    {"TOTOVERFLOWINVENT1", R4(0)},
    {"TOTOVERFLOWINVENT2", R4(0)},
    {"TOTALLRST", I2(0)},
    {"TOTALLFAILSAFEMODE", I2(0)},  // stop
    // Version information: amplifier V1.06, I/O module V1.04, no ECC option.
    {"VERSIONINFODEVICEPRODID", Str("7C0A1B02000")},
    {"VERSIONINFOSENSTYPE", Str("VELTRA W DN80")},
    {"VERSIONINFOSENSHWREV", Str("V1.00")},
    {"VERSIONINFOSENSHWID", Str("SENS-W 80")},
    {"VERSIONINFOSENSPRODID", Str("7C0A1B01000")},
    {"VERSIONINFOSENSDATSWREV", Str("V1.02.00")},
    {"VERSIONINFOAMPHWREV", Str("V2.05")},
    {"VERSIONINFOAMPHWID", Str("AMP 50 HART")},
    {"VERSIONINFOAMPSWREV", Str("V1.06.02")},
    {"VERSIONINFOAMPSWID", Str("SW-AMP 50")},
    {"VERSIONINFOAMPPRODID", Str("50AMP-24117")},
    {"VERSIONINFOAMPLANGUAGEGROUP", I2(1)},  // western Europe and USA
    {"VERSIONINFOSETSWOPTION", I2(0)},
    {"VERSIONINFOREMOVESWOPTION", I2(0)},
    {"VERSIONINFOFCHIPECC", I2(0)},
    {"VERSIONINFOINPOUTPTYPE", I2(4)},  // current output
    {"VERSIONINFOINPOUTPHWREV", Str("V1.01")},
    {"VERSIONINFOINPOUTPHWID", Str("IO CUR/PF/ST")},
    {"VERSIONINFOINPOUTPSWREV", Str("V1.04.00")},
    {"VERSIONINFOINPOUTPSWID", Str("SW-IO 50")},
    {"VERSIONINFOINPOUTPPRODID", Str("50IO-24117")},
    {"VERSIONINFOIOSWREV", I2(5)},  // V1.04.XX
    // The component's own settings and state: nothing downloaded, no upload,
    // the last exchange good and the summary OK.
    {"__ZEMO__PatchRev", I2(0)},
    {"HMIPRIVATECODE_Backup", R4(0)},
    {"HMISTATELOCKING_Backup", I2(0)},
    {"upload_started", I2(0)},
    {"header_status", I2(0)},
    {"header_state", I2(0)},
    {"__ZEMO__LASTCOMMUNICATIONSTATUS", I2(0)},
    {"__ZEMO__DynAvailTime", I2(10)},
    {"__ZEMO__StaticAvailTime", I2(600)},
    {"__ZEMO__RefreshOnConnect", I2(1)},
    {"__ZEMO__InterfaceVersion", I2(1)},
};

host::Variant ValueOf(const ProfileValue& value) {
    using enum host::VarType;
    switch (value.type) {
        case I2:
            return host::Variant::I2(static_cast<std::int16_t>(value.number));
        case I4:
            return host::Variant::I4(static_cast<std::int32_t>(value.number));
        case R4:
            return host::Variant::R4(static_cast<float>(value.number));
        case Str:
            return host::Variant::Str(std::string(value.text));
        default:
            return host::Variant::Empty();  // the profile holds no other types
    }
}

}  // namespace

std::map<std::string, host::Variant, std::less<>> DeviceProfile() {
    std::map<std::string, host::Variant, std::less<>> values;
    for (const auto& row : kProfile) values.emplace(std::string(row.name), ValueOf(row.value));
    return values;
}

}  // namespace veltra::refhost
