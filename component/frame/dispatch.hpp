// Name dispatch over a kind's table of routes (item name to what it reaches).
// Matching is exact and case-sensitive; the index is sorted at compile time, so
// a look-up is a binary search over constants.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/routes.hpp"

namespace veltra::frame {

// RouteT has a .name and is called as the procedure it stands for.
template <class RouteT, std::size_t N>
class Dispatcher {
public:
    consteval explicit Dispatcher(const std::array<RouteT, N>& routes) : sorted_(routes) {
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        for (std::size_t i = 1; i < N; ++i) {
            if (sorted_[i - 1].name == sorted_[i].name) throw "item names in one table are distinct";
        }
    }

    // The route of the item that bears exactly this name, or null.
    const RouteT* Find(std::string_view name) const {
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                                   [](const auto& route, std::string_view n) { return route.name < n; });
        if (it == sorted_.end() || it->name != name) return nullptr;
        return &*it;
    }

private:
    std::array<RouteT, N> sorted_;
};

}  // namespace veltra::frame
