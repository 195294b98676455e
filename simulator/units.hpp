// The units the Veltra 50 offers for its volume flows, volumes and lengths, each
// code with the factor that takes a value in it to the base unit (m³/s, m³, m),
// and the selectors whose change the device follows: it converts every value it
// keeps in the selected unit, as the meter does (36.25 m³/h become 36250 l/h).
// The codes and texts are the description's entries for the selectors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltra::simulator::units {

struct UnitRow {
    std::int32_t code = 0;
    std::string_view text;  // the selector's entry, in English
    double toBase = 0;
};

// ---- volumes in m³, times in s, lengths in m ------------------------------------

inline constexpr double kCubicMetre = 1;
inline constexpr double kCubicCentimetre = 1e-6;
inline constexpr double kLitre = 1e-3;
inline constexpr double kHectolitre = 0.1;
inline constexpr double kMegalitre = 1e3;
inline constexpr double kAcreFoot = 1233.48183754752;
inline constexpr double kCubicFoot = 0.028316846592;
inline constexpr double kUsGallon = 3.785411784e-3;
inline constexpr double kUsFluidOunce = kUsGallon / 128;
inline constexpr double kUsMegagallon = kUsGallon * 1e6;
inline constexpr double kUsFluidBarrel = kUsGallon * 31.5;
inline constexpr double kUsBeerBarrel = kUsGallon * 31;
inline constexpr double kUsOilBarrel = kUsGallon * 42;
inline constexpr double kUsTankBarrel = kUsGallon * 55;
inline constexpr double kImperialGallon = 4.54609e-3;
inline constexpr double kImperialMegagallon = kImperialGallon * 1e6;
inline constexpr double kImperialBeerBarrel = kImperialGallon * 36;
inline constexpr double kImperialOilBarrel = kImperialGallon * 35;

inline constexpr double kSecond = 1;
inline constexpr double kMinute = 60;
inline constexpr double kHour = 3600;
inline constexpr double kDay = 86400;

inline constexpr double kMillimetre = 1e-3;
inline constexpr double kInch = 0.0254;

// ---- the tables -------------------------------------------------------------------

// SYSUNITVOLFLOW: volume per second, minute, hour or day.
inline constexpr UnitRow kVolumeFlowUnits[] = {
    {0, "cm³/s", kCubicCentimetre / kSecond},
    {1, "cm³/m", kCubicCentimetre / kMinute},
    {2, "cm³/h", kCubicCentimetre / kHour},
    {3, "cm³/d", kCubicCentimetre / kDay},
    {4, "dm³/s", kLitre / kSecond},
    {5, "dm³/m", kLitre / kMinute},
    {6, "dm³/h", kLitre / kHour},
    {7, "dm³/d", kLitre / kDay},
    {8, "m³/s", kCubicMetre / kSecond},
    {9, "m³/m", kCubicMetre / kMinute},
    {10, "m³/h", kCubicMetre / kHour},
    {11, "m³/d", kCubicMetre / kDay},
    {12, "ml/s", kCubicCentimetre / kSecond},
    {13, "ml/m", kCubicCentimetre / kMinute},
    {14, "ml/h", kCubicCentimetre / kHour},
    {15, "ml/d", kCubicCentimetre / kDay},
    {16, "l/s", kLitre / kSecond},
    {17, "l/m", kLitre / kMinute},
    {18, "l/h", kLitre / kHour},
    {19, "l/d", kLitre / kDay},
    {20, "hl/s", kHectolitre / kSecond},
    {21, "hl/m", kHectolitre / kMinute},
    {22, "hl/h", kHectolitre / kHour},
    {23, "hl/d", kHectolitre / kDay},
    {24, "Ml/s MEGA", kMegalitre / kSecond},
    {25, "Ml/m MEGA", kMegalitre / kMinute},
    {26, "Ml/h MEGA", kMegalitre / kHour},
    {27, "Ml/d MEGA", kMegalitre / kDay},
    {28, "cc/s", kCubicCentimetre / kSecond},
    {29, "cc/m", kCubicCentimetre / kMinute},
    {30, "cc/h", kCubicCentimetre / kHour},
    {31, "cc/d", kCubicCentimetre / kDay},
    {32, "af/s", kAcreFoot / kSecond},
    {33, "af/m", kAcreFoot / kMinute},
    {34, "af/h", kAcreFoot / kHour},
    {35, "af/d", kAcreFoot / kDay},
    {36, "ft³/s", kCubicFoot / kSecond},
    {37, "ft³/m", kCubicFoot / kMinute},
    {38, "ft³/h", kCubicFoot / kHour},
    {39, "ft³/d", kCubicFoot / kDay},
    {40, "ozf/s", kUsFluidOunce / kSecond},
    {41, "ozf/m", kUsFluidOunce / kMinute},
    {42, "ozf/h", kUsFluidOunce / kHour},
    {43, "ozf/d", kUsFluidOunce / kDay},
    {44, "US gal/s", kUsGallon / kSecond},
    {45, "US gal/m", kUsGallon / kMinute},
    {46, "US gal/h", kUsGallon / kHour},
    {47, "US gal/d", kUsGallon / kDay},
    {48, "US Mgal/s", kUsMegagallon / kSecond},
    {49, "US Mgal/m", kUsMegagallon / kMinute},
    {50, "US Mgal/h", kUsMegagallon / kHour},
    {51, "US Mgal/d", kUsMegagallon / kDay},
    {52, "US bbl/s NORM.", kUsFluidBarrel / kSecond},
    {53, "US bbl/m NORM.", kUsFluidBarrel / kMinute},
    {54, "US bbl/h NORM.", kUsFluidBarrel / kHour},
    {55, "US bbl/d NORM.", kUsFluidBarrel / kDay},
    {56, "US bbl/s BEER", kUsBeerBarrel / kSecond},
    {57, "US bbl/m BEER", kUsBeerBarrel / kMinute},
    {58, "US bbl/h BEER", kUsBeerBarrel / kHour},
    {59, "US bbl/d BEER", kUsBeerBarrel / kDay},
    {60, "US bbl/s PETR.", kUsOilBarrel / kSecond},
    {61, "US bbl/m PETR.", kUsOilBarrel / kMinute},
    {62, "US bbl/h PETR.", kUsOilBarrel / kHour},
    {63, "US bbl/d PETR.", kUsOilBarrel / kDay},
    {64, "US bbl/s TANK", kUsTankBarrel / kSecond},
    {65, "US bbl/m TANK", kUsTankBarrel / kMinute},
    {66, "US bbl/h TANK", kUsTankBarrel / kHour},
    {67, "US bbl/d TANK", kUsTankBarrel / kDay},
    {68, "imp.gal/s", kImperialGallon / kSecond},
    {69, "imp.gal/m", kImperialGallon / kMinute},
    {70, "imp.gal/h", kImperialGallon / kHour},
    {71, "imp.gal/d", kImperialGallon / kDay},
    {72, "imp.Mgal/s", kImperialMegagallon / kSecond},
    {73, "imp.Mgal/m", kImperialMegagallon / kMinute},
    {74, "imp.Mgal/h", kImperialMegagallon / kHour},
    {75, "imp.Mgal/d", kImperialMegagallon / kDay},
    {76, "imp.bbl/s BEER", kImperialBeerBarrel / kSecond},
    {77, "imp.bbl/m BEER", kImperialBeerBarrel / kMinute},
    {78, "imp.bbl/h BEER", kImperialBeerBarrel / kHour},
    {79, "imp.bbl/d BEER", kImperialBeerBarrel / kDay},
    {80, "imp.bbl/s PETR.", kImperialOilBarrel / kSecond},
    {81, "imp.bbl/m PETR.", kImperialOilBarrel / kMinute},
    {82, "imp.bbl/h PETR.", kImperialOilBarrel / kHour},
    {83, "imp.bbl/d PETR.", kImperialOilBarrel / kDay},
};

