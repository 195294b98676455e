// The host's flag sets: codes kept in ascending order whatever order they are
// set in, a code set again keeps its place, and codes outside the usual range
// (negative, 64 and above) sort among the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "refhost/object_kit.hpp"

namespace veltra {
namespace {

using refhost::Flags;
using Entries = std::vector<std::pair<std::int32_t, bool>>;

Entries EntriesFrom(Flags::const_iterator at, Flags::const_iterator end) {
    Entries entries;
    for (; at != end; ++at) entries.emplace_back(at->first, at->second);
    return entries;
}

Entries EntriesOf(const Flags& flags) {
    Entries entries;
    for (const auto& [code, on] : flags) entries.emplace_back(code, on);
    return entries;
}

TEST(RefhostFlagsTest, ListsCodesInAscendingOrderAsLastSet) {
    struct Case {
        const char* what;
        Entries set;       // in the order set
        Entries expected;  // as listed
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"ascending", {{0, false}, {1, true}, {12, false}}, {{0, false}, {1, true}, {12, false}}},
        {"descending", {{7, true}, {2, false}, {0, true}}, {{0, true}, {2, false}, {7, true}}},
        {"set again", {{3, true}, {1, true}, {3, false}}, {{1, true}, {3, false}}},
        {"the edges of the range", {{63, true}, {64, false}, {0, true}, {-1, false}},
         {{-1, false}, {0, true}, {63, true}, {64, false}}},
        {"far outside", {{1000, true}, {-7, true}, {5, false}, {-2, false}, {1000, false}, {70, true}},
         {{-7, true}, {-2, false}, {5, false}, {70, true}, {1000, false}}},
        {"outside only", {{99, true}, {-3, false}}, {{-3, false}, {99, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Flags flags;
        for (const auto& [code, on] : c.set) flags.insert_or_assign(code, on);
        EXPECT_EQ(EntriesOf(flags), c.expected);
        EXPECT_EQ(flags.size(), c.expected.size());
        EXPECT_EQ(flags.empty(), c.expected.empty());
        // Each code is found with its value, and the walk goes on from there.
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            auto found = flags.find(c.expected[k].first);
            ASSERT_NE(found, flags.end()) << c.expected[k].first;
            EXPECT_EQ(found->second, c.expected[k].second);
            EXPECT_EQ(EntriesFrom(found, flags.end()),
                      Entries(c.expected.begin() + static_cast<std::ptrdiff_t>(k), c.expected.end()));
        }
    }
}

TEST(RefhostFlagsTest, FindsNothingForCodesNeverSet) {
    Flags flags;
    flags.insert_or_assign(1, true);
    flags.insert_or_assign(-4, true);
    flags.insert_or_assign(80, true);
    for (std::int32_t code : {0, 2, 63, 64, -1, -5, 79, 81}) EXPECT_EQ(flags.find(code), flags.end()) << code;
}

TEST(RefhostFlagsTest, SetsWithTheSameEntriesAreEqual) {
    Flags a, b;
    a.insert_or_assign(2, true);
    a.insert_or_assign(70, false);
    b.insert_or_assign(70, false);
    b.insert_or_assign(2, false);
    EXPECT_NE(a, b);
    b.insert_or_assign(2, true);
    EXPECT_EQ(a, b);
    Flags copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(EntriesOf(copy), EntriesOf(a));
}

}  // namespace
}  // namespace veltra
