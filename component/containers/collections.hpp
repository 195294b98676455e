// The device's collections, in registration order: the three transmitter
// variables the dynamic variables choose among, the two totalizer sums, and the
// tag and polling address for the host's connection menu.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "common/host_context.hpp"
#include "common/routes.hpp"
#include "common/text.hpp"
#include "host/types.hpp"

namespace veltra::containers {

// ---- rows ----------------------------------------------------------------------

// A member always stands for a variable.
struct CollectionMemberRow {
    // ComputeCollection gives this to the member's Name call, and the host finds members by it;
    // MemberNamesDistinct in collections.cpp fails compilation when two members of one collection
    // repeat a name.
    std::string_view name;
    // Turned into an item reference of kind kKindVariable, so it must name a variable, not a menu
    // or another collection.
    std::string_view variable;
    // ComputeCollection calls Description and Help for every member, so a row that leaves these
    // out still sets them, to an empty view.
    std::string_view description = {};
    std::string_view help = {};
};

// A collection without a label makes no Label call, so the host keeps its own.
struct CollectionRow {
    // The name the router matches exactly and case-sensitively; the dispatcher's constant-time
    // build throws on two equal names, so duplicates stop compilation.
    std::string_view name;
    // Only a present label leads to a Label call; nullopt leaves the host's label alone.
    std::optional<std::string_view> label = std::nullopt;
    // The default empty span still gets a fresh, empty member list from ComputeCollection.
    std::span<const CollectionMemberRow> members = {};
};

// ---- texts of the transmitter variables' members -----------------------------------

inline constexpr auto kDigitalUnitsDescription = text::Join(
    "Unit",
    "|fr|Unité phys",
    "|de|Phys.Einheit",
    "|kt|tanni");
// Shared by the DIGITAL_UNITS rows of all three transmitter collections, so one edit changes the
// help in each.
inline constexpr auto kDigitalUnitsHelp = text::Join(
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit.",
    "|fr|Unité de variable d'instrument- Unité physique à afficher avec la représentation numérique, l'étendue de mesure réglée minimum, la valeur haute d'échelle, la valeur basse d'échelle, le maxi de gamme et le mini de gamme.",
    "|de|Einheit Variable Feldgerät- Physikal.Einheit angezeigt mit dem digitalen Wert für min.Meßspanne, Meßende, Meßanfang, untere Meßbereichsgrenze und obere Meßbereichsgrenze.",
    "|kt|fwi-rudodebaisu bariaburu tanni - tanniha dezitaruti, saisyousupann, .b.Upper .e.rennziti, .b.Lower .e.rennziti, .b.Lower .e.sennsa-rimiltuto, .b.Upper .e.sennsa-rimiltutono hyouzini siyousaremasu.");
// The DIGITAL_VALUE rows set no description, so only this help reaches the host for them.
inline constexpr auto kDigitalValueHelp = text::Join(
    "Field Device Variable Value- Digital value that changes magnitude with respect to time with no user intervention.",
    "|fr|Valeur de variable d'instrument- Valeur numérique qui varie dans le temps sans l'intervention de l'utilisateur.",
    "|de|Wert Variable Feldgerät- digitaler Wert, der sich ohne Zutun des Anwenders zeitweise verändert.",
    "|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha eikyousaremasenn.");
// Used only by the ANALOG_VALUE rows of the off and volume flow collections; the totalizer
// collection has none.
inline constexpr auto kAnalogValueDescription = text::Join(
    "AO",
    "|fr|AO",
    "|de|Analogausgang",
    "|kt|.b.AO.e.");
inline constexpr auto kAnalogValueHelp = text::Join(
    "Analog Output Value- Value that tracks the Digital Value representation, under normal operating modes.",
    "|fr|Valeur de sortie analogique- Valeur qui suit la représentation numérique dans les modes de fonctionnement normaux.",
    "|de|Wert Analogausgang- Wert der direkt der digitalen Variable folgt, unter normalen Betriebsbedingungen.",
    "|kt|.b.AO (.e.anarogusyuturyokuti) - no-maru opere-thinngu mo-dodeno dezitarutide hyouzisimasu.");
// Like the analog texts, used by the off and volume flow collections only.
inline constexpr auto kPercentRangeDescription = text::Join(
    "% rnge",
    "|fr|% éch",
    "|de|% Meßspanne",
    "|kt|% rennzi");
inline constexpr auto kPercentRangeHelp = text::Join(
    "Percent of Range- Variable that tracks the Digital Value representation with respect to the range defined by the Lower Range Value and Upper Range Value, for normal operating modes. The units of this variable are always in percent.",
    "|fr|Pourcentage d'échelle- Variable qui, dans les modes de fonctionnement normaux, suit la représentation numérique sur l'étendue de mesure définie par les valeurs haute et basse de l'échelle. Cette variable est toujours exprimée en pourcentage.",
    "|de|Prozent Meßspanne- Variable, die den dig. Wert darstellt mit Bezug zur Meßspanne, die durch Meßanfang und Meßende bestimmt ist. Für normale Betriebsbedinungen. Die Einheit ist immer Prozent.",
    "|kt|%rennzi - no-maru opere-thinngu mo-dodeno .b.Lower/Upper .e.rennzitiniyoru dezitaruti hyouzidesu. tanniha tuneni pa-senntodesu.");

// ---- members ---------------------------------------------------------------------

inline constexpr CollectionMemberRow kOffMembers[] = {
    {.name = "DIGITAL_UNITS", .variable = "dummy_unit", .description = kDigitalUnitsDescription, .help = kDigitalUnitsHelp},
    {.name = "DIGITAL_VALUE", .variable = "OFFVALUE", .help = kDigitalValueHelp},
    {.name = "ANALOG_VALUE", .variable = "CURROUTPNOMINALCURR", .description = kAnalogValueDescription, .help = kAnalogValueHelp},
    {.name = "PERCENT_RANGE", .variable = "flow_percent_range", .description = kPercentRangeDescription, .help = kPercentRangeHelp},
};

// Matches kOffMembers except that DIGITAL_VALUE refers to MEASVARVOLFLOW instead of OFFVALUE, so
// both collections offer the same member names to the host.
inline constexpr CollectionMemberRow kVolumeFlowMembers[] = {
    {.name = "DIGITAL_UNITS", .variable = "dummy_unit", .description = kDigitalUnitsDescription, .help = kDigitalUnitsHelp},
    {.name = "DIGITAL_VALUE", .variable = "MEASVARVOLFLOW", .help = kDigitalValueHelp},
    {.name = "ANALOG_VALUE", .variable = "CURROUTPNOMINALCURR", .description = kAnalogValueDescription, .help = kAnalogValueHelp},
    {.name = "PERCENT_RANGE", .variable = "flow_percent_range", .description = kPercentRangeDescription, .help = kPercentRangeHelp},
};

// Totalizer 1 has no analog value and no percent of range.
inline constexpr CollectionMemberRow kTotalizer1Members[] = {
    {.name = "DIGITAL_UNITS", .variable = "dummy_unit", .description = kDigitalUnitsDescription, .help = kDigitalUnitsHelp},
    {.name = "DIGITAL_VALUE", .variable = "TOTSUM1", .help = kDigitalValueHelp},
};

// These descriptions are literals, not Join results, and begin with a |en| part; TOTSUM1 is also
// referenced by totsum1_collection, so two collections point at one variable.
inline constexpr CollectionMemberRow kTotalizerSumMembers[] = {
    {.name = "SUM1", .variable = "TOTSUM1", .description = "|en|SUM 1|de|SUMME 1|fr|SUM 1|it|SOMMA 1"},
    {.name = "SUM2", .variable = "TOTSUM2", .description = "|en|SUM 2|de|SUMME 2|fr|SUM 2|it|SOMMA 2"},
};

// Neither member has description or help, so both get empty views.
inline constexpr CollectionMemberRow kConnectionMembers[] = {
    {.name = "TAG", .variable = "tag"},
    {.name = "ADDRESSNr", .variable = "polling_address"},
};

// ---- the collections, in registration order -------------------------------------------

inline constexpr std::array<CollectionRow, 5> kCollections{{
    {.name = "off_collection", .label = "|en|OFF_Collection", .members = kOffMembers},
    {.name = "volumeflow_collection", .label = "Vol flo|fr|Débit volumique|de|Volumenfluß|kt|taiseki ryuuryou",
     .members = kVolumeFlowMembers},
    {.name = "totsum1_collection", .label = "|en|Totsum1_collection", .members = kTotalizer1Members},
    {.name = "TOTSUM", .members = kTotalizerSumMembers},
    {.name = "DTMData", .members = kConnectionMembers},
}};

// ---- the engine, and the names registration takes ------------------------------------

// Fills Obj from its row: label, then a new member list, then each member in row
// order. Uses neither Kernel nor ComponentModel.
host::Ptr<host::IDevCollection> ComputeCollection(const CollectionRow& row, const HostContext& context,
                                                  host::Ptr<host::IDevCollection>& Obj);

// Taken from kCollections, so it follows the same registration order; adding a collection there
// also needs the count in the static_assert of collections.cpp changed from 5.
inline constexpr auto kCollectionNames = NamesOf<kCollections>();

}  // namespace veltra::containers
