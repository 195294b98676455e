// The device's arrays, in registration order: the four parameter address
// spaces (one per sub-index), the transmitter variables, the dynamic variables
// that select among them, and the variables that move the loop current.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "common/host_context.hpp"
#include "common/identity.hpp"
#include "common/item_refs.hpp"
#include "common/references.hpp"
#include "common/routes.hpp"
#include "common/text.hpp"
#include "host/types.hpp"

namespace veltra::containers {

// ---- rows ----------------------------------------------------------------------

// An element that stands for a registered item names it with its kind.
using refs::Collection;
using refs::ItemRef;
using refs::Variable;

// An element that stands for whatever element `index` of another array is when
// this array is computed; when there is none, `nothingText` goes to the host's
// error list and the element keeps no reference.
struct ResolvedElement {
    // Name of the array to look in, passed to refs::ResolveArrayElement on each computation. The
    // static_asserts in arrays.cpp require it to name an array in kArrays, and never the array
    // that holds this element. The name is compared exactly, so letter case counts.
    std::string_view array;
    // Either a variable whose value picks the element, or a fixed int16 index. dynamic_variables
    // uses both forms: element 1 takes CURROUTPASSIGN, so a value of 1 reaches index 1 of
    // transmitter_variables (volumeflow_collection). Element 2 takes the constant 2, which always
    // reaches totsum1_collection.
    refs::ElementIndex index;
    // Handed to ResolveArrayElement together with the array and index. When that call returns no
    // reference, ComputeArray skips the element's Reference call. The element is still created,
    // given its index, description and help, and added to the list.
    std::string_view nothingText;
};

// One element of an array. For each row, ComputeArray creates a new host element, sets Index, then
// Reference (when one exists), then Description and Help, and appends it. Elements reach the host
// in row order, not in index order.
struct ArrayElementRow {
    // The key by which the host finds the element. IndicesDistinct (asserted for every array)
    // forbids two rows of one array from sharing it. Different arrays may reuse an index; the
    // three hardware block tables all use 2. The int16 type is enough for the largest parameter
    // index here, 10379.
    std::int16_t index;
    // A plain ItemRef becomes a fresh reference from refs::NewReference on every computation. A
    // ResolvedElement is looked up through the host instead. At compile time, an ItemRef of
    // collection kind must name an entry of kCollections, and one of array kind must name an entry
    // of kArrays.
    std::variant<ItemRef, ResolvedElement> item;
    // Description and Help are called even when the text is empty, unlike the array's own help. A
    // text carries its languages as |xx| sections. "PV|fr|VP|de|PV|kt|.b.PV.e." has an untagged
    // first section; "|en|Tot.1" tags its first section explicitly.
    std::string_view description = {};
    // Help of this element, a text joined from its language sections. Only the two
    // dynamic_variables elements set it; every other row leaves it empty and still passes it to
    // Help.
    std::string_view help = {};
};

// An array without help makes no Help call, so the host keeps its own.
struct ArrayRow {
    // The array's registration name. kArrayNames copies these names in kArrays order. IsArray and
    // ArrayNamed look arrays up by this field, and ResolvedElement::array must match it exactly.
    std::string_view name;
    // Only transmitter_variables and dynamic_variables set this field, and both use the same
    // kTransmitterVariableHelp text. A present but empty string would still be sent to Help; only
    // nullopt suppresses the call.
    std::optional<std::string_view> help = std::nullopt;
    // A view of a constant element table of static storage, so the rows it points to outlive every
    // computation. Left at the default, the array still gets a new, empty element list, which
    // clears whatever an earlier computation added.
    std::span<const ArrayElementRow> elements = {};
};

// ---- texts ---------------------------------------------------------------------

inline constexpr auto kTransmitterVariableHelp = text::Join(
    "Field Device Variable- Digital measurement that changes with respect to time without user intervention.",
    "|fr|Variable d'instrument- Mesure numérique qui varie dans le temps sans intervention de l'utilisateur.",
    "|de|Feldgeräte Variable- digitaler Meßwert der ohne Zutun des Bedieners zeitweise seinen Wert ändern kann.",
    "|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha eikyousaremasenn.");
// Joined at compile time into one constant: the untagged first section, then the |fr|, |de| and
// |kt| sections, in argument order with nothing inserted between them. The result is the help of
// dynamic_variables element 1.
inline constexpr auto kPrimaryVariableHelp = text::Join(
    "Primary Variable- Digital representation that tracks the Analog Output(if it exists) Number 1, under normal operating modes.",
    "|fr|Variable primaire- Représentation numérique qui, dans les modes de fonctionnement normaux, suit la sortie analogique numéro 1 (si elle existe).",
    "|de|Hauptvariable- digitaler Meßwert der den analogen Ausgang Nr.1 steuert (falls vorhanden), bei normaler Betriebsart.",
    "|kt|itizi hennsuu - no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no dezitaruhyouzidesu.");
// Help of dynamic_variables element 2. It is built the same way as the primary text and differs
// only in its section contents.
inline constexpr auto kSecondaryVariableHelp = text::Join(
    "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) Number 2, under normal operating modes.",
    "|fr|Variable secondaire- Représentation numérique qui, dans les modes de fonctionnement normaux, suit la sortie analogique numéro 2 (si elle existe).",
    "|de|Zweite Variable- digitaler Meßwert der den analogen Ausgang Nr.2 steuert (falls vorhanden), bei normaler Betriebsart.",
    "|kt|nizi hennsuu - no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no dezitaruhyouzidesu.");

// Element 1 of dynamic_variables follows the current output's assignment;
// element 2 is always totalizer 1.
inline constexpr auto kPrimaryVariableNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 1329, 30, refs::kEvaluatesToNothing);
// Built like kPrimaryVariableNothing, with the same source path, column and message. Only the
// second argument differs, which keeps the two elements' error texts apart in the host's error
// list.
inline constexpr auto kSecondaryVariableNothing =
    refs::ReferenceErrorText(identity::kDeviceSourcePath, 1330, 30, refs::kEvaluatesToNothing);

