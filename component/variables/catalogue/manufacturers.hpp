// The makers of the HART manufacturer identification table, by code: the
// descriptions of company_identification_code, values 1 to 113. A name is the
// default text alone; the table gives no other language.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltra::variables::catalogue {

// Pairs a maker's numeric code with its display name; both members are literal types, so whole
// tables of them are built and checked during compilation.
struct Manufacturer {
    // Codes in kManufacturers start at 1, so the default 0 equals no row's code and a
    // value-initialized Manufacturer never matches a table entry.
    std::int32_t code = 0;
    // In kManufacturers each name views a string literal, which lives for the whole program, so
    // these views never dangle.
    std::string_view name;
};

// Row i holds code i + 1, as the check below enforces, so code c in 1..113 sits at index c - 1
// with no search: code 38 is at index 37. Names repeat (Elsag Bailey under 5 and 18, ABB
// Automation under 22 and 26, Metso Automation under 47 and 87), so a lookup by name can't give
// back a single code.
inline constexpr std::array<Manufacturer, 113> kManufacturers = {{
    {1, "Acromag"},
    {2, "Allen Bradley"},
    {3, "Ametek"},
    {4, "Analog Devices"},
    {5, "Elsag Bailey"},
    {6, "Beckman"},
    {7, "Bell Microsensor"},
    {8, "Bourns"},
    {9, "Bristol Babcock"},
    {10, "Brooks Instrument"},
    {11, "Chessell"},
    {12, "Combustion Engineering"},
    {13, "Daniel Industries"},
    {14, "Delta"},
    {15, "Dieterich Standard"},
    {16, "Dohrmann"},
    {17, "Endress & Hauser"},
    {18, "Elsag Bailey"},
    {19, "Fisher Controls"},
    {20, "Foxboro"},
    {21, "Fuji"},
    {22, "ABB Automation"},
    {23, "Honeywell"},
    {24, "ITT Barton"},
    {25, "Kay Ray/Sensall"},
    {26, "ABB Automation"},
    {27, "Leeds & Northrup"},
    {28, "Leslie"},
    {29, "M-System Co."},
    {30, "Measurex"},
    {31, "Micro Motion"},
    {32, "Moore Industries"},
    {33, "Moore Products"},
    {34, "Ohkura Electric"},
    {35, "Paine"},
    {36, "Rochester Instrument Systems"},
    {37, "Ronan"},
    {38, "Rosemount"},
    {39, "Peek Measurement"},
    {40, "Schlumberger"},
    {41, "Sensall"},
    {42, "Siemens"},
    {43, "Weed"},
    {44, "Toshiba"},
    {45, "Transmation"},
    {46, "Rosemount Analytic"},
    {47, "Metso Automation"},
    {48, "Flowserve"},
    {49, "Varec"},
    {50, "Viatran"},
    {51, "Delta/Weed"},
    {52, "Westinghouse"},
    {53, "Xomox"},
    {54, "Yamatake"},
    {55, "Yokogawa"},
    {56, "Nuovo Pignone"},
    {57, "Promac"},
    {58, "Exac Corporation"},
    {59, "Meggitt Mobrey"},
    {60, "Arcom Control System"},
    {61, "Princo"},
    {62, "Smar"},
    {63, "Foxboro Eckardt"},
    {64, "Measurement Technology"},
    {65, "Applied System Technologies"},
    {66, "Samson"},
    {67, "Sparling Instruments"},
    {68, "Fireye"},
    {69, "Krohne"},
    {70, "Betz"},
    {71, "Druck"},
    {72, "SOR"},
    {73, "Elcon Instruments"},
    {74, "EMCO"},
    {75, "Termiflex Corporation"},
    {76, "VAF Instruments"},
    {77, "Westlock Controls"},
    {78, "Drexelbrook"},
    {79, "Saab Tank Control"},
    {80, "K-TEK"},
    {81, "Flowdata"},
    {82, "Draeger"},
    {83, "Raytek"},
    {84, "Siemens Milltronics PI"},
    {85, "BTG"},
    {86, "Magnetrol"},
    {87, "Metso Automation"},
    {88, "Milltronics"},
    {89, "HELIOS"},
    {90, "Anderson Instrument Company"},
    {91, "INOR"},
    {92, "ROBERTSHAW"},
    {93, "PEPPERL+FUCHS"},
    {94, "ACCUTECH"},
    {95, "Flow Measurement"},
    {96, "KAMSTRUP"},
    {97, "Knick"},
    {98, "VEGA"},
    {99, "MTS Systems Corp."},
    {100, "Oval"},
    {101, "Masoneilan-Dresser"},
    {102, "BESTA"},
    {103, "Ohmart"},
    {104, "Harold Beck and Sons"},
    {105, "rittmeyer instrumentation"},
    {106, "Rossel Messtechnik"},
    {107, "WIKA"},
    {108, "Bopp & Reuther Heinrichs"},
    {109, "PR Electronics"},
    {110, "Jordan Controls"},
    {111, "Valcom s.r.l."},
    {112, "US ELECTRIC MOTORS"},
    {113, "Apparatebau Hundsbach"},
}};

// Codes 1, 2, 3, ... without a gap, and names a host can show as they are.
consteval bool ManufacturersAreConsecutiveAndPlain() {
    // Being consteval, this loop runs only while compiling and visits each of the 113 rows once.
    for (std::size_t i = 0; i < kManufacturers.size(); ++i) {
        // Row 0 must carry 1 and row 112 must carry 113; a gap, duplicate or swap breaks the
        // equality at the first row out of place.
        if (kManufacturers[i].code != static_cast<std::int32_t>(i + 1)) return false;
        // Rejects an empty name and any name holding '|', the character the catalogue's
        // multilingual texts put around language tags such as |en|, so a maker's name stays plain
        // text.
        if (kManufacturers[i].name.empty() || kManufacturers[i].name.find('|') != std::string_view::npos) return false;
    }
    return true;
}
// A failed check stops the build, so a bad edit to the table never reaches a running program.
static_assert(ManufacturersAreConsecutiveAndPlain());

}  // namespace veltra::variables::catalogue
