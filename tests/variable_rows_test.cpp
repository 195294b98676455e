// What every variable row must hold, shown on rows built to break it, and the
// action lists of the device's rows: each attached new and empty before its
// first entry is added.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/variable_host.hpp"
#include "variables/catalogue.hpp"

namespace veltra::variables {
namespace {

using cond::var;

inline constexpr auto kRegisteredTest = var("HMISTATELOCKING") == codes::kService;
// The Or adds a read of NO_SUCH_VARIABLE, so a row that uses this test anywhere must fail the
// registration check, even though its first operand is registered.
inline constexpr auto kUnregisteredTest = var("HMISTATELOCKING") == codes::kService || var("NO_SUCH_VARIABLE") == 1;
// An entry guard built on the unregistered test, so the entries' steps are checked as well as the
// validity and the unit.
inline constexpr EnumStep kUnregisteredGuard[] = {If(kUnregisteredTest, 1), Entry(1, "one")};

// The baseline row that passes every check below: it sets validity, classes, label and a post-edit
// list of two methods. Each helper below changes one field of it, so a failing case differs from
// this passing row in that field alone.
inline constexpr VariableRow kSound{.name = "X",
                                    .validity = ValidWhen(kRegisteredTest),
                                    .classes = Classes(kClassLocal),
                                    .label = "L",
                                    .actions = {.postEdit = {"TrimmCurrOutp1", "send_CURROUTPADJSEL"}}};

// Copies kSound and replaces only its step order, so each case below fails only because of the
// steps it omits or repeats.
consteval VariableRow With(StepOrder steps) {
    VariableRow row = kSound;
    row.steps = steps;
    return row;
}

// A consteval wrapper, so each assert below is evaluated at compile time for arrays of any length
// N.
template <std::size_t N>
consteval bool Complete(const std::array<VariableRow, N>& rows) {
    return StepOrdersAreComplete(rows);
}

// A row must take the step of every attribute it gives, and each step once.
static_assert(StepOrdersAreComplete(std::array{kSound}));
// kSound gives a label, so an order that omits Step::Label must be rejected even though every
// other step is present.
static_assert(!Complete(std::array{With(Steps(Step::Validity, Step::Classes, Step::Actions, Step::Type))}),
              "a label without its step");
static_assert(!Complete(std::array{With(Steps(Step::Classes, Step::Label, Step::Actions, Step::Type))}),
              "a validity rule without its step");
static_assert(!Complete(std::array{With(Steps(Step::Validity, Step::Classes, Step::Label, Step::Type))}),
              "actions without their step");
static_assert(!Complete(std::array{With(Steps(Step::Validity, Step::Label, Step::Actions, Step::Type))}),
              "no classes step");
// Every step is present here, but Label appears twice; the check must reject a repeated step, not
// just a missing one.
static_assert(!Complete(std::array{
                  With(Steps(Step::Validity, Step::Classes, Step::Label, Step::Actions, Step::Type, Step::Label))}),
              "a step twice");

// Every variable a row reads is registered.
consteval VariableRow Reading(Validity validity, Unit unit = {}, Entries entries = {}) {
    // Only validity, unit and entries are replaced; each failing case below puts the unregistered
    // name into exactly one of these three fields.
    VariableRow row = kSound;
    row.validity = validity;
    row.unit = unit;
    row.entries = entries;
    return row;
}
// One unit text, in the same |language|text form as the labels.
inline constexpr std::array<std::string_view, 1> kUnitTexts = {"|en|u"};
// A validity whose test and guard both read only registered variables passes.
static_assert(ReadVariablesAreRegistered(std::array{Reading(ValidOnlyIf(kRegisteredTest, kRegisteredTest))}));
static_assert(!ReadVariablesAreRegistered(std::array{Reading(ValidWhen(kUnregisteredTest))}), "validity test");
static_assert(!ReadVariablesAreRegistered(std::array{Reading(ValidOnlyIf(kUnregisteredTest, kRegisteredTest))}),
              "validity guard");
// The unit's selector name counts as a read variable, so an unregistered selector fails even with
// validity always true.
static_assert(!ReadVariablesAreRegistered(std::array{Reading(kAlwaysValid, UnitBy("NO_SUCH_SELECTOR", {kUnitTexts}))}),
              "unit selector");
static_assert(!ReadVariablesAreRegistered(std::array{Reading(kAlwaysValid, {}, {.steps = kUnregisteredGuard})}),
              "entry guard");
// The table that entries are copied from is checked as well; an unknown table name fails.
static_assert(!ReadVariablesAreRegistered(std::array{Reading(kAlwaysValid, {}, {.copiedFrom = "NO_SUCH_TABLE"})}),
              "copied entries");

// Every action names a registered method; a list has no gap.
consteval VariableRow Acting(Actions actions) {
    // Replaces the whole action set of kSound, so its post-edit list goes away unless the case
    // gives one.
    VariableRow row = kSound;
    row.actions = actions;
    return row;
}
static_assert(ActionsAreRegistered(std::array{Acting({.preEdit = {"IsRelSymmetry"}})}));
// Names in an action list are checked against the registered methods; an unknown name fails.
static_assert(!ActionsAreRegistered(std::array{Acting({.preEdit = {"no_such_method"}})}));
// An empty name ahead of a filled one counts as a gap and fails, although the second name is
// registered.
static_assert(!ActionsAreRegistered(std::array{Acting({.postRead = {"", "header_status_update"}})}), "a gap");

// ---- the device's action lists ----------------------------------------------------------

struct ListEvents {
    // Each position is the 1-based line number in the trace, so 0 means the event was never seen;
    // added keeps every Add of the list in trace order.
    std::size_t created = 0;
    std::size_t attached = 0;
    std::vector<std::size_t> added;
};

// In the trace of every row with action lists, each list is created, attached
// to the variable, and only then filled; the host ends up with the methods in
// calling order.
TEST(ActionListsTest, EveryListIsAttachedEmptyThenFilled) {
    test_support::VariableHost device;
    // Each regex captures the list's object id, so the events of different lists are kept apart in
    // the map.
    const std::regex created(R"(new IItemRefList (#\d+))");
    // Matches only attachments to #3, the variable's own object, under any name of the form
    // …Actions.
    const std::regex attached(R"(#3 IDevVariable\.\w+Actions = (#\d+))");
    // Matches only the Add form with arguments 1, 0; an Add written with other arguments goes
    // unseen, and its list would then fail the empty check.
    const std::regex added(R"((#\d+) IItemRefList\.Add\(#\d+, 1, 0\))");
    std::size_t variables = 0;
    std::size_t lists = 0;
    for (const auto& row : kVariables) {
        const auto& actions = row.actions;
        // A list counts only when its first name is non-empty; each bool adds 0 or 1. This relies
        // on the no-gap rule checked by ActionsAreRegistered. For example, two lists give 2.
        const std::size_t expectedLists =
            !actions.preEdit[0].empty() + !actions.postEdit[0].empty() + !actions.postRead[0].empty();
        // Rows without lists are neither computed nor counted.
        if (expectedLists == 0) continue;
        ++variables;
        lists += expectedLists;
        auto run = device.Compute(row.name);
        ASSERT_FALSE(run.error) << row.name << "\n" << run.Text();
        std::map<std::string, ListEvents> events;
        for (std::size_t at = 0; at < run.lines.size(); ++at) {
            std::smatch match;
            const auto& line = run.lines[at];
            // Stores at + 1, so a match on the first trace line is 1 and stays distinct from "not
            // seen".
            if (std::regex_match(line, match, created)) events[match[1]].created = at + 1;
            if (std::regex_match(line, match, attached)) events[match[1]].attached = at + 1;
            if (std::regex_match(line, match, added)) events[match[1]].added.push_back(at + 1);
        }
        // Any list id seen in any event becomes a key, so a stray or extra list also makes this
        // count differ.
        EXPECT_EQ(events.size(), expectedLists) << row.name;
        for (const auto& [list, event] : events) {
            EXPECT_GT(event.created, 0u) << row.name << " " << list;
            EXPECT_GT(event.attached, event.created) << row.name << " " << list;
            ASSERT_FALSE(event.added.empty()) << row.name << " " << list;
            // Only the first Add is compared; the others come after it in the trace.
            EXPECT_GT(event.added.front(), event.attached) << row.name << " " << list << " is filled before attached";
        }
    }
    // These totals pin the catalogue: adding or removing a row's action list changes them.
    EXPECT_EQ(variables, 39u);
    EXPECT_EQ(lists, 40u);  // SUPERVISIONASSIGNSYSERROR has two
}

}  // namespace
}  // namespace veltra::variables
