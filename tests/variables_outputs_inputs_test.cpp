// The outputs and inputs: the current output, the pulse and frequency output,
// the status input and the status output. Golden traces of two evaluations,
// the entries offered under conditions, the validity interlocks of the optional
// modules, and every row computed against many device states and bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "support/variable_host.hpp"
#include "variables/catalogue/outputs_inputs.hpp"
#include "variables/evaluator.hpp"

namespace veltra::variables {
namespace {

using catalogue::kOutputInputVariables;
using Lines = std::vector<std::string>;
using nlohmann::json;
using Settings = std::map<std::string, host::Variant>;
using test_support::EntryTextOf;
using test_support::EntryValues;
using test_support::I2;
using test_support::ReadsVariable;
using test_support::RowOf;

// The 13 class flags cleared on the set, codes ascending.
void AppendClassReset(Lines& lines, const std::string& set) {
    // Codes 0 through 12 inclusive give the thirteen lines. Each clears one flag on the set object
    // named by `set`. The golden traces compare line for line, so this order must match the
    // evaluator's reset exactly.
    for (int code = 0; code <= 12; ++code)
        lines.push_back(set + " IVariableClassSet.Item(" + std::to_string(code) + ") = False");
}

// One enumeration entry on descriptor `type` of variable #3.
void AppendEntry(Lines& lines, const std::string& entry, int value, const std::string& description,
                 const std::string& type) {
    // Each entry takes six trace lines: the entry object is created, then its value, description
    // and an empty help are set. Then the descriptor is fetched again from variable #3 and the
    // entry is attached under its own value. For example, entry "#10" with value 2 on "#9" ends
    // with "#9 IVariableType.EnumValue(2) = #10".
    lines.push_back("new IEnumValue " + entry);
    lines.push_back(entry + " IEnumValue.Value = " + std::to_string(value));
    lines.push_back(entry + " IEnumValue.Description = \"" + description + "\"");
    lines.push_back(entry + " IEnumValue.Help = \"\"");
    // The type is read from #3 again before each attach, so the descriptor handle shows up once
    // per entry in the trace.
    lines.push_back("#3 IDevVariable.Type -> " + type);
    lines.push_back(type + " IVariableType.EnumValue(" + std::to_string(value) + ") = " + entry);
}

// Every variable registered; the rows of this group called directly.
class OutputsInputsTest : public test_support::VariableHostTest {
protected:
    // Runs only the validity computation of one row. It is traced over the kernel, the component
    // model and the variable's object, so the returned lines hold just the validity step.
    refhost::TracedRun Validity(std::string_view name) {
        auto obj = Obj(name);
        const auto& row = RowOf(name);
        // The lambda captures `obj` and `row` by reference; both outlive the call because
        // RunTraced returns only after running it.
        return host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            ComputeValidity(test_support::RecordOf(row.name), HostContext{host.Kernel(), host.ComponentModel()}, obj);
        });
    }

    // Runs the full attribute evaluation. An error becomes a failed, non-fatal expectation
    // carrying the trace, so callers still get the JSON view of whatever attributes were set
    // before it.
    json Computed(std::string_view name) {
        auto run = Compute(name);
        EXPECT_FALSE(run.error) << name << "\n" << run.Text();
        return Json(name);
    }

    // The validity both evaluators leave; they must agree.
    bool Valid(std::string_view name) {
        // The validity-only run goes first, and Json reads what it left. Computed then runs every
        // attribute on the same object, and its validity is compared with the first. A view with
        // no "validity" key counts as valid through the default of true.
        auto validity = Validity(name);
        EXPECT_FALSE(validity.error) << validity.Text();
        const bool alone = Json(name).value("validity", true);
        const bool withAttributes = Computed(name).value("validity", true);
        EXPECT_EQ(alone, withAttributes) << name;
        return withAttributes;
    }
};

// ---- golden traces ---------------------------------------------------------------