// ---- elements --------------------------------------------------------------------

// Sub-index 1 of every device parameter, by parameter index. The order is the
// device's own and not ascending.
inline constexpr ArrayElementRow kParameterSubIndex1Elements[] = {
    {.index = 618, .item = Variable("MEASVARVOLFLOW")},
    {.index = 870, .item = Variable("SYSUNITVOLFLOW")},
    {.index = 871, .item = Variable("SYSUNITVOL")},
    {.index = 896, .item = Variable("SYSUNITNOMINALDIAMETER")},
    {.index = 1636, .item = Variable("HMILANGUAGE")},
    {.index = 1646, .item = Variable("HMIACCESSCODE")},
    {.index = 1647, .item = Variable("HMIPRIVATECODE")},
    {.index = 1648, .item = Variable("HMISTATELOCKING")},
    {.index = 1716, .item = Variable("HMIACCESSCODECOUNTER")},
    {.index = 1666, .item = Variable("HMIASSIGNLINE")},
    {.index = 1667, .item = Variable("HMIASSIGNLINE2")},
    {.index = 1671, .item = Variable("HMIHUNDREDPERCENTVAL")},
    {.index = 1669, .item = Variable("HMIFORMAT")},
    {.index = 1638, .item = Variable("HMIDAMPING")},
    {.index = 1639, .item = Variable("HMILCDCONTRAST")},
    {.index = 1712, .item = Variable("HMILCDBACKLIGHT")},
    {.index = 1656, .item = Variable("HMITST")},
    {.index = 1658, .item = Variable("HMIDISPLAYTYPE")},
    {.index = 1892, .item = Variable("TOTASSIGN1")},
    {.index = 1902, .item = Variable("TOTSUM1")},
    {.index = 1903, .item = Variable("TOTOVERFLOW1")},
    {.index = 1894, .item = Variable("TOTUNITVOL1")},
    {.index = 1896, .item = Variable("TOTMODE1")},
    {.index = 1899, .item = Variable("TOTRST1")},
    {.index = 1912, .item = Variable("TOTSUMINVENT1")},
    {.index = 1913, .item = Variable("TOTOVERFLOWINVENT1")},
    {.index = 2148, .item = Variable("TOTASSIGN2")},
    {.index = 2158, .item = Variable("TOTSUM2")},
    {.index = 2159, .item = Variable("TOTOVERFLOW2")},
    {.index = 2150, .item = Variable("TOTUNITVOL2")},
    {.index = 2152, .item = Variable("TOTMODE2")},
    {.index = 2155, .item = Variable("TOTRST2")},
    {.index = 2168, .item = Variable("TOTSUMINVENT2")},
    {.index = 2169, .item = Variable("TOTOVERFLOWINVENT2")},
    {.index = 1900, .item = Variable("TOTALLRST")},
    {.index = 1898, .item = Variable("TOTALLFAILSAFEMODE")},
    {.index = 2916, .item = Variable("CURROUTPASSIGN")},
    {.index = 2917, .item = Variable("CURROUTPSPAN")},
    {.index = 2919, .item = Variable("CURROUTPASSIGNEDVAL20MA")},
    {.index = 2921, .item = Variable("CURROUTPTIMECONST")},
    {.index = 2922, .item = Variable("CURROUTPFAILSAFEMODE")},
    {.index = 2923, .item = Variable("CURROUTPNOMINALCURR")},
    {.index = 2924, .item = Variable("CURROUTPSIMMODE")},
    {.index = 2925, .item = Variable("CURROUTPSIMVAL")},
    {.index = 2926, .item = Variable("CURROUTPADJSEL")},
    {.index = 2927, .item = Variable("CURROUTPADJVAL")},
    {.index = 3940, .item = Variable("PULSEFREQOUTPOPERATIONMODE")},
    {.index = 3941, .item = Variable("FREQOUTPASSIGN")},
    {.index = 3943, .item = Variable("FREQOUTPENDFREQ")},
    {.index = 3945, .item = Variable("FREQOUTPENDVAL")},
    {.index = 3947, .item = Variable("FREQOUTPSIGNAL")},
    {.index = 3948, .item = Variable("FREQOUTPTIMECONST")},
    {.index = 3949, .item = Variable("FREQOUTPFAILSAFEMODE")},
    {.index = 3950, .item = Variable("FREQOUTPFAILSAFEVAL")},
    {.index = 3951, .item = Variable("FREQOUTPNOMINALVAL")},
    {.index = 3952, .item = Variable("FREQOUTPSIMMODE")},
    {.index = 3953, .item = Variable("FREQOUTPSIMVAL")},
    {.index = 3960, .item = Variable("PULSEOUTPASSIGN")},
    {.index = 3961, .item = Variable("PULSEOUTPVAL")},
    {.index = 3962, .item = Variable("PULSEOUTPWIDTH")},
    {.index = 3965, .item = Variable("PULSEOUTPSIGNAL")},
    {.index = 3967, .item = Variable("PULSEOUTPFAILSAFEMODE")},
    {.index = 3969, .item = Variable("PULSEOUTPSIMMODE")},
    {.index = 3970, .item = Variable("PULSEOUTPSIMVAL")},
    {.index = 4964, .item = Variable("STATERELOUTPASSIGN")},
    {.index = 4965, .item = Variable("STATERELOUTPVALON")},
    {.index = 4967, .item = Variable("STATERELOUTPVALOFF")},
    {.index = 4970, .item = Variable("STATERELOUTPTIMECONST")},
    {.index = 4971, .item = Variable("STATERELOUTPNOMINALSTATE")},
    {.index = 4972, .item = Variable("STATERELOUTPSIMMODE")},
    {.index = 4973, .item = Variable("STATERELOUTPSIMVAL")},
    {.index = 5988, .item = Variable("STATEINPASSIGN")},
    {.index = 5989, .item = Variable("STATEINPACTIVELEVEL")},
    {.index = 5990, .item = Variable("STATEINPMINPULSEWIDTH")},
    {.index = 5992, .item = Variable("STATEINPSIM")},
    {.index = 5993, .item = Variable("STATEINPSIMVAL")},
    {.index = 8039, .item = Variable("COMMHARTBUSADDRESS")},
    {.index = 8040, .item = Variable("COMMHARTPROTOCOL")},
    {.index = 8044, .item = Variable("COMMHARTMANUFACTID")},
    {.index = 8045, .item = Variable("COMMHARTDEVICEID")},
    {.index = 8292, .item = Variable("PROCPARAASSIGNLOWFLOW")},
    {.index = 8319, .item = Variable("PROCPARALOWFLOWCUTONVAL")},
    {.index = 8294, .item = Variable("PROCPARALOWFLOWCUTHYST")},
    {.index = 8295, .item = Variable("PROCPARAEPD")},
    {.index = 8298, .item = Variable("PROCPARAEPDEMPTYADJUST")},
    {.index = 8299, .item = Variable("PROCPARAEPDFULLADJUST")},
    {.index = 8297, .item = Variable("PROCPARAEPDRESPONSETIME")},
    {.index = 8300, .item = Variable("PROCPARAEPDTIME")},
    {.index = 8343, .item = Variable("PROCPARAOEDEMPTYADJUST")},
    {.index = 8344, .item = Variable("PROCPARAOEDFULLADJUST")},
    {.index = 8301, .item = Variable("PROCPARAECC")},
    {.index = 8302, .item = Variable("PROCPARAECCDURATION")},
    {.index = 8303, .item = Variable("PROCPARAECCRECOVERY")},
    {.index = 8304, .item = Variable("PROCPARAECCCYCLE")},
    {.index = 8296, .item = Variable("PROCPARAEPDADJ")},
    {.index = 8548, .item = Variable("SYSPARAINSTALLEDDIRECTION")},
    {.index = 8549, .item = Variable("SYSPARAMEASURINGMODE")},
    {.index = 8550, .item = Variable("SYSPARAPOSITIVEZERORETURN")},
    {.index = 8551, .item = Variable("SYSPARASYSTEMDAMPING")},
    {.index = 8552, .item = Variable("SYSPARAINTEGRATIONTIME")},
    {.index = 8804, .item = Variable("SENSPARACALFACTORPOSITIVE")},
    {.index = 8805, .item = Variable("SENSPARACALFACTORNEGATIVE")},
    {.index = 8806, .item = Variable("SENSPARAZEROPOINT")},
    {.index = 8807, .item = Variable("SENSPARANOMINALDIAMETERMM")},
    {.index = 8808, .item = Variable("SENSPARANOMINALDIAMETERINCH")},
    {.index = 8809, .item = Variable("SENSPARAREALDIAMETER")},
    {.index = 8810, .item = Variable("SENSPARAMEASURINGPERIOD")},
    {.index = 8813, .item = Variable("SENSPARASHOT")},
    {.index = 8811, .item = Variable("SENSPARAEPD")},
    {.index = 8812, .item = Variable("SENSPARAPOLARITYECC")},
    {.index = 10360, .item = Variable("SERVICETSTPOINTACTUALPERIOD")},
    {.index = 10361, .item = Variable("SERVICETSTPOINTACTUALRISETIME")},
    {.index = 10375, .item = Variable("SERVICETSTACTELECTRODE1")},
    {.index = 10379, .item = Variable("SERVICETSTACTELECTRODE2")},
    {.index = 9846, .item = Variable("SUPERVISIONPRESENTSYSCONDSTRING")},
    {.index = 9847, .item = Variable("SUPERVISIONPREVIOUSSYSCONDSTRING")},
    {.index = 9830, .item = Variable("SUPERVISIONASSIGNSYSERROR")},
    {.index = 9831, .item = Variable("SUPERVISIONCATEGORYSYSERROR")},
    {.index = 9832, .item = Variable("SUPERVISIONASSIGNPROCERROR")},
    {.index = 9833, .item = Variable("SUPERVISIONCATEGORYPROCERROR")},
    {.index = 9835, .item = Variable("SUPERVISIONALARMDELAY")},
    {.index = 9841, .item = Variable("SUPERVISIONRST")},
    {.index = 9842, .item = Variable("SUPERVISIONRSTFCTBLOCKFAILURE")},
    {.index = 9836, .item = Variable("SUPERVISIONOPERATIONHOURS")},
    {.index = 9852, .item = Variable("SUPERVISIONOPERATIONHOURSSINCERESET")},
    {.index = 9837, .item = Variable("SUPERVISIONSIMFAILSAFEMODE")},
    {.index = 9838, .item = Variable("SUPERVISIONSIMMEASVAR")},
    {.index = 9839, .item = Variable("SUPERVISIONSIMVAL")},
    {.index = 10087, .item = Variable("VERSIONINFODEVICEPRODID")},
    {.index = 10088, .item = Variable("VERSIONINFOSENSTYPE")},
    {.index = 10089, .item = Variable("VERSIONINFOSENSHWREV")},
    {.index = 10090, .item = Variable("VERSIONINFOSENSHWID")},
    {.index = 10091, .item = Variable("VERSIONINFOSENSPRODID")},
    {.index = 10092, .item = Variable("VERSIONINFOSENSDATSWREV")},
    {.index = 10130, .item = Variable("VERSIONINFOSETSWOPTION")},
    {.index = 10131, .item = Variable("VERSIONINFOREMOVESWOPTION")},
    {.index = 10132, .item = Variable("VERSIONINFOFCHIPECC")},
    {.index = 10094, .item = Variable("VERSIONINFOAMPHWREV")},
    {.index = 10095, .item = Variable("VERSIONINFOAMPHWID")},
    {.index = 10096, .item = Variable("VERSIONINFOAMPSWREV")},
    {.index = 10097, .item = Variable("VERSIONINFOAMPSWID")},
    {.index = 10098, .item = Variable("VERSIONINFOAMPPRODID")},
    {.index = 10138, .item = Variable("VERSIONINFOAMPLANGUAGEGROUP")},
    {.index = 10114, .item = Variable("VERSIONINFOINPOUTPTYPE")},
    {.index = 10115, .item = Variable("VERSIONINFOINPOUTPHWREV")},
    {.index = 10116, .item = Variable("VERSIONINFOINPOUTPHWID")},
    {.index = 10117, .item = Variable("VERSIONINFOINPOUTPSWREV")},
    {.index = 10118, .item = Variable("VERSIONINFOINPOUTPSWID")},
    {.index = 10119, .item = Variable("VERSIONINFOINPOUTPPRODID")},
    {.index = 10139, .item = Variable("VERSIONINFOIOSWREV")},
};

