// The guarded step walk on a small table of its own: which entries a guard lets
// through, nested guards, and the shape checks of a list.
#include "common/guarded_steps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace veltra::guarded {
namespace {

// A guard is identified by `id`; the test decides per id whether it holds.
struct Choice {
    bool guard = false;
    std::uint8_t guarded = 0;
    cond::Condition condition;
    int id = 0;  // guards: which one; entries: the value

    constexpr bool isGuard() const { return guard; }
};
static_assert(GuardedStep<Choice>);

constexpr Choice E(int value) { return {.id = value}; }
constexpr Choice G(int id, std::uint8_t guarded) { return {.guard = true, .guarded = guarded, .id = id}; }

// 0; [g1: 1, [g2: 2, 3], 4]; [g3: 5]; 6
inline constexpr std::array kNested = {E(0), G(1, 5), E(1), G(2, 2), E(2), E(3), E(4), G(3, 1), E(5), E(6)};

std::vector<int> Offered(std::span<const Choice> steps, std::array<bool, 4> holds, std::vector<int>* tested = nullptr) {
    std::vector<int> values;
    Walk(
        steps,
        [&](const Choice& guard) {
            if (tested) tested->push_back(guard.id);
            return holds[guard.id];
        },
        [&](const Choice& entry) { values.push_back(entry.id); });
    return values;
}

TEST(GuardedStepsTest, AGuardThatFailsSkipsWhatItGuardsNestedGuardsIncluded) {
    struct Case {
        std::array<bool, 4> holds;  // by guard id, 1 to 3
        std::vector<int> values;
        std::vector<int> tested;
    };
    const Case cases[] = {
        {{false, true, true, true}, {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3}},
        {{false, true, false, true}, {0, 1, 4, 5, 6}, {1, 2, 3}},
        {{false, false, true, true}, {0, 5, 6}, {1, 3}},  // the inner guard is not tested
        {{false, false, false, false}, {0, 6}, {1, 3}},
    };
    for (const auto& c : cases) {
        std::vector<int> tested;
        EXPECT_EQ(Offered(kNested, c.holds, &tested), c.values);
        EXPECT_EQ(tested, c.tested);
    }
    EXPECT_EQ(Offered({}, {}), std::vector<int>{});
}

consteval int LargestListed(std::span<const Choice> steps) {
    int largest = -1;
    ForEachListed(steps, [&](const Choice& entry) { largest = entry.id > largest ? entry.id : largest; });
    return largest;
}
static_assert(LargestListed(kNested) == 6);

// A guard covers at least one step, inside its list and inside the guard around it.
static_assert(GuardsStayInside(std::span<const Choice>(kNested)));
inline constexpr std::array kPastTheEnd = {E(0), G(1, 2), E(1)};
static_assert(!GuardsStayInside(std::span<const Choice>(kPastTheEnd)));
inline constexpr std::array kGuardingNothing = {G(1, 0), E(1)};
static_assert(!GuardsStayInside(std::span<const Choice>(kGuardingNothing)));
inline constexpr std::array kOutOfItsOuterGuard = {G(1, 2), E(1), G(2, 2), E(2), E(3)};
static_assert(!GuardsStayInside(std::span<const Choice>(kOutOfItsOuterGuard)));

}  // namespace
}  // namespace veltra::guarded