// An unassigned current output: the span is invalid, yet classes, label,
// handling and all four entries are set.
TEST_F(OutputsInputsTest, GoldenTraceOfTheCurrentSpanWhileTheOutputIsUnassigned) {
    // Assignment 0 makes the rule fail after a single read. Access level 0 still grants reading,
    // because the handling step sets the read flag after reading HMISTATELOCKING.
    host.SetValue("CURROUTPASSIGN", I2(0));
    host.SetValue("HMISTATELOCKING", I2(0));

    // Handling(1) is the read flag and Handling(0) the write flag, as the JSON check further down
    // confirms.
    auto run = Compute("CURROUTPSPAN");

    // #1 is the kernel and #3 the variable. New objects are numbered up from #4 in creation order,
    // so any added or removed host call shifts every later number in these lines.
    Lines expected = {
        "#3 IDevVariable.Validity = True",
        "new IItemReference #4",
        R"(#4 IItemReference.Init("CURROUTPASSIGN", 0))",
        "#1 IKernel.GetVariable(#4) -> #5",
        "#5 IDevVariable.Value -> I2(0)",
        "#3 IDevVariable.Validity = False",
        "#3 IDevVariable.Classes -> #6",
    };
    // The class set is fetched a second time and keeps the handle #6 before code 2 is set on it.
    AppendClassReset(expected, "#6");
    expected.insert(
        expected.end(),
        {
            "#3 IDevVariable.Classes -> #6",
            "#6 IVariableClassSet.Item(2) = True",
            R"(#3 IDevVariable.Label = "|en|CURRENT SPAN|de|STROMBEREICH|fr|GAMME COURANT|it|CAMPO USC.CORREN")",
            "#3 IDevVariable.Handling(0) = False",
            "#3 IDevVariable.Handling(1) = False",
            "new IItemReference #7",
            R"(#7 IItemReference.Init("HMISTATELOCKING", 0))",
            "#1 IKernel.GetVariable(#7) -> #8",
            "#8 IDevVariable.Value -> I2(0)",
            "#3 IDevVariable.Handling(1) = True",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.Kind = 4",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.Size = 1",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.MaxEnumValue = 9",
        });
    // Only 2, 5, 7 and 9 are attached, while MaxEnumValue is 9. The descriptions come through
    // EntryTextOf, so the texts are not written out twice.
    AppendEntry(expected, "#10", 2, EntryTextOf("CURROUTPSPAN", 2), "#9");
    AppendEntry(expected, "#11", 5, EntryTextOf("CURROUTPSPAN", 5), "#9");
    AppendEntry(expected, "#12", 7, EntryTextOf("CURROUTPSPAN", 7), "#9");
    AppendEntry(expected, "#13", 9, EntryTextOf("CURROUTPSPAN", 9), "#9");
    // Whole-vector equality, so both the order and the count of host calls must match.
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);

    // ItemJson reads the object's state back, apart from the trace, so it checks what the calls
    // left behind.
    const json variable = refhost::ItemJson(Obj("CURROUTPSPAN"));
    EXPECT_EQ(variable["validity"], false);
    EXPECT_EQ(variable["classes"], json::array({2}));
    EXPECT_EQ(variable["handling"], (json{{"read", true}, {"write", false}}));
    EXPECT_EQ(EntryValues(variable), (std::vector<int>{2, 5, 7, 9}));

    // Recomputing on the same object with assignment 1 turns validity True, so an earlier False
    // does not stick across evaluations.
    host.SetValue("CURROUTPASSIGN", I2(1));
    EXPECT_TRUE(Computed("CURROUTPSPAN")["validity"]);
}

// The trim selection: all three operands of its rule read, and its post-edit
// list filled last method first, each at the head, so the host runs
// send_CURROUTPADJSEL and then TrimmCurrOutp1.
TEST_F(OutputsInputsTest, GoldenTraceOfTheCurrentTrimSelection) {
    // Assignment 1 with service access 2 lets the rule hold on the access level alone;
    // upload_started is 0.
    host.SetValue("CURROUTPASSIGN", I2(1));
    host.SetValue("HMISTATELOCKING", I2(2));
    host.SetValue("upload_started", I2(0));

    auto run = Compute("CURROUTPADJSEL");

    // The second lookup of HMISTATELOCKING gets a new reference but the same variable object #7
    // back from the kernel.
    Lines expected = {
        "#3 IDevVariable.Validity = True",
        "new IItemReference #4",
        R"(#4 IItemReference.Init("CURROUTPASSIGN", 0))",
        "#1 IKernel.GetVariable(#4) -> #5",
        "#5 IDevVariable.Value -> I2(1)",
        "new IItemReference #6",
        R"(#6 IItemReference.Init("HMISTATELOCKING", 0))",
        "#1 IKernel.GetVariable(#6) -> #7",
        "#7 IDevVariable.Value -> I2(2)",
        "new IItemReference #8",
        R"(#8 IItemReference.Init("upload_started", 0))",
        "#1 IKernel.GetVariable(#8) -> #9",
        "#9 IDevVariable.Value -> I2(0)",
        "#3 IDevVariable.Validity = True",
        "#3 IDevVariable.Classes -> #10",
    };
    AppendClassReset(expected, "#10");
    // At access level 2 both flags are granted, read first. The reference list is created and
    // assigned to PostEditActions before anything is added. Each method goes in as a kind-4
    // reference with arguments 1 and 0: TrimmCurrOutp1 first, then send_CURROUTPADJSEL.
    expected.insert(
        expected.end(),
        {
            "#3 IDevVariable.Classes -> #10",
            "#10 IVariableClassSet.Item(2) = True",
            R"(#3 IDevVariable.Label = "|en|CURRENT ADJUST|de|STROMABGLEICH|fr|ADJUST.COURANT|it|REGOLAZ.CORRENTE")",
            "#3 IDevVariable.Handling(0) = False",
            "#3 IDevVariable.Handling(1) = False",
            "new IItemReference #11",
            R"(#11 IItemReference.Init("HMISTATELOCKING", 0))",
            "#1 IKernel.GetVariable(#11) -> #7",
            "#7 IDevVariable.Value -> I2(2)",
            "#3 IDevVariable.Handling(1) = True",
            "#3 IDevVariable.Handling(0) = True",
            "new IItemRefList #12",
            "#3 IDevVariable.PostEditActions = #12",
            "new IItemReference #13",
            R"(#13 IItemReference.Init("TrimmCurrOutp1", 4))",
            "#12 IItemRefList.Add(#13, 1, 0)",
            "new IItemReference #14",
            R"(#14 IItemReference.Init("send_CURROUTPADJSEL", 4))",
            "#12 IItemRefList.Add(#14, 1, 0)",
            "#3 IDevVariable.Type -> #15",
            "#15 IVariableType.Kind = 4",
            "#3 IDevVariable.Type -> #15",
            "#15 IVariableType.Size = 1",
            "#3 IDevVariable.Type -> #15",
            "#15 IVariableType.MaxEnumValue = 2",
        });
    // All three values 0 to 2 are offered and MaxEnumValue is 2, so no entry here depends on a
    // condition.
    AppendEntry(expected, "#16", 0, EntryTextOf("CURROUTPADJSEL", 0), "#15");
    AppendEntry(expected, "#17", 1, EntryTextOf("CURROUTPADJSEL", 1), "#15");
    AppendEntry(expected, "#18", 2, EntryTextOf("CURROUTPADJSEL", 2), "#15");
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);

    // The JSON lists send_CURROUTPADJSEL first even though it was added second. No pre-edit list
    // is made at all.
    const json variable = refhost::ItemJson(Obj("CURROUTPADJSEL"));
    EXPECT_EQ(variable["postEditActions"], json::array({{{"name", "send_CURROUTPADJSEL"}, {"kind", 4}},
                                                        {{"name", "TrimmCurrOutp1"}, {"kind", 4}}}));
    EXPECT_FALSE(variable.contains("preEditActions"));
    EXPECT_EQ(variable["handling"], (json{{"read", true}, {"write", true}}));
}

