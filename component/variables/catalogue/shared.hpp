// Entry texts, entry lists, conditions and action lists that variables of
// several groups share, stored once.
#pragma once

#include <string_view>

#include "variables/model.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables::catalogue::shared {

inline constexpr std::string_view kOff = "|en|OFF|de|AUS|fr|ARRET|it|INATTIVO";
inline constexpr std::string_view kOn = "|en|ON|de|EIN|fr|MARCHE|it|ATTIVO";
inline constexpr std::string_view kNo = "|en|NO|de|NEIN|fr|NON|it|NO";
inline constexpr std::string_view kYes = "|en|YES|de|JA|fr|OUI|it|SI";
inline constexpr std::string_view kVolumeFlow = "|en|VOLUME FLOW|de|VOLUMENFLUSS|fr|DEBIT VOLUMIQUE|it|PORTATA VOLUMETR";

inline constexpr EnumStep kOffOnEntries[] = {Entry(0, kOff), Entry(1, kOn)};
inline constexpr EnumStep kNoYesEntries[] = {Entry(0, kNo), Entry(1, kYes)};
inline constexpr EnumStep kOffVolumeFlowEntries[] = {Entry(0, kOff), Entry(1, kVolumeFlow)};

// Values offered only at administrator access.
inline constexpr auto& kAdministratorAccess = rules::kAdministratorTest;

// After an edit the operator is reminded to send the change before editing on.
inline constexpr Actions kUpdateNotice{.postEdit = {"give_update_notice"}};

}  // namespace veltra::variables::catalogue::shared
