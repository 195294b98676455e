// The HART universal and common-practice variables: the code tables whose texts
// other variables copy, transfer function and percent of range, the status of a
// reply, the device's identity, tag and texts, write protection, distributor and
// assembly number, and the 25 device-specific status bytes of command 48. Their
// texts are those of the standard definitions; each evaluator takes its steps in
// the order those definitions give it. None has a validity rule, a selected unit
// or a conditional entry.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/identity.hpp"
#include "registration/item_names.hpp"
#include "variables/catalogue/manufacturers.hpp"
#include "variables/model.hpp"
#include "variables/unit_tables.hpp"

namespace veltra::variables::catalogue {

namespace universal {

// ---- step orders ------------------------------------------------------------------
// Each evaluator of this group takes its steps in an order of its own.

inline constexpr StepOrder kCodeTableSteps = Steps(Step::Type, Step::Entries, Step::Classes);
// Used only by transfer_function. It is the one order in this group that puts Handling first,
// ahead of Label and Classes. It ends with Type and then Entries because the row's value set comes
// from kTransferFunctionEntries.
inline constexpr StepOrder kTransferFunctionSteps =
    Steps(Step::Handling, Step::Label, Step::Classes, Step::Help, Step::Type, Step::Entries);
// Used only by flow_percent_range, the one row here with a unit. Unit sits between Help and Type.
// The order has no Handling step because that row sets no handling, and it has no Entries step
// because the row is a float with no entry list.
inline constexpr StepOrder kPercentRangeSteps =
    Steps(Step::Classes, Step::Label, Step::Help, Step::Unit, Step::Type);
// Shared by response_code and comm_status. It has no Label step, and neither row has a label. It
// has no Handling step, and neither row sets one. These two rows are among the six that the label
// count at the end expects to be unlabelled.
inline constexpr StepOrder kReplyStatusSteps = Steps(Step::Help, Step::Classes, Step::Type, Step::Entries);
// Used only by device_status. It is the only order in this group with an Actions step, placed
// last, and device_status is the only row that carries an action (its postRead
// "header_status_update").
inline constexpr StepOrder kDeviceStatusSteps =
    Steps(Step::Label, Step::Help, Step::Handling, Step::Classes, Step::Type, Step::Entries, Step::Actions);
// The order most of them take: identity fields, write protection, distributor,
// status bytes 0 to 16. The entries step adds nothing where there are none.
inline constexpr StepOrder kStandardSteps =
    Steps(Step::Help, Step::Label, Step::Handling, Step::Classes, Step::Type, Step::Entries);
// Used by tag, message, descriptor and date, the four rows whose handling is Unlocked. Here
// Handling comes last, after Type, where the standard order has it before Classes.
inline constexpr StepOrder kTextSteps =
    Steps(Step::Help, Step::Label, Step::Classes, Step::Type, Step::Handling);
// Used only by final_assembly_number. It has no Handling step, matching a row that sets no
// handling. It has no Entries step, since the row is an unsigned number with no list.
inline constexpr StepOrder kAssemblyNumberSteps = Steps(Step::Help, Step::Label, Step::Classes, Step::Type);
// Used by status bytes 17 to 19. It has no Help step because composed help exists only for bytes 0
// to 16, and those rows set no help.
inline constexpr StepOrder kStatusByte17To19Steps =
    Steps(Step::Label, Step::Classes, Step::Handling, Step::Type, Step::Entries);
// Used by status bytes 20 to 24. The steps are the same as for bytes 17 to 19; only Handling and
// Classes swap places. Moving a byte from one group to the other changes nothing but that order.
inline constexpr StepOrder kStatusByte20To24Steps =
    Steps(Step::Label, Step::Handling, Step::Classes, Step::Type, Step::Entries);

// ---- code tables ------------------------------------------------------------------

// The four special values that end the code tables; 253 also names the special
// transfer function and the special physical signaling.
inline constexpr std::string_view kNotUsed = "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai";
// kNotUsed, kNone, kUnknown and kSpecial are placed at 250 to 253 in both the company table and
// the write-protect table. Keeping each text as one constant keeps those two tables showing
// identical wording.
inline constexpr std::string_view kNone = "None|fr|Néant|de|Kein|kt|nasi";
inline constexpr std::string_view kUnknown = "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn";
// kSpecial is entry 253 in the company, write-protect and transfer-function tables, but entry 6 in
// the physical signaling table.
inline constexpr std::string_view kSpecial = "Spcl|fr|Spécial|de|Sonder|kt|supesyaru";

// Every maker of the manufacturer table, then the special values.
consteval std::array<EnumStep, kManufacturers.size() + 4> CompanyIdentificationCodeEntries() {
    // Sized for every maker plus the four special values. The array is value-initialised and then
    // filled slot by slot, so `at` ends exactly at the array size and no default slot survives.
    std::array<EnumStep, kManufacturers.size() + 4> steps{};
    std::size_t at = 0;
    // Makers go in the manufacturer table's own order. EntriesAreOrderedAndBounded then requires
    // their codes to rise strictly and stay below 250, so that table must be sorted by code for
    // this header to compile.
    for (const auto& maker : kManufacturers) steps[at++] = Entry(maker.code, maker.name);
    // The special values are appended in ascending order, 250 to 253. This keeps the whole list
    // ascending and makes 253 the largest entry, matching Enumeration(253) on
    // company_identification_code.
    steps[at++] = Entry(250, kNotUsed);
    steps[at++] = Entry(251, kNone);
    steps[at++] = Entry(252, kUnknown);
    steps[at++] = Entry(253, kSpecial);
    // Being consteval, the function runs only while compiling; the array it returns becomes a
    // constant.
    return steps;
}
// Built once at compile time. The final size check expects 117 entries, so the manufacturer table
// holds 113 makers.
inline constexpr auto kCompanyIdentificationCodeEntries = CompanyIdentificationCodeEntries();

// Code table for write_protect, which copies all six of its values through kWriteProtectValues.
// The four special values close this list too, so it ascends 0, 1, 250, 251, 252, 253.
inline constexpr EnumStep kWriteProtectCodeEntries[] = {
    Entry(0, "No|fr|Non|de|Nein|kt|.b.No.e.",
          "Not Write Protected"
          "|fr|Non protégé en écriture"
          "|de|Nicht schreibgesch."
          "|kt|kakikomikinnsini naltuteimasenn"),
    Entry(1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
          "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"),
    Entry(250, kNotUsed),
    Entry(251, kNone),
    Entry(252, kUnknown),
    Entry(253, kSpecial),
};

// The values are single-bit masks 1, 2 and 4, so device_flags can copy them as bits of its bit
// enumeration. flag_assignment itself is a plain Enumeration(4), whose largest entry is 4.
inline constexpr EnumStep kFlagAssignmentEntries[] = {
    Entry(1, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu",
          "Multi Sensor Field Device"
          "|fr|Instrument multicapteur"
          "|de|Mehrfachsensor Feldgerät"
          "|kt|marutisennsa- fwi-rudodebaisu"),
    Entry(2, "Command #39, EEPROM cntrl, required"
             "|fr|Cde 39, EEPROM req"
             "|de|Befehl #39, EEPROM Steuerung benöt."
             "|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"),
    Entry(4, "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"),
};

// Codes 4 and 5 have no entry. physical_signaling_code copies only 0, 1 and 2, so entries 3 and 6
// appear only in this table. The largest value, 6, matches Enumeration(6) on the code-table row.
inline constexpr EnumStep kPhysicalSignalingCodesEntries[] = {
    Entry(0, "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"),
    Entry(1, "Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"),
    Entry(2, "RS-485|fr|RS 485|kt|.b.RS-485.e."),
    Entry(3, "RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e.",
          "Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"),
    Entry(6, kSpecial),
};

// ---- transfer function, reply status, identity -------------------------------------

inline constexpr EnumStep kTransferFunctionEntries[] = {
    Entry(0, "Linear|fr|Linéaire|de|Linear|kt|rinia"),
    Entry(1, "Sq root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"),
    Entry(253, kSpecial),
};

// Only the success code 0 has a text. Enumeration(0) makes 0 the largest value. Because the bounds
// check tests largest >= 0, a lone 0 still counts as an enumeration with an entry.
inline constexpr EnumStep kResponseCodeEntries[] = {
    Entry(0, "Success|fr|Succès|de|Erfolg|kt|seikou"),
};

// Masks run from lowest to highest, as the bounds check requires of bit enumerations that are not
// status bytes. 64 is the largest, matching BitEntry order and BitEnumeration(64) on comm_status.
// Masks 1, 4 and 128 have no entry.
inline constexpr BitEntry kCommStatusBits[] = {
    Bit(2, "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-", {0, 9}),
    Bit(8, "Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler", {0, 9}),
    Bit(16, "Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-", {0, 9}),
    Bit(32, "Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-", {0, 9}),
    Bit(64, "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl", {0, 9}),
};

// The output classes of the four lowest bits of the device status: the process
// outside the operating limits, the analog output saturated, and fixed.
inline constexpr OutputClass kOutsideLimits{.kind = 0, .flag0 = false, .flag1 = true};
// The two analog classes share kind 2 and differ only in which flag is true. Device status bit 4
// takes kAnalogSaturated and bit 8 takes kAnalogFixed.
inline constexpr OutputClass kAnalogSaturated{.kind = 2, .flag0 = false, .flag1 = true};
inline constexpr OutputClass kAnalogFixed{.kind = 2, .flag0 = true, .flag1 = false};

// Masks ascend from 1 to 128, and 128 is the largest, as BitEnumeration(128) on device_status
// requires. Only masks 1 to 8 pass an output class, each with an empty class-code list; bits 1 and
// 2 share kOutsideLimits. Masks 16 to 128 pass only class codes.
inline constexpr BitEntry kDeviceStatusBits[] = {
    Bit(1, "Process applied to the primary variable is outside the operating limits of the field device"
           "|fr|Variable primaire hors limites"
           "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
           "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
        {}, kOutsideLimits),
    Bit(2, "Process applied to the non-primary variable is outside the operating limits of the field device"
           "|fr|Variable non primaire hors lim."
           "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
           "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
        {}, kOutsideLimits),
    Bit(4, "Analog output 1 and its digital representation are outside the operating range limits, and not responding to input"
           "|fr|Var prim & sortie analog 1 sat"
           "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
           "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, nyuuryokuni outousimasenn",
        {}, kAnalogSaturated),
    Bit(8, "Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes"
           "|fr|Var prim & sortie analog 1 const"
           "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
           "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo outousimasenn",
        {}, kAnalogFixed),
    Bit(16, "Field device has more status available"
            "|fr|Il y a d'autres infos d'état"
            "|de|Feldgerät hat mehr Statusinformationen"
            "|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
        {13}),
    Bit(32, "A reset or self test of the field device has occurred, or power has been removed and reapplied"
            "|fr|Démarrage initial"
            "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
            "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai",
        {5}),
    Bit(64, "A modification has been made to the configuration of the field device"
            "|fr|La configuration a changé"
            "|de|Feldgerät Konfiguration wurde verändert",
        {5, 15}),
    Bit(128, "Field device has malfunctioned due to a hardware error or failure"
             "|fr|Mauvais fonctionnement instr."
             "|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
             "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
        {13}),
};

// The device's own maker and type: one entry each.
inline constexpr EnumStep kManufacturerIdEntries[] = {
    Entry(DEVICE_MANUFACTURER_CODE, "Kalvion|kt|.b.Kalvion.e."),
};
// DEVICE_TYPE_CODE is both the only value here and, through Enumeration(DEVICE_TYPE_CODE) on
// device_type, the largest one. Changing the macro keeps the two in step, as
// DEVICE_MANUFACTURER_CODE does for manufacturer_id.
inline constexpr EnumStep kDeviceTypeEntries[] = {
    Entry(DEVICE_TYPE_CODE, "|en|VELTRA50"),
};

// Values whose texts are copied from the code tables at each evaluation.
inline constexpr std::int32_t kPhysicalSignalingCodeValues[] = {0, 1, 2};
// Masks rather than plain values, because device_flags is a BitEnumeration(4). They ascend 1, 2,
// 4, and 4 is its largest.
inline constexpr std::int32_t kDeviceFlagsMasks[] = {1, 2, 4};
// All six values of kWriteProtectCodeEntries, in ascending order. The last, 253, equals the
// Enumeration(253) of write_protect, so the bounds check holds.
inline constexpr std::int32_t kWriteProtectValues[] = {0, 1, 250, 251, 252, 253};

// Makers 1 to 74 and 100, then the special values.
consteval std::array<std::int32_t, 79> PrivateLabelDistributorValues() {
    // 79 slots: 74 maker codes plus five more values. The two loops together write every slot
    // exactly once, so `at` finishes at 79.
    std::array<std::int32_t, 79> values{};
    std::size_t at = 0;
    // Codes 1 through 74, each one above the previous.
    for (std::int32_t code = 1; code <= 74; ++code) values[at++] = code;
    // 100 and then the four special values. Each exceeds 74 and the value before it, so the list
    // stays strictly ascending for the bounds check. 253 closes it, as the final static assertion
    // demands.
    for (std::int32_t code : {100, 250, 251, 252, 253}) values[at++] = code;
    return values;
}
// Copied by private_label_distributor, whose texts are taken from company_identification_code at
// each evaluation.
inline constexpr auto kPrivateLabelDistributorValues = PrivateLabelDistributorValues();

// ---- device-specific status bytes ----------------------------------------------------

// Bytes 0 to 16 share one help text that names the byte by its number N: n + 1
// for byte n up to 5, n + 9 from byte 6 on (the numbering of the standard
// definitions). The pieces around N:
inline constexpr std::array<std::string_view, 5> kStatusByteHelpPieces = {
    "Field Device Specific Status Byte ",
    "- Data that has Field Device status information relating to: failures / warnings / status of process's.|fr|Octet d'état d'instrument ",
    "- Octet contenant des informations d'état relatives à des défaillances / des avertissements / des procédés.|de|Feldgerätspezifischer Zustand Byte ",
    "- Daten über feldgerätespezifische Informationen wie: Ausfall / Warnungen / Prozeßzustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito ",
    " - kosyou / keikoku / purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu.",
};

// Writes the help text of one status byte into the composer. It depends only on the byte index, so
// calling it twice for the same byte writes the same text.
inline constexpr auto kStatusByteHelpText = [](std::size_t byte, units::Composer& out) {
    // Maps a byte index to the number the help text shows. For example, byte 0 gives 1 and byte 5
    // gives 6, while byte 6 gives 15 and byte 16 gives 25. Numbers 7 to 14 are never produced.
    const std::size_t number = byte <= 5 ? byte + 1 : byte + 9;
    // Tens and units digits as characters. For bytes 0 to 16 the number is at most 25, so two
    // digits always suffice. Only a string_view points into the array, so no terminator is needed.
    const char digits[] = {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
    // Below 10 the view skips the leading zero. For example, byte 2 gives 3 and the view holds
    // just "3", while byte 7 gives 16 and the view holds "16".
    const std::string_view numeral =
        number < 10 ? std::string_view(digits + 1, 1) : std::string_view(digits, 2);
    // The first piece opens the text unnumbered. Each following piece is preceded by the numeral,
    // so N is written four times, each time right after a piece ending in "Byte " or "instrument
    // ". The last piece ends the text.
    out << kStatusByteHelpPieces[0];
    for (std::size_t piece = 1; piece < kStatusByteHelpPieces.size(); ++piece) {
        out << numeral << kStatusByteHelpPieces[piece];
    }
};
// Only bytes 0 to 16 get composed help. The rows of bytes 17 to 24 set no help, and their step
// orders omit Help.
inline constexpr std::size_t kStatusBytesWithHelp = 17;
// The same lambda is given both to ComposedSize, whose result sets the storage size for 17 texts,
// and to Compose, which writes them. Both passes must therefore see identical output, which holds
// since the lambda uses nothing but the byte index.
inline constexpr auto kStatusByteHelpComposed =
    units::Compose<kStatusBytesWithHelp, units::ComposedSize<kStatusBytesWithHelp>(kStatusByteHelpText)>(
        kStatusByteHelpText);
// Help of byte n, n = 0 to 16.
inline constexpr auto kStatusByteHelp = units::Views<kStatusByteHelpComposed>();

// The bits of each byte, from mask 128 down, with their status class codes in
// the order set.
inline constexpr BitEntry kStatusByte0Bits[] = {
    Bit(128, "|en|COM HW-ROM/RAM", {0}),
    Bit(64, "|en|COM SW-EEPROM", {1}),
    Bit(32, "|en|COM HW-EEPROM", {0}),
    Bit(16, "|en|AMP SW-ROM/RAM", {1}),
    Bit(8, "|en|AMP HW-ROM/RAM", {0}),
    Bit(4, "|en|AMP SW-EEPROM", {1}),
    Bit(2, "|en|AMP HW-EEPROM", {0}),
    Bit(1, "|en|CRITICAL FAIL", {0}),
};

// Like byte 0, all eight masks from 128 down appear. The bits alternate between class-code lists
// {0} and {1}.
inline constexpr BitEntry kStatusByte1Bits[] = {
    Bit(128, "|en|HW-0 SUBMODUL", {0}),
    Bit(64, "|en|HW-COMMODUL", {0}),
    Bit(32, "|en|A/C COMPATIB", {0}),
    Bit(16, "|en|TRANSM SW-DAT", {1}),
    Bit(8, "|en|TRANSM HW-DAT", {0}),
    Bit(4, "|en|SENSOR SW-DAT", {1}),
    Bit(2, "|en|SENSOR HW-DAT", {0}),
    Bit(1, "|en|COM SW-ROM/RAM", {1}),
};

// Every bit of byte 2 passes the single class code 0.
inline constexpr BitEntry kStatusByte2Bits[] = {
    Bit(128, "|en|SENSOR INCOMPATIBLE 90", {0}),
    Bit(64, "|en|SENSOR UP CH2 93", {0}),
    Bit(32, "|en|SENSOR UP CH1 93", {0}),
    Bit(16, "|en|SENSOR UP 90", {0}),
    Bit(8, "|en|SENSOR DOWN CH2 93", {0}),
    Bit(4, "|en|SENSOR DOWN CH1 93", {0}),
    Bit(2, "|en|SENSOR DOWN 90", {0}),
    Bit(1, "|en|HW-1SUBMODUL", {0}),
};

// Bits 128 and 64 use {7}; the rest use {0} or {1}. Masks still descend from 128 to 1.
inline constexpr BitEntry kStatusByte3Bits[] = {
    Bit(128, "|en|SAVE T-DAT", {7}),
    Bit(64, "|en|LOAD T-DAT", {7}),
    Bit(32, "|en|T-DAT NO HW", {0}),
    Bit(16, "|en|A/C COMPATIB", {0}),
    Bit(8, "|en|CHECKSUM TOT.", {1}),
    Bit(4, "|en|GAIN ERROR AMP", {0}),
    Bit(2, "|en|SENSOR INCOMPATIBLE CH2 93", {0}),
    Bit(1, "|en|SENSOR INCOMPATIBLE CH1 93", {0}),
};

// Bits 4 and 2 use {7}; the other six use {0}.
inline constexpr BitEntry kStatusByte4Bits[] = {
    Bit(128, "|en|REF.VOLT COM", {0}),
    Bit(64, "|en|POWER BRK.DWN.", {0}),
    Bit(32, "|en|COMMUNIC I/O", {0}),
    Bit(16, "|en|COMMUNIC I/O", {0}),
    Bit(8, "|en|COMMUNIC. AMP", {0}),
    Bit(4, "|en|SAVE S-DAT", {7}),
    Bit(2, "|en|LOAD S-DAT", {7}),
    Bit(1, "|en|S-DAT NO HW", {0}),
};

// Byte 5 is the last whose help text shows byte + 1, here 6. Its top bit is the first in the
// tables to carry two class codes.
inline constexpr BitEntry kStatusByte5Bits[] = {
    Bit(128, "|en|STACK CURR 1", {7, 9}),
    Bit(64, "|en|H-VOLT COMMUNIC.", {0}),
    Bit(32, "|en|L-VOLT COMMUNIC.", {0}),
    Bit(16, "|en|H-VOLT AMPLIFIER", {0}),
    Bit(8, "|en|L-VOLT AMPLIFIER", {0}),
    Bit(4, "|en|H-VOLT P-SUPP", {0}),
    Bit(2, "|en|L-VOLT P-SUPP", {0}),
    Bit(1, "|en|TOL.COIL CURR.", {0}),
};

// Byte 6 is the first whose help text shows byte + 9, here 15. All eight of its bits use {7, 9}.
inline constexpr BitEntry kStatusByte6Bits[] = {
    Bit(128, "|en|STACK PULSE 1", {7, 9}),
    Bit(64, "|en|STACK FREQ.OUT4", {7, 9}),
    Bit(32, "|en|STACK FREQ.OUT3", {7, 9}),
    Bit(16, "|en|STACK FREQ.OUT2", {7, 9}),
    Bit(8, "|en|STACK FREQ.OUT1", {7, 9}),
    Bit(4, "|en|STACK CURR.OUT4", {7, 9}),
    Bit(2, "|en|STACK CURR.OUT3", {7, 9}),
    Bit(1, "|en|STACK CURR.OUT2", {7, 9}),
};

inline constexpr BitEntry kStatusByte7Bits[] = {
    Bit(128, "|en|RANGE FREQ 1", {7, 9}),
    Bit(64, "|en|RANGE CURR 4", {7, 9}),
    Bit(32, "|en|RANGE CURR 3", {7, 9}),
    Bit(16, "|en|RANGE CURR 2", {7, 9}),
    Bit(8, "|en|RANGE CURR 1", {7, 9}),
    Bit(4, "|en|STACK PULSE 4", {7, 9}),
    Bit(2, "|en|STACK PULSE 3", {7, 9}),
    Bit(1, "|en|STACK PULSE 2", {7, 9}),
};

inline constexpr BitEntry kStatusByte8Bits[] = {
    Bit(128, "|en|TOT. OVERFLOW", {7, 9}),
    Bit(64, "|en|RANGE PULSE 4", {7, 9}),
    Bit(32, "|en|RANGE PULSE 3", {7, 9}),
    Bit(16, "|en|RANGE PULSE 2", {7, 9}),
    Bit(8, "|en|RANGE PULSE 1", {7, 9}),
    Bit(4, "|en|RANGE FREQ 4", {7, 9}),
    Bit(2, "|en|RANGE FREQ 3", {7, 9}),
    Bit(1, "|en|RANGE FREQ 2", {7, 9}),
};

// Byte 9 mixes lists of one, two and three codes. FLUIDTEMP. MIN lists {2, 7}, while the three
// bits above it list {7, 2, 9}; each list is kept in the order set.
inline constexpr BitEntry kStatusByte9Bits[] = {
    Bit(128, "|en|OUTL.SENS.DEF.", {0}),
    Bit(64, "|en|INL.SENS.DEF.", {0}),
    Bit(32, "|en|CARR.TEMP.MAX", {7, 2, 9}),
    Bit(16, "|en|CARR.TEMP.MIN", {7, 2, 9}),
    Bit(8, "|en|FLUIDTEMP. MAX", {7, 2, 9}),
    Bit(4, "|en|FLUIDTEMP. MIN", {2, 7}),
    Bit(2, "|en|UPP.FREQ. LIMIT", {7, 9}),
    Bit(1, "|en|LOW.FREQ. LIMIT", {7, 9}),
};

// Bit 128 uses {7, 9}; the remaining seven use {0}.
inline constexpr BitEntry kStatusByte10Bits[] = {
    Bit(128, "|en|EMPTY PIPE", {7, 9}),
    Bit(64, "|en|SIGNAL TOO LOW CH2 93", {0}),
    Bit(32, "|en|SIGNAL TOO LOW CH1 93", {0}),
    Bit(16, "|en|SIGNAL TOO LOW 90", {0}),
    Bit(8, "|en|COMMUNIC. DSP", {0}),
    Bit(4, "|en|AMP.FAULT CH3", {0}),
    Bit(2, "|en|AMP.FAULT CH2", {0}),
    Bit(1, "|en|SEN.ASY.EXCEED", {0}),
};

// Bits 4 and 2 use {6, 9}; the other six use {7, 9}.
inline constexpr BitEntry kStatusByte11Bits[] = {
    Bit(128, "|en|BATCH QUANTITY", {7, 9}),
    Bit(64, "|en|BATCH TIME", {7, 9}),
    Bit(32, "|en|EPD FULL?EMPTY", {7, 9}),
    Bit(16, "|en|EPD FULL=EMPTY", {7, 9}),
    Bit(8, "|en|EPD FAILURE", {7, 9}),
    Bit(4, "|en|EPD ADJ. NOT OK", {6, 9}),
    Bit(2, "|en|ZERO ADJ. NOT OK", {6, 9}),
    Bit(1, "|en|FLOW RANGE", {7, 9}),
};

// Byte 12 lists six bits, with no entry for masks 8 and 4. The remaining masks still descend, so
// the order check passes, and 128 stays the largest, matching BitEnumeration(128).
inline constexpr BitEntry kStatusByte12Bits[] = {
    Bit(128, "|en|DOWNLOAD ACTIVE", {7, 9}),
    Bit(64, "|en|SOUND VELOC.RANGE CH2 93", {7, 9}),
    Bit(32, "|en|SOUND VELOC.RANGE CH1 93", {7, 9}),
    Bit(16, "|en|SOUND VELOC.RANGE 90", {7, 9}),
    Bit(2, "|en|BATCH TIME", {7, 9}),
    Bit(1, "|en|PROGRESS NOTE", {7, 9}),
};

// All eight masks are present, each with {7, 9}.
inline constexpr BitEntry kStatusByte13Bits[] = {
    Bit(128, "|en|GAIN RED.IMPOS", {7, 9}),
    Bit(64, "|en|TUBE NOT OSC.", {7, 9}),
    Bit(32, "|en|OSC.AMP.LIM.", {7, 9}),
    Bit(16, "|en|BATCH RUNNING", {7, 9}),
    Bit(8, "|en|BATCH HOLD", {7, 9}),
    Bit(4, "|en|BATCH RUNNING", {7, 9}),
    Bit(2, "|en|EPD ADJ.RUNNING", {7, 9}),
    Bit(1, "|en|UPLOAD ACTIVE", {7, 9}),
};

// All eight masks use {7, 9}, descending from 128.
inline constexpr BitEntry kStatusByte14Bits[] = {
    Bit(128, "|en|SIM.CURR.OUT 1", {7, 9}),
    Bit(64, "|en|POS.ZERO-RET.CH1&CH2 93", {7, 9}),
    Bit(32, "|en|POS.ZERO-RET.CH2 93", {7, 9}),
    Bit(16, "|en|POS.ZERO-RET.CH1 93", {7, 9}),
    Bit(8, "|en|POS.ZERO-RET.", {7, 9}),
    Bit(4, "|en|INITIALIZATION CH2 93", {7, 9}),
    Bit(2, "|en|INITIALIZATION CH1 93", {7, 9}),
    Bit(1, "|en|INITIALIZATION 90", {7, 9}),
};

// All eight masks use {7, 9}, descending from 128.
inline constexpr BitEntry kStatusByte15Bits[] = {
    Bit(128, "|en|SIM.PULSE 1", {7, 9}),
    Bit(64, "|en|SIM.FREQ.OUT 4", {7, 9}),
    Bit(32, "|en|SIM.FREQ.OUT 3", {7, 9}),
    Bit(16, "|en|SIM.FREQ.OUT 2", {7, 9}),
    Bit(8, "|en|SIM.FREQ.OUT 1", {7, 9}),
    Bit(4, "|en|SIM.CURR.OUT 4", {7, 9}),
    Bit(2, "|en|SIM.CURR.OUT 3", {7, 9}),
    Bit(1, "|en|SIM.CURR.OUT 2", {7, 9}),
};

// Byte 16 is the last with help text, kStatusByteHelp[16], whose number is 25.
inline constexpr BitEntry kStatusByte16Bits[] = {
    Bit(128, "|en|SIM.STAT./REL.OUT 1", {7, 9}),
    Bit(64, "|en|SIM.STAT.OUT 4", {7, 9}),
    Bit(32, "|en|SIM.STAT.OUT 3", {7, 9}),
    Bit(16, "|en|SIM.STAT.OUT 2", {7, 9}),
    Bit(8, "|en|SIM.STAT.OUT 1", {7, 9}),
    Bit(4, "|en|SIM.PULSE 4", {7, 9}),
    Bit(2, "|en|SIM.PULSE 3", {7, 9}),
    Bit(1, "|en|SIM.PULSE 2", {7, 9}),
};

// From byte 17 on, rows carry no help and use kStatusByte17To19Steps, which has no Help step.
inline constexpr BitEntry kStatusByte17Bits[] = {
    Bit(128, "|en|SIM.STATUS.IN 1", {7, 9}),
    Bit(64, "|en|SIM.CURR.IN 4", {7, 9}),
    Bit(32, "|en|SIM.CURR.IN 3", {7, 9}),
    Bit(16, "|en|SIM.CURR.IN 2", {7, 9}),
    Bit(8, "|en|SIM.CURR.IN 1", {7, 9}),
    Bit(4, "|en|SIM.STAT./REL.OUT 4", {7, 9}),
    Bit(2, "|en|SIM.STAT./REL.OUT 3", {7, 9}),
    Bit(1, "|en|SIM.STAT./REL.OUT 2", {7, 9}),
};

// The two channel bits at 128 and 64 use {1, 7}; the other six use {7, 9}.
inline constexpr BitEntry kStatusByte18Bits[] = {
    Bit(128, "|en|SIM.MEASUR.CH2", {1, 7}),
    Bit(64, "|en|SIM.MEASUR.CH1", {1, 7}),
    Bit(32, "|en|SIM.MASSFLOW", {7, 9}),
    Bit(16, "|en|SIM.MEASURAND 90", {7, 9}),
    Bit(8, "|en|SIM.FAILSAFE", {7, 9}),
    Bit(4, "|en|SIM.STATUS.IN 4", {7, 9}),
    Bit(2, "|en|SIM.STATUS.IN 3", {7, 9}),
    Bit(1, "|en|SIM.STATUS.IN 2", {7, 9}),
};

// Bit 4 passes only {2}; every other bit uses {7, 9}.
inline constexpr BitEntry kStatusByte19Bits[] = {
    Bit(128, "|en|DENS.DEV. LIMIT", {7, 9}),
    Bit(64, "|en|M.FL.DEV. LIMIT", {7, 9}),
    Bit(32, "|en|FLOW LIMIT", {7, 9}),
    Bit(16, "|en|NOISE LIM.CH1", {7, 9}),
    Bit(8, "|en|NOISE LIM.CH0", {7, 9}),
    Bit(4, "|en|FLUID INHOM.", {2}),
    Bit(2, "|en|EXC.CURR. LIMIT", {7, 9}),
    Bit(1, "|en|EMPTY PIPE", {7, 9}),
};

// Bytes 20 to 24 use kStatusByte20To24Steps. Bit 32 uses {6, 9}, the others {7, 9}.
inline constexpr BitEntry kStatusByte20Bits[] = {
    Bit(128, "|en|ZERO ADJ.RUNNING CH1 93", {7, 9}),
    Bit(64, "|en|MEAS.FLUID RUNNING", {7, 9}),
    Bit(32, "|en|ZERO ADJ.NOT OK", {6, 9}),
    Bit(16, "|en|ZERO ADJ.RUNNING", {7, 9}),
    Bit(8, "|en|EL.DYN.SENS. LIMIT", {7, 9}),
    Bit(4, "|en|T.DAMP.DEV. LIMIT", {7, 9}),
    Bit(2, "|en|TEMP.DEV. LIMIT", {7, 9}),
    Bit(1, "|en|REF.D.DEV. LIMIT", {7, 9}),
};

// Bits 16, 8 and 4 use {6, 9}; the other five use {7, 9}.
inline constexpr BitEntry kStatusByte21Bits[] = {
    Bit(128, "|en|WALL THICKNESS CALIBR.RUN CH1 93", {7, 9}),
    Bit(64, "|en|WALL THICKNESS MEAS.RUN CH2 93", {7, 9}),
    Bit(32, "|en|WALL THICKNESS MEAS.RUN CH1 93", {7, 9}),
    Bit(16, "|en|ZERO ADJ.CH1&CH2 NOT OK", {6, 9}),
    Bit(8, "|en|ZERO ADJ.CH2 NOT OK", {6, 9}),
    Bit(4, "|en|ZERO ADJ.CH1 NOT OK", {6, 9}),
    Bit(2, "|en|ZERO ADJ.RUNNING CH1&CH2 93", {7, 9}),
    Bit(1, "|en|ZERO ADJ.RUNNING CH2 93", {7, 9}),
};

// Byte 22 mixes the single code {7} with {7, 9} and {6, 9} across its eight bits.
inline constexpr BitEntry kStatusByte22Bits[] = {
    Bit(128, "|en|DEV. FLOW VEL. CH1", {7}),
    Bit(64, "|en|DEV. VOL. FLOW CH1", {7}),
    Bit(32, "|en|SW-F-CHIP", {7, 9}),
    Bit(16, "|en|HW-F-CHIP", {7, 9}),
    Bit(8, "|en|2ND MODULE NO APP.", {7}),
    Bit(4, "|en|WALL THICKNESS CALIBR.CH2 NOT OK", {6, 9}),
    Bit(2, "|en|WALL THICKNESS CALIBR.CH1 NOT OK", {6, 9}),
    Bit(1, "|en|WALL THICKNESS CALIBR.RUN CH2 93", {7, 9}),
};

// Every bit of byte 23 passes only class code 7.
inline constexpr BitEntry kStatusByte23Bits[] = {
    Bit(128, "|en|DEV. SOUND VEL. CH2", {7}),
    Bit(64, "|en|DEV. SIGNAL CH2", {7}),
    Bit(32, "|en|DEV. FLOW VEL. CH2", {7}),
    Bit(16, "|en|DEV. VOL. FLOW CH2", {7}),
    Bit(8, "|en|DEV. CC.COEF. CH1", {7}),
    Bit(4, "|en|DEV. TRAN.TIME CH1", {7}),
    Bit(2, "|en|DEV. SOUND VEL. CH1", {7}),
    Bit(1, "|en|DEV. SIGNAL CH1", {7}),
};

// Byte 24 has only the five lowest masks, so its largest mask is 16. Its row is therefore
// BitEnumeration(16) instead of 128, as the bounds check requires.
inline constexpr BitEntry kStatusByte24Bits[] = {
    Bit(16, "|en|DEV. AVG. SOUND VEL.", {7}),
    Bit(8, "|en|DEV. AVG. FLOW VEL.", {7}),
    Bit(4, "|en|DEV. AVG. VOL. FLOW", {7}),
    Bit(2, "|en|DEV. CC.COEF. CH2", {7}),
    Bit(1, "|en|DEV. TRAN.TIME CH2", {7}),
};

// ---- the rows ---------------------------------------------------------------------------
// An unsigned row names no format where its format is the default "%G": the
// engine sets the defaults.

inline constexpr std::array<VariableRow, 52> kUniversalVariables = {{
    {.name = "company_identification_code",
     .steps = kCodeTableSteps,
     .classes = Classes(kClassLocal),
     .type = Enumeration(253),
     .entries = {.steps = kCompanyIdentificationCodeEntries}},
    {.name = "write_protect_code",
     .steps = kCodeTableSteps,
     .classes = Classes(kClassLocal),
     .type = Enumeration(253),
     .entries = {.steps = kWriteProtectCodeEntries}},
    {.name = "flag_assignment",
     .steps = kCodeTableSteps,
     .classes = Classes(kClassLocal),
     .type = Enumeration(4),
     .entries = {.steps = kFlagAssignmentEntries}},
    {.name = "physical_signaling_codes",
     .steps = kCodeTableSteps,
     .classes = Classes(kClassLocal),
     .type = Enumeration(6),
     .entries = {.steps = kPhysicalSignalingCodesEntries}},
    {.name = "transfer_function",
     .steps = kTransferFunctionSteps,
     .classes = Classes(kClassTransferFunction),
     .label = "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu",
     .help = "Transfer Function- Defines the transformation function that will be applied from the Field Device Variable to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital Value representation."
             "|fr|Fonction de transfert- Relation entre la variable d'instrument et la sortie analogique ou le pourcentage de l'échelle. La fonction de transfert est sans effet sur la représentation numérique."
             "|de|Uebertragungsfunktion- bestimmt die Umrechnungsfunktion im Feldgerät zum analogen Ausgang und Prozentwert der Meßspanne. Die Uebertragungsfunktion beeinflußt den digitalen Wert nicht."
             "|kt|dennsou taipu - fwi-rudodebaisuno anarogusyuturyokuto pa-senntorennzino dennsou taipuwo teigisimasu. koreha dezitaruti hyouziniha eikyousimasenn.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(253),
     .entries = {.steps = kTransferFunctionEntries}},
    {.name = "flow_percent_range",
     .steps = kPercentRangeSteps,
     .classes = Classes(kClassDynamic, kClassDeviceParameter),
     .label = "PV % rnge|fr|% échelle VP|de|PV % Meßspanne|kt|.b.PV %.e.rennzi",
     .help = "Percent of Range- Variable that tracks the Digital Value representation with respect to the range defined by the Lower Range Value and Upper Range Value, for normal operating modes. The units of this variable are always in percent."
             "|fr|Pourcentage d'échelle- Variable qui, dans les modes de fonctionnement normaux, suit la représentation numérique sur l'étendue de mesure définie par les valeurs haute et basse de l'échelle. Cette variable est toujours exprimée en pourcentage."
             "|de|Prozent Meßspanne- Variable, die den dig. Wert darstellt mit Bezug zur Meßspanne, die durch Meßanfang und Meßende bestimmt ist. Für normale Betriebsbedinungen. Die Einheit ist immer Prozent."
             "|kt|%rennzi - no-maru opere-thinngu mo-dodeno .b.Lower/Upper .e.rennzitiniyoru dezitaruti hyouzidesu. tanniha tuneni pa-senntodesu.",
     .unit = ConstantUnit("%|kt|%"),
     .type = {.kind = Kind::Float, .displayFormat = ".2f", .editFormat = ".2f"}},
    {.name = "response_code",
     .steps = kReplyStatusSteps,
     .classes = Classes(kClassProtocol, kClassDiagnostic),
     .help = "Command Specific Response Code- Data that is returned in the Field Device response, that indicates the relative success of the Command sent in the Host request. This information may relate to the Data of the Host request or to the command itself."
             "|fr|Code de réponse propre à la commande- Information contenue dans la réponse de l'instrument indiquant le succès relatif de la commande contenue dans la requête de l'hôte. Cette information peut se rapporter aux données de la requête de l'hôte ou à la commande elle-même."
             "|de|Befehlspezifischer Antwortcode- Daten, die in der Antwort des Feldgerätes enthalten sind. Dies zeigt den Erfolg der vom Abfragemedium gestellten Anforderung. Die Daten können sich auf die Anforderung beziehen, oder auf den Befehl selbst.",
     .type = Enumeration(0),
     .entries = {.steps = kResponseCodeEntries}},
    {.name = "comm_status",
     .steps = kReplyStatusSteps,
     .classes = Classes(kClassProtocol, kClassDynamic, kClassDiagnostic),
     .help = "Communications Error Summary- The Field Device has detected the following error condition while attempting to receive the Host request. Therefore the Command was not accepted, and the Host request caused no change to occur in the Field Device."
             "|fr|Compte rendu d'erreur de communication- L'instrument a détecté l'erreur suivante en tentant de recevoir la requête de l'hôte. La commande n'a donc pas été prise en compte et la requête de l'hôte n'a eu aucun effet sur l'instrument."
             "|de|Summe Kommunikationsfehler- Das Feldgerät hat die folgenden Fehlerzustände festgestellt während des Versuchs die Anforderungen vom Abfragemedium zu empfangen. Deshalb wurden die Befehle nicht durchgeführt und die Daten im Feldgerät blieben unverändert."
             "|kt|tuusinn era- naiyou - hosutonoyoukyuunitaisi fwi-rudodebaisuga tuginoyouna zyoutainotoki era-ninarimasu. komanndowo uketorenaitoki, hosutono youkyuunitasi fwi-rudodebaisuga hennkoudekinairibaaai.",
     .type = BitEnumeration(64),
     .entries = {.bits = kCommStatusBits}},
    {.name = "device_status",
     .steps = kDeviceStatusSteps,
     .classes = Classes(kClassProtocol, kClassDynamic, kClassDiagnostic),
     .label = "Device status|de|Gerätestatus",
     .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field Device relating to: its hardware / the validity of a variable / its operating status / an internal process."
             "|fr|Etat d'instrument- Données indiquant que l'instrument a détecté, à son niveau, une ou plusieurs conditions relatives à son module électronique / à la validité d'une variable / à son état de fonctionnement / à un processus interne."
             "|de|Status Feldgerät- Daten die anzeigen, daß das Feldgerät Zustandsveränderungen festgestellt hat in Verbindung mit: seinen Bauteilen /die Zulässigkeit von Variablen /seiner Arbeitsweise /ein interner Prozeß."
             "|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / opere-thinngu sute-tasu / naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu.",
     .handling = Handling::ReadOnly,
     .actions = {.postRead = {"header_status_update"}},
     .type = BitEnumeration(128),
     .entries = {.bits = kDeviceStatusBits}},
    {.name = "manufacturer_id",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
     .help = "Manufacturer Identification Code- References a specific manufacturer, which is usually a company name, that is responsible for the manufacture of this Field Device."
             "|fr|Code d'identification de fabricant- Désigne un fabricant particulier. C'est généralement le nom de l'entreprise responsable de la fabrication de l'instrument."
             "|de|Herstellerkennzeichen- kennzeichnet eindeutig den Hersteller des Feldgerätes. Ueblicherweise der Name der Firma, die das entsprechende Feldgerät herstellt."
             "|kt|me-ka- sikibetu ko-do - tuuzyou kaisyameiwo siyousi, fwi-rudodebaisuno seizouzyouno sekininnsyawo meikakunisimasu.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(DEVICE_MANUFACTURER_CODE),
     .entries = {.steps = kManufacturerIdEntries}},
    {.name = "device_type",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
     .help = "Model- References the type of Field Device, usually an advertised model number, that is unique to a single manufacturer."
             "|fr|Modèle- Désigne le type d'instrument. C'est généralement une désignation de modèle propre à un fabricant."
             "|de|Gerätetyp- Typ des Feldgerätes, üblicherweise eine bekannte Typenbezeichnung, die von einem Hersteller allein verwendet wird."
             "|kt|moderu - fwi-rudodebaisuno taipuwo arawasi, me-ka-gotoni dokuzinikimerareta nannba-de tuuzyou debaisuno syoukaini siyousimasu.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(DEVICE_TYPE_CODE),
     .entries = {.steps = kDeviceTypeEntries}},
    {.name = "request_preambles",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu",
     .help = "Number of Request Preambles- Number of Preambles required from the Host request by the Field Device."
             "|fr|Nombre de préambules de requête- Nombre de préambules que l'instrument s'attend à recevoir dans la requête de l'hôte."
             "|de|Anzahl der ben. Einleitungen- Vom Abfragemedium verlangte Anzahl der Einleitungen vom Feldgerät."
             "|kt|puriannburusuu - hosutono youkyuunitaisi fwi-rudodebaisuga taioudekiru puriannburuno kazudesu.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 1, .min = Num(2), .max = Num(20)}},
    {.name = "universal_revision",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
     .help = "Universal Revision- Revision of the Universal Device Description, that the Field Device conforms to."
             "|fr|Indice universel- Indice de révision de la description d'appareil universelle de l'instrument."
             "|de|Universal Revision- Revisionsstand der allgemeinen Gerätebeschreibung, der das Feldgerät entspricht."
             "|kt|yuniba-saru rebizyonn - fwi-rudodebaisuwo tekigousaseru yuniba-saru debaisu dhisukuripusyonnno rebizyonndesu.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 1, .max = Num(253)}},
    {.name = "transmitter_revision",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
     .help = "Field Device Revision- Revision of the Field Device Specific Device Description, that the Field Device conforms to."
             "|fr|Indice d'instrument- Indice de révision de la description d'appareil spécifique de l'instrument."
             "|de|Felgerät Revision- Revisionsstand der Feldgeräte- spezifischen Beschreibung, der das Feldgerät entspricht."
             "|kt|fwi-rudodebaisu rebizyonn - fwi-rudodebaisuwo tekigousaseru fwi-rudodebaisu supesifwiltuku debaisu dhisukuripusyonnno rebizyonndesu.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 1, .min = Num(4), .max = Num(4)}},
    {.name = "software_revision",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
     .help = "Field Device Software Revision- This revision corresponds to the software or firmware, that is embedded in the Field Device."
             "|fr|Indice logiciel- Indice de révision du logiciel ou du micrologiciel interne à l'instrument."
             "|de|Software Revision Feldgerät- Revisionsstand der Software oder Firmware, die im Feldgerät vorhanden ist."
             "|kt|fwi-rudodebaisu sohutowhea rebizyonn - koreha sohutowheamataha fwa-muwheano rebizyonnnokotode, fwi-rudodebaisuni kakikomareteimasu.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 1, .max = Num(253)}},
    {.name = "hardware_revision",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
     .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."
             "|fr|Indice matériel- Indice de révision du module électronique de l'instrument."
             "|de|Hardware Revision- Revisionsstand der Elektronikbauteile des Feldgerätes."
             "|kt|ha-dowhea rebizyonn - fwi-rudodebaisuno erekutoronikusu ha-dowheano rebizyonndesu.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 1}},
    {.name = "physical_signaling_code",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
     .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that has been implemented in the hardware that is responsible for the HART Communication port."
             "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche physique mis en oeuvre pour le port de communication HART."
             "|de|Code physikal.Signal- dieser Code beschreibt den Typ der im Gerät vorgesehenen phys. Uebertragungsschicht f. HART Kommunikations- Anschluß."
             "|kt|fwizikaru sigunaruko-do - fwizikaru sigunaru ko-doha .b.HART .e.komyunike-syonn po-tono ha-dowheani taisite ataerareteiru fwizikaru reiya-no taipuwo hyouzisiteimasu.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(2),
     .entries = {.copiedFrom = "physical_signaling_codes", .copiedValues = kPhysicalSignalingCodeValues}},
    {.name = "device_flags",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
     .help = "Field Device Flags- Describes special features of the Field Device that affect the Data Link Layer."
             "|fr|Fanions d'instrument- Décrivent des particularités de l'instrument touchant à la couche liaison de données."
             "|de|Gerätekennzeichen- beschreibt spezielle Bauart des Feldgerätes, die die Datenübertrag.schicht betrifft.",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(4),
     .entries = {.copiedFrom = "flag_assignment", .copiedValues = kDeviceFlagsMasks}},
    {.name = "device_id",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
     .help = "Field Device Identification- Uniquely identifies the Field Device when combined with the Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by the Host user."
             "|fr|Code d'identification d'instrument- Associé au code d'identification du fabricant et au type d'instrument, identifie de façon unique l'instrument. Cette variable ne peut donc pas être modifiée par l'utilisateur."
             "|de|Gerätebezeichnung- eindeutige Identifizierung des Feldgerätes in Kombination mit dem Herstellernamen und Gerätetyp. Daher vom Anwender des Abfragemediums nicht veränderbar."
             "|kt|debaisu .b.ID .e.- fwi-rudodebaisunosikibetuniha me-ka-meisyou oyobi debaisu taipuno kumiawasede okonaimasu. koreha yu-za-de hennkousurukotohadekimasenn.",
     .handling = Handling::ReadOnly,
     .type = {.kind = Kind::Unsigned, .size = 3}},
    {.name = "polling_address",
     .steps = kStandardSteps,
     .classes = Classes(kClassProtocol),
     .label = "Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu",
     .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable by the User to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog Output 1)."
             "|fr|Adresse- Adresse utilisée par l'hôte pour identifier un instrument et modifiable par l'utilisateur pour mettre la sortie analogique 1 en mode multipoint avec courant constant."
             "|de|Aufrufadresse- durch das Abfragemedium verwendete Adresse zur eindeutigen Identifizierung des Feldgerätes, vom Anwender änderbar: Betriebsart Multikommunikation für Analogausgang 1, und Analogausgang 1 auf Festwert."
             "|kt|po-ru adoresu - adoresuha hosutoniyoru fwi-rudodebaisuno sikibetuya, marutidoroltupumo-do oyobi anarogusyuturyoku koteimo-dono anarogusyuturyoku1no konntoro-runi siyousaremasu.",
     .handling = Handling::WriteOnly,
     .type = {.kind = Kind::Unsigned, .size = 1, .max = Num(15)}},
    {.name = "tag",
     .steps = kTextSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|TAG NAME|de|MESSSTELLENBEZNG|fr|NOM REPERE|it|NOME TAG",
     .help = "Tag- Text that is associated with the Field Device installation. This text can be used by the user in any way. A recommended use is as a unique label to a plant that correlates to a Field Device label: a plant drawing, or on a Control System. This variable is also used as a type of data link layer address handle."
             "|fr|Référence- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il est recommandé de l'utiliser pour faire référence à un plan d'installation ou à un système de régulation. Cette variable est également utilisée comme pointeur de type d'adresse au niveau de la couche liaison de données."
             "|de|Instrumentenkennz.- Text in Verbindung mit der Installation des Feldgerätes. Die Verwendung ist frei. Eine empfohlene Verwendung ist die für die eindeutige Kennzeichnung als Instrumentkennzeichen für das Feldgerät: in Zeichnungen oder im Prozeßleitsystem Diese Variable wird auch verwendet als Adresse zur Datenverknüpfung."
             "|kt|tagu - fwi-rudodebaisuno seltutini riyousareru tekisutonokotodesu. konotekisutoha yu-za-no ziyuuni tukaukotogadekimasu. tuuzyouha fwi-rudodebaisuni kannrennsita puranntode yuiitunoraberuwo siyousimasu: purannto dumennmataha konntoro-rusisutemuni siyousareteiruraberu. mata konohyouziha de-tarinnkureiya-no adoresukannrinimo siyousiteimasu.",
     .handling = Handling::Unlocked,
     .type = {.kind = Kind::PackedAscii, .size = 8}},
    {.name = "message",
     .steps = kTextSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Message|fr|Message|de|Nachricht|kt|meltuse-zi",
     .help = "Message- Text that is associated with the Field Device. This text can be used by the user in any way. There is no recommended use."
             "|fr|Message- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
             "|de|Nachricht- freier Text gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
             "|kt|meltuse-zi - fwi-rudodebaisuni kannsuru tekisutowo kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.",
     .handling = Handling::Unlocked,
     .type = {.kind = Kind::PackedAscii, .size = 32}},
    {.name = "descriptor",
     .steps = kTextSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "|en|TAG DESCRIPTION|de|MESSST.BESCHREIB|fr|DESCRIPTION REP.|it|DESCRIZIONE TAG",
     .help = "Descriptor- Text that is associated with the Field Device. This text can be used by the user in any way. There is no specific recommended use."
             "|fr|Descripteur- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
             "|de|Beschreibung- freier Text gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
             "|kt|kizyutu - fwi-rudodebaisuni kannsuru tekisutowo kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.",
     .handling = Handling::Unlocked,
     .type = {.kind = Kind::PackedAscii, .size = 16}},
    {.name = "date",
     .steps = kTextSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Date|fr|Date|de|Datum|kt|hiduke",
     .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the user in any way. There is no specific recommended use."
             "|fr|Date- Date du calendrier grégorien enregistrée dans la mémoire de l'instrument. L'utilisateur peut se servir de cette date comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
             "|de|Datum- ein Datum im Format des gregorianischen Kalenders kann im Feldgerät gespeichert werden. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
             "|kt|hiduke - fwi-rudodebaisuni guregoriann karennda- nohidukewo kirokudekimasu. konohidukeha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.",
     .handling = Handling::Unlocked,
     .type = {.kind = Kind::Date, .size = 3}},
    {.name = "write_protect",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi",
     .help = "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether commands that cause actions, to be performed in the Field Device, can or cannot occur. Depending on the Field Device, this is a mode that is controllable by the user, either via the Field Device hardware or the HART Protocol."
             "|fr|Mode de protection en écriture- Indique si des variables ou des commandes peuvent être transmises à l'instrument. Selon l'instrument, la protection en écriture peut être activée ou désactivée par l'utilisateur au niveau de l'électronique de l'instrument ou à l'aide du protocole HART."
             "|de|Schreibschutz- bei aktiviertem Schreibschutz akzeptiert das Feldgerät keine Aenderung seiner Konfiguration, bzw. beschränkt die Durchführung von Befehlen. Abhängig vom entsprechenden Feldgerät kann der Schreibschutz vom Anwender kontrolliert werden, entweder über das Gerät selbst bzw. HART Protokoll."
             "|kt|kakikomikinnsi mo-do - fwi-rudodebaisuni kakikomiwo okonaltutabaai mataha akusyonnkomanndowo okonaltutabaaini kanouka hukanouwo hyouzisimasu. koreha komyunike-ta mataha debaisuha-dowheade kanntannni seltuteisurukotogadekimasu.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(253),
     .entries = {.copiedFrom = "write_protect_code", .copiedValues = kWriteProtectValues}},
    {.name = "private_label_distributor",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-",
     .help = "Private Label Distributor- References the company that is responsible for the distribution of this Field Device to customers."
             "|fr|Distributeur- Référence de la société responsable de la distribution de l'instrument."
             "|de|Vertreiberkennzeichen- kennzeichnet die Firma, die kundenseitig für das betreffende Feldgerät zuständig ist."
             "|kt|puraibe-to raberu dhisutoribyu-ta- - fwi-rudodebaisunitaisuru sekininnwo akirakanisurutameno me-ka-meiwo yu-za-ni sirasemasu.",
     .handling = Handling::ReadOnly,
     .type = Enumeration(253),
     .entries = {.copiedFrom = "company_identification_code", .copiedValues = kPrivateLabelDistributorValues}},
    {.name = "final_assembly_number",
     .steps = kAssemblyNumberSteps,
     .classes = Classes(kClassDeviceInformation),
     .label = "Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou",
     .help = "Final Assembly Number- Number that is used for identification purposes, and is associated with the overall Field Device."
             "|fr|Numéro d'ensemble final- Numéro d'identification associé à l'ensemble de l'instrument."
             "|de|Werknummer- Nummer die eindeutig das komplette Feldgerät identifiziert."
             "|kt|seizoubanngou - fwi-rudodebaisuwo kakuninnya syougousurutokini siyousuru nannba-desu.",
     .type = {.kind = Kind::Unsigned, .size = 3, .editFormat = "8u", .max = Num(16777215)}},
    {.name = "xmtr_specific_status_0",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 0",
     .help = kStatusByteHelp[0],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte0Bits}},
    {.name = "xmtr_specific_status_1",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 1",
     .help = kStatusByteHelp[1],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte1Bits}},
    {.name = "xmtr_specific_status_2",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 2",
     .help = kStatusByteHelp[2],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte2Bits}},
    {.name = "xmtr_specific_status_3",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 3",
     .help = kStatusByteHelp[3],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte3Bits}},
    {.name = "xmtr_specific_status_4",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 4",
     .help = kStatusByteHelp[4],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte4Bits}},
    {.name = "xmtr_specific_status_5",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 5",
     .help = kStatusByteHelp[5],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte5Bits}},
    {.name = "xmtr_specific_status_6",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 6",
     .help = kStatusByteHelp[6],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte6Bits}},
    {.name = "xmtr_specific_status_7",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 7",
     .help = kStatusByteHelp[7],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte7Bits}},
    {.name = "xmtr_specific_status_8",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 8",
     .help = kStatusByteHelp[8],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte8Bits}},
    {.name = "xmtr_specific_status_9",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 9",
     .help = kStatusByteHelp[9],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte9Bits}},
    {.name = "xmtr_specific_status_10",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 10",
     .help = kStatusByteHelp[10],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte10Bits}},
    {.name = "xmtr_specific_status_11",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 11",
     .help = kStatusByteHelp[11],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte11Bits}},
    {.name = "xmtr_specific_status_12",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 12",
     .help = kStatusByteHelp[12],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte12Bits}},
    {.name = "xmtr_specific_status_13",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 13",
     .help = kStatusByteHelp[13],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte13Bits}},
    {.name = "xmtr_specific_status_14",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 14",
     .help = kStatusByteHelp[14],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte14Bits}},
    {.name = "xmtr_specific_status_15",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 15",
     .help = kStatusByteHelp[15],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte15Bits}},
    {.name = "xmtr_specific_status_16",
     .steps = kStandardSteps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 16",
     .help = kStatusByteHelp[16],
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte16Bits}},
    {.name = "xmtr_specific_status_17",
     .steps = kStatusByte17To19Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 17",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte17Bits}},
    {.name = "xmtr_specific_status_18",
     .steps = kStatusByte17To19Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 18",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte18Bits}},
    {.name = "xmtr_specific_status_19",
     .steps = kStatusByte17To19Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 19",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte19Bits}},
    {.name = "xmtr_specific_status_20",
     .steps = kStatusByte20To24Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 20",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte20Bits}},
    {.name = "xmtr_specific_status_21",
     .steps = kStatusByte20To24Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 21",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte21Bits}},
    {.name = "xmtr_specific_status_22",
     .steps = kStatusByte20To24Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 22",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte22Bits}},
    {.name = "xmtr_specific_status_23",
     .steps = kStatusByte20To24Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 23",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(128),
     .entries = {.bits = kStatusByte23Bits}},
    {.name = "xmtr_specific_status_24",
     .steps = kStatusByte20To24Steps,
     .classes = Classes(kClassDeviceInformation, kClassDiagnostic, kClassDynamic),
     .label = "|en|STATUS 24",
     .handling = Handling::ReadOnly,
     .type = BitEnumeration(16),
     .entries = {.bits = kStatusByte24Bits}},
}};

// ---- checks -----------------------------------------------------------------------------

// The rows are the first variables registered, in their order, so each name is
// registered and none has two rows.
consteval bool RowsAreTheFirstRegistered() {
    // Row i must carry the name at index i of registration::kVariableNames. Adding, removing or
    // reordering a row needs the same change in the registration list, or compilation stops.
    // kVariableNames is read up to index 51, so it must hold at least 52 names.
    for (std::size_t i = 0; i < kUniversalVariables.size(); ++i) {
        if (kUniversalVariables[i].name != registration::kVariableNames[i]) return false;
    }
    // Reached only when all 52 names matched in order.
    return true;
}
// Evaluated during compilation, so a mismatch fails the build rather than showing up at run time.
static_assert(RowsAreTheFirstRegistered());

// None has a validity rule or step (the catalogue checks the rest of every
// step order).
consteval bool NoneHasValidity() {
    // Each row is tested in two ways. Its validity field must have shape None, and its step order
    // must not list Step::Validity. A rule or a validity step added to any row here fails the
    // build.
    for (const auto& row : kUniversalVariables) {
        const auto& order = row.steps;
        // Only the first `count` steps of the order are searched; slots past `count` are not part
        // of it. Finding Step::Validity before that end means the order asks for a validity step.
        if (row.validity.shape != Validity::Shape::None ||
            std::find(order.steps.begin(), order.steps.begin() + order.count, Step::Validity) !=
                order.steps.begin() + order.count) {
            return false;
        }
    }
    return true;
}
static_assert(NoneHasValidity());

// Enumeration values ascend; status bytes list their bits from the highest mask
// down, the other bit enumerations from the lowest up; the largest value or mask
// of the type is the largest entry, own or copied.
consteval bool EntriesAreOrderedAndBounded() {
    // previous and largest are reset for each row, so ordering is checked within a row and never
    // across rows.
    for (const auto& row : kUniversalVariables) {
        // Rows are told apart by name prefix. The 25 xmtr_specific_status_ rows must list bits
        // with descending masks; every other list must ascend.
        const bool statusByte = row.name.starts_with("xmtr_specific_status_");
        // -1 marks that nothing has been seen yet. All values and masks here are non-negative, so
        // the first one always passes and raises largest.
        std::int32_t largest = -1;
        std::int32_t previous = -1;
        // Shared by entries, copied values and bits of the same row, so previous and largest carry
        // across the three lists. For comm_status, masks 2, 8, 16, 32 and 64 each exceed the
        // previous, and largest ends at 64.
        auto next = [&](std::int32_t value, bool descending) {
            // Order is strict in both directions, so a repeated value or mask fails as well as one
            // out of order.
            const bool ordered = previous < 0 || (descending ? value < previous : value > previous);
            previous = value;
            if (value > largest) largest = value;
            return ordered;
        };
        for (const auto& step : row.entries.steps) {
            // A step whose shape is not a plain Entry fails at once. No row in this group may hold
            // a conditional or other step shape.
            if (step.shape != EnumStep::Shape::Entry || !next(step.value, false)) return false;
        }
        for (std::int32_t value : row.entries.copiedValues) {
            // Copied values are always checked ascending, even for a bit enumeration. device_flags
            // passes with 1, 2 and 4.
            if (!next(value, false)) return false;
        }
        for (const auto& bit : row.entries.bits) {
            // Status bytes pass descending as true. For byte 0, the masks 128, 64 and so on down
            // to 1 each fall below the one before, and the first fixes largest at 128.
            if (!next(bit.mask, statusByte)) return false;
        }
        // A row counts as enumerated when its kind is Enumerated or BitEnumerated.
        const bool enumerated = row.type.kind == Kind::Enumerated || row.type.kind == Kind::BitEnumerated;
        // An enumerated row needs at least one entry, and its type's largest must equal the
        // largest entry. A non-enumerated row must have none. For example,
        // private_label_distributor copies up to 253 and is Enumeration(253), while
        // request_preambles is Unsigned with no entries, so largest stays -1 and it passes.
        if (enumerated != (largest >= 0) || (enumerated && largest != row.type.largest)) return false;
    }
    return true;
}
static_assert(EntriesAreOrderedAndBounded());

// A copied enumeration's source is a code table registered before it.
consteval bool CopiedSourcesComeFirst() {
    // Each row that copies looks for its source only among the rows before it.
    for (std::size_t i = 0; i < kUniversalVariables.size(); ++i) {
        const auto& row = kUniversalVariables[i];
        // An empty copiedFrom means the row has its own entries or none, and is skipped.
        if (!row.entries.copiedFrom.empty()) {
            std::size_t source = 0;
            while (source < i && kUniversalVariables[source].name != row.entries.copiedFrom) ++source;
            // source equal to i means no earlier row has that name, so a later or absent source
            // fails. The source's first class must also be kClassLocal, which in this group only
            // the four code tables have. For example, private_label_distributor at index 25 finds
            // company_identification_code at index 0.
            if (source == i || kUniversalVariables[source].classes[0] != kClassLocal) return false;
        }
    }
    return true;
}
// Together with the name check, this ties copying rows to code tables that are registered earlier.
static_assert(CopiedSourcesComeFirst());

// Counts the rows for which the predicate holds. It takes a plain function pointer, which the
// captureless lambdas below convert to implicitly.
consteval std::size_t Counted(bool (*has)(const VariableRow&)) {
    std::size_t count = 0;
    for (const auto& row : kUniversalVariables) count += has(row) ? 1 : 0;
    // Counts can range from 0 to 52, the number of rows.
    return count;
}
// Six have no label: the code tables, the response code and the communication status.
static_assert(Counted([](const VariableRow& row) { return row.label.has_value(); }) == 46);
// The code tables and status bytes 17 to 24 have no help.
static_assert(Counted([](const VariableRow& row) { return row.help.has_value(); }) == 40);

// 113 makers plus four special values give 117. A change in the manufacturer table's size must be
// mirrored here.
static_assert(kCompanyIdentificationCodeEntries.size() == 117);
// The distributor list must end with 253. The bounds check compares that value with the
// Enumeration(253) of private_label_distributor.
static_assert(kPrivateLabelDistributorValues.back() == 253);

}  // namespace universal

using universal::kUniversalVariables;

}  // namespace veltra::variables::catalogue