// ---- entries offered under a condition ---------------------------------------------

TEST_F(OutputsInputsTest, StatusOutputOffersEmptyPipeOnlyWithASensorThatDetectsIt) {
    // Pairs the sensor's empty-pipe setting with the entry values expected on the status output.
    struct Case {
        host::Variant sensorEpd;
        std::vector<int> values;
    };
    // Only I2 values 1 and 2 add entry 5. A null and the string "1" count as no sensor and give
    // the same list as 0. The largest value stays 8 in every case.
    const Case cases[] = {
        {I2(0), {0, 1, 2, 3, 4, 6, 8}},
        {I2(1), {0, 1, 2, 3, 4, 5, 6, 8}},
        {I2(2), {0, 1, 2, 3, 4, 5, 6, 8}},
        {host::Variant::Null(), {0, 1, 2, 3, 4, 6, 8}},
        {host::Variant::Str("1"), {0, 1, 2, 3, 4, 6, 8}},
    };
    // A fresh host is built for each case because entries once attached are never removed, so
    // reusing one host would carry entry 5 into later cases.
    for (const auto& c : cases) {
        test_support::VariableHost fresh;  // a descriptor without entries of an earlier case
        fresh.Set({{"SENSPARAEPD", c.sensorEpd}});
        auto run = fresh.Compute("STATERELOUTPASSIGN");
        ASSERT_FALSE(run.error) << run.Text();
        const json variable = fresh.Json("STATERELOUTPASSIGN");
        EXPECT_EQ(EntryValues(variable), c.values) << run.Text();
        EXPECT_EQ(variable["type"]["maxEnumValue"], 8);

        // The sensor is asked once, where entry 5 stands: after 4 is attached, before 6 is made.
        std::size_t attached4 = 0, read = 0, made6 = 0, reads = 0;
        // All three positions start at 0 and keep the last match. The ordering checks hold up
        // because entries 4 and 6 are attached in every case.
        for (std::size_t i = 0; i < run.lines.size(); ++i) {
            const auto& line = run.lines[i];
            if (line.find("IVariableType.EnumValue(4) = ") != std::string::npos) attached4 = i;
            if (line.find(R"(Init("SENSPARAEPD", 0))") != std::string::npos) read = i, ++reads;
            if (line.find("IEnumValue.Value = 6") != std::string::npos) made6 = i;
        }
        EXPECT_EQ(reads, 1u);
        EXPECT_LT(attached4, read);
        EXPECT_LT(read, made6);
    }
}

// Only access level 3 adds entry 3. A null access level gives the same list as levels 0 to 2.
TEST_F(OutputsInputsTest, StatusInputOffersTheDisplayTestOnlyAtAdministratorAccess) {
    struct Case {
        host::Variant access;
        std::vector<int> values;
    };
    const Case cases[] = {
        {I2(0), {0, 1, 2, 6, 7}},
        {I2(1), {0, 1, 2, 6, 7}},
        {I2(2), {0, 1, 2, 6, 7}},
        {I2(3), {0, 1, 2, 3, 6, 7}},
        {host::Variant::Null(), {0, 1, 2, 6, 7}},
    };
    for (const auto& c : cases) {
        test_support::VariableHost fresh;
        fresh.Set({{"HMISTATELOCKING", c.access}});
        auto run = fresh.Compute("STATEINPASSIGN");
        ASSERT_FALSE(run.error) << run.Text();
        const json variable = fresh.Json("STATEINPASSIGN");
        EXPECT_EQ(EntryValues(variable), c.values);
        EXPECT_EQ(variable["type"]["maxEnumValue"], 7)
            << "the largest value does not follow the access level";
        // The access level is read afresh for the entries, after the handling read it.
        int accessReads = 0;
        // Two reads happen at every level, null included: one for handling and one for the
        // entries.
        for (const auto& line : run.lines)
            accessReads += line.find(R"(Init("HMISTATELOCKING", 0))") != std::string::npos;
        EXPECT_EQ(accessReads, 2);
    }
}