// SYSUNITVOL, TOTUNITVOL1, TOTUNITVOL2.
inline constexpr UnitRow kVolumeUnits[] = {
    {0, "cm³", kCubicCentimetre},
    {1, "dm³", kLitre},
    {2, "m³", kCubicMetre},
    {3, "ml", kCubicCentimetre},
    {4, "l", kLitre},
    {5, "hl", kHectolitre},
    {6, "Ml MEGA", kMegalitre},
    {7, "cc", kCubicCentimetre},
    {8, "af", kAcreFoot},
    {9, "ft³", kCubicFoot},
    {10, "oz f", kUsFluidOunce},
    {11, "US gal", kUsGallon},
    {12, "US Mgal", kUsMegagallon},
    {13, "US bbl NORM.FL.", kUsFluidBarrel},
    {14, "US bbl BEER", kUsBeerBarrel},
    {15, "US bbl PETROCH.", kUsOilBarrel},
    {16, "US bbl TANK", kUsTankBarrel},
    {17, "imp.gal", kImperialGallon},
    {18, "imp.Mgal", kImperialMegagallon},
    {19, "imp.bbl BEER", kImperialBeerBarrel},
    {20, "imp.bbl PETROCH.", kImperialOilBarrel},
};

// SYSUNITNOMINALDIAMETER.
inline constexpr UnitRow kLengthUnits[] = {
    {0, "MILLIMETER", kMillimetre},
    {1, "INCH", kInch},
};

// A selector and the units it offers. The values it converts are those whose
// unit the description derives from it: their unit text changes with it.
struct UnitSelector {
    std::string_view variable;
    std::span<const UnitRow> units;
};

inline constexpr UnitSelector kUnitSelectors[] = {
    {"SYSUNITVOLFLOW", kVolumeFlowUnits},
    {"SYSUNITVOL", kVolumeUnits},
    {"TOTUNITVOL1", kVolumeUnits},
    {"TOTUNITVOL2", kVolumeUnits},
    {"SYSUNITNOMINALDIAMETER", kLengthUnits},
};

// The factor that takes a value in unit |from| to unit |to|; none when either
// code has no row (the value is then kept as it is).
constexpr std::optional<double> ConversionFactor(std::span<const UnitRow> units, std::int32_t from,
                                                 std::int32_t to) {
    const UnitRow* old = nullptr;
    const UnitRow* now = nullptr;
    for (const auto& row : units) {
        if (row.code == from) old = &row;
        if (row.code == to) now = &row;
    }
    if (!old || !now) return std::nullopt;
    return old->toBase / now->toBase;
}

}  // namespace veltra::simulator::units
