// The device's local display and operation, access control, the two
// totalizers and supervision: one row per variable, in registration order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/conditions.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/shared.hpp"
#include "variables/model.hpp"
#include "variables/unit_tables.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables::catalogue {
namespace display_access_totalizers {

using cond::var;

// ---- texts several rows share --------------------------------------------------

using shared::kOff;
using shared::kOn;
using shared::kNo;
using shared::kYes;
// Value 0 of the system-error, process-error and troubleshooting lists. Each list places it first
// and outside any test, so that choice is offered whatever access level or modules the device has.
// Each text here is a run of language-tagged segments in the form "|en|…|de|…|fr|…|it|…".
inline constexpr std::string_view kCancelText = "|en|CANCEL|de|ABBRECHEN|fr|ANNULATION|it|ANNULLA";
using shared::kVolumeFlow;
// Shown as value 3 in both display-line lists, but only while kTotalizer1Counting holds. A display
// line therefore cannot be set to a totalizer that TOTASSIGN1 has switched off.
inline constexpr std::string_view kTotalizer1Text =
    "|en|TOTALIZER 1|de|SUMMENZÄHLER 1|fr|TOTALISATEUR 1|it|TOTALIZZATORE 1";
// Shown as value 29 in both display-line lists under kTotalizer2Counting. Each list places it
// last, after all unguarded values, so its higher number sits at the end. Value 29 is also the
// highest value in both lists, and both rows declare Enumeration(29).
inline constexpr std::string_view kTotalizer2Text =
    "|en|TOTALIZER 2|de|SUMMENZÄHLER 2|fr|TOTALISATEUR 2|it|TOTALIZZATORE 2";

// Shared by HMIACCESSCODE_LOCAL and HMIACCESSCODE, so both rows read the same. They differ in
// other fields. The local one is of kClassLocal, is ReadWrite and runs set_locking_state_offline
// after an edit. The other is a device parameter handled as Unlocked.
inline constexpr std::string_view kAccessCodeLabel =
    "|en|ACCESS CODE|de|CODE EINGABE|fr|ENTREE CODE|it|CODICE ACCESSO";
// One label serves both TOTASSIGN1 and TOTASSIGN2. Only the row name tells the two totalizers
// apart, so both rows must keep their own names.
inline constexpr std::string_view kAssignTotalizerLabel =
    "|en|ASSIGN TOTALIZER|de|ZUORDNUNG ZÄHLER|fr|AFFECTATION TOT|it|CONFIG.TOTALIZ.";
// Label of TOTSUM1 and TOTSUM2. Each of those rows takes its unit from its own totalizer's
// TOTUNITVOL row through units::kTotalizerSum.
inline constexpr std::string_view kSumLabel = "|en|SUM|de|SUMME|fr|SUM|it|SOMMA";
// Label of TOTOVERFLOW1 and TOTOVERFLOW2. Their unit also follows TOTUNITVOL1 or TOTUNITVOL2, but
// through units::kTotalizerOverflow rather than the table the sums use.
inline constexpr std::string_view kOverflowLabel =
    "|en|OVERFLOW|de|ÜBERLAUF|fr|SUR DEBIT|it|SUPERAMENTO PORT";
// Label of TOTUNITVOL1 and TOTUNITVOL2. The value these rows hold is what UnitBy reads to give the
// sum and overflow rows of the same totalizer their unit. Changing a unit therefore changes how
// those two rows are labelled.
inline constexpr std::string_view kTotalizerUnitLabel =
    "|en|UNIT TOTALIZER|de|EINH.SUMMENZÄHL.|fr|UNITE.TOTALISAT.|it|UNITA TOTALIZZ.";
// Label of TOTMODE1 and TOTMODE2, which both offer kTotalizerModeEntries.
inline constexpr std::string_view kTotalizerModeLabel =
    "|en|TOTALIZER MODE|de|ZÄHLERMODUS|fr|MODE TOTALISAT.|it|MODAL.TOTALIZZ.";
// Label of the per-totalizer reset rows TOTRST1 and TOTRST2. The reset of both totalizers,
// TOTALLRST, carries a label of its own.
inline constexpr std::string_view kTotalizerResetLabel =
    "|en|RESET TOTAL.|de|RESET ZÄHLER|fr|RAZ TOTALIS.|it|RESET TOTALIZZ.";
// Label of TOTSUMINVENT1 and TOTSUMINVENT2. Those rows are valid only under
// kServiceAdministratorOrUpload, unlike the plain sums, which depend only on the totalizer being
// assigned.
inline constexpr std::string_view kSumInventoryLabel =
    "|en|SUM INVENTORY|de|SUMME INVENTAR|fr|TOTAL GENERAL|it|SOMMA INVENTARIO";
// Label of the two overflow inventory rows. Their unit is the fixed kCubicMetresE7 text rather
// than one chosen by TOTUNITVOL.
inline constexpr std::string_view kOverflowInventoryLabel =
    "|en|OVERFL. INVENT.|de|UEBERLAUF INVENT.|fr|DEPASS.TOT.GEN.|it|INVENT. SUPERAM.";
// Both SUPERVISIONCATEGORYSYSERROR and SUPERVISIONCATEGORYPROCERROR use this label and
// kErrorCategoryEntries. They differ only in the rule that makes each valid.
inline constexpr std::string_view kErrorCategoryLabel =
    "|en|ERROR CATEGORY|de|FEHLER KATEGORIE|fr|CATEGOR.ERREUR|it|CATEGORIA ERRORE";

// The inventories always count in cubic metres, whatever unit a totalizer shows.
inline constexpr std::string_view kCubicMetres = "|en|m³";
// Unit text of TOTOVERFLOWINVENT1 and TOTOVERFLOWINVENT2. The sum inventories use kCubicMetres
// instead. Neither text follows TOTUNITVOL1 or TOTUNITVOL2, so the inventory rows keep the same
// unit when a totalizer unit is changed.
inline constexpr std::string_view kCubicMetresE7 = "|en|E7 m³";

// ---- conditions of the entries ---------------------------------------------------

// The amplifier's language group decides which languages the display offers.
inline constexpr auto kLanguageGroup1 = var("VERSIONINFOAMPLANGUAGEGROUP") == 1;
// The three group tests are separate steps in kHmiLanguageEntries. A group value other than 1, 2
// or 3 leaves English, value 0, as the only language offered.
inline constexpr auto kLanguageGroup2 = var("VERSIONINFOAMPLANGUAGEGROUP") == 2;
// Group 3 adds values 10 and 11 only. For example, group 2 with HMIDISPLAYTYPE at 2 offers
// English, Czech, Norsk, Svenska and Suomi. Polish and Russian stay hidden until the display type
// reads 4.
inline constexpr auto kLanguageGroup3 = var("VERSIONINFOAMPLANGUAGEGROUP") == 3;
// Polish and Russian need the display of type 3 (value 4).
inline constexpr auto kDisplayType3 = var("HMIDISPLAYTYPE") == 4;
// A display line can show a totalizer only while it counts.
inline constexpr auto kTotalizer1Counting = var("TOTASSIGN1") != 0;
// Tests TOTASSIGN2, whose values are 0 (off) and 2 (volume flow). Any non-zero value, 2 included,
// counts as counting.
inline constexpr auto kTotalizer2Counting = var("TOTASSIGN2") != 0;
// A reference to the shared rule, so the supervision lists change with that rule rather than with
// a copy. It guards values 1 to 17 of the system-error list and values 3 and 10 of the reset list.
inline constexpr auto& kServiceAccess = rules::kServiceOrAdministratorTest;
using shared::kAdministratorAccess;
// Set by the pre-edit method IsPulseFreqAssign from the pulse and frequency output's assignment.
inline constexpr auto kFrequencyAssigned = var("is_FreqAssign") == 1;
// Like kFrequencyAssigned, this reads a helper variable that is only current once
// IsPulseFreqAssign has run. That pre-edit method appears only on SUPERVISIONASSIGNSYSERROR. Using
// this test in another row's list would read whatever value was last left there.
inline constexpr auto kPulseAssigned = var("is_PulseAssign") == 1;
// Outputs and inputs are offered only while their module is fitted.
inline constexpr auto& kPulseFrequencyOutputFitted = rules::kPulseFrequencyOutputFittedTest;
// Guards entry 72 of the system-error list and entry 9 of the troubleshooting list. Both lists
// then hide status-output choices on a device without that module.
inline constexpr auto& kStatusOutputFitted = rules::kStatusOutputFittedTest;
// Guards entry 84 of the system-error list and entry 10 of the troubleshooting list. Like the
// other two fitted tests, it is a reference to the rule in validity_rules rather than a copy.
inline constexpr auto& kStatusInputFitted = rules::kStatusInputFittedTest;

// ---- entries -------------------------------------------------------------------

// Entries a test guards are indented under it.
// clang-format off

inline constexpr EnumStep kHmiLanguageEntries[] = {
    Entry(0, "|en|ENGLISH"),
    If(kLanguageGroup1, 6),
        Entry(1, "|en|DEUTSCH"),
        Entry(2, "|en|FRANCAIS"),
        Entry(3, "|en|ESPANOL"),
        Entry(4, "|en|ITALIANO"),
        Entry(5, "|en|NEDERLANDS"),
        Entry(12, "|en|PORTUGUESE"),
    If(kLanguageGroup2, 7),
        Entry(15, "|en|CZECH"),
        If(kDisplayType3, 2),
            Entry(13, "|en|POLISH"),
            Entry(14, "|en|RUSSIAN"),
        Entry(7, "|en|NORSK"),
        Entry(8, "|en|SVENSKA"),
        Entry(9, "|en|SUOMI"),
    If(kLanguageGroup3, 2),
        Entry(10, "|en|BAHASA INDONESIA"),
        Entry(11, "|en|JAPANESE"),
};

// HMISTATELOCKING is ReadOnly, so this list only names the state the device reports. The highest
// value, 3, matches the row's Enumeration(3). Entry 3 has only an English text.
inline constexpr EnumStep kHmiStateLockingEntries[] = {
    Entry(0, "|en|LOCKED|de|VERRIEGELT|fr|VERROUILLE|it|BLOCCATO"),
    Entry(1, "|en|ACCESS CUSTOMER|de|ZUGRIFF KUNDE|fr|ACCES UTILISAT.|it|ACCESSO UTENTE"),
    Entry(2, "|en|ACCESS SERVICE|de|ZUGRIFF SERVICE|fr|ACCES SERVICE|it|ACCESSO SERVICE"),
    Entry(3, "|en|ACCESS ADMINISTR"),
};

inline constexpr EnumStep kHmiAssignLineEntries[] = {
    Entry(0, kOff),
    Entry(1, kVolumeFlow),
    Entry(2, "|en|VOLUME FLOW IN %|de|VOL.FLUSS IN %|fr|DEBIT VOL. EN %|it|PORTATA VOLUME %"),
    If(kTotalizer1Counting, 1),
        Entry(3, kTotalizer1Text),
    If(kTotalizer2Counting, 1),
        Entry(29, kTotalizer2Text),
};

inline constexpr EnumStep kHmiAssignLine2Entries[] = {
    Entry(0, kOff),
    Entry(1, kVolumeFlow),
    Entry(2, "|en|VOLUME FLOW IN %|de|VOL.FLUSS IN %|fr|DEBIT VOL. EN %|it|PORTATA VOLUME %"),
    If(kTotalizer1Counting, 1),
        Entry(3, kTotalizer1Text),
    Entry(4, "|en|TAG NAME|de|MESSSTELLENBEZNG|fr|NOM REPERE|it|NOME TAG"),
    Entry(5, "|en|OPER/SYS.CONDIT.|de|BETR/SYS.ZUSTAND|fr|CONDIT.FONCT.SYS|it|CONDIZ.OPER/SIST"),
    Entry(6, "|en|DISPL. FLOW DIR.|de|ANZ.DURCHFLRICHT|fr|SENS ECOULEMENT|it|DIREZIONE FLUSSO"),
    Entry(7, "|en|VOL.FLOW BARGR.%|de|VOL.FL. BARGR.%|fr|BARGRAPH% DEBI-V|it|BAR %PORT.VOLUME"),
    If(kTotalizer2Counting, 1),
        Entry(29, kTotalizer2Text),
};

// The value equals the number of digits after the point, and each pattern holds five digits. For
// example, value 2 shows "xxx.xx" and value 4 shows "x.xxxx". The row takes Enumeration(4), the
// highest value.
inline constexpr EnumStep kHmiFormatEntries[] = {
    Entry(0, "|en|xxxxx."), Entry(1, "|en|xxxx.x"), Entry(2, "|en|xxx.xx"),
    Entry(3, "|en|xx.xxx"), Entry(4, "|en|x.xxxx"),
};

using shared::kOffOnEntries;

// Value 4 is shown as "TYPE 3", while value 3 is "TYPE UNKNOWN". This is why kDisplayType3
// compares HMIDISPLAYTYPE with 4, not 3. Adding a type would need both this list and that test to
// agree.
inline constexpr EnumStep kHmiDisplayTypeEntries[] = {
    Entry(0, "|en|TYPE NONE"), Entry(1, "|en|TYPE 1"), Entry(2, "|en|TYPE 2"),
    Entry(3, "|en|TYPE UNKNOWN"), Entry(4, "|en|TYPE 3"),
};

// Values are not contiguous, and the row's Enumeration(89) matches the highest, 89.
// If(kServiceAccess, 17) guards exactly the 17 entries 1 to 17. For example, without service
// access and with no output assigned or module fitted, the offered values are 0, 18, 19, 56, 60,
// 88 and 89. With frequency assigned, 23 and 64 join them.
inline constexpr EnumStep kSupervisionAssignSysErrorEntries[] = {
    Entry(0, kCancelText),
    If(kServiceAccess, 17),
        Entry(1, "|en|CRITICAL FAIL.|de|SCHWERER FEHLR|fr|ERR.CRITIQUE|it|GUASTO CRITICO"),
        Entry(2, "|en|AMP HW-EEPROM"),
        Entry(3, "|en|AMP SW-EEPROM"),
        Entry(4, "|en|COM HW-EEPROM"),
        Entry(5, "|en|COM SW-EEPROM"),
        Entry(6, "|en|SENSOR HW-DAT"),
        Entry(7, "|en|SENSOR SW-DAT"),
        Entry(8, "|en|TRANSM. HW-DAT"),
        Entry(9, "|en|TRANSM. SW-DAT"),
        Entry(10, "|en|A/C COMPATIB.|de|V/K KOMPATIB.|fr|COMPATIBIL.A/C|it|A/C N. COMPAT."),
        Entry(11, "|en|HW-COMMODUL"),
        Entry(12, "|en|HW-O.SUBMODUL"),
        Entry(13, "|en|HW-I.SUBMODUL"),
        Entry(14, "|en|CHECKSUM TOT.|de|CHECKSUM TOT.|fr|CHECKSUM TOT.|it|CHECKSUM TOT."),
        Entry(15, "|en|LOAD T-DAT|de|T-DAT LADEN|fr|CHARGEM.T-DAT|it|CARICO T-DAT"),
        Entry(16, "|en|SAVE T-DAT|de|T-DAT SPEICHRN|fr|SAUVEG.T-DAT|it|SALVAT.DAT-T"),
        Entry(17, "|en|COMMUNIC.I/O|de|COMMUNIC.I/O|fr|COMMUNIC.I/O|it|COMMUNIC.I/O"),
    Entry(18, "|en|TOL.COIL CURR.|de|TOL.COIL CURR.|fr|ERR.COUR.BOBI.|it|COR.TOT.BOBINE"),
    Entry(19, "|en|RANGE CUR.OUT1|de|STROMBEREICH 1|fr|GAM.SORT.COUR1|it|CAMPO COR.USC1"),
    If(kFrequencyAssigned, 1),
        Entry(23, "|en|RANGE FRQ.OUT1|de|FRQ.A1 BEREICH|fr|GAM.SORT.FREQ1|it|CAMPO FREQ.US1"),
    If(kPulseAssigned, 1),
        Entry(27, "|en|RANGE PULSE 1|de|IMPULSBEREICH1|fr|GAMME IMPULS 1|it|CAMPO IMPULSO1"),
    Entry(56, "|en|POS.ZERO-RET.|de|M.WERTUNTERDR.|fr|BLOC.MES.ACTIF|it|RIT.ZERO POS."),
    Entry(60, "|en|SIM. CURR.OUT1|de|SIM.STROMAUSG1|fr|SIM.SORT.COUR1|it|SIM.COR.USC.1"),
    If(kFrequencyAssigned, 1),
        Entry(64, "|en|SIM. FREQ.OUT1|de|SIM.FREQ.AUSG1|fr|SIM.SORT.FREQ1|it|SIM.FREQ.USC.1"),
    If(kPulseAssigned, 1),
        Entry(68, "|en|SIM. PULSE 1|de|SIM. IMPULSE 1|fr|SIM.IMPULS. 1|it|SIM. IMPULSO 1"),
    If(kStatusOutputFitted, 1),
        Entry(72, "|en|SIM.STAT.OUT 1|de|SIM.STAT.AUS 1|fr|SIM.SORT.ETAT1|it|SIM.STAT.USC.1"),
    If(kStatusInputFitted, 1),
        Entry(84, "|en|SIM.STATUS IN1|de|SIM.STAT.EING1|fr|SIM.ENTR.AUX 1|it|SIM.STATO IN1"),
    Entry(88, "|en|SIM.FAILSAFE|de|SIM.FAILSAFE|fr|SIM.MOD.DEFAUT|it|SIM.FAILSAFE"),
    Entry(89, "|en|SIM. MEASURAND|de|SIM.MESSGRÖSSE|fr|SIM. MEASURAND|it|SIM. MEASURAND"),
};

// Shared by both category rows. The highest value, 1, matches their Enumeration(1). Each row is
// valid only under its own assigned-error rule, so a category is offered only once an error has
// been assigned.
inline constexpr EnumStep kErrorCategoryEntries[] = {
    Entry(0, "|en|NOTICE MESSAGE|de|HINWEISMELDUNG|fr|MESSAGE AVERTIS.|it|MESSAGGIO SEGNAL"),
    Entry(1, "|en|FAULT MESSAGE|de|STöRMELDUNG|fr|MESSAGE DEFAUT|it|MESSAGGIO GUASTO"),
};

// No entry is guarded here, so every user of SUPERVISIONASSIGNPROCERROR sees all four values. The
// highest, 3, matches the row's Enumeration(3). A post-edit update notice follows each change
// through kUpdateNotice.
inline constexpr EnumStep kSupervisionAssignProcErrorEntries[] = {
    Entry(0, kCancelText),
    Entry(1, "|en|EMPTY PIPE|de|TEILFÜLLUNG|fr|TUBE VIDE|it|TUBO VUOTO"),
    Entry(2, "|en|EPD ADJ N.OK|de|MSÜ-ABGL. N.OK|fr|ERR.REG. DPP|it|TARAT.EPD N.OK"),
    Entry(3, "|en|EPD FULLEMPTY|de|MSÜ VOLLLEER|fr|DPP PLEINVIDE|it|EPD PIENOVUOT"),
};

// Each restricted reset has a test of its own at its position.
inline constexpr EnumStep kSupervisionRstEntries[] = {
    Entry(0, kNo),
    Entry(1, "|en|RESTART SYSTEM|de|NEUSTART|fr|REINITAL. SYST.|it|RIAVVIAM.SISTEMA"),
    If(kAdministratorAccess, 1),
        Entry(2, "|en|ORIG.SENS.DATA|de|ORIG.SENS.DATEN|fr|DATA.CAPT.ORIGI.|it|DATISENSOREORIG."),
    If(kServiceAccess, 1),
        Entry(3, "|en|ORIG.TRANSM.DATA|de|ORIG.TRANSM.DAT.|fr|DATA.TRANS.ORIG.|it|DATITRASMET.ORIG"),
    If(kAdministratorAccess, 1),
        Entry(4, "|en|PRODUCTION RESET"),
    If(kServiceAccess, 1),
        Entry(10, "|en|RESET ERR HIST.|de|RESET FEHLERHIST|fr|RESET ERR HIST.|it|RESET STOR. ERR"),
};

// A function block can be repaired only where its module is fitted.
inline constexpr EnumStep kSupervisionRstFctBlockFailureEntries[] = {
    Entry(0, kCancelText),
    Entry(1, "|en|MEASURING VALUES|de|MESSWERTE|fr|VALEURS MESUREES|it|VALORI MISURATI"),
    Entry(2, "|en|SYSTEM UNITS|de|SYSTEMEINHEITEN|fr|CHOIX UNITES|it|UNITA  SISTEMA"),
    Entry(5, "|en|USER INTERFACE|de|ANZEIGE|fr|INTERFACE UTILI.|it|INTERFACC.UTENTE"),
    Entry(6, "|en|TOTALIZER|de|SUMMENZÄHLER|fr|TOTALISATEUR|it|TOTALIZZATORE"),
    Entry(7, "|en|CURRENT OUTPUT|de|STROMAUSGANG|fr|SORTIE COURANT|it|USCITA CORRENTE"),
    If(kPulseFrequencyOutputFitted, 1),
        Entry(8, "|en|PULS/FREQ.OUT.|de|IMP/FREQ.AUSG.|fr|SORT.PULS/FREQ|it|USCITA IMP/FREQ"),
    If(kStatusOutputFitted, 1),
        Entry(9, "|en|STATUS OUTPUT|de|STATUSAUSGANG|fr|SORTIE ETAT|it|USCITA DI STATO"),
    If(kStatusInputFitted, 1),
        Entry(10, "|en|STATUS INPUT|de|STATUSEINGANG|fr|ENTREE AUX.|it|INGRESSO STATO"),
    Entry(12, "|en|COMMUNICATION|de|KOMMUNIKATION|fr|COMMUNICATION|it|COMUNICAZIONE"),
    Entry(13, "|en|PROCESSPARAMETER|de|PROZESSPARAMETER|fr|PARAM.PROCESS|it|PARAMET.PROCESSO"),
    Entry(14, "|en|SYSTEM PARAMETER|de|SYSTEMPARAMETER|fr|PARAM.SYSTEME|it|PARAMET.SISTEMA"),
    Entry(15, "|en|SENSOR DATA|de|AUFNEHMER-DATEN|fr|PARAM. CAPTEUR|it|DATI SENSORE"),
    Entry(18, "|en|AMP PARAMETERS"),
    Entry(19, "|en|SUPERVISION|de|ÜBERWACHUNG|fr|SUPERVISION|it|SUPERVISIONE"),
    Entry(20, "|en|VERSION-INFO|de|VERSION-INFO|fr|VERSION-INFOS|it|INFO VERSIONE"),
    Entry(21, "|en|SERVICE&ANALYSIS|de|SERVICE&ANALYSE|fr|MAINTENANCE|it|SERVICE/ANALISI"),
    Entry(22, "|en|PRODUCTION INFO"),
};

// Only a reference to the shared list, so changing that list changes every row that uses it,
// SUPERVISIONSIMMEASVAR included. That row declares Enumeration(1) and makes SUPERVISIONSIMVAL
// valid through kSimulatingVolumeFlow.
inline constexpr auto& kSupervisionSimMeasVarEntries = shared::kOffVolumeFlowEntries;

// Volume flow has value 2, not 1, and the rows declare Enumeration(2) to match.
// kTotalizer1Counting and kTotalizer2Counting test for non-zero, so they hold for value 2 and
// would still hold if another non-zero choice were added.
inline constexpr EnumStep kTotalizerAssignEntries[] = {Entry(0, kOff), Entry(2, kVolumeFlow)};

// Used by both TOTMODE rows. The highest value, 2, matches their Enumeration(2). The rows are
// valid only while the matching totalizer is assigned.
inline constexpr EnumStep kTotalizerModeEntries[] = {
    Entry(0, "|en|BALANCE|de|BILANZ|fr|SORTIE CORRIGEE|it|COMPEN.FLUS.IND."),
    Entry(1, "|en|FORWARD|de|VORWÄRTS|fr|POSITIF|it|NORMALEFRECCIA"),
    Entry(2, "|en|REVERSE|de|RÜCKWÄRTS|fr|NEGATIF|it|INVERSAINDIETRO"),
};

using shared::kNoYesEntries;

// Only TOTALLFAILSAFEMODE uses this list, so one choice applies to both totalizers. The highest
// value, 2, matches the row's Enumeration(2). That row is valid under kAnyTotalizerAssigned.
inline constexpr EnumStep kTotalizerFailSafeEntries[] = {
    Entry(0, "|en|STOP|de|STOP|fr|STOP|it|STOP"),
    Entry(1, "|en|ACTUAL VALUE|de|AKTUELLER WERT|fr|VAL. INSTANTANEE|it|VALORE ATTUALE"),
    Entry(2, "|en|HOLD VALUE|de|LETZTER WERT|fr|BLOCAGE DERN.VAL|it|ULTIMO VALORE"),
};

// clang-format on

// ---- type descriptions several rows share -------------------------------------------

inline constexpr Type kUnboundedFlowValue = FloatType("7.6f", Num(-1e21), Num(1e21));
// Four whole digits from 0 to 9999. It is shared by the local access code, the device access code
// and the private code. Narrowing it changes all three at once.
inline constexpr Type kAccessCode = FloatType("4.0f", Num(0), Num(9999));
// Counted in seconds by the device, shown in hours.
inline constexpr Type kOperatingHours{.kind = Kind::Float,
                                      .displayFormat = "7.2f",
                                      .editFormat = "7.2f",
                                      .min = Num(0),
                                      .max = Num(1e21),
                                      .scaling = Num(0.00027778)};

using shared::kUpdateNotice;

}  // namespace display_access_totalizers

