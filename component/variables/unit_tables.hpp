// The unit texts a selector variable chooses from, composed at compile time from
// their stems: 84 volume-flow units, 21 totalizer, overflow and per-pulse units
// each, and 2 diameter units. The volume-flow texts are also the entries of the
// flow unit selector.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "variables/model.hpp"

namespace veltra::variables::units {

// Texts composed piece by piece, kept back to back in one constant.
template <std::size_t N, std::size_t Bytes>
struct ComposedTexts {
    std::array<char, Bytes> chars{};
    std::array<std::size_t, N + 1> offsets{};
};

// Appends pieces; counts only, until it is given room to write.
class Composer {
public:
    constexpr explicit Composer(char* out = nullptr) : out_(out) {}
    constexpr Composer& operator<<(std::string_view piece) {
        for (char c : piece) {
            if (out_) out_[size_] = c;
            ++size_;
        }
        return *this;
    }
    constexpr std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

template <std::size_t N, class Text>
consteval std::size_t ComposedSize(Text text) {
    Composer count;
    for (std::size_t i = 0; i < N; ++i) text(i, count);
    return count.size();
}

template <std::size_t N, std::size_t Bytes, class Text>
consteval ComposedTexts<N, Bytes> Compose(Text text) {
    ComposedTexts<N, Bytes> composed;
    Composer write(composed.chars.data());
    for (std::size_t i = 0; i < N; ++i) {
        composed.offsets[i] = write.size();
        text(i, write);
    }
    composed.offsets[N] = write.size();
    return composed;
}

// Views of the texts of a composed constant.
template <const auto& Composed>
consteval auto Views() {
    constexpr std::size_t n = Composed.offsets.size() - 1;
    std::array<std::string_view, n> views;
    for (std::size_t i = 0; i < n; ++i) {
        views[i] = std::string_view(Composed.chars.data() + Composed.offsets[i],
                                    Composed.offsets[i + 1] - Composed.offsets[i]);
    }
    return views;
}

// ---- the stems ----------------------------------------------------------------

// Volume names as the units show them; the entries of the volume unit
// selectors read "oz f" where the units read "ozf".
inline constexpr std::array<std::string_view, 21> kVolumeNames = {
    "cm³", "dm³", "m³", "ml", "l", "hl", "Ml MEGA", "cc", "af", "ft³", "ozf", "US gal", "US Mgal",
    "US bbl NORM.FL.", "US bbl BEER", "US bbl PETROCH.", "US bbl TANK", "imp.gal", "imp.Mgal",
    "imp.bbl BEER", "imp.bbl PETROCH."};

// Flow units: stem, "/", the time letter, suffix.
struct FlowStem {
    std::string_view stem;
    std::string_view suffix;
};
inline constexpr std::array<FlowStem, 21> kFlowStems = {{
    {"cm³", ""}, {"dm³", ""}, {"m³", ""}, {"ml", ""}, {"l", ""}, {"hl", ""}, {"Ml", " MEGA"},
    {"cc", ""}, {"af", ""}, {"ft³", ""}, {"ozf", ""}, {"US gal", ""}, {"US Mgal", ""},
    {"US bbl", " NORM."}, {"US bbl", " BEER"}, {"US bbl", " PETR."}, {"US bbl", " TANK"},
    {"imp.gal", ""}, {"imp.Mgal", ""}, {"imp.bbl", " BEER"}, {"imp.bbl", " PETR."},
}};
inline constexpr std::string_view kTimeLetters = "smhd";

// ---- the tables ---------------------------------------------------------------

// Case 4·i + t: stem i per second, minute, hour or day.
inline constexpr auto kFlowText = [](std::size_t c, Composer& out) {
    const auto& stem = kFlowStems[c / 4];
    out << "|en|" << stem.stem << "/" << kTimeLetters.substr(c % 4, 1) << stem.suffix;
};
inline constexpr auto kSumText = [](std::size_t k, Composer& out) { out << "|en|" << kVolumeNames[k]; };
inline constexpr auto kOverflowText = [](std::size_t k, Composer& out) {
    out << "|en|E7 " << kVolumeNames[k];
};
inline constexpr auto kPerPulseText = [](std::size_t k, Composer& out) {
    out << "|en|" << kVolumeNames[k] << "/P";
};

inline constexpr auto kFlowComposed = Compose<84, ComposedSize<84>(kFlowText)>(kFlowText);
inline constexpr auto kSumComposed = Compose<21, ComposedSize<21>(kSumText)>(kSumText);
inline constexpr auto kOverflowComposed = Compose<21, ComposedSize<21>(kOverflowText)>(kOverflowText);
inline constexpr auto kPerPulseComposed = Compose<21, ComposedSize<21>(kPerPulseText)>(kPerPulseText);

inline constexpr auto kFlowTexts = Views<kFlowComposed>();
inline constexpr auto kSumTexts = Views<kSumComposed>();
inline constexpr auto kOverflowTexts = Views<kOverflowComposed>();
inline constexpr auto kPerPulseTexts = Views<kPerPulseComposed>();
inline constexpr std::array<std::string_view, 2> kDiameterTexts = {"|en|mm", "|en|in"};

// The volume units as the selectors SYSUNITVOL, TOTUNITVOL1 and TOTUNITVOL2 offer
// them: the volume names, except that fluid ounces read "oz f" here and "ozf" in a unit.
inline constexpr std::size_t kFluidOunces = 10;
inline constexpr auto kVolumeEntryTexts = [] {
    auto texts = kSumTexts;
    texts[kFluidOunces] = "|en|oz f";
    return texts;
}();

// Selector SYSUNITVOLFLOW: the unit of flow values, and the selector's own entries.
inline constexpr TextTable kVolumeFlow{kFlowTexts, 0};
// Selectors TOTUNITVOL1 and TOTUNITVOL2: a totalizer's sum and its overflow.
inline constexpr TextTable kTotalizerSum{kSumTexts, 1};
inline constexpr TextTable kTotalizerOverflow{kOverflowTexts, 2};
// The entries of the three volume unit selectors.
inline constexpr TextTable kVolumeEntries{kVolumeEntryTexts, 3};
// Selector SYSUNITVOL: the pulse value.
inline constexpr TextTable kPerPulse{kPerPulseTexts, 4};
// Selector SYSUNITNOMINALDIAMETER: the real diameter.
inline constexpr TextTable kDiameter{kDiameterTexts, 5};

}  // namespace veltra::variables::units
