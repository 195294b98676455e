// Lists whose entries are offered only under a condition: each step is an
// entry or a guard over the next N steps. A guard that fails skips the steps it
// guards; a nested guard counts as a step together with what it guards, so an
// inner guard is tested only where the outer one held.
//
//   struct Choice {
//       bool guard = false;             // isGuard() reads it
//       std::uint8_t guarded = 0;       // guards: how many steps follow under it
//       cond::Condition condition;      // guards: what decides
//       int value = 0;                  // entries
//       constexpr bool isGuard() const { return guard; }
//   };
//   guarded::ForEachOffered(context, std::span(kChoices), [&](const Choice& c) { Add(c.value); });
#pragma once

#include <concepts>
#include <cstddef>
#include <span>

#include "common/conditions.hpp"
#include "common/host_context.hpp"

namespace veltra::guarded {

template <class S>
concept GuardedStep = requires(const S& step) {
    { step.isGuard() } -> std::same_as<bool>;
    { step.guarded } -> std::convertible_to<std::size_t>;
    { step.condition } -> std::convertible_to<cond::Condition>;
};

// Every entry the guards let through, in order: `holds(guard)` decides each
// guard reached, `onEntry(entry)` takes each entry.
template <GuardedStep S, class Holds, class OnEntry>
constexpr void Walk(std::span<const S> steps, Holds&& holds, OnEntry&& onEntry) {
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const S& step = steps[at];
        if (!step.isGuard()) {
            onEntry(step);
        } else if (!holds(step)) {
            at += step.guarded;
        }
    }
}

// The entries offered now: each guard's condition is read from the host when
// the walk reaches it.
template <GuardedStep S, class OnEntry>
void ForEachOffered(const HostContext& context, std::span<const S> steps, OnEntry&& onEntry) {
    Walk(steps, [&](const S& guard) { return cond::Test(context, guard.condition); }, onEntry);
}

// Every step, as though every guard held: what the list can offer at most.
template <GuardedStep S, class OnEntry>
constexpr void ForEachListed(std::span<const S> steps, OnEntry&& onEntry) {
    Walk(steps, [](const S&) { return true; }, onEntry);
}

// Each guard guards at least one step, and its steps lie inside the list and
// inside every guard around it.
template <GuardedStep S>
constexpr bool GuardsStayInside(std::span<const S> steps) {
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const S& step = steps[at];
        if (!step.isGuard()) continue;
        const std::size_t last = at + step.guarded;
        if (step.guarded == 0 || last >= steps.size()) return false;
        for (std::size_t inner = at + 1; inner <= last; ++inner) {
            if (steps[inner].isGuard() && inner + steps[inner].guarded > last) return false;
        }
    }
    return true;
}

}  // namespace veltra::guarded
