// Device states for sweeps over the whole variable catalogue: states that,
// together with the built-in profile, take every value a row tests to both
// sides of its tests, and the values no device would report. Also what a row
// may read: the variables its conditions, unit selector and handling rule name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/variant.hpp"
#include "variables/model.hpp"

namespace veltra::test_support {

using Settings = std::vector<std::pair<std::string, host::Variant>>;

// A named state for a sweep. The name is descriptive text that spells out the settings. The
// changes list only the variables that differ from the built-in profile, so an empty list stands
// for the profile itself.
struct DeviceState {
    std::string name;
    Settings changes;  // over the device profile
};

namespace device_states {

// Every value these states set is an I2. The int is narrowed to std::int16_t, and each value
// written below, the largest being 255, fits that range unchanged.
inline host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

// Gives one setting per name, all with the same value, in the order the names are given. An empty
// name list gives empty Settings. A repeated name gives two entries, which Join does not merge on
// the `first` side.
inline Settings All(std::initializer_list<const char*> names, int value) {
    Settings settings;
    for (const char* name : names) settings.emplace_back(name, I2(value));
    return settings;
}

// `first` with the values of `second`, which win.
inline Settings Join(Settings first, const Settings& second) {
    // For each name of `second`, a linear search of `first` finds the first entry with that name
    // and overwrites it in place, keeping `first`'s order; a name not found is appended. Example:
    // Join({A=1, B=1}, {B=8, C=0}) gives {A=1, B=8, C=0}.
    for (const auto& [name, value] : second) {
        auto at = std::find_if(first.begin(), first.end(), [&](const auto& setting) { return setting.first == name; });
        if (at == first.end()) {
            first.emplace_back(name, value);
        } else {
            at->second = value;
        }
    }
    // `first` was taken by value, so the caller's list is left unchanged.
    return first;
}

// The three optional module slots. A value of 255 in a slot is what Modules(false) writes for a
// module that is not fitted.
inline constexpr std::initializer_list<const char*> kModules = {"HWBLOCKTABLEENTRY2", "HWBLOCKTABLEENTRY3",
                                                                "HWBLOCKTABLEENTRY4"};

// Fitted gives each slot its own value, and not fitted gives 255 in all three. Join this after
// other settings when the module slots must win.
inline Settings Modules(bool fitted) {
    return {{"HWBLOCKTABLEENTRY2", I2(fitted ? 68 : 255)},
            {"HWBLOCKTABLEENTRY3", I2(fitted ? 72 : 255)},
            {"HWBLOCKTABLEENTRY4", I2(fitted ? 76 : 255)}};
}

// Name groups shared by the paired unassigned and assigned states, so both members of each pair
// set exactly the same names.
inline constexpr std::initializer_list<const char*> kOutputsAndTotalizers = {
    "CURROUTPASSIGN", "TOTASSIGN1", "TOTASSIGN2", "FREQOUTPASSIGN", "PULSEOUTPASSIGN", "STATEINPASSIGN",
    "STATERELOUTPASSIGN"};
// Adds the process assignments to the current output and the totalizers, but leaves out the other
// outputs.
inline constexpr std::initializer_list<const char*> kProcessCurrentAndTotalizers = {
    "PROCPARAASSIGNLOWFLOW", "PROCPARAEPD", "PROCPARAECC", "CURROUTPASSIGN", "TOTASSIGN1", "TOTASSIGN2"};
// These are the output and totalizer assignments plus low flow and cleaning, without PROCPARAEPD.
inline constexpr std::initializer_list<const char*> kOutputsTotalizersLowFlowAndCleaning = {
    "CURROUTPASSIGN", "FREQOUTPASSIGN", "PULSEOUTPASSIGN", "STATEINPASSIGN",        "STATERELOUTPASSIGN",
    "TOTASSIGN1",     "TOTASSIGN2",     "PROCPARAASSIGNLOWFLOW", "PROCPARAECC"};
// Every simulation switch, including the one for the measured variable and supervision.
inline constexpr std::initializer_list<const char*> kSimulations = {
    "CURROUTPSIMMODE", "FREQOUTPSIMMODE", "PULSEOUTPSIMMODE", "STATEINPSIM", "STATERELOUTPSIMMODE",
    "SUPERVISIONSIMMEASVAR"};
// The same as kSimulations without SUPERVISIONSIMMEASVAR, so the measured variable's simulation
// stays at the profile value.
inline constexpr std::initializer_list<const char*> kOutputSimulations = {
    "CURROUTPSIMMODE", "FREQOUTPSIMMODE", "PULSEOUTPSIMMODE", "STATEINPSIM", "STATERELOUTPSIMMODE"};

}  // namespace device_states

// The profile first; then single switches, then combinations of access level,
// assignments, modules and simulations, then odd mixtures.
inline std::vector<DeviceState> DeviceStates() {
    using namespace device_states;
    using host::Variant;
    // Hand-written states, each built either from a literal list or from All and Join. The last
    // entry mixes Null, Empty, text, a fraction and an out-of-range diameter in a single state, so
    // a row meets several odd value types together.
    std::vector<DeviceState> states = {
        {"profile", {}},
        {"locked", All({"HMISTATELOCKING"}, 0)},
        {"customer", All({"HMISTATELOCKING"}, 1)},
        {"service", All({"HMISTATELOCKING"}, 2)},
        {"administrator", All({"HMISTATELOCKING"}, 3)},
        {"service, current output adjustable", {{"HMISTATELOCKING", I2(2)}, {"CURROUTPADJSEL", I2(1)}}},
        {"administrator, current output adjusting", {{"HMISTATELOCKING", I2(3)}, {"CURROUTPADJSEL", I2(2)}}},
        {"upload running", All({"upload_started"}, 1)},
        {"no pulse and frequency output", All({"HWBLOCKTABLEENTRY2"}, 255)},
        {"no status output", All({"HWBLOCKTABLEENTRY3"}, 255)},
        {"no status input", All({"HWBLOCKTABLEENTRY4"}, 255)},
        {"no optional module", All(kModules, 255)},
        {"frequency mode", All({"PULSEFREQOUTPOPERATIONMODE"}, 1)},
        {"frequency mode, fail-safe level, frequency assigned",
         {{"PULSEFREQOUTPOPERATIONMODE", I2(1)},
          {"FREQOUTPFAILSAFEMODE", I2(1)},
          {"is_FreqAssign", I2(1)},
          {"is_PulseAssign", I2(0)}}},
        {"assignments off",
         All({"CURROUTPASSIGN", "FREQOUTPASSIGN", "PULSEOUTPASSIGN", "STATEINPASSIGN", "STATERELOUTPASSIGN",
              "TOTASSIGN1", "TOTASSIGN2", "PROCPARAASSIGNLOWFLOW", "PROCPARAEPD", "HMIASSIGNLINE", "HMIASSIGNLINE2",
              "is_PulseAssign"},
             0)},
        {"outputs and totalizers unassigned", All(kOutputsAndTotalizers, 0)},
        {"outputs and totalizers assigned", Join(All(kOutputsAndTotalizers, 1), All({"STATERELOUTPASSIGN"}, 8))},
        {"process, current output and totalizers unassigned", All(kProcessCurrentAndTotalizers, 0)},
        {"process, current output and totalizers assigned", All(kProcessCurrentAndTotalizers, 1)},
        {"outputs, totalizers, low flow and cleaning unassigned", All(kOutputsTotalizersLowFlowAndCleaning, 0)},
        {"outputs, totalizers, low flow and cleaning assigned", All(kOutputsTotalizersLowFlowAndCleaning, 1)},
        {"supervision, display and status assignments on",
         {{"SUPERVISIONASSIGNSYSERROR", I2(1)},
          {"SUPERVISIONASSIGNPROCERROR", I2(1)},
          {"STATERELOUTPASSIGN", I2(8)},
          {"STATEINPASSIGN", I2(3)},
          {"HMIASSIGNLINE", I2(29)},
          {"HMIASSIGNLINE2", I2(7)},
          {"VERSIONINFOFCHIPECC", I2(1)},
          {"PROCPARAECC", I2(1)}}},
        {"status output on flow direction", {{"STATERELOUTPASSIGN", I2(6)}, {"is_RelSymmetry", I2(0)}}},
        {"simulations off", All(kSimulations, 0)},
        {"output simulations off", All(kOutputSimulations, 0)},
        {"output simulations on", All(kOutputSimulations, 1)},
        {"simulations on", All(kSimulations, 1)},
        {"simulations on, fail-safe simulated", Join(All(kSimulations, 1), All({"SUPERVISIONSIMFAILSAFEMODE"}, 1))},
        {"continuous pulse simulation, older I/O software",
         {{"PULSEOUTPSIMMODE", I2(2)}, {"VERSIONINFOIOSWREV", I2(3)}}},
        {"other units",
         {{"SYSUNITVOLFLOW", I2(83)},
          {"SYSUNITVOL", I2(20)},
          {"TOTUNITVOL1", I2(0)},
          {"TOTUNITVOL2", I2(20)},
          {"SYSUNITNOMINALDIAMETER", I2(1)}}},
        {"totalizer units at the tables' ends",
         {{"TOTUNITVOL1", I2(20)}, {"TOTUNITVOL2", I2(10)}, {"SYSUNITVOLFLOW", I2(83)}}},
        {"units outside the tables", {{"SYSUNITVOLFLOW", I2(84)}, {"SYSUNITVOL", I2(21)}, {"TOTUNITVOL1", I2(21)}}},
        {"diameter in inches", All({"SYSUNITNOMINALDIAMETER"}, 1)},
        {"no empty pipe electrode", All({"SENSPARAEPD"}, 0)},
        {"options off", All({"SENSPARAEPD", "VERSIONINFOFCHIPECC", "is_RelSymmetry"}, 0)},
        {"options on", All({"SENSPARAEPD", "VERSIONINFOFCHIPECC", "is_RelSymmetry"}, 1)},
        {"electrode cleaning", All({"VERSIONINFOFCHIPECC", "PROCPARAECC"}, 1)},
        {"everything on",
         Join(All({"upload_started", "PROCPARAASSIGNLOWFLOW", "PROCPARAEPD", "VERSIONINFOFCHIPECC", "PROCPARAECC",
                   "SENSPARAEPD", "is_RelSymmetry"},
                  1),
              {{"HMISTATELOCKING", I2(3)}, {"SYSUNITVOLFLOW", I2(10)}})},
        {"asian languages", All({"VERSIONINFOAMPLANGUAGEGROUP"}, 3)},
        {"last exchange failed", All({"__ZEMO__LASTCOMMUNICATIONSTATUS"}, 1)},
        {"status summary raised", All({"header_state"}, 1)},
        {"communicating, status summary raised", All({"__ZEMO__LASTCOMMUNICATIONSTATUS", "header_state"}, 1)},
        {"administrator, no optional module", Join(All({"HMISTATELOCKING"}, 3), All(kModules, 255))},
        {"unknown access, mixed odd values",
         {{"HMISTATELOCKING", Variant::Null()},
          {"CURROUTPASSIGN", Variant::Null()},
          {"TOTASSIGN1", Variant::Empty()},
          {"upload_started", Variant::Str("1")},
          {"PULSEFREQOUTPOPERATIONMODE", Variant::R8(0.5)},
          {"SYSUNITNOMINALDIAMETER", I2(200)}}},
    };
    // There are three language groups times two display types, giving six states. Group 2 with
    // display 4, for example, is named "language group 2, display type 4".
    for (int group = 1; group <= 3; ++group) {
        for (int display : {1, 4}) {
            states.push_back({"language group " + std::to_string(group) + ", display type " + std::to_string(display),
                              {{"VERSIONINFOAMPLANGUAGEGROUP", I2(group)}, {"HMIDISPLAYTYPE", I2(display)}}});
        }
    }
    // Access levels against display, totalizer and supervision assignments,
    // modules and simulation of the volume flow.
    for (int access = 0; access <= 3; ++access) {
        // Four access levels times assigned, fitted and simulating on or off give 32 states.
        for (bool assigned : {false, true}) {
            for (bool fitted : {true, false}) {
                for (bool simulating : {false, true}) {
                    // `on` is the plain 0 or 1 for the flags that take only those values. The
                    // assignments that need another value when set choose it directly.
                    const int on = assigned ? 1 : 0;
                    Settings changes = {
                        {"HMISTATELOCKING", I2(access)},
                        {"TOTASSIGN1", I2(assigned ? 2 : 0)},
                        {"TOTASSIGN2", I2(assigned ? 2 : 0)},
                        {"SUPERVISIONASSIGNSYSERROR", I2(assigned ? 23 : 0)},
                        {"SUPERVISIONASSIGNPROCERROR", I2(on)},
                        {"HMIASSIGNLINE", I2(assigned ? 2 : 0)},
                        {"HMIASSIGNLINE2", I2(assigned ? 29 : 0)},
                        {"is_FreqAssign", I2(on)},
                        {"is_PulseAssign", I2(on)},
                        {"SUPERVISIONSIMMEASVAR", I2(simulating ? 1 : 0)},
                        {"SUPERVISIONSIMFAILSAFEMODE", I2(simulating ? 1 : 0)},
                    };
                    // None of the names above is a module slot, so this Join only appends the
                    // three slots.
                    changes = Join(changes, Modules(fitted));
                    // The name lists only the switches that differ from their first value. Access
                    // 2, assigned, not fitted and not simulating gives "access 2, display
                    // assigned, not fitted".
                    states.push_back({"access " + std::to_string(access) + (assigned ? ", display assigned" : "") +
                                          (fitted ? "" : ", not fitted") + (simulating ? ", simulating" : ""),
                                      changes});
                }
            }
        }
    }
    // Access levels against modules and every output switch off or on.
    const Settings off = {{"CURROUTPASSIGN", I2(0)},       {"PULSEFREQOUTPOPERATIONMODE", I2(0)},
                          {"FREQOUTPASSIGN", I2(0)},       {"PULSEOUTPASSIGN", I2(0)},
                          {"STATEINPASSIGN", I2(0)},       {"STATERELOUTPASSIGN", I2(0)},
                          {"CURROUTPSIMMODE", I2(0)},      {"FREQOUTPSIMMODE", I2(0)},
                          {"PULSEOUTPSIMMODE", I2(0)},     {"STATEINPSIM", I2(0)},
                          {"STATERELOUTPSIMMODE", I2(0)},  {"CURROUTPADJSEL", I2(0)},
                          {"FREQOUTPFAILSAFEMODE", I2(0)}, {"SENSPARAEPD", I2(0)},
                          {"upload_started", I2(0)},       {"VERSIONINFOIOSWREV", I2(0)}};
    // `on` sets the same 16 names as `off`, plus two unit variables. So the switched-on states
    // also change units that the switched-off states leave at the profile.
    const Settings on = {{"CURROUTPASSIGN", I2(1)},       {"PULSEFREQOUTPOPERATIONMODE", I2(1)},
                         {"FREQOUTPASSIGN", I2(1)},       {"PULSEOUTPASSIGN", I2(1)},
                         {"STATEINPASSIGN", I2(1)},       {"STATERELOUTPASSIGN", I2(8)},
                         {"CURROUTPSIMMODE", I2(1)},      {"FREQOUTPSIMMODE", I2(1)},
                         {"PULSEOUTPSIMMODE", I2(1)},     {"STATEINPSIM", I2(1)},
                         {"STATERELOUTPSIMMODE", I2(1)},  {"CURROUTPADJSEL", I2(2)},
                         {"FREQOUTPFAILSAFEMODE", I2(1)}, {"SENSPARAEPD", I2(1)},
                         {"upload_started", I2(1)},       {"VERSIONINFOIOSWREV", I2(4)},
                         {"SYSUNITVOLFLOW", I2(10)},      {"SYSUNITVOL", I2(4)}};
    // Four access levels times fitted or not times off or on give 16 states. The pointer
    // comparison with &on picks the label.
    for (int access = 0; access <= 3; ++access) {
        for (bool fitted : {true, false}) {
            for (const Settings* switches : {&off, &on}) {
                // HMISTATELOCKING is in neither switch list, so the inner Join appends it. The
                // outer Join then appends the module slots.
                states.push_back({"access " + std::to_string(access) + (fitted ? ", fitted" : ", not fitted") +
                                      (switches == &on ? ", outputs switched on" : ", outputs switched off"),
                                  Join(Join(*switches, All({"HMISTATELOCKING"}, access)), Modules(fitted))});
            }
        }
    }
    // This is `on` with the operation mode reset to 0; Join replaces that entry in place rather
    // than adding a second one.
    states.push_back({"pulse mode, outputs switched on", Join(on, All({"PULSEFREQOUTPOPERATIONMODE"}, 0))});
    // 44 listed states, then 6, 32 and 16 from the loops, then this last one: 99 in all, with the
    // profile first.
    return states;
}

// Values no device reports: nothing, no value, text, numbers beyond every range.
inline std::vector<std::pair<std::string, host::Variant>> ImpossibleValues() {
    using host::Variant;
    // NaN compares unequal to every value, itself included, so it lies on neither side of any < or
    // > test.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The list covers two kinds of absence (Null and Empty) and text, including empty text and
    // text made of digits. It also has the I2 limits, an I4 beyond the I2 range, R8 extremes,
    // fractions and a Bool. The first string of each pair is only a label.
    return {
        {"null", Variant::Null()},
        {"empty", Variant::Empty()},
        {"empty text", Variant::Str("")},
        {"text \"2\"", Variant::Str("2")},
        {"text \"8\"", Variant::Str("8")},
        {"text \"x\"", Variant::Str("x")},
        {"text \"three\"", Variant::Str("three")},
        {"32767", Variant::I2(32767)},
        {"-32768", Variant::I2(-32768)},
        {"100000", Variant::I4(100000)},
        {"2147483647", Variant::I4(std::numeric_limits<std::int32_t>::max())},
        {"1e300", Variant::R8(1e300)},
        {"-1e300", Variant::R8(-1e300)},
        {"NaN", Variant::R8(nan)},
        {"-1.5", Variant::R8(-1.5)},
        {"0.5", Variant::R8(0.5)},
        {"True", Variant::Bool(true)},
    };
}

// The variables whose current values a row's computation may read: those its
// conditions and unit selector name and those its handling rule decides by.
inline std::set<std::string_view> ValuesRead(const variables::VariableRow& row) {
    using variables::Handling;
    // The views point into the row's condition nodes and unit selector, or into string literals,
    // so the set must not outlive the row. Being a set, it sorts the names and keeps each name
    // once.
    std::set<std::string_view> names;
    // Collects every node of a condition that names a variable; nodes with an empty variable are
    // skipped.
    const auto add = [&](const cond::Condition& condition) {
        for (const auto& node : condition.nodes()) {
            if (!node.variable.empty()) names.insert(node.variable);
        }
    };
    // The guard, the test and the condition of each entry step all add their variables.
    add(row.validity.guard);
    add(row.validity.test);
    for (const auto& step : row.entries.steps) add(step.condition);
    // An empty selector means the unit does not depend on any variable.
    if (!row.unit.selector.empty()) names.insert(row.unit.selector);
    // Adds the variables that the row's handling rule decides by. Any handling not listed here
    // adds nothing.
    switch (row.handling) {
        // These four handling kinds depend on the access level, which the access states above set
        // to 0 through 3.
        case Handling::Unlocked:
        case Handling::Service:
        case Handling::ServiceOnly:
        case Handling::Customer:
            names.insert("HMISTATELOCKING");
            break;
        // Header rows depend on the last exchange's status and the status summary, which the
        // states "last exchange failed" and "status summary raised" set.
        case Handling::Header:
            names.insert("__ZEMO__LASTCOMMUNICATIONSTATUS");
            names.insert("header_state");
            break;
        default:
            break;
    }
    return names;
}

}  // namespace veltra::test_support