// Sub-indices 2, 3 and 4 of parameter 2 are the hardware block table entries.
inline constexpr ArrayElementRow kParameterSubIndex2Elements[] = {
    {.index = 2, .item = Variable("HWBLOCKTABLEENTRY2")},
};
// Sub-index 3 holds one element, index 2. It lives in its own array, arrVarParams1SubIdx3, so
// sharing index 2 with the sub-index 2 and 4 tables passes IndicesDistinct.
inline constexpr ArrayElementRow kParameterSubIndex3Elements[] = {
    {.index = 2, .item = Variable("HWBLOCKTABLEENTRY3")},
};
// A one-row table; the ArrayRow's span covers exactly this element. It is registered fourth, after
// the other sub-index arrays.
inline constexpr ArrayElementRow kParameterSubIndex4Elements[] = {
    {.index = 2, .item = Variable("HWBLOCKTABLEENTRY4")},
};

// By the value of CURROUTPASSIGN: 0 off, 1 volume flow; 2 is totalizer 1.
inline constexpr ArrayElementRow kTransmitterVariablesElements[] = {
    {.index = 0, .item = Collection("off_collection")},
    {.index = 1, .item = Collection("volumeflow_collection")},
    {.index = 2, .item = Collection("totsum1_collection")},
};

// Both elements are resolved against transmitter_variables each time this array is computed, so
// their references follow the device's current state. For example, a CURROUTPASSIGN value with no
// element in that table, such as 5, yields no reference. kPrimaryVariableNothing then goes to the
// host, and element 1 keeps only its index, description and help.
inline constexpr ArrayElementRow kDynamicVariablesElements[] = {
    {.index = 1,
     .item = ResolvedElement{.array = "transmitter_variables",
                             .index = refs::IndexVariable{"CURROUTPASSIGN"},
                             .nothingText = kPrimaryVariableNothing},
     .description = "PV|fr|VP|de|PV|kt|.b.PV.e.",
     .help = kPrimaryVariableHelp},
    {.index = 2,
     .item = ResolvedElement{.array = "transmitter_variables",
                             .index = std::int16_t{2},
                             .nothingText = kSecondaryVariableNothing},
     .description = "|en|Tot.1",
     .help = kSecondaryVariableHelp},
};

