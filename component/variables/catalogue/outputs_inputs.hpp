// The device's outputs and inputs: the current output, the combined pulse and
// frequency output, the status input and the status (relay) output, with their
// assignments, scaling, fail-safe behaviour and simulation. The optional blocks
// apply only while their module is fitted (HWBLOCKTABLEENTRY2 == 68 pulse and
// frequency output, HWBLOCKTABLEENTRY3 == 72 status output, HWBLOCKTABLEENTRY4
// == 76 status input); the validity rules say so.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/conditions.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/shared.hpp"
#include "variables/model.hpp"
#include "variables/unit_tables.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables::catalogue {

// The group's rows with their texts, entry lists and conditions, kept apart
// from the other groups' constants; the table is brought into the catalogue
// namespace below.
namespace outputs_inputs {

using cond::var;

// ---- texts several variables share -------------------------------------------

using shared::kOff;
using shared::kOn;
using shared::kVolumeFlow;
// Shown for value 2 in the fail-safe lists of the current, frequency and pulse outputs, so the
// same stored number reads the same on each output. The text holds one segment per language, each
// after its two-letter tag between bars.
inline constexpr std::string_view kHoldValue =
    "|en|HOLD VALUE|de|LETZTER WERT|fr|BLOCAGE DERN.VAL|it|ULTIMO VALORE";
// Shown for value 3 in all three fail-safe lists (current, frequency, pulse). Sharing one constant
// keeps the four translations identical wherever the mode appears.
inline constexpr std::string_view kActualValue =
    "|en|ACTUAL VALUE|de|AKTUELLER WERT|fr|VAL. INSTANTANEE|it|VALORE ATTUALE";
// Shown for value 0 of the frequency and pulse fail-safe lists. The current output's list uses
// value 0 for its minimum-current mode instead, so the same number means a different behaviour
// there.
inline constexpr std::string_view kFallbackValue =
    "|en|FALLBACK VALUE|de|RUHEPEGEL|fr|FREQUENCE 0 Hz|it|VALORE PREIMP.";

// Labels CURROUTPTIMECONST, FREQOUTPTIMECONST and STATERELOUTPTIMECONST, all in seconds. Only the
// label is shared: the current output allows 0.01 to 100 in format "7.6f", while the other two
// allow 0 to 100 in "5.2f".
inline constexpr std::string_view kTimeConstantLabel =
    "|en|TIME CONSTANT|de|ZEITKONSTANTE|fr|CONSTANTE TEMPS|it|COSTANTE TEMPO";
// Labels CURROUTPFAILSAFEMODE, FREQOUTPFAILSAFEMODE and PULSEOUTPFAILSAFEMODE. Each row pairs it
// with its own entry list. Only the frequency row also carries kUpdateNotice, and only the
// frequency list offers a fail-safe level, whose value FREQOUTPFAILSAFEVAL follows that row.
inline constexpr std::string_view kFailSafeModeLabel =
    "|en|FAILSAFE MODE|de|FEHLERVERHALTEN|fr|MODE DEFAUT|it|MODO SICUREZZA";
// Labels FREQOUTPSIGNAL and PULSEOUTPSIGNAL. Both choose from kPassiveSignalEntries, so the two
// output modes offer the same two stages under the same caption.
inline constexpr std::string_view kOutputSignalLabel =
    "|en|OUTPUT SIGNAL|de|AUSGANGSSIGNAL|fr|SIGNAL DE SORTIE|it|SEGNALE USCITA";

// Unit of CURROUTPNOMINALCURR (0 and up), CURROUTPSIMVAL (4 to 25) and CURROUTPADJVAL (0 to 25).
// It is passed through ConstantUnit, whereas the volume-flow rows name SYSUNITVOLFLOW and a unit
// table through UnitBy.
inline constexpr std::string_view kMilliampere = "|en|mA";
// Unit of the four frequency values: FREQOUTPENDFREQ (2 to 1250), FREQOUTPFAILSAFEVAL,
// FREQOUTPNOMINALVAL and FREQOUTPSIMVAL (each 0 to 1250). Of these, only the end frequency has a
// lower bound above zero.
inline constexpr std::string_view kHertz = "|en|Hz";
// Unit of the three time constants: current output, frequency output and status output.
inline constexpr std::string_view kSeconds = "|en|s";
// Unit of PULSEOUTPWIDTH (0.5 to 2000, format "5.2f") and STATEINPMINPULSEWIDTH (20 to 100, format
// "7.6f"). The sensor rows in the other catalogue group spell their millisecond unit as their own
// "|en|ms" literal.
inline constexpr std::string_view kMilliseconds = "|en|ms";

// ---- conditions of the offered entries ------------------------------------------

// The sensor has empty-pipe detection: the status output may signal an empty pipe.
inline constexpr auto kSensorDetectsEmptyPipe = var("SENSPARAEPD") != 0;
// Administrator access: the status input may drive the display test.
using shared::kAdministratorAccess;

// ---- entry lists ------------------------------------------------------------------

// A switch: simulation modes of the current, frequency, status output and status input.
using shared::kOffOnEntries;
// What an output carries: nothing or volume flow.
using shared::kOffVolumeFlowEntries;
// The passive output stage of the pulse and the frequency output.
inline constexpr EnumStep kPassiveSignalEntries[] = {
    Entry(0, "|en|PASSIVE/POSITIVE|de|PASSIV-POSITIV|fr|PASSIF / POSITIF|it|PASSIVA/POSITIVA"),
    Entry(1, "|en|PASSIVE/NEGATIVE|de|PASSIV-NEGATIV|fr|PASSIF / NEGATIF|it|PASSIVA/NEGATIVA"),
};
// A level at the status input.
inline constexpr EnumStep kLowHighEntries[] = {
    Entry(0, "|en|LOW|de|TIEF|fr|BAS|it|ATTIVO BASSO"),
    Entry(1, "|en|HIGH|de|HOCH|fr|HAUT|it|ATTIVO ALTO"),
};
// The state of the status output's switch.
inline constexpr EnumStep kSwitchStateEntries[] = {
    Entry(0, "|en|NON CONDUCTIVE|de|NICHT LEITEND|fr|NON CONDUCTEUR|it|NON CONDUCEAPER"),
    Entry(1, "|en|CONDUCTIVE|de|LEITEND|fr|CONDUCTEUR|it|CONDUCE CHIUSO"),
};

// The values are sparse (2, 5, 7, 9). A stored CURROUTPSPAN value is therefore one of these codes,
// not a position in the list, and any other code the device reports has no entry here. These texts
// carry only the English segment.
inline constexpr EnumStep kCurrOutpSpanEntries[] = {
    Entry(2, "|en|4-20mA(25mA)HART"),
    Entry(5, "|en|4-20mA HART"),
    Entry(7, "|en|4-20mA HART NAM."),
    Entry(9, "|en|4-20mA HART US"),
};

// Four modes, values 0 to 3. Values 2 and 3 reuse kHoldValue and kActualValue, so they read the
// same as the matching values of the frequency and pulse fail-safe lists.
inline constexpr EnumStep kCurrOutpFailSafeModeEntries[] = {
    Entry(0, "|en|MIN. CURRENT|de|MIN. STROMWERT|fr|COURANT MIN.|it|CORRENTE AL MIN."),
    Entry(1, "|en|MAX. CURRENT|de|MAX. STROMWERT|fr|COURANT MAX.|it|CORRENTE AL MAX."),
    Entry(2, kHoldValue),
    Entry(3, kActualValue),
};

// Read by CURROUTPADJSEL, which is the only row with kCurrentTrimAfterEdit. Its post-edit actions
// therefore run for each choice made here, including 0. CURROUTPADJVAL (0 to 25 mA) follows this
// row under its own validity rule.
inline constexpr EnumStep kCurrOutpAdjSelEntries[] = {
    Entry(0, kOff),
    Entry(1, "|en|4 mA"),
    Entry(2, "|en|20 mA"),
};

// The mode row carries kUpdateNotice. The frequency assignment row below it is guarded by
// kFrequencyMode and the pulse assignment row by kPulseMode, so this one value decides which half
// of the section the validity rules consult.
inline constexpr EnumStep kPulseFreqOutpOperationModeEntries[] = {
    Entry(0, "|en|PULSE|de|IMPULS|fr|IMPULSION|it|IMPULSO"),
    Entry(1, "|en|FREQUENCY|de|FREQUENZ|fr|FREQUENCE|it|FREQUENZA"),
};

// Value 1 (fail-safe level) exists only in this list. It is the case that FREQOUTPFAILSAFEVAL, in
// Hz from 0 to 1250, is kept for. Values 0, 2 and 3 share their texts with the pulse list.
inline constexpr EnumStep kFreqOutpFailSafeModeEntries[] = {
    Entry(0, kFallbackValue),
    Entry(1, "|en|FAILSAFE LEVEL|de|STÖRPEGEL|fr|NIVEAU DEFAUT|it|LIVELLO SICUREZ."),
    Entry(2, kHoldValue),
    Entry(3, kActualValue),
};

// The pulse output has no fail-safe level.
inline constexpr EnumStep kPulseOutpFailSafeModeEntries[] = {
    Entry(0, kFallbackValue),
    Entry(2, kHoldValue),
    Entry(3, kActualValue),
};

// Three choices, unlike the other simulation modes, which use the shared two-value kOffOnEntries.
// PULSEOUTPSIMMODE is therefore declared Enumeration(2). PULSEOUTPSIMVAL, a unitless count from 0
// to 10000 in format "5.0f", hangs on kPulseSimulatingCountdown.
inline constexpr EnumStep kPulseOutpSimModeEntries[] = {
    Entry(0, kOff),
    Entry(1, "|en|COUNTDOWN|de|ABZÄHLEND|fr|COMPTE A REBOUR|it|CONTA INDIETRO"),
    Entry(2, "|en|CONTINUOUSLY|de|KONTINUIERLICH|fr|CONTINUEL|it|CONTINUO"),
};

// The If step's count of 1 covers only the entry after it: entry 3 is offered with administrator
// access alone, while entries 6 and 7 are always offered. Values 4 and 5 are absent, so stored
// codes stay as listed and are not renumbered.
inline constexpr EnumStep kStateInpAssignEntries[] = {
    Entry(0, kOff),
    Entry(1, "|en|RESET TOTAL.1|de|RESET ZÄHLER 1|fr|RAZ TOTALIS. 1|it|RESET TOTALIZZ.1"),
    Entry(2, "|en|POS. ZERO RETURN|de|MESSWERTUNTERDR.|fr|BLOCAGE MESURE|it|SISTEMA InATTESA"),
    If(kAdministratorAccess, 1),
    Entry(3, "|en|TEST DISPLAY|de|TEST ANZEIGE|fr|TEST AFFICHEUR|it|TEST DISPLAY"),
    Entry(6, "|en|RESET TOTAL.2|de|RESET ZÄHLER 2|fr|RAZ TOTALIS. 2|it|RESET TOTALIZZ.2"),
    Entry(7, "|en|RESET ALL TOTAL.|de|RESET ALLE ZÄHL.|fr|RAZ TOUS TOTALIS|it|RESET TUTTI TOT."),
};

// The If step guards entry 5 only, through kSensorDetectsEmptyPipe, which reads SENSPARAEPD from
// the sensor group, a row that itself carries kUpdateNotice. Value 7 is absent. Entries 6 and 8
// are the cases in which STATERELOUTPVALON and STATERELOUTPVALOFF become relevant under their
// validity rules.
inline constexpr EnumStep kStateRelOutpAssignEntries[] = {
    Entry(0, kOff),
    Entry(1, kOn),
    Entry(2, "|en|FAULT MESSAGE|de|STöRMELDUNG|fr|MESSAGE DEFAUT|it|MESSAGGIO GUASTO"),
    Entry(3, "|en|NOTICE MESSAGE|de|HINWEISMELDUNG|fr|MESSAGE AVERTIS.|it|MESSAGGIO SEGNAL"),
    Entry(4, "|en|FAULT & NOTICE|de|STöR&HINWEISMELD|fr|DEFAUT / AVERT.|it|GUASTO / INDICAZ"),
    If(kSensorDetectsEmptyPipe, 1),
    Entry(5, "|en|EMPTY PIPE DET.|de|MSÜ|fr|DET.PRES.PRODUIT|it|RILEV.TUBO VUOTO"),
    Entry(6, "|en|FLOW DIRECTION|de|DURCHFL.RICHTUNG|fr|SENS ECOULEMENT|it|DIREZIONE FLUSSO"),
    Entry(8, "|en|LIMIT VOL. FLOW|de|GRENZWERT VOL.FL|fr|SEUIL DEBIT VOL.|it|SOGLIA PORT.VOL."),
};

// ---- action lists, in the order their entries are added -------------------------

using shared::kUpdateNotice;
// Added head first, so the host runs send_CURROUTPADJSEL before TrimmCurrOutp1.
inline constexpr Actions kCurrentTrimAfterEdit{.postEdit = {"TrimmCurrOutp1", "send_CURROUTPADJSEL"}};

// The declared size must match the row count of 40 (10 current, 18 pulse and frequency, 5 status
// input, 7 status output). More initializers fail to compile; fewer would silently leave trailing
// default rows. Every assignment, operation-mode and simulation-mode row carries kUpdateNotice, as
// do the frequency fail-safe mode and both switch points. The actual-value rows are ReadOnly and
// additionally in kClassDynamic. Flow values with no natural bound use plus or minus 1e21 as their
// range.
inline constexpr std::array<VariableRow, 40> kOutputInputVariables = {{
    // ---- current output ----------------------------------------------------------
    {.name = "CURROUTPASSIGN",
     .validity = kAlwaysValid,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ASSIGN CURRENT|de|ZUORDNUNG STROM|fr|AFFECT.SOR.COUR.|it|ASSEGN. CORRENTE",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffVolumeFlowEntries}},
    {.name = "CURROUTPSPAN",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|CURRENT SPAN|de|STROMBEREICH|fr|GAMME COURANT|it|CAMPO USC.CORREN",
     .handling = Handling::Unlocked,
     .type = Enumeration(9),
     .entries = {.steps = kCurrOutpSpanEntries}},
    {.name = "CURROUTPASSIGNEDVAL20MA",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|VALUE 20mA|de|WERT 20mA|fr|VALEUR 20mA|it|VALORE 20mA",
     .handling = Handling::Unlocked,
     .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "CURROUTPTIMECONST",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kTimeConstantLabel,
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kSeconds),
     .type = FloatType("7.6f", Num(0.01), Num(100))},
    {.name = "CURROUTPFAILSAFEMODE",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kFailSafeModeLabel,
     .handling = Handling::Unlocked,
     .type = Enumeration(3),
     .entries = {.steps = kCurrOutpFailSafeModeEntries}},
    {.name = "CURROUTPNOMINALCURR",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|ACTUAL CURRENT|de|ISTWERT STROM|fr|COURANT NOM.|it|CORRENTENOMIN.",
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit(kMilliampere),
     .type = FloatType("7.6f", Num(0), Num(1e21))},
    {.name = "CURROUTPSIMMODE",
     .validity = rules::kCurrentOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SIMULATION CURR.|de|SIMULATION STROM|fr|SIMUL.COURANT|it|SIMULAZ.CORRENTE",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffOnEntries}},
    {.name = "CURROUTPSIMVAL",
     .validity = rules::kCurrentOutputSimulating,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VALUE SIM.CURR.|de|WERT SIMUL.STROM|fr|VALEUR.COUR.SIM.|it|VALORE SIM.CORR.",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kMilliampere),
     .type =
         FloatType("7.6f", Num(4), Num(25))},
    {.name = "CURROUTPADJSEL",
     .validity = rules::kCurrentOutputAdjustable,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|CURRENT ADJUST|de|STROMABGLEICH|fr|ADJUST.COURANT|it|REGOLAZ.CORRENTE",
     .handling = Handling::Unlocked,
     .actions = kCurrentTrimAfterEdit,
     .type = Enumeration(2),
     .entries = {.steps = kCurrOutpAdjSelEntries}},
    {.name = "CURROUTPADJVAL",
     .validity = rules::kCurrentOutputAdjusting,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VAL.CURR.ADJUST|de|VAL.CURR.ADJUST|fr|AJUST.VALEUR|it|VALORE GEGOLAZ.",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kMilliampere),
     .type =
         FloatType("7.6f", Num(0), Num(25))},

    // ---- pulse and frequency output (0 pulse, 1 frequency) --------------------------
    {.name = "PULSEFREQOUTPOPERATIONMODE",
     .validity = rules::kPulseFrequencyOutputFitted,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|OPERATION MODE|de|BETRIEBSART|fr|TYPE COMPTAGE|it|MODO OPERATIVO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kPulseFreqOutpOperationModeEntries}},
    {.name = "FREQOUTPASSIGN",
     .validity = rules::kFrequencyMode,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ASSIGN FREQUENCY|de|ZUORDNG.FREQUENZ|fr|AFFECT. FREQ.|it|ASSEGN.FREQUENZA",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffVolumeFlowEntries}},
    {.name = "FREQOUTPENDFREQ",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|END VALUE FREQ|de|ENDFREQUENZ|fr|FREQUENCE MAX|it|FONDO SCALA FRE.",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kHertz),
     .type = FloatType("7.6f", Num(2), Num(1250))},
    {.name = "FREQOUTPENDVAL",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VALUE f HIGH|de|WERT f MAX|fr|VAL. FREQ. MAX|it|FREQUENZA AL MAX",
     .handling = Handling::Unlocked,
     .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "FREQOUTPSIGNAL",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kOutputSignalLabel,
     .handling = Handling::Unlocked,
     .type = Enumeration(1),
     .entries = {.steps = kPassiveSignalEntries}},
    {.name = "FREQOUTPTIMECONST",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kTimeConstantLabel,
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kSeconds),
     .type = FloatType("5.2f", Num(0), Num(100))},
    {.name = "FREQOUTPFAILSAFEMODE",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kFailSafeModeLabel,
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(3),
     .entries = {.steps = kFreqOutpFailSafeModeEntries}},
    {.name = "FREQOUTPFAILSAFEVAL",
     .validity = rules::kFrequencyFailSafeLevel,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|FAILSAFE VALUE|de|WERT STÖRPEGEL|fr|VALEUR SI DEF.|it|VALORE FAILSAFE",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kHertz),
     .type = FloatType("7.6f", Num(0), Num(1250))},
    {.name = "FREQOUTPNOMINALVAL",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|ACTUAL FREQ.|de|ISTWERT FREQ.|fr|LECTURE FREQ.|it|FREQ.ATTUALE",
     .handling = Handling::ReadOnly,
     .unit = ConstantUnit(kHertz),
     .type = FloatType("7.6f", Num(0), Num(1250))},
    {.name = "FREQOUTPSIMMODE",
     .validity = rules::kFrequencyOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SIMULATION FREQ.|de|SIMULATION FREQ.|fr|SIMUL.FREQUENCE|it|SIMULAZ.FREQUENZ",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffOnEntries}},
    {.name = "FREQOUTPSIMVAL",
     .validity = rules::kFrequencyOutputSimulating,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VALUE SIM.FREQ.|de|WERT SIMUL.FREQ|fr|FREQ. SIMULEE|it|VALORE SIM.FREQ.",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kHertz),
     .type = FloatType("7.6f", Num(0), Num(1250))},
    {.name = "PULSEOUTPASSIGN",
     .validity = rules::kPulseMode,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ASSIGN PULSE|de|ZUORDNG.IMPULS|fr|ASSIGN PULSE|it|ASSEGN.IMPULSO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffVolumeFlowEntries}},
    {.name = "PULSEOUTPVAL",
     .validity = rules::kPulseOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|PULSE VALUE|de|IMPULSWERTIGKEIT|fr|VALEUR IMPULSION|it|VALORE IMPULSO",
     .handling = Handling::Unlocked,
     .unit = UnitBy("SYSUNITVOL", units::kPerPulse),
     .type = FloatType("7.6f", Num(0), Num(1e21))},
    {.name = "PULSEOUTPWIDTH",
     .validity = rules::kPulseOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|PULSE WIDTH|de|IMPULSBREITE|fr|DUREE IMPULSION|it|AMPIEZZA IMPULSO",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kMilliseconds),
     .type = FloatType("5.2f", Num(0.5), Num(2000))},
    {.name = "PULSEOUTPSIGNAL",
     .validity = rules::kPulseOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kOutputSignalLabel,
     .handling = Handling::Unlocked,
     .type = Enumeration(1),
     .entries = {.steps = kPassiveSignalEntries}},
    {.name = "PULSEOUTPFAILSAFEMODE",
     .validity = rules::kPulseOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = kFailSafeModeLabel,
     .handling = Handling::Unlocked,
     .type = Enumeration(3),
     .entries = {.steps = kPulseOutpFailSafeModeEntries}},
    {.name = "PULSEOUTPSIMMODE",
     .validity = rules::kPulseSimulationAvailable,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SIMULATION PULSE|de|SIMULATION IMP.|fr|SIMUL. IMPULS.|it|SIMULAZ. IMPULSO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(2),
     .entries = {.steps = kPulseOutpSimModeEntries}},
    {.name = "PULSEOUTPSIMVAL",
     .validity = rules::kPulseSimulatingCountdown,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VALUE SIM. PULSE|de|WERT SIM. IMPULS|fr|VALEUR SIM. IMP.|it|VALORE SIM.IMPUL",
     .handling = Handling::Unlocked,
     .type = FloatType("5.0f", Num(0), Num(10000))},

    // ---- status input ------------------------------------------------------------
    {.name = "STATEINPASSIGN",
     .validity = rules::kStatusInputFitted,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ASSIGN STATUS IN|de|ZUORD.STATUSEING|fr|AFFECT.ENTR.AUX.|it|ASS.INGRES.STATO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(7),
     .entries = {.steps = kStateInpAssignEntries}},
    {.name = "STATEINPACTIVELEVEL",
     .validity = rules::kStatusInputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ACTIVE LEVEL|de|AKTIVER PEGEL|fr|NIVEAU ACTIVATI.|it|LIVELLO ATTIVO",
     .handling = Handling::Unlocked,
     .type = Enumeration(1),
     .entries = {.steps = kLowHighEntries}},
    {.name = "STATEINPMINPULSEWIDTH",
     .validity = rules::kStatusInputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|MIN.PULSE WIDTH|de|MIN.PULSBREITE|fr|LARG.IMPULS.MINI|it|MIN.AMP.IMPULSO",
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kMilliseconds),
     .type = FloatType("7.6f", Num(20), Num(100))},
    {.name = "STATEINPSIM",
     .validity = rules::kStatusInputSimulatable,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SIM. STATUS IN|de|SIMUL.STATUSEING|fr|SIM. ENTREE AUX.|it|SIM.INGRES.STATO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffOnEntries}},
    {.name = "STATEINPSIMVAL",
     .validity = rules::kStatusInputSimulating,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VAL.SIM.STAT.IN|de|WERT SIM.ST.EING|fr|VAL.SIM ENT.ETAT|it|SIMUL.INGR.STATO",
     .handling = Handling::Unlocked,
     .type = Enumeration(1),
     .entries = {.steps = kLowHighEntries}},