// An entry offered once stays on the descriptor when the condition no longer
// holds: the evaluator sets entries, it never removes them.
TEST_F(OutputsInputsTest, AnEntryOfferedEarlierIsNotTakenAway) {
    // The same host is used at level 3 and then at level 1, so the second list still holds entry 3
    // from the first run.
    host.SetValue("HMISTATELOCKING", I2(3));
    EXPECT_EQ(EntryValues(Computed("STATEINPASSIGN")), (std::vector<int>{0, 1, 2, 3, 6, 7}));
    host.SetValue("HMISTATELOCKING", I2(1));
    EXPECT_EQ(EntryValues(Computed("STATEINPASSIGN")), (std::vector<int>{0, 1, 2, 3, 6, 7}));
}

// The two fail-safe lists differ: the pulse output has no fail-safe level.
TEST_F(OutputsInputsTest, FailSafeModesOfPulseAndFrequencyOutput) {
    // The pulse list lacks 1 but keeps 3 as its largest value.
    EXPECT_EQ(EntryValues(Computed("PULSEOUTPFAILSAFEMODE")), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(EntryValues(Computed("FREQOUTPFAILSAFEMODE")), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Computed("PULSEOUTPFAILSAFEMODE")["type"]["maxEnumValue"], 3);
}

// ---- validity ------------------------------------------------------------------------

struct GuardedRule {
    // Names a variable and the module entry its rule reads first.
    std::string_view variable;
    std::string_view module;
};

// Every variable whose rule holds only while its module is fitted.
const GuardedRule kGuardedRules[] = {
    {"FREQOUTPASSIGN", "HWBLOCKTABLEENTRY2"},           {"FREQOUTPENDFREQ", "HWBLOCKTABLEENTRY2"},
    {"FREQOUTPENDVAL", "HWBLOCKTABLEENTRY2"},           {"FREQOUTPSIGNAL", "HWBLOCKTABLEENTRY2"},
    {"FREQOUTPTIMECONST", "HWBLOCKTABLEENTRY2"},        {"FREQOUTPFAILSAFEMODE", "HWBLOCKTABLEENTRY2"},
    {"FREQOUTPFAILSAFEVAL", "HWBLOCKTABLEENTRY2"},      {"FREQOUTPNOMINALVAL", "HWBLOCKTABLEENTRY2"},
    {"FREQOUTPSIMMODE", "HWBLOCKTABLEENTRY2"},          {"FREQOUTPSIMVAL", "HWBLOCKTABLEENTRY2"},
    {"PULSEOUTPASSIGN", "HWBLOCKTABLEENTRY2"},          {"PULSEOUTPVAL", "HWBLOCKTABLEENTRY2"},
    {"PULSEOUTPWIDTH", "HWBLOCKTABLEENTRY2"},           {"PULSEOUTPSIGNAL", "HWBLOCKTABLEENTRY2"},
    {"PULSEOUTPFAILSAFEMODE", "HWBLOCKTABLEENTRY2"},    {"PULSEOUTPSIMMODE", "HWBLOCKTABLEENTRY2"},
    {"PULSEOUTPSIMVAL", "HWBLOCKTABLEENTRY2"},          {"STATEINPACTIVELEVEL", "HWBLOCKTABLEENTRY4"},
    {"STATEINPMINPULSEWIDTH", "HWBLOCKTABLEENTRY4"},    {"STATEINPSIM", "HWBLOCKTABLEENTRY4"},
    {"STATEINPSIMVAL", "HWBLOCKTABLEENTRY4"},           {"STATERELOUTPVALON", "HWBLOCKTABLEENTRY3"},
    {"STATERELOUTPVALOFF", "HWBLOCKTABLEENTRY3"},       {"STATERELOUTPTIMECONST", "HWBLOCKTABLEENTRY3"},
    {"STATERELOUTPNOMINALSTATE", "HWBLOCKTABLEENTRY3"}, {"STATERELOUTPSIMMODE", "HWBLOCKTABLEENTRY3"},
    {"STATERELOUTPSIMVAL", "HWBLOCKTABLEENTRY3"},
};

// A module that is not fitted: True, the module read, False; nothing of the
// rule's own test is read. Also for a module whose value is unknown.
TEST_F(OutputsInputsTest, WithoutItsModuleAVariableIsInvalidAndItsTestUnread) {
    // 255 and null both count as a module that is not fitted. ResetValues after each row stops one
    // row's module value from leaking into the next, since many rows share the same module name.
    // The expected lines differ only by the module name and value, so numbering must start from #4
    // in each traced run.
    for (const auto& module : {I2(255), host::Variant::Null()}) {
        for (const auto& [variable, moduleName] : kGuardedRules) {
            host.SetValue(std::string(moduleName), module);
            auto run = Validity(variable);
            // The trace prints a null as NULL and a 16-bit value as I2(n).
            const std::string value = module.is(host::VarType::Null) ? "NULL" : "I2(255)";
            const Lines expected = {
                "#3 IDevVariable.Validity = True",
                "new IItemReference #4",
                "#4 IItemReference.Init(\"" + std::string(moduleName) + "\", 0)",
                "#1 IKernel.GetVariable(#4) -> #5",
                "#5 IDevVariable.Value -> " + value,
                "#3 IDevVariable.Validity = False",
            };
            EXPECT_EQ(run.lines, expected) << variable;
            host.ResetValues();
        }
    }
}

// Module 68 is fitted and mode 1 is frequency mode. Both are read, and the validity set last is
// True.
TEST_F(OutputsInputsTest, FittedModuleHandsTheDecisionToTheRulesTest) {
    host.SetValue("HWBLOCKTABLEENTRY2", I2(68));
    host.SetValue("PULSEFREQOUTPOPERATIONMODE", I2(1));
    auto run = Validity("FREQOUTPASSIGN");
    EXPECT_TRUE(ReadsVariable(run, "HWBLOCKTABLEENTRY2"));
    EXPECT_TRUE(ReadsVariable(run, "PULSEFREQOUTPOPERATIONMODE"));
    EXPECT_EQ(run.lines.back(), "#3 IDevVariable.Validity = True");
}

// One parameter: a variable, the settings applied before it is evaluated, and the validity
// expected.
struct ValidityCase {
    std::string_view variable;
    Settings settings;
    bool valid;
};

// googletest finds this overload by argument lookup and prints the variable name in failure
// messages instead of the struct's bytes.
void PrintTo(const ValidityCase& c, std::ostream* out) { *out << c.variable; }

// The pulse and frequency output fitted and working, both assignments on.
Settings PulseFrequency(int mode, Settings more = {}) {
    // The base profile fits module 68, sets both assignments, software revision 4, fail-safe mode
    // 1 and both simulation modes 1. Every variable's own extra condition holds, so only the mode
    // and the override decide.
    Settings settings = {{"HWBLOCKTABLEENTRY2", I2(68)}, {"PULSEFREQOUTPOPERATIONMODE", I2(mode)},
                         {"FREQOUTPASSIGN", I2(1)},      {"PULSEOUTPASSIGN", I2(1)},
                         {"VERSIONINFOIOSWREV", I2(4)},  {"FREQOUTPFAILSAFEMODE", I2(1)},
                         {"FREQOUTPSIMMODE", I2(1)},     {"PULSEOUTPSIMMODE", I2(1)}};
    // Overrides replace values by name, e.g. {"HWBLOCKTABLEENTRY2", I2(255)} replaces the 68.
    for (auto& [name, value] : more) settings[name] = value;
    return settings;
}

// The ten frequency rows of kGuardedRules that are guarded by HWBLOCKTABLEENTRY2.
const std::vector<std::string_view> kFrequencyVariables = {
    "FREQOUTPASSIGN",    "FREQOUTPENDFREQ",      "FREQOUTPENDVAL",      "FREQOUTPSIGNAL",
    "FREQOUTPTIMECONST", "FREQOUTPFAILSAFEMODE", "FREQOUTPFAILSAFEVAL", "FREQOUTPNOMINALVAL",
    "FREQOUTPSIMMODE",   "FREQOUTPSIMVAL"};
// The seven pulse rows guarded by the same module.
const std::vector<std::string_view> kPulseVariables = {
    "PULSEOUTPASSIGN",       "PULSEOUTPVAL",     "PULSEOUTPWIDTH", "PULSEOUTPSIGNAL",
    "PULSEOUTPFAILSAFEMODE", "PULSEOUTPSIMMODE", "PULSEOUTPSIMVAL"};

// Builds the whole case table once, when the parameterized suite is instantiated.
std::vector<ValidityCase> ValidityCases() {
    std::vector<ValidityCase> cases;
    // The whole pulse and frequency output follows the module, whatever the mode.
    for (int module : {255, 0, 67}) {
        // 255, 0 and 67 all leave the output unfitted, with 68 the fitted value used elsewhere.
        // The mode variable plus 10 frequency and 7 pulse variables, in two modes and three module
        // values, give 3 × 2 × 18 = 108 invalid cases.
        for (int mode : {0, 1}) {
            // The operation mode itself is also invalid without the module.
            cases.push_back({"PULSEFREQOUTPOPERATIONMODE",
                             PulseFrequency(mode, {{"HWBLOCKTABLEENTRY2", I2(module)}}), false});
            for (auto variable : kFrequencyVariables) {
                cases.push_back(
                    {variable, PulseFrequency(mode, {{"HWBLOCKTABLEENTRY2", I2(module)}}), false});
            }
            for (auto variable : kPulseVariables) {
                cases.push_back(
                    {variable, PulseFrequency(mode, {{"HWBLOCKTABLEENTRY2", I2(module)}}), false});
            }
        }
    }
    // Pulse mode: the frequency side is off, the pulse side follows its assignment.
    for (auto variable : kFrequencyVariables) cases.push_back({variable, PulseFrequency(0), false});
    // In pulse mode every pulse variable is valid with the base profile.
    for (auto variable : kPulseVariables) cases.push_back({variable, PulseFrequency(0), true});
    // With the pulse assignment at 0, only the assignment itself stays valid.
    for (auto variable : kPulseVariables) {
        cases.push_back(
            {variable, PulseFrequency(0, {{"PULSEOUTPASSIGN", I2(0)}}), variable == "PULSEOUTPASSIGN"});
    }
    // Frequency mode: the reverse.
    for (auto variable : kPulseVariables) cases.push_back({variable, PulseFrequency(1), false});
    // In frequency mode every frequency variable is valid with the base profile.
    for (auto variable : kFrequencyVariables) cases.push_back({variable, PulseFrequency(1), true});
    for (auto variable : kFrequencyVariables) {
        cases.push_back(
            {variable, PulseFrequency(1, {{"FREQOUTPASSIGN", I2(0)}}), variable == "FREQOUTPASSIGN"});
    }
    // Fail-safe mode 0 hides the fail-safe value, and simulation mode 0 hides the simulated value.
    cases.push_back({"FREQOUTPFAILSAFEVAL", PulseFrequency(1, {{"FREQOUTPFAILSAFEMODE", I2(0)}}), false});
    cases.push_back({"FREQOUTPSIMVAL", PulseFrequency(1, {{"FREQOUTPSIMMODE", I2(0)}}), false});
    // Pulse simulation needs module software 4 or later; only the countdown has a value.
    for (int software : {0, 3}) {
        // Software revisions 0 and 3 hide both pulse simulation variables; revision 5, like the
        // base 4, shows them.
        cases.push_back(
            {"PULSEOUTPSIMMODE", PulseFrequency(0, {{"VERSIONINFOIOSWREV", I2(software)}}), false});
        cases.push_back(
            {"PULSEOUTPSIMVAL", PulseFrequency(0, {{"VERSIONINFOIOSWREV", I2(software)}}), false});
    }
    cases.push_back({"PULSEOUTPSIMMODE", PulseFrequency(0, {{"VERSIONINFOIOSWREV", I2(5)}}), true});
    // The simulated pulse value is valid only at simulation mode 1, as in the base profile; modes
    // 2 and 0 hide it.
    cases.push_back({"PULSEOUTPSIMVAL", PulseFrequency(0, {{"PULSEOUTPSIMMODE", I2(2)}}), false});
    cases.push_back({"PULSEOUTPSIMVAL", PulseFrequency(0, {{"PULSEOUTPSIMMODE", I2(0)}}), false});

    // Status output: on-value for flow direction and flow limit, off-value for the limit only.
    for (int assign : {0, 1, 2, 5, 6, 8}) {
        // Module 72 counts as fitted for the status output. Assignment 0 makes every row invalid.
        // The on-value and time constant need 6 or 8, and the off-value needs 8.
        const Settings fitted = {{"HWBLOCKTABLEENTRY3", I2(72)},
                                 {"STATERELOUTPASSIGN", I2(assign)},
                                 {"STATERELOUTPSIMMODE", I2(1)}};
        cases.push_back({"STATERELOUTPVALON", fitted, assign == 6 || assign == 8});
        cases.push_back({"STATERELOUTPTIMECONST", fitted, assign == 6 || assign == 8});
        cases.push_back({"STATERELOUTPVALOFF", fitted, assign == 8});
        cases.push_back({"STATERELOUTPNOMINALSTATE", fitted, assign != 0});
        cases.push_back({"STATERELOUTPSIMMODE", fitted, assign != 0});
        cases.push_back({"STATERELOUTPSIMVAL", fitted, assign != 0});
    }
    // Simulation mode 0 hides the simulated state even with assignment 8.
    cases.push_back(
        {"STATERELOUTPSIMVAL",
         {{"HWBLOCKTABLEENTRY3", I2(72)}, {"STATERELOUTPASSIGN", I2(8)}, {"STATERELOUTPSIMMODE", I2(0)}},
         false});
    // The assignment depends only on the module being fitted.
    cases.push_back({"STATERELOUTPASSIGN", {{"HWBLOCKTABLEENTRY3", I2(72)}}, true});
    cases.push_back({"STATERELOUTPASSIGN", {{"HWBLOCKTABLEENTRY3", I2(255)}}, false});

    // Status input: no simulation while it drives the display test.
    for (int assign : {0, 1, 2, 3, 6, 7}) {
        // Module 76 counts as fitted for the status input. Simulation is also refused at
        // assignment 3, while the other rows need only a nonzero assignment.
        const Settings fitted = {
            {"HWBLOCKTABLEENTRY4", I2(76)}, {"STATEINPASSIGN", I2(assign)}, {"STATEINPSIM", I2(1)}};
        cases.push_back({"STATEINPSIM", fitted, assign != 0 && assign != 3});
        cases.push_back({"STATEINPACTIVELEVEL", fitted, assign != 0});
        cases.push_back({"STATEINPMINPULSEWIDTH", fitted, assign != 0});
        cases.push_back({"STATEINPSIMVAL", fitted, assign != 0});
    }
    // With simulation off, the simulated value is invalid even while the input is assigned.
    cases.push_back({"STATEINPSIMVAL",
                     {{"HWBLOCKTABLEENTRY4", I2(76)}, {"STATEINPASSIGN", I2(1)}, {"STATEINPSIM", I2(0)}},
                     false});
    cases.push_back({"STATEINPASSIGN", {{"HWBLOCKTABLEENTRY4", I2(76)}}, true});
    cases.push_back({"STATEINPASSIGN", {{"HWBLOCKTABLEENTRY4", I2(255)}}, false});

    // Current output: trim values only while assigned, a trim point selected, and
    // at service access or during an upload.
    struct Trim {
        // The current-output assignment, the selected trim point, the access level, the upload
        // flag and the expected validity.
        int assign, select, access, upload;
        bool valid;
    };
    // Valid needs assignment 1, a nonzero selection, and either access 2 or upload 1. For example
    // {1, 1, 3, 0} fails because administrator access 3 without an upload does not count.
    for (const Trim& t : {Trim{1, 1, 2, 0, true}, Trim{1, 2, 2, 0, true}, Trim{1, 1, 0, 1, true},
                          Trim{1, 1, 3, 1, true}, Trim{1, 1, 3, 0, false}, Trim{1, 1, 1, 0, false},
                          Trim{0, 1, 2, 1, false}, Trim{1, 0, 2, 1, false}}) {
        cases.push_back({"CURROUTPADJVAL",
                         {{"CURROUTPASSIGN", I2(t.assign)},
                          {"CURROUTPADJSEL", I2(t.select)},
                          {"HMISTATELOCKING", I2(t.access)},
                          {"upload_started", I2(t.upload)}},
                         t.valid});
    }
    // Without an upload flag set, access 3 does not validate the selection; access 2 fails too
    // when nothing is assigned.
    cases.push_back({"CURROUTPADJSEL", {{"CURROUTPASSIGN", I2(1)}, {"HMISTATELOCKING", I2(3)}}, false});
    cases.push_back({"CURROUTPADJSEL", {{"CURROUTPASSIGN", I2(0)}, {"HMISTATELOCKING", I2(2)}}, false});
    // The simulated current needs both the assignment and simulation mode 1.
    cases.push_back({"CURROUTPSIMVAL", {{"CURROUTPASSIGN", I2(1)}, {"CURROUTPSIMMODE", I2(1)}}, true});
    cases.push_back({"CURROUTPSIMVAL", {{"CURROUTPASSIGN", I2(1)}, {"CURROUTPSIMMODE", I2(0)}}, false});
    cases.push_back({"CURROUTPSIMVAL", {{"CURROUTPASSIGN", I2(0)}, {"CURROUTPSIMMODE", I2(1)}}, false});
    // A null assignment hides the 20 mA value but not the assignment itself.
    cases.push_back({"CURROUTPASSIGNEDVAL20MA", {{"CURROUTPASSIGN", host::Variant::Null()}}, false});
    cases.push_back({"CURROUTPASSIGN", {{"CURROUTPASSIGN", host::Variant::Null()}}, true});
    return cases;
}

// Joins the fixture's helpers with a ValidityCase parameter.
class OutputsInputsValidityTest : public OutputsInputsTest,
                                  public ::testing::WithParamInterface<ValidityCase> {};

// Set applies the case's values to the shared host, and Valid checks that both evaluators agree
// before comparing.
TEST_P(OutputsInputsValidityTest, ValidityFollowsTheDevicesConfiguration) {
    const auto& c = GetParam();
    Set(c.settings);
    EXPECT_EQ(Valid(c.variable), c.valid);
}

// ValuesIn copies the cases when the suite is registered, and "Interlocks" prefixes each generated
// test name.
INSTANTIATE_TEST_SUITE_P(Interlocks, OutputsInputsValidityTest, ::testing::ValuesIn(ValidityCases()));

// ---- units, formats and limits ------------------------------------------------------------

TEST_F(OutputsInputsTest, SelectedUnitsFollowTheirSelector) {
    // Pairs a variable with the unit selector it follows, the selector value and the unit text
    // expected.
    struct Case {
        std::string_view variable;
        std::string selector;
        host::Variant value;
        std::string unit;
    };
    // Selector values 21 and 84 yield an empty unit text instead of leaving the old unit.
    const Case cases[] = {
        {"PULSEOUTPVAL", "SYSUNITVOL", I2(4), "|en|l/P"},
        {"PULSEOUTPVAL", "SYSUNITVOL", I2(6), "|en|Ml MEGA/P"},
        {"PULSEOUTPVAL", "SYSUNITVOL", I2(10), "|en|ozf/P"},
        {"PULSEOUTPVAL", "SYSUNITVOL", I2(21), ""},
        {"CURROUTPASSIGNEDVAL20MA", "SYSUNITVOLFLOW", I2(10), "|en|m³/h"},
        {"FREQOUTPENDVAL", "SYSUNITVOLFLOW", I2(26), "|en|Ml/h MEGA"},
        {"STATERELOUTPVALON", "SYSUNITVOLFLOW", I2(83), "|en|imp.bbl/d PETR."},
        {"STATERELOUTPVALOFF", "SYSUNITVOLFLOW", I2(84), ""},
    };
    for (const auto& c : cases) {
        // The shared host keeps each selector value, but every variable is computed right after
        // its own selector is set.
        host.SetValue(c.selector, c.value);
        EXPECT_EQ(Computed(c.variable)["unit"], c.unit) << c.variable << " " << c.selector;
    }
    // No unit at all on the pulse simulation value.
    EXPECT_FALSE(Computed("PULSEOUTPSIMVAL").contains("unit"));
}

// Whole limits reach the host as 16-bit integers, the others as doubles.
TEST_F(OutputsInputsTest, FloatFormatsAndLimitsWithTheirVariantTypes) {
    // Whole-number limits come back as I2, and fractional ones as R8, such as min 0.5 against max
    // 2000.
    const json width = Computed("PULSEOUTPWIDTH")["type"];
    EXPECT_EQ(width["displayFormat"], "5.2f");
    EXPECT_EQ(width["editFormat"], "5.2f");
    EXPECT_EQ(width["min"], (json{{"0", {{"R8", 0.5}}}}));
    EXPECT_EQ(width["max"], (json{{"0", {{"I2", 2000}}}}));
    EXPECT_EQ(width["scalingFactor"], (json{{"I2", 1}}));
    EXPECT_FALSE(width.contains("size"));

    // The same split holds here: 0.01 goes as R8 and 100 as I2.
    const json timeConstant = Computed("CURROUTPTIMECONST")["type"];
    EXPECT_EQ(timeConstant["min"], (json{{"0", {{"R8", 0.01}}}}));
    EXPECT_EQ(timeConstant["max"], (json{{"0", {{"I2", 100}}}}));

    // ±1e21 goes as R8 because it is too large for a 16-bit integer.
    const json endValue = Computed("FREQOUTPENDVAL")["type"];
    EXPECT_EQ(endValue["min"], (json{{"0", {{"R8", -1e21}}}}));
    EXPECT_EQ(endValue["max"], (json{{"0", {{"R8", 1e21}}}}));
}

// ---- values a condition cannot use ---------------------------------------------------------

// Unknown values count as not holding, so nothing conditional is granted or
// offered; a selected unit without a usable selector is empty.
TEST_F(OutputsInputsTest, UnknownValuesInWhatTheRowsReadGrantAndOfferNothing) {
    // Every variable the rows of this group read, all set to one value per case.
    const std::vector<std::string> read = {
        "CURROUTPASSIGN",      "CURROUTPSIMMODE",      "CURROUTPADJSEL",
        "HMISTATELOCKING",     "upload_started",       "HWBLOCKTABLEENTRY2",
        "HWBLOCKTABLEENTRY3",  "HWBLOCKTABLEENTRY4",   "PULSEFREQOUTPOPERATIONMODE",
        "FREQOUTPASSIGN",      "FREQOUTPFAILSAFEMODE", "FREQOUTPSIMMODE",
        "PULSEOUTPASSIGN",     "PULSEOUTPSIMMODE",     "VERSIONINFOIOSWREV",
        "STATEINPASSIGN",      "STATEINPSIM",          "STATERELOUTPASSIGN",
        "STATERELOUTPSIMMODE", "SENSPARAEPD",          "SYSUNITVOLFLOW",
        "SYSUNITVOL"};
    // Names a bad value given to every read variable, and says whether it counts as unknown.
    struct Case {
        std::string name;
        host::Variant value;
        bool unknown;  // tests nothing: every condition on it fails
    };
    // Null, a string and NaN are unknown. Empty, I4 100000 and R8 -1.5 are ordinary values that
    // conditions compare, so only the unit check applies to them.
    const Case cases[] = {
        {"null", host::Variant::Null(), true},
        {"string", host::Variant::Str("8"), true},
        {"NaN", host::Variant::R8(std::numeric_limits<double>::quiet_NaN()), true},
        {"empty", host::Variant::Empty(), false},
        {"out of range", host::Variant::I4(100000), false},
        {"negative fraction", host::Variant::R8(-1.5), false},
    };
    // A new host registered with the fixture's model, so no values or entries carry over from an
    // earlier case.
    for (const auto& c : cases) {
        refhost::Host fresh;
        fresh.Register(*model);
        for (const auto& name : read) fresh.SetValue(name, c.value);
        // Each row of the catalogue is evaluated directly on that host, because the fixture's
        // Compute works on `host`.
        for (const auto& row : kOutputInputVariables) {
            SCOPED_TRACE(c.name + ": " + std::string(row.name));
            host::Ptr<host::IDevVariable> obj =
                fresh.Find<refhost::DevVariable>(row.name, host::kKindVariable);
            auto run = fresh.RunTraced({fresh.Kernel(), fresh.ComponentModel(), obj}, [&] {
                ComputeAttributes(test_support::RecordOf(row.name), HostContext{fresh.Kernel(), fresh.ComponentModel()}, obj);
            });
            ASSERT_FALSE(run.error) << run.Text();
            const json variable = refhost::ItemJson(obj);
            // Empty is left out here because other tests treat no value as 0, and 0 can select a
            // unit.
            if (row.unit.shape == Unit::Shape::Selected && c.name != "empty") {
                EXPECT_EQ(variable["unit"], "");
            }
            if (!c.unknown) continue;
            // Only rows whose validity is Always stay valid, and write access is never granted.
            EXPECT_EQ(variable["validity"], row.validity.shape == Validity::Shape::Always);
            EXPECT_FALSE(variable["handling"]["write"]);
        }
        // With unknown values, both assignments offer only their unconditional entries.
        const json statusInput =
            refhost::ItemJson(fresh.Find<refhost::DevVariable>("STATEINPASSIGN", host::kKindVariable));
        const json statusOutput =
            refhost::ItemJson(fresh.Find<refhost::DevVariable>("STATERELOUTPASSIGN", host::kKindVariable));
        if (c.unknown) {
            EXPECT_EQ(EntryValues(statusInput), (std::vector<int>{0, 1, 2, 6, 7})) << c.name;
            EXPECT_EQ(EntryValues(statusOutput), (std::vector<int>{0, 1, 2, 3, 4, 6, 8})) << c.name;
        }
    }
}

}  // namespace
}  // namespace veltra::variables