// Four plain variable elements of the current output, indexed 0 to 3 in row order, with empty
// description and help. The array row sets no help, so the host's own help is kept.
inline constexpr ArrayElementRow kLoopWarningVariablesElements[] = {
    {.index = 0, .item = Variable("CURROUTPASSIGN")},
    {.index = 1, .item = Variable("CURROUTPASSIGNEDVAL20MA")},
    {.index = 2, .item = Variable("CURROUTPTIMECONST")},
    {.index = 3, .item = Variable("CURROUTPSIMMODE")},
};

// ---- the arrays, in registration order ---------------------------------------------

inline constexpr std::array<ArrayRow, 7> kArrays{{
    {.name = "arrVarParams1SubIdx1", .elements = kParameterSubIndex1Elements},
    {.name = "arrVarParams1SubIdx2", .elements = kParameterSubIndex2Elements},
    {.name = "arrVarParams1SubIdx3", .elements = kParameterSubIndex3Elements},
    {.name = "arrVarParams1SubIdx4", .elements = kParameterSubIndex4Elements},
    {.name = "transmitter_variables", .help = kTransmitterVariableHelp, .elements = kTransmitterVariablesElements},
    {.name = "dynamic_variables", .help = kTransmitterVariableHelp, .elements = kDynamicVariablesElements},
    {.name = "loop_warning_variables", .elements = kLoopWarningVariablesElements},
}};

// ---- the engine, and the names registration takes ------------------------------------

// Fills Obj from its row: help, then a new element list, then each element in
// row order. Only resolved elements use Kernel and ComponentModel.
host::Ptr<host::IDevArray> ComputeArray(const ArrayRow& row, const HostContext& context,
                                        host::Ptr<host::IDevArray>& Obj);

// Built at compile time by NamesOf: a std::array of seven views, where entry i is kArrays[i].name.
// The views point at the rows' string literals, so they stay valid for the whole run. Its order
// must stay aligned with kArrays for any code that pairs the two by position.
inline constexpr auto kArrayNames = NamesOf<kArrays>();

}  // namespace veltra::containers