    // ---- status output -----------------------------------------------------------
    {.name = "STATERELOUTPASSIGN",
     .validity = rules::kStatusOutputFitted,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ASSIGN STATUS|de|ZUORDNUNG STATUS|fr|AFFECT.SORT.ETAT|it|ASSEGNAZ. STATO",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(8),
     .entries = {.steps = kStateRelOutpAssignEntries}},
    {.name = "STATERELOUTPVALON",
     .validity = rules::kStatusOutputFlowDirectionOrLimit,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|ON-VALUE|de|EINSCHALTPUNKT|fr|POINT ENCLENCH|it|VALORE ECCITAZ.",
     .handling = Handling::Unlocked,
     .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
     .actions = kUpdateNotice,
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "STATERELOUTPVALOFF",
     .validity = rules::kStatusOutputFlowLimit,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|OFF-VALUE|de|AUSSCHALTPUNKT|fr|POINT DECLENCH|it|VALORE DISECCIT.",
     .handling = Handling::Unlocked,
     .unit = UnitBy("SYSUNITVOLFLOW", units::kVolumeFlow),
     .actions = kUpdateNotice,
     .type = FloatType("7.6f", Num(-1e21), Num(1e21))},
    {.name = "STATERELOUTPTIMECONST",
     .validity = rules::kStatusOutputFlowDirectionOrLimit,
     .classes = Classes(kClassDeviceParameter),
     .label = kTimeConstantLabel,
     .handling = Handling::Unlocked,
     .unit = ConstantUnit(kSeconds),
     .type = FloatType("5.2f", Num(0), Num(100))},
    {.name = "STATERELOUTPNOMINALSTATE",
     .validity = rules::kStatusOutputAssigned,
     .classes = Classes(kClassDeviceParameter, kClassDynamic),
     .label = "|en|ACTUAL STATUS|de|ISTZUST.STATUS|fr|ET. SORTIE ETAT|it|USCITA STATO V.N",
     .handling = Handling::ReadOnly,
     .type = Enumeration(1),
     .entries = {.steps = kSwitchStateEntries}},
    {.name = "STATERELOUTPSIMMODE",
     .validity = rules::kStatusOutputAssigned,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|SIM.SWITCH POINT|de|SIMUL.SCHALTPKT|fr|SIM.POINT COMMUT|it|SIMULAZ. COMMUT.",
     .handling = Handling::Unlocked,
     .actions = kUpdateNotice,
     .type = Enumeration(1),
     .entries = {.steps = kOffOnEntries}},
    {.name = "STATERELOUTPSIMVAL",
     .validity = rules::kStatusOutputSimulating,
     .classes = Classes(kClassDeviceParameter),
     .label = "|en|VAL.SIM.SWIT.PNT|de|WERT SIM.SCHALTP|fr|VAL.COMMUT.SIM.|it|SIMULAZ. SCATTO",
     .handling = Handling::Unlocked,
     .type = Enumeration(1),
     .entries = {.steps = kSwitchStateEntries}},
}};

}  // namespace outputs_inputs

using outputs_inputs::kOutputInputVariables;

}  // namespace veltra::variables::catalogue