// ---- the rows --------------------------------------------------------------------

// The display, access, totalizer and supervision variables, in registration order.
inline constexpr std::array<VariableRow, 47> kDisplayAccessTotalizerVariables = [] {
    using namespace display_access_totalizers;
    // The size 47 appears twice and must equal the number of rows: 15 display and access rows, 14
    // supervision rows and 18 totalizer rows. Adding a row without raising both would fail to
    // build or leave empty rows at the end. The lambda is called at once, so the table is built at
    // compile time. Both operating-hours rows share kOperatingHours. A count of 7200 s times
    // 0.00027778 gives 2.00002, shown as 2.00 by "7.2f". Rows of the two totalizers alternate, 1
    // then 2.
    return std::array<VariableRow, 47>{{
        // Display, operation and access.
        {.name = "HMILANGUAGE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|LANGUAGE|de|SPRACHE|fr|LANGUE|it|LINGUA",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(15),
         .entries = {.steps = kHmiLanguageEntries}},
        {.name = "HMIACCESSCODE_LOCAL",
         .validity = kAlwaysValid,
         .classes = Classes(kClassLocal),
         .label = kAccessCodeLabel,
         .handling = Handling::ReadWrite,
         .unit = ConstantUnit("|en|"),
         .actions = {.postEdit = {"set_locking_state_offline"}},
         .type = kAccessCode},
        {.name = "HMIACCESSCODE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = kAccessCodeLabel,
         .handling = Handling::Unlocked,
         .unit = ConstantUnit("|en|"),
         .type = kAccessCode},
        {.name = "HMIPRIVATECODE",
         .validity = rules::kNotLocked,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|DEF.PRIVATE CODE|de|KUNDENCODE|fr|CODE UTILISATEUR|it|CODICE PRIVATO",
         .handling = Handling::Customer,
         .unit = ConstantUnit("|en|"),
         .actions = kUpdateNotice,
         .type = kAccessCode},
        {.name = "HMISTATELOCKING",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|STATUS ACCESS|de|ZUSTAND ZUGRIFF|fr|ACCES ETAT FONCT|it|STATO ACCESSO",
         .handling = Handling::ReadOnly,
         .type = Enumeration(3),
         .entries = {.steps = kHmiStateLockingEntries}},
        // Display "7.0f"; the edit format stays the default "%G".
        {.name = "HMIACCESSCODECOUNTER",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ACCESS CODE CNTR|de|ACCESS CODE CNTR|fr|ACCESS CODE CNTR|it|ACCESS CODE CNTR",
         .handling = Handling::ReadOnly,
         .type = {.kind = Kind::Float, .displayFormat = "7.0f"}},
        {.name = "HMIASSIGNLINE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ASSIGN LINE 1|de|ZUORDNUNG ZEILE1|fr|AFFECT.LIGNE 1|it|ASSEGNAZ.LINEA 1",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(29),
         .entries = {.steps = kHmiAssignLineEntries}},
        {.name = "HMIASSIGNLINE2",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ASSIGN LINE 2|de|ZUORDNUNG ZEILE2|fr|AFFECT.LIGNE 2|it|ASSEGNAZ.LINEA 2",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(29),
         .entries = {.steps = kHmiAssignLine2Entries}},
        {.name = "HMIHUNDREDPERCENTVAL",
         .validity = rules::kDisplayShowsPercent,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|100%-VALUE|de|100%-WERT|fr|VALEUR 100%|it|VALORE 100%",
         .handling = Handling::Unlocked,
         .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
         .type = kUnboundedFlowValue},
        {.name = "HMIFORMAT",
         .validity = rules::kDisplayShowsFormattedValue,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|FORMAT|de|FORMAT|fr|FORMAT|it|FORMATO",
         .handling = Handling::Unlocked,
         .type = Enumeration(4),
         .entries = {.steps = kHmiFormatEntries}},
        {.name = "HMIDAMPING",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|DISPLAY DAMPING|de|DÄMPFUNG ANZEIGE|fr|AMORTISS.AFFICH.|it|SMORZAM. DISPLAY",
         .handling = Handling::Unlocked,
         .unit = ConstantUnit("|en|s"),
         .type = FloatType("4.0f", Num(0), Num(100))},
        {.name = "HMILCDCONTRAST",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|CONTRAST LCD|de|KONTRAST LCD|fr|CONTRASTE LCD|it|CONTRASTO LCD",
         .handling = Handling::Unlocked,
         .unit = ConstantUnit("|en|%"),
         .type = FloatType("4.0f", Num(10), Num(100))},
        {.name = "HMILCDBACKLIGHT",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|BACKLIGHT|de|BACKLIGHT|fr|BACKLIGHT|it|BACKLIGHT",
         .handling = Handling::Unlocked,
         .unit = ConstantUnit("|en|%"),
         .type = FloatType("4.0f", Num(0), Num(100))},
        {.name = "HMITST",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|TEST DISPLAY|de|TEST ANZEIGE|fr|TEST AFFICHEUR|it|TEST DISPLAY",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(1),
         .entries = {.steps = kOffOnEntries}},
        {.name = "HMIDISPLAYTYPE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|DISPLAY TYPE",
         .handling = Handling::ReadOnly,
         .type = Enumeration(4),
         .entries = {.steps = kHmiDisplayTypeEntries}},

        // Supervision.
        {.name = "SUPERVISIONPRESENTSYSCONDSTRING",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = "|en|ACTUAL SYS.COND|de|AKT.SYST.ZUSTAND|fr|CONDIT.SYS.ACTU.|it|COND.ATT.SISTEMA",
         .handling = Handling::ReadOnly,
         .type = {.kind = Kind::Ascii, .size = 17}},
        {.name = "SUPERVISIONPREVIOUSSYSCONDSTRING",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = "|en|PREV.SYS.COND|de|ALT.SYST.ZUST|fr|DEFAUTS PREC.|it|COND.SIST.PREC.",
         .handling = Handling::ReadOnly,
         .type = {.kind = Kind::Ascii, .size = 17}},
        // The pre-edit method brings is_FreqAssign and is_PulseAssign up to date
        // before the entries that test them are offered.
        {.name = "SUPERVISIONASSIGNSYSERROR",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ASSIGN SYS.ERROR|de|ZUORD. SYSTEMF.|fr|AFFEC.ERR.SYST.|it|ASS.ERRORE SIST.",
         .handling = Handling::Unlocked,
         .actions = {.preEdit = {"IsPulseFreqAssign"}, .postEdit = {"give_update_notice"}},
         .type = Enumeration(89),
         .entries = {.steps = kSupervisionAssignSysErrorEntries}},
        {.name = "SUPERVISIONCATEGORYSYSERROR",
         .validity = rules::kSystemErrorAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kErrorCategoryLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kErrorCategoryEntries}},
        {.name = "SUPERVISIONASSIGNPROCERROR",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ASSIGN PROC.ERR.|de|ZUORD.PROZESSF.|fr|AFFEC.ERR.PROC.|it|ASSEGN.ERR.PROC.",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(3),
         .entries = {.steps = kSupervisionAssignProcErrorEntries}},
        {.name = "SUPERVISIONCATEGORYPROCERROR",
         .validity = rules::kProcessErrorAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kErrorCategoryLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kErrorCategoryEntries}},
        {.name = "SUPERVISIONALARMDELAY",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|ALARM DELAY|de|ALARM VERZöGER.|fr|TEMPORISAT.ALARM|it|RITARDO ALLARME",
         .handling = Handling::Unlocked,
         .unit = ConstantUnit("|en|s"),
         .type = FloatType("7.6f", Num(0), Num(100))},
        {.name = "SUPERVISIONRST",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|SYSTEM RESET|de|SYSTEM RESET|fr|RAZ SYSTEME|it|RESET SISTEMA",
         .handling = Handling::Unlocked,
         .type = Enumeration(10),
         .entries = {.steps = kSupervisionRstEntries}},
        {.name = "SUPERVISIONRSTFCTBLOCKFAILURE",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|TROUBLESHOOTING|de|FEHLERBEHEBUNG|fr|REPAR.DEFAUT|it|RIPARAZ. ERRORE",
         .handling = Handling::Unlocked,
         .type = Enumeration(22),
         .entries = {.steps = kSupervisionRstFctBlockFailureEntries}},
        {.name = "SUPERVISIONOPERATIONHOURS",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = "|en|OPERATION HOURS|de|BETRIEBSSTUNDEN|fr|TEMPS DE FONCTI.|it|ORE DI LAVORO",
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit("|en|"),
         .type = kOperatingHours},
        {.name = "SUPERVISIONOPERATIONHOURSSINCERESET",
         .validity = rules::kServiceOrUpload,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = "|en|HRS. SINCE RESET|de|STD. SEIT RESET|fr|HRS. SINCE RESET|it|ORE ULTIMO RESET",
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit("|en|"),
         .type = kOperatingHours},
        {.name = "SUPERVISIONSIMFAILSAFEMODE",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|SIM.FAILSAFEMODE|de|SIM.FEHLERVERH.|fr|SIM.MODE DEFAUT|it|SIM.MODO FAILSAF",
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kOffOnEntries}},
        {.name = "SUPERVISIONSIMMEASVAR",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|SIM. MEASURAND|de|SIM.MESSGRöSSE|fr|SIM.GRAND.MESURE|it|SIM. MISURA ATT.",
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(1),
         .entries = {.steps = kSupervisionSimMeasVarEntries}},
        {.name = "SUPERVISIONSIMVAL",
         .validity = rules::kSimulatingVolumeFlow,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|VALUE SIM. MEAS.|de|WERT SIM.MESSGR.|fr|SIM.VALEUR.MESU.|it|VAL.MISURA SIMUL",
         .handling = Handling::Unlocked,
         .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
         .type = kUnboundedFlowValue},

        // Totalizers.
        {.name = "TOTASSIGN1",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = kAssignTotalizerLabel,
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(2),
         .entries = {.steps = kTotalizerAssignEntries}},
        {.name = "TOTASSIGN2",
         .validity = kAlwaysValid,
         .classes = Classes(kClassDeviceParameter),
         .label = kAssignTotalizerLabel,
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(2),
         .entries = {.steps = kTotalizerAssignEntries}},
        {.name = "TOTSUM1",
         .validity = rules::kTotalizer1Assigned,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kSumLabel,
         .handling = Handling::ReadOnly,
         .unit = UnitBy("TOTUNITVOL1", units::kTotalizerSum),
         .type = kUnboundedFlowValue},
        {.name = "TOTSUM2",
         .validity = rules::kTotalizer2Assigned,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kSumLabel,
         .handling = Handling::ReadOnly,
         .unit = UnitBy("TOTUNITVOL2", units::kTotalizerSum),
         .type = kUnboundedFlowValue},
        {.name = "TOTOVERFLOW1",
         .validity = rules::kTotalizer1Assigned,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kOverflowLabel,
         .handling = Handling::ReadOnly,
         .unit = UnitBy("TOTUNITVOL1", units::kTotalizerOverflow),
         .type = kUnboundedFlowValue},
        {.name = "TOTOVERFLOW2",
         .validity = rules::kTotalizer2Assigned,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kOverflowLabel,
         .handling = Handling::ReadOnly,
         .unit = UnitBy("TOTUNITVOL2", units::kTotalizerOverflow),
         .type = kUnboundedFlowValue},
        {.name = "TOTUNITVOL1",
         .validity = rules::kTotalizer1Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerUnitLabel,
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(20),
         .entries = {.table = units::kVolumeEntries}},
        {.name = "TOTUNITVOL2",
         .validity = rules::kTotalizer2Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerUnitLabel,
         .handling = Handling::Unlocked,
         .actions = kUpdateNotice,
         .type = Enumeration(20),
         .entries = {.table = units::kVolumeEntries}},
        {.name = "TOTMODE1",
         .validity = rules::kTotalizer1Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerModeLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(2),
         .entries = {.steps = kTotalizerModeEntries}},
        {.name = "TOTMODE2",
         .validity = rules::kTotalizer2Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerModeLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(2),
         .entries = {.steps = kTotalizerModeEntries}},
        {.name = "TOTRST1",
         .validity = rules::kTotalizer1Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerResetLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kNoYesEntries}},
        {.name = "TOTRST2",
         .validity = rules::kTotalizer2Assigned,
         .classes = Classes(kClassDeviceParameter),
         .label = kTotalizerResetLabel,
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kNoYesEntries}},
        {.name = "TOTSUMINVENT1",
         .validity = rules::kServiceAdministratorOrUpload,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kSumInventoryLabel,
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit(kCubicMetres),
         .type = kUnboundedFlowValue},
        {.name = "TOTSUMINVENT2",
         .validity = rules::kServiceAdministratorOrUpload,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kSumInventoryLabel,
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit(kCubicMetres),
         .type = kUnboundedFlowValue},
        {.name = "TOTOVERFLOWINVENT1",
         .validity = rules::kServiceAdministratorOrUpload,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kOverflowInventoryLabel,
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit(kCubicMetresE7),
         .type = kUnboundedFlowValue},
        {.name = "TOTOVERFLOWINVENT2",
         .validity = rules::kServiceAdministratorOrUpload,
         .classes = Classes(kClassDeviceParameter, kClassDynamic),
         .label = kOverflowInventoryLabel,
         .handling = Handling::ReadOnly,
         .unit = ConstantUnit(kCubicMetresE7),
         .type = kUnboundedFlowValue},
        {.name = "TOTALLRST",
         .validity = rules::kAnyTotalizerAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|RESET ALL TOTAL.|de|RESET ALLE ZÄHL.|fr|RAZ TOUS TOTALIS|it|RESET TUTTI TOT.",
         .handling = Handling::Unlocked,
         .type = Enumeration(1),
         .entries = {.steps = kNoYesEntries}},
        {.name = "TOTALLFAILSAFEMODE",
         .validity = rules::kAnyTotalizerAssigned,
         .classes = Classes(kClassDeviceParameter),
         .label = "|en|FAILSAFE ALL TOT|de|FEHLERVERHALTEN|fr|MODE DEFAUT TOT.|it|FL.SF.TUTTI TOT.",
         .handling = Handling::Unlocked,
         .type = Enumeration(2),
         .entries = {.steps = kTotalizerFailSafeEntries}},
    }};
}();

}  // namespace veltra::variables::catalogue
