// Name dispatch on a small table of its own: exact, case-sensitive matching of
// the whole name, whatever the table order.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "entry/dispatch.hpp"

namespace veltra {
namespace {

using Procedure = int (*)();
int First() { return 1; }
int Second() { return 2; }
int Third() { return 3; }
int Fourth() { return 4; }

// Not sorted, names that share prefixes and differ only in case.
constexpr std::array<Route<Procedure>, 4> kRoutes = {{
    {"tag", &First},
    {"TAG_VALUE", &Second},
    {"ta", &Third},
    {"Tag", &Fourth},
}};
constexpr entry::Dispatcher kTable{kRoutes};

TEST(DispatchTest, FindsExactlyTheNameGiven) {
    struct Case {
        std::string name;
        int expected;  // 0: no match
    };
    const Case cases[] = {
        {"tag", 1}, {"TAG_VALUE", 2}, {"ta", 3}, {"Tag", 4},
        {"TAG", 0}, {"t", 0}, {"tag ", 0}, {" tag", 0}, {"tagx", 0}, {"", 0},
        {std::string("tag\0", 4), 0}, {"TAG_VALUE2", 0}, {"zzz", 0}, {"A", 0},
    };
    for (const auto& c : cases) {
        auto procedure = kTable.Find(c.name);
        EXPECT_EQ(procedure ? (*procedure)() : 0, c.expected) << "name \"" << c.name << "\"";
    }
}

// Enough names that every slot of the table is in play: names alike but for
// one or two characters, each found as itself and nothing found for its near misses.
constexpr std::size_t kManyNames = 500;
constexpr auto kManyNameChars = [] {
    std::array<std::array<char, 8>, kManyNames> chars{};
    for (std::size_t i = 0; i < kManyNames; ++i) {
        chars[i] = {'v', 'a', 'r', '_', char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10), 'x'};
    }
    return chars;
}();
constexpr auto kManyRoutes = [] {
    std::array<Route<int>, kManyNames> routes{};
    for (std::size_t i = 0; i < kManyNames; ++i) routes[i] = {std::string_view(kManyNameChars[i].data(), 8), int(i)};
    return routes;
}();
constexpr entry::Dispatcher kManyTable{kManyRoutes};

TEST(DispatchTest, EveryNameOfALargeTableFindsItsOwnRoute) {
    for (std::size_t i = 0; i < kManyNames; ++i) {
        const std::string name(kManyNameChars[i].data(), 8);
        const auto* route = kManyTable.Find(name);
        ASSERT_NE(route, nullptr) << name;
        EXPECT_EQ(route->procedure, int(i)) << name;
        EXPECT_EQ(kManyTable.Find(name.substr(0, 7)), nullptr) << name;
        EXPECT_EQ(kManyTable.Find(name + "x"), nullptr) << name;
        EXPECT_EQ(kManyTable.Find("V" + name.substr(1)), nullptr) << name;
    }
    EXPECT_EQ(kManyTable.Find("var_500x"), nullptr);
}

TEST(DispatchTest, AnEmptyTableMatchesNothing) {
    constexpr entry::Dispatcher empty{std::array<Route<Procedure>, 0>{}};
    EXPECT_FALSE(empty.Find("tag"));
    EXPECT_FALSE(empty.Find(""));
}

}  // namespace
}  // namespace veltra
