// The response codes the device returns in the first status byte of a reply:
// every distinct entry once, each command's list naming entries of this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.hpp"

namespace veltra::commands {

// The class of a response code as the host codes it.
enum class ResponseClass : std::int32_t {
    // The engine passes these values to the host as int32 through ResponseCodeEntry::type.
    Success = 0,
    Warning = 2,
    DataEntryError = 3,
    ModeError = 4,
    MiscellaneousError = 6,
};

// One code as the host receives it: number, class and description.
struct ResponseCodeEntry {
    std::int32_t code;
    ResponseClass type;
    std::string_view description;
};

// The entries, in the order of kResponseCodes.
enum class ResponseCodeId : std::uint8_t {
    // Each enumerator's value is its index in kResponseCodes; EntryOf relies on that order.
    NoSpecificError,
    InvalidSelection,
    ValueTooHigh,
    ValueTooLow,
    TooFewDataBytes,
    DeviceSpecificError,
    // Shares code 6 with DeviceSpecificError; only the class and text tell them apart.
    InvalidValueSelection,  // code 6 of the two parameter-access commands
    WriteProtected,
    // Codes 8 appear twice, both as warnings: kPrimaryVariableRead lists UpdateFailed and
    // kAdditionalStatusRead lists UpdateInProgress.
    UpdateFailed,
    UpdateInProgress,
    AccessRestricted,
};

namespace texts {
// Each description is text::Join of one untagged text followed by three texts that each begin with
// a language tag.
inline constexpr auto kNoSpecificError = text::Join("No specific error", "|fr|Pas d'erreur spécifique",
                                                    "|de|Kein spez.Fehler", "|kt|tokuteino era-ha arimasenn");
inline constexpr auto kInvalidSelection = text::Join("Invalid selection", "|fr|Mauvaise sélection",
                                                     "|de|Ungültige Wahl", "|kt|mukouna senntakudesu");
inline constexpr auto kValueTooHigh = text::Join("Value was too high", "|fr|Val trop haute", "|de|Wert war zu hoch",
                                                 "|kt|suutiga takasugimasu");
inline constexpr auto kValueTooLow = text::Join("Value was too low", "|fr|Val trop basse", "|de|Wert w.z.niedrig",
                                                "|kt|suutiga hikusugimasu");
inline constexpr auto kTooFewDataBytes =
    text::Join("Too few data bytes received", "|fr|Trop peu d'octets reçus", "|de|Zu wenig Datenbytes empfang",
               "|kt|tadasiku tuusinnsaremasenndesita");
inline constexpr auto kDeviceSpecificError =
    text::Join("Field device specific error", "|fr|Erreur spécifique instrument", "|de|Feldgeräte-spez.Fehler",
               "|kt|fwi-rudodebaisu era-");
inline constexpr auto kWriteProtected =
    text::Join("In write protect mode", "|fr|En mode protection d'écriture", "|de|Schreibschutz aktiv",
               "|kt|kakikomikinnsi mo-do");
inline constexpr auto kUpdateFailed = text::Join("Update fail", "|fr|La mise à jour a échoué", "|de|Fehlerbehebung",
                                                 "|kt|altupude-toni siltupaisimasita");
inline constexpr auto kUpdateInProgress = text::Join("Update In progress", "|fr|Mise à jour en cours",
                                                     "|de|Aktualis.in Arbeit", "|kt|altupude-to ziltukoutyuudesu");
inline constexpr auto kAccessRestricted = text::Join("Access restricted", "|fr|Accès limité", "|de|Zugriff eingeschr",
                                                     "|kt|siyouseigennsareteimasu");
}  // namespace texts

// Eleven entries, one per ResponseCodeId in the same order. The seventh entry's description is a
// single literal with no tagged texts.
inline constexpr std::array<ResponseCodeEntry, 11> kResponseCodes = {{
    {0, ResponseClass::Success, texts::kNoSpecificError},
    {2, ResponseClass::DataEntryError, texts::kInvalidSelection},
    {3, ResponseClass::DataEntryError, texts::kValueTooHigh},
    {4, ResponseClass::DataEntryError, texts::kValueTooLow},
    {5, ResponseClass::MiscellaneousError, texts::kTooFewDataBytes},
    {6, ResponseClass::MiscellaneousError, texts::kDeviceSpecificError},
    {6, ResponseClass::DataEntryError, "INVALID VALUE SELECTION"},
    {7, ResponseClass::ModeError, texts::kWriteProtected},
    {8, ResponseClass::Warning, texts::kUpdateFailed},
    {8, ResponseClass::Warning, texts::kUpdateInProgress},
    {16, ResponseClass::ModeError, texts::kAccessRestricted},
}};

// A direct cast-and-index with no search; an id past the table's end is not checked here.
constexpr const ResponseCodeEntry& EntryOf(ResponseCodeId id) { return kResponseCodes[static_cast<std::size_t>(id)]; }

// If an entry were added or removed before the end of either list, index 10 would land on another
// code and this would fail.
static_assert(EntryOf(ResponseCodeId::AccessRestricted).code == 16, "kResponseCodes follows ResponseCodeId");

// ---- the lists of the commands -------------------------------------------------------

namespace codes {
using enum ResponseCodeId;

// Reads of fixed data: 0, 12, 13, 15, 16.
inline constexpr ResponseCodeId kFixedRead[] = {NoSpecificError, DeviceSpecificError, AccessRestricted};
// Codes 0, 6, 8, 16.
inline constexpr ResponseCodeId kPrimaryVariableRead[] = {NoSpecificError, DeviceSpecificError, UpdateFailed,
                                                          AccessRestricted};
// Codes 0, 2, 5, 6, 7, 16.
inline constexpr ResponseCodeId kPollingAddressWrite[] = {NoSpecificError, InvalidSelection, TooFewDataBytes,
                                                          DeviceSpecificError, WriteProtected, AccessRestricted};
// Command 11's list: codes 0, 5, 6, 16.
inline constexpr ResponseCodeId kIdentifierByTag[] = {NoSpecificError, TooFewDataBytes, DeviceSpecificError,
                                                      AccessRestricted};
// Writes of texts and numbers: 17, 18, 19.
inline constexpr ResponseCodeId kFixedWrite[] = {NoSpecificError, TooFewDataBytes, DeviceSpecificError,
                                                 WriteProtected, AccessRestricted};
// Command 38's list: codes 0, 6, 7, 16.
inline constexpr ResponseCodeId kConfigurationFlagReset[] = {NoSpecificError, DeviceSpecificError, WriteProtected,
                                                             AccessRestricted};
// Codes 0, 6, 8, 16, with the in-progress text for code 8.
inline constexpr ResponseCodeId kAdditionalStatusRead[] = {NoSpecificError, DeviceSpecificError, UpdateInProgress,
                                                           AccessRestricted};
// Command 174's list: codes 0, 2, 5, 6, where code 6 takes the data-entry meaning.
inline constexpr ResponseCodeId kParameterRead[] = {NoSpecificError, InvalidSelection, TooFewDataBytes,
                                                    InvalidValueSelection};
// Command 175's list: codes 0, 2, 3, 4, 5, 6, 7. It has no AccessRestricted and no
// DeviceSpecificError.
inline constexpr ResponseCodeId kParameterWrite[] = {NoSpecificError, InvalidSelection, ValueTooHigh, ValueTooLow,
                                                     TooFewDataBytes, InvalidValueSelection, WriteProtected};
}  // namespace codes

}  // namespace veltra::commands
