// Sensor data and service test points, version and module information, the
// device's HART communication settings, the auxiliary variables of methods,
// commands and conditions, and the component's own settings and state.
// Rows in registration order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/conditions.hpp"
#include "common/text.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/shared.hpp"
#include "variables/model.hpp"
#include "variables/unit_tables.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables::catalogue {

namespace sensor_version_auxiliary {

using cond::var;

// ---- conditions of the entries ---------------------------------------------------

// The smallest and some uncommon nominal diameters are offered at administrator
// access only; each of them tests the access level at its own position.
using shared::kAdministratorAccess;

// ---- texts shared by several rows ------------------------------------------------

inline constexpr std::string_view kNominalDiameterLabel =
    "|en|NOMINAL DIAMETER|de|NENNWEITE|fr|DIAMETRE NOMINAL|it|DIAMETRO NOMIN.";
// Labels both SENSPARAMEASURINGPERIOD, an editable service setting from 0 to 1000 ms, and
// SERVICETSTPOINTACTUALPERIOD, a read-only dynamic test point with an open range of plus or minus
// 1e21 ms. The setting and the reading therefore show under the same caption in their different
// sections.
inline constexpr std::string_view kMeasuringPeriodLabel =
    "|en|MEASURING PERIOD|de|MESSPERIODE|fr|PERIODE MESURE|it|PERIODO MISURA";
// Labels both VERSIONINFOINPOUTPSWREV, a 16-character ASCII value, and VERSIONINFOIOSWREV, an
// enumeration over kIoSoftwareRevisionEntries in kClassDeviceInformation. The same caption thus
// covers a free-text revision and a coded one. Only English and German segments are given.
inline constexpr std::string_view kIoSoftwareRevisionLabel = "|en|SW-REV. I/O|de|SW-REV. A/E";
// Labels header_status and header_state. The text opens without a language tag, so its first
// segment is untagged and only the German one follows a tag. Of the two rows, only header_status
// has Handling::Header.
inline constexpr std::string_view kDeviceStatusLabel = "Device status|de|Gerätestatus";
// Text of value 0 in both kDynamicRefreshEntries and kStaticRefreshEntries, so either interval
// shows the same words when refreshing is off. kRefreshOnConnectEntries spells its own value-0
// text instead of using this constant.
inline constexpr std::string_view kNoRefresh = "No Refresh|de|keine Aktualisierung";

using shared::kUpdateNotice;

// ---- enumerations ----------------------------------------------------------------

inline constexpr EnumStep kAlarmSelectCodeEntries[] = {
    Entry(0, "|en|HIGH"),       Entry(1, "|en|LOW"),    Entry(239, "|en|HOLD LAST OUTPUT"),
    Entry(250, "|en|NOT USED"), Entry(251, "|en|NONE"), Entry(252, "|en|UNKNOWN"),
    Entry(253, "|en|SPECIAL"),
};

// The only value the local dummy_unit row can take. The row's Enumeration(251) argument names this
// same value, so the row and its list have to change together.
inline constexpr EnumStep kDummyUnitEntries[] = {Entry(251, "|en|None")};

// A reference to shared::kOffOnEntries, not a copy of it. Any change to the shared list therefore
// also changes what COMMHARTPROTOCOL shows, even though that row is ReadOnly and never offers a
// choice.
inline constexpr auto& kHartProtocolEntries = shared::kOffOnEntries;

// One value per line; an administrator-only value follows its own test.
// clang-format off
inline constexpr EnumStep kNominalDiameterMillimetreEntries[] = {
    If(kAdministratorAccess, 1), Entry(0, "|en|DN01"),
    Entry(1, "|en|DN02"),
    If(kAdministratorAccess, 1), Entry(2, "|en|DN03"),
    If(kAdministratorAccess, 1), Entry(3, "|en|DN3.5"),
    Entry(4, "|en|DN04"),
    If(kAdministratorAccess, 1), Entry(5, "|en|DN06"),
    Entry(6, "|en|DN08"),
    If(kAdministratorAccess, 1), Entry(7, "|en|DN10"),
    Entry(8, "|en|DN15"),
    If(kAdministratorAccess, 1), Entry(9, "|en|DN20"),
    Entry(10, "|en|DN25"),
    Entry(11, "|en|DN32"),
    Entry(12, "|en|DN40"),
    Entry(13, "|en|DN50"),
    Entry(14, "|en|DN65"),
    Entry(15, "|en|DN80"),
    Entry(16, "|en|DN100"),
    Entry(17, "|en|DN125"),
    Entry(18, "|en|DN150"),
    Entry(19, "|en|DN200"),
    Entry(20, "|en|DN250"),
    Entry(21, "|en|DN300"),
    Entry(22, "|en|DN350"),
    Entry(23, "|en|DN400"),
    Entry(24, "|en|DN450"),
    Entry(25, "|en|DN500"),
    Entry(26, "|en|DN600"),
    Entry(27, "|en|DN700"),
    Entry(28, "|en|30\""),
    Entry(29, "|en|DN800"),
    Entry(30, "|en|DN900"),
    Entry(31, "|en|DN1000"),
    If(kAdministratorAccess, 1), Entry(32, "|en|DN1050"),
    Entry(33, "|en|42\""),
    Entry(34, "|en|DN1200"),
    Entry(35, "|en|DN1400"),
    Entry(36, "|en|54\""),
    If(kAdministratorAccess, 1), Entry(37, "|en|DN1500"),
    Entry(38, "|en|60\""),
    Entry(39, "|en|DN1600"),
    Entry(40, "|en|66\""),
    Entry(41, "|en|DN1800"),
    Entry(42, "|en|DN2000"),
    Entry(43, "|en|78\""),
};

// Same 44 values, 0 to 43, as the millimetre list, with administrator tests at the same values (0,
// 2, 3, 5, 7, 9, 32 and 37). A non-administrator is thus kept from the same stored codes whichever
// unit applies. SENSPARANOMINALDIAMETERMM and SENSPARANOMINALDIAMETERINCH, each Enumeration(43)
// and chosen by kDiameterInMillimetres or kDiameterInInches, read one list each. A stored value n
// therefore keeps its meaning while only its label changes. Some values keep their metric label
// here, so an edit to one list has to be matched value by value in the other.
inline constexpr EnumStep kNominalDiameterInchEntries[] = {
    If(kAdministratorAccess, 1), Entry(0, "|en|1/24\""),
    Entry(1, "|en|1/12\""),
    If(kAdministratorAccess, 1), Entry(2, "|en|1/8\""),
    If(kAdministratorAccess, 1), Entry(3, "|en|9/64\""),
    Entry(4, "|en|5/32\""),
    If(kAdministratorAccess, 1), Entry(5, "|en|1/4\""),
    Entry(6, "|en|5/16\""),
    If(kAdministratorAccess, 1), Entry(7, "|en|3/8\""),
    Entry(8, "|en|1/2\""),
    If(kAdministratorAccess, 1), Entry(9, "|en|3/4\""),
    Entry(10, "|en|1\""),
    Entry(11, "|en|DN32"),
    Entry(12, "|en|1 1/2\""),
    Entry(13, "|en|2\""),
    Entry(14, "|en|2 1/2\""),
    Entry(15, "|en|3\""),
    Entry(16, "|en|4\""),
    Entry(17, "|en|DN125"),
    Entry(18, "|en|6\""),
    Entry(19, "|en|8\""),
    Entry(20, "|en|10\""),
    Entry(21, "|en|12\""),
    Entry(22, "|en|14\""),
    Entry(23, "|en|16\""),
    Entry(24, "|en|18\""),
    Entry(25, "|en|20\""),
    Entry(26, "|en|24\""),
    Entry(27, "|en|28\""),
    Entry(28, "|en|30\""),
    Entry(29, "|en|32\""),
    Entry(30, "|en|36\""),
    Entry(31, "|en|40\""),
    If(kAdministratorAccess, 1), Entry(32, "|en|42\""),
    Entry(33, "|en|42\""),
    Entry(34, "|en|48\""),
    Entry(35, "|en|DN1400"),
    Entry(36, "|en|54\""),
    If(kAdministratorAccess, 1), Entry(37, "|en|60\""),
    Entry(38, "|en|60\""),
    Entry(39, "|en|DN1600"),
    Entry(40, "|en|66\""),
    Entry(41, "|en|72\""),
    Entry(42, "|en|DN2000"),
    Entry(43, "|en|78\""),
};
// clang-format on

inline constexpr auto& kEmptyPipeElectrodeEntries = shared::kNoYesEntries;

// Read by SENSPARAPOLARITYECC, which is valid under kElectrodeCleaningOn. It is the only row in
// this table with Handling::ServiceOnly, while the other sensor settings use Handling::Service.
inline constexpr EnumStep kPolarityEntries[] = {
    Entry(0, "|en|POSITIVE|de|POSITIV|fr|POSITIVE|it|POSITIVO"),
    Entry(1, "|en|NEGATIVE|de|NEGATIV|fr|NEGATIVE|it|NEGATIVO"),
};

// Four values, 0 to 3, with English texts only, read by the ReadOnly row
// VERSIONINFOAMPLANGUAGEGROUP. A reported code above 3 has no entry here.
inline constexpr EnumStep kLanguageGroupEntries[] = {
    Entry(0, "|en|UNKNOWN"),
    Entry(1, "|en|WEST EU / USA"),
    Entry(2, "|en|EAST EU / SCAND."),
    Entry(3, "|en|ASIA"),
};

// Setting and removing a software option offer the same choice.
inline constexpr EnumStep kSoftwareOptionEntries[] = {Entry(0, "|en|NO ENTRY"), Entry(1, "|en|ECC")};

// Its own English-only OFF/ON list, used instead of shared::kOffOnEntries. It is read by
// VERSIONINFOFCHIPECC, a ReadOnly device-information row valid only under kAdministrator.
inline constexpr EnumStep kElectrodeCleaningOptionEntries[] = {Entry(0, "|en|OFF"), Entry(1, "|en|ON")};

// Twelve values, 0 to 11, read by the ReadOnly row VERSIONINFOINPOUTPTYPE. The output and input
// kinds (4 to 8) carry four languages, while the bus module types and the I/O board variants carry
// English text only.
inline constexpr EnumStep kIoTypeEntries[] = {
    Entry(0, "|en|UNKNOWN|de|UNBEKANNT|fr|INCONNUE|it|SCONOSCIUTO"),
    Entry(1, "|en|PROFIBUS DP"),
    Entry(2, "|en|PROFIBUS PA"),
    Entry(3, "|en|FF MODULE"),
    Entry(4, "|en|CURRENT OUTPUT|de|STROMAUSGANG|fr|SORTIE COURANT|it|USCITA CORRENTE"),
    Entry(5, "|en|PULS/FREQ.OUT.|de|IMP/FREQ.AUSG.|fr|SORT.PULS/FREQ|it|USCITA IMP/FREQ"),
    Entry(6, "|en|STATUS/REL.OUT.|de|STATUS/REL.AUSG|fr|SORTIE REL/ETAT|it|STATO USC.RELE"),
    Entry(7, "|en|STATUS INPUT|de|STATUSEINGANG|fr|ENTREE AUX.|it|INGRESSO STATO"),
    Entry(8, "|en|CURRENT INPUT|de|STROMEINGANG|fr|ENTREE COURANT|it|INGRES.CORRENTE"),
    Entry(9, "|en|I/O Veltra23"),
    Entry(10, "|en|I/O X0"),
    Entry(11, "|en|I/O X3"),
};

// Nine values, 0 to 8. Codes 6 to 8 get texts of the form "Unknown (n)", so each code up to 8
// still displays something and shows the raw number. VERSIONINFOIOSWREV is declared with
// Enumeration(8).
inline constexpr EnumStep kIoSoftwareRevisionEntries[] = {
    Entry(0, "|en|no IO"),       Entry(1, "|en|V1.00.XX"),    Entry(2, "|en|V1.01.XX"),
    Entry(3, "|en|V1.02.XX"),    Entry(4, "|en|V1.03.XX"),    Entry(5, "|en|V1.04.XX"),
    Entry(6, "|en|Unknown (6)"), Entry(7, "|en|Unknown (7)"), Entry(8, "|en|Unknown (8)"),
};

// A single entry with untagged text, read by the local ReadOnly row __ZEMO__PatchRev, which is
// declared with Enumeration(0) to match it.
inline constexpr EnumStep kPatchRevisionEntries[] = {Entry(0, "P1")};

// Two states of the local row upload_started. Both texts are untagged and have no translations.
inline constexpr EnumStep kUploadEntries[] = {Entry(0, "no upload"), Entry(1, "upload in progress")};

// Read by header_status, the only row with Handling::Header. Value 0 has an untagged text only,
// while value 1 also carries a German segment.
inline constexpr EnumStep kHeaderStatusEntries[] = {
    Entry(0, "System OK"),
    Entry(1, "Errors, see menu Diagnosis|de|Fehler, siehe Menü Diagnose"),
};

// Each value equals its interval in seconds, as the texts show; for example, 30 reads "after 30
// sec". Value 0 turns refreshing off. __ZEMO__DynAvailTime is declared with Enumeration(60), the
// largest value listed.
inline constexpr EnumStep kDynamicRefreshEntries[] = {
    Entry(0, kNoRefresh),
    Entry(5, "after 5 sec|de|nach 5 Sek."),
    Entry(10, "after 10 sec|de|nach 10 Sek."),
    Entry(20, "after 20 sec|de|nach 20 Sek."),
    Entry(30, "after 30 sec|de|nach 30 Sek."),
    Entry(60, "after 60 sec|de|nach 60 Sek."),
};

// Values are again seconds. For example, 300 = 5 × 60 reads "after 5 min", and 3600 reads "after
// 60 min". This is the only list whose values go past 255, and its row __ZEMO__StaticAvailTime is
// the only one here that passes a second argument, 2, to Enumeration.
inline constexpr EnumStep kStaticRefreshEntries[] = {
    Entry(0, kNoRefresh),
    Entry(120, "after 2 min|de|nach 2 Min."),
    Entry(300, "after 5 min|de|nach 5 Min."),
    Entry(600, "after 10 min|de|nach 10 Min."),
    Entry(1200, "after 20 min|de|nach 20 Min."),
    Entry(1800, "after 30 min|de|nach 30 Min."),
    Entry(3600, "after 60 min|de|nach 60 Min."),
};

// Refreshing comes first; this "No Refresh" ends in a blank, unlike the
// refresh intervals'.
inline constexpr EnumStep kRefreshOnConnectEntries[] = {
    Entry(1, "Refresh Data Set|de|Datensatz Aktualisieren"),
    Entry(0, "No Refresh|de|keine Aktualisierung "),
};

// The host's interface version, unknown until the host says otherwise.
inline constexpr EnumStep kInterfaceVersionEntries[] = {
    Entry(252, "unknown"),
    Entry(0, "PACTware IDL"),
    Entry(1, "FDT 1.2"),
};

// ---- help texts --------------------------------------------------------------------

inline constexpr auto kRefreshOnConnectHelp = text::Join(
    "Sets the behavior for the connect.", text::kCrLf,
    "If refresh is switched off, data that was loaded from the device in a previous session is not loaded "
    "from the device again. Update of the data is then dependend only from the refresh intervalls.",
    text::kCrLf,
    "If refresh is switched on, all data will be loaded from the device.|de|Legt das Verhalten während eines "
    "Verbindungsaufbaus fest.",
    text::kCrLf,
    "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter verwendet. Die "
    "Aktualiserung der Daten ist dann abhängig von der Einstellung der Aktualisierungsintervalle.",
    text::kCrLf,
    "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.");

// Formats of "%G" are the arithmetic types' defaults and are not given again.
inline constexpr std::array<VariableRow, 68> kSensorVersionAuxiliaryVariables = {{
    // ---- auxiliary variables of methods, commands and conditions ----
    {.name = "service1",
     .validity = rules::kPulseMode,
     .classes = Classes(kClassLocal),
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Float, .displayFormat = ".4f"}},
    {.name = "is_RelSymmetry",
     .classes = Classes(kClassLocal),
     .label = "|en|is_RelSymmetry",
     .type = {.kind = Kind::Unsigned, .size = 1}},
    {.name = "is_PulseAssign",
     .classes = Classes(kClassLocal),
     .label = "|en|is_PulseAssign",
     .type = {.kind = Kind::Unsigned, .size = 1}},
    {.name = "is_FreqAssign",
     .classes = Classes(kClassLocal),
     .label = "|en|is_FreqAssign",
     .type = {.kind = Kind::Unsigned, .size = 1}},
    {.name = "ALARMSELECTCODEDUMMY",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ALARM SELECT CODE (dummy)",
     .handling = Handling::Unlocked,
     .type = Enumeration(253),
     .entries = {.steps = kAlarmSelectCodeEntries}},
    {.name = "LOWERRANGEVALDUMMY",
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|LOW RANGE VALUE (dummy)",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Float}},
    {.name = "UPPERRANGEVALDUMMY",
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|UP RANGE VALUE (dummy)",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Float}},
    {.name = "HWBLOCKTABLEENTRY2",
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|HWBlockTableEntry2",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "HWBLOCKTABLEENTRY3",
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|HWBlockTableEntry3",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "HWBLOCKTABLEENTRY4",
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|HWBlockTableEntry4",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "OFFVALUE",
     .classes = Classes(kClassLocal),
     .label = "|en|OffValue",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Float}},
    {.name = "varSubIdx",
     .classes = Classes(kClassLocal),
     .label = "|en|Subindex",
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "varIdx11",
     .classes = Classes(kClassLocal),
     .label = "|en|Index 11",
     .type = {.kind = Kind::Index, .size = 2, .indexedArray = "arrVarParams1SubIdx1"}},
    {.name = "varIdx12",
     .classes = Classes(kClassLocal),
     .label = "|en|Index 12",
     .type = {.kind = Kind::Index, .size = 2, .indexedArray = "arrVarParams1SubIdx2"}},
    {.name = "varIdx13",
     .classes = Classes(kClassLocal),
     .label = "|en|Index 13",
     .type = {.kind = Kind::Index, .size = 2, .indexedArray = "arrVarParams1SubIdx3"}},
    {.name = "varIdx14",
     .classes = Classes(kClassLocal),
     .label = "|en|Index 14",
     .type = {.kind = Kind::Index, .size = 2, .indexedArray = "arrVarParams1SubIdx4"}},
    {.name = "dummy_unit",
     .classes = Classes(kClassLocal),
     .label = "|en|Dummy unit",
     .type = Enumeration(251),
     .entries = {.steps = kDummyUnitEntries}},

    // ---- HART communication settings ----
    {.name = "COMMHARTBUSADDRESS",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|FIELDBUS ADDRESS|de|BUS-ADRESSE|fr|ADRESSE BUS|it|INDIRIZZO BUS",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit("|en|"),
     .type =
         FloatType("2.0f", Num(0), Num(15))},
    {.name = "COMMHARTPROTOCOL",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HART PROTOCOL|de|HART PROTOCOL|fr|HART PROTOCOL|it|HART PROTOCOL",
     .handling = Handling::ReadOnly,
     .type = Enumeration(1),
     .entries = {.steps = kHartProtocolEntries}},
    {.name = "COMMHARTMANUFACTID",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|MANUFACT ID|de|HERSTELLER ID",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "COMMHARTDEVICEID",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|DEVICE ID|de|GERÄTE ID",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},

    // ---- sensor data ----
    {.name = "SENSPARACALFACTORPOSITIVE",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|K-FACTOR POS.|de|K-FAKTOR POSITIV|fr|FACTEUR K POSIT.|it|K-FACT. POSITIVO",
     .handling = Handling::Service,
     .unit = ConstantUnit("|en|"),
     .type = FloatType("7.6f", Num(0.5), Num(2))},
    {.name = "SENSPARACALFACTORNEGATIVE",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|K-FACTOR NEG.|de|K-FAKTOR NEGATIV|fr|FACTEUR K NEGAT.|it|K-FACT. NEGATIVO",
     .handling = Handling::Service,
     .unit = ConstantUnit("|en|"),
     .type = FloatType("7.6f", Num(0.5), Num(2))},
    {.name = "SENSPARAZEROPOINT",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ZEROPOINT|de|NULLPUNKT|fr|ZERO|it|PUNTO DI ZERO",
     .handling = Handling::Service,
     .unit = ConstantUnit("|en|"),
     .type = FloatType("7.6f", Num(-1000), Num(1000))},
    {.name = "SENSPARANOMINALDIAMETERMM",
     .validity = rules::kDiameterInMillimetres,
     .classes = Classes(kClassDeviceParameter),
     .label = kNominalDiameterLabel,
     .handling = Handling::Service,
     .type = Enumeration(43),
     .entries = {.steps = kNominalDiameterMillimetreEntries}},
    {.name = "SENSPARANOMINALDIAMETERINCH",
     .validity = rules::kDiameterInInches,
     .classes = Classes(kClassDeviceParameter),
     .label = kNominalDiameterLabel,
     .handling = Handling::Service,
     .type = Enumeration(43),
     .entries = {.steps = kNominalDiameterInchEntries}},
    {.name = "SENSPARAREALDIAMETER",
     .validity = rules::kServiceOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ACTUAL DIAMETER|de|ISTWERT DURCHM.|fr|DIAMETRE REEL|it|DIAMETRO ATTUALE",
     .handling = Handling::ReadOnly,
     .unit = UnitBy("SYSUNITNOMINALDIAMETER", units::kDiameter),
     .type = FloatType("5.1f", Num(0), Num(1e21))},
    {.name = "SENSPARAMEASURINGPERIOD",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = kMeasuringPeriodLabel,
     .handling = Handling::Service,
     .unit = ConstantUnit("|en|ms"),
     .type = FloatType("7.6f", Num(0), Num(1000))},
    {.name = "SENSPARASHOT",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|OVERVOLT. TIME|de|UEBERSP.ZEIT FELD|fr|TEMPS SURT.CHAMP|it|TEMPO PULIZIA",
     .handling = Handling::Service,
     .unit = ConstantUnit("|en|ms"),
     .type = FloatType("7.6f", Num(0), Num(500))},
    {.name = "SENSPARAEPD",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|EPD ELECTRODE|de|MSÜ ELEKTRODE|fr|ELECTRODE DPP|it|ELETT.TUBO VUOTO",
     .handling = Handling::Service,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kEmptyPipeElectrodeEntries}},
    {.name = "SENSPARAPOLARITYECC",
     .validity = rules::kElectrodeCleaningOn,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|POLARITY ECC|de|POLARITÄT ECC|fr|POLARITE ECC|it|POLARITA  ECC",
     .handling = Handling::ServiceOnly,
     .type = Enumeration(1),
     .entries = {.steps = kPolarityEntries}},

    // ---- service test points ----
    {.name = "SERVICETSTPOINTACTUALPERIOD",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = kMeasuringPeriodLabel,
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit("|en|ms"),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "SERVICETSTPOINTACTUALRISETIME",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|RISETIME|de|ANSTIEGSZEIT|fr|T.EFF.IMP.ELECTR|it|TEMPO ATT.SALITA",
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit("|en|ms"),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "SERVICETSTACTELECTRODE1",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|ELECTRODE POT. 1|de|ELEKTR.POT. 1|fr|POTENT.ELECTR. 1|it|POT.ELECTRODO 1",
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit("|en|V"),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "SERVICETSTACTELECTRODE2",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|ELECTRODE POT. 2|de|ELEKTR.POT. 2|fr|POTENT.ELECTR. 2|it|POT.ELECTRODO 2",
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit("|en|V"),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},

    // ---- version and module information ----
    {.name = "VERSIONINFODEVICEPRODID",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SERIAL NUMBER|de|SERIENNUMMER",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOSENSTYPE",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SENSOR TYPE|de|SENSOR TYPE",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOSENSHWREV",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-REV. SENSOR|de|HW-REV.AUFNEHMER",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOSENSHWID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-IDENT. SENSOR|de|HW-IDENT. SENSOR",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOSENSPRODID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|PROD-NO. SENSOR|de|PROD-NR.AUFNEHMR",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOSENSDATSWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SW-REV. S-DAT|de|SW-REV. S-DAT",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPHWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-REV. AMP.|de|HW-REV. VERSTÄR.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPHWID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-IDENT. AMP.|de|HW-IDENT. AMP.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPSWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SW-REV. AMP.|de|SW-REV. VERSTÄR.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPSWID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SW-IDENT. AMP.|de|SW-IDENT. AMP.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPPRODID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|PROD-NO. AMP.|de|PROD-NR.VERSTÄR.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOAMPLANGUAGEGROUP",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|LANGUAGE GROUP|de|LANGUAGE GROUP",
     .handling = Handling::ReadOnly,
     .type = Enumeration(3),
     .entries = {.steps = kLanguageGroupEntries}},
    {.name = "VERSIONINFOSETSWOPTION",
     .validity = rules::kAdministrator,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SET SYS-OPTION",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kSoftwareOptionEntries}},
    {.name = "VERSIONINFOREMOVESWOPTION",
     .validity = rules::kAdministrator,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|REM.SYS-OPTION",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kSoftwareOptionEntries}},
    {.name = "VERSIONINFOFCHIPECC",
     .validity = rules::kAdministrator,
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|SYSTEM OPTION ECC",
     .handling = Handling::ReadOnly,
     .type = Enumeration(1),
     .entries = {.steps = kElectrodeCleaningOptionEntries}},
    {.name = "VERSIONINFOINPOUTPTYPE",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|I/O TYPE|de|A/E TYP|fr|TYPE E/S|it|TIPO I/O",
     .handling = Handling::ReadOnly,
     .type = Enumeration(11),
     .entries = {.steps = kIoTypeEntries}},
    {.name = "VERSIONINFOINPOUTPHWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-REV. I/O|de|HW-REV. A/E",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOINPOUTPHWID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|HW-IDENT. I/O|de|HW-IDENT. I/O",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOINPOUTPSWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = kIoSoftwareRevisionLabel,
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOINPOUTPSWID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SW-IDENT. I/O|de|SW-IDENT. I/O",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOINPOUTPPRODID",
     .validity = rules::kServiceAdministratorOrUpload,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|PROD-NO. I/O|de|PROD-NR. A/E",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Ascii, .size = 16}},
    {.name = "VERSIONINFOIOSWREV",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceInformation),
     .label = kIoSoftwareRevisionLabel,
     .handling = Handling::ReadOnly,
     .type = Enumeration(8),
     .entries = {.steps = kIoSoftwareRevisionEntries}},

    // ---- the component's own settings and state ----
    {.name = "__ZEMO__PatchRev",
     .classes = Classes(kClassLocal),
     .label = "Patch Rev.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(0),
     .entries = {.steps = kPatchRevisionEntries}},
    {.name = "HMIPRIVATECODE_Backup", .classes = Classes(kClassLocal), .type = {.kind = Kind::Float}},
    {.name = "HMISTATELOCKING_Backup", .classes = Classes(kClassLocal), .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "upload_started",
     .classes = Classes(kClassLocal),
     .type = Enumeration(1),
     .entries = {.steps = kUploadEntries}},
    {.name = "header_status",
     .classes = Classes(kClassLocal),
     .label = kDeviceStatusLabel,
     .handling = Handling::Header,
     .type = Enumeration(1),
     .entries = {.steps = kHeaderStatusEntries}},
    {.name = "header_state",
     .classes = Classes(kClassLocal),
     .label = kDeviceStatusLabel,
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "__ZEMO__LASTCOMMUNICATIONSTATUS",
     .classes = Classes(kClassLocal),
     .label = "Last Communication Status",
     .type = {.kind = Kind::Integer, .size = 1}},
    {.name = "__ZEMO__DynAvailTime",
     .classes = Classes(kClassLocal),
     .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
     .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung "
             "dynamischer Parameter",
     .type = Enumeration(60),
     .entries = {.steps = kDynamicRefreshEntries}},
    {.name = "__ZEMO__StaticAvailTime",
     .classes = Classes(kClassLocal),
     .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
     .help =
         "timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung statischer "
         "Parameter",
     .type = Enumeration(3600, 2),
     .entries = {.steps = kStaticRefreshEntries}},
    {.name = "__ZEMO__RefreshOnConnect",
     .classes = Classes(kClassLocal),
     .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
     .help = kRefreshOnConnectHelp.view(),
     .type = Enumeration(1),
     .entries = {.steps = kRefreshOnConnectEntries}},
    {.name = "__ZEMO__InterfaceVersion",
     .classes = Classes(kClassLocal),
     .label = "Interface Version",
     .type = Enumeration(252),
     .entries = {.steps = kInterfaceVersionEntries}},
}};

}  // namespace sensor_version_auxiliary

// The group's names stay in their own namespace; only the table joins the catalogue.
using sensor_version_auxiliary::kSensorVersionAuxiliaryVariables;

}  // namespace veltra::variables::catalogue
