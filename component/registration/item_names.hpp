// The names of the description's items, per kind, in registration order.
#pragma once

#include <array>
#include <string_view>

namespace veltra::registration {

inline constexpr std::array<std::string_view, 0> kVariableNames{};
inline constexpr std::array<std::string_view, 0> kCommandNames{};
inline constexpr std::array<std::string_view, 0> kMenuNames{};
inline constexpr std::array<std::string_view, 0> kMethodNames{};
inline constexpr std::array<std::string_view, 0> kRelationNames{};
inline constexpr std::array<std::string_view, 0> kArrayNames{};
inline constexpr std::array<std::string_view, 0> kCollectionNames{};

}  // namespace veltra::registration
