// The device's eighteen methods in registration order: label, help and class
// as the host shows them. Methods with nothing listed leave their host object
// as it is.
#pragma once

#include <array>
#include <string_view>

#include "common/text.hpp"
#include "methods/attributes.hpp"

namespace veltra::methods {

// ---- texts ------------------------------------------------------------------------------

inline constexpr auto kReturnToNormalLabel =
    text::Join("Aborting return to normal", "|fr|Abandon retour norm", "|de|Abbruch Rückk. zu normal",
               "|kt|no-marumo-doni modosimasu");
// Checks that Join adds no separator of its own. The English text runs straight into each "|xx|"
// part, so every translated part must start with its own language tag.
static_assert(kReturnToNormalLabel.view() ==
              "Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal"
              "|kt|no-marumo-doni modosimasu");

// A plain single-language string with no language tag. It is used only as the help of
// give_update_notice, whose row sets help before label.
inline constexpr std::string_view kUpdateNoticeHelp =
    "Note to the operator that this information must be sent before further editing.";

// The one-step methods that write or read one parameter.
inline constexpr std::string_view kSendToDevice = "SEND_TO_DEVICE11";
// These two labels serve the five one-parameter rows. kSendToDevice labels send_HMIACCESSCODE and
// send_CURROUTPADJSEL, and kReadFromDevice labels the three rd_ rows. All five rows pair the label
// with class 1.
inline constexpr std::string_view kReadFromDevice = "READ_FROM_DEVICE11";

// Help of TrimmCurrOutp1 in four languages. Its English part has no |en| tag, unlike the two
// reset-flag texts below. The row passes .view(), since Join yields an object rather than a
// string_view.
inline constexpr auto kTrimHelp = text::Join(
    "Digital to Analog Trim- Allows the calibration of a selected Analog Output with an external reference at "
    "the operating endpoints of the Analog Output.",
    "|fr|Ajustage de sortie analogique- Permet l'étalonnage d'une sortie analogique sélectionnée par rapport à "
    "une référence externe aux limites de la plage de fonctionnement de la sortie analogique.",
    "|de|Digital zu Analog Abgleich- ermöglicht die Einstellung eines gewählten Analogausgangs mit einem "
    "Referenznormal an den Endpunkten des analogen Ausgangs.",
    "|kt|.b.D/A .e.torimu (dezitaru/anarogu torimu) - opere-thinngu enndopoinntonitaisuru anarogusyuturyokuto "
    "gaibusizikeitono kyaribure-syonnwo okonaimasu.");

// Only two parts, each tagged: English and German. This is the label of __ZEMO__ResetCCFMethod,
// which uses class 9.
inline constexpr auto kResetConfigChangedLabel =
    text::Join("|en|Clear Configuration Changed Flag", "|de|Löschen des Konfigurationsmerkers");

// Adjacent literals join at compile time, so no Join is needed here. The |de| part follows the
// English sentence directly, just as Join would place it.
inline constexpr std::string_view kResetConfigChangedHelp =
    "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
    "|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell "
    "zurückgesetzt werden.";

// ---- rows -------------------------------------------------------------------------------

// clang-format off
inline constexpr std::array<MethodRow, 18> kMethods = {{
    {.name = "return_to_normal",          .label = kReturnToNormalLabel.view()},
    {.name = "set_locking_state_offline"},
    {.name = "give_update_notice",        .label = "Edit Notice", .help = kUpdateNoticeHelp, .helpBeforeLabel = true},
    {.name = "send_HMIACCESSCODE",        .label = kSendToDevice,   .methodClass = 1},
    {.name = "rd_HMIACCESSCODE",          .label = kReadFromDevice, .methodClass = 1},
    {.name = "rd_HMISTATELOCKING",        .label = kReadFromDevice, .methodClass = 1},
    {.name = "rd_HMIACCESSCODECOUNTER",   .label = kReadFromDevice, .methodClass = 1},
    {.name = "IsRelSymmetry",             .label = "IsRelSymmetry",     .methodClass = 8},
    {.name = "IsPulseFreqAssign",         .label = "IsPulseFreqAssign", .methodClass = 8},
    {.name = "send_CURROUTPADJSEL",       .label = kSendToDevice,       .methodClass = 1},
    {.name = "TrimmCurrOutp1",            .label = "TrimmCurrOutp1", .help = kTrimHelp.view(), .methodClass = 8},
    {.name = "reset_config_change_flag",  .label = "|en|Rst conf chgd flag", .methodClass = 8},
    {.name = "__ZEMO__ResetCCFMethod",    .label = kResetConfigChangedLabel.view(), .help = kResetConfigChangedHelp,
                                          .methodClass = 9},
    {.name = "__ZEMO__pre_download"},
    {.name = "__ZEMO__post_download"},
    {.name = "__ZEMO__pre_upload"},
    {.name = "__ZEMO__post_upload"},
    {.name = "header_status_update",      .label = "Updates header Status", .methodClass = 0},
}};
// clang-format on

}  // namespace veltra::methods
