// Validity: the device's interlock table as the host sees it over many device
// states, and the rules' behaviour at the edges: null and empty values, modules not fitted,
// guards that keep a rule's inner variables unread.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "support/device_states.hpp"
#include "variables/catalogue.hpp"

namespace veltra::variables {
namespace {

using namespace std::string_view_literals;

// The variables one rule of the interlock table decides, named after the rule.
struct RuleUse {
    // Used only as the key under which the table test collects a rule's outcomes, and in failure
    // messages.
    std::string_view rule;
    // Must not be empty: the first name is the one whose catalogue row RuleReads inspects and
    // whose validity the others are compared against.
    std::vector<std::string_view> variables;
};

// Variables without a rule keep the host's flag.
constexpr std::array kWithoutRule = {
    "company_identification_code"sv, "write_protect_code"sv, "flag_assignment"sv,
    "physical_signaling_codes"sv, "transfer_function"sv, "flow_percent_range"sv, "response_code"sv,
    "comm_status"sv, "device_status"sv, "manufacturer_id"sv, "device_type"sv, "request_preambles"sv,
    "universal_revision"sv, "transmitter_revision"sv, "software_revision"sv, "hardware_revision"sv,
    "physical_signaling_code"sv, "device_flags"sv, "device_id"sv, "polling_address"sv, "tag"sv, "message"sv,
    "descriptor"sv, "date"sv, "write_protect"sv, "private_label_distributor"sv, "final_assembly_number"sv,
    "xmtr_specific_status_0"sv, "xmtr_specific_status_1"sv, "xmtr_specific_status_2"sv,
    "xmtr_specific_status_3"sv, "xmtr_specific_status_4"sv, "xmtr_specific_status_5"sv,
    "xmtr_specific_status_6"sv, "xmtr_specific_status_7"sv, "xmtr_specific_status_8"sv,
    "xmtr_specific_status_9"sv, "xmtr_specific_status_10"sv, "xmtr_specific_status_11"sv,
    "xmtr_specific_status_12"sv, "xmtr_specific_status_13"sv, "xmtr_specific_status_14"sv,
    "xmtr_specific_status_15"sv, "xmtr_specific_status_16"sv, "xmtr_specific_status_17"sv,
    "xmtr_specific_status_18"sv, "xmtr_specific_status_19"sv, "xmtr_specific_status_20"sv,
    "xmtr_specific_status_21"sv, "xmtr_specific_status_22"sv, "xmtr_specific_status_23"sv,
    "xmtr_specific_status_24"sv, "is_RelSymmetry"sv, "is_PulseAssign"sv, "is_FreqAssign"sv,
    "LOWERRANGEVALDUMMY"sv, "UPPERRANGEVALDUMMY"sv, "HWBLOCKTABLEENTRY2"sv, "HWBLOCKTABLEENTRY3"sv,
    "HWBLOCKTABLEENTRY4"sv, "OFFVALUE"sv, "varSubIdx"sv, "varIdx11"sv, "varIdx12"sv, "varIdx13"sv,
    "varIdx14"sv, "dummy_unit"sv, "__ZEMO__PatchRev"sv, "HMIPRIVATECODE_Backup"sv,
    "HMISTATELOCKING_Backup"sv, "upload_started"sv, "header_status"sv, "header_state"sv,
    "__ZEMO__LASTCOMMUNICATIONSTATUS"sv, "__ZEMO__DynAvailTime"sv, "__ZEMO__StaticAvailTime"sv,
    "__ZEMO__RefreshOnConnect"sv, "__ZEMO__InterfaceVersion"sv,
};
// Variables the table test expects ComputeVarValidity to answer true for in every device state.
// Together with kWithoutRule and kConditional, every catalogue row must be named here exactly
// once.
constexpr std::array kAlwaysValid = {
    "ALARMSELECTCODEDUMMY"sv, "COMMHARTBUSADDRESS"sv, "COMMHARTPROTOCOL"sv, "COMMHARTMANUFACTID"sv,
    "COMMHARTDEVICEID"sv, "CURROUTPASSIGN"sv, "HMILANGUAGE"sv, "HMIACCESSCODE_LOCAL"sv, "HMIACCESSCODE"sv,
    "HMISTATELOCKING"sv, "HMIACCESSCODECOUNTER"sv, "HMIASSIGNLINE"sv, "HMIASSIGNLINE2"sv, "HMIDAMPING"sv,
    "HMILCDCONTRAST"sv, "HMILCDBACKLIGHT"sv, "HMITST"sv, "HMIDISPLAYTYPE"sv, "MEASVARVOLFLOW"sv,
    "PROCPARAASSIGNLOWFLOW"sv, "PROCPARAEPD"sv, "PROCPARAECC"sv, "PROCPARAEPDADJ"sv,
    "SENSPARACALFACTORPOSITIVE"sv, "SENSPARACALFACTORNEGATIVE"sv, "SENSPARAZEROPOINT"sv,
    "SENSPARAMEASURINGPERIOD"sv, "SENSPARASHOT"sv, "SENSPARAEPD"sv, "SUPERVISIONPRESENTSYSCONDSTRING"sv,
    "SUPERVISIONPREVIOUSSYSCONDSTRING"sv, "SUPERVISIONASSIGNSYSERROR"sv, "SUPERVISIONASSIGNPROCERROR"sv,
    "SUPERVISIONALARMDELAY"sv, "SUPERVISIONRST"sv, "SUPERVISIONOPERATIONHOURS"sv,
    "SUPERVISIONSIMFAILSAFEMODE"sv, "SUPERVISIONSIMMEASVAR"sv, "SYSPARAINSTALLEDDIRECTION"sv,
    "SYSPARAMEASURINGMODE"sv, "SYSPARAPOSITIVEZERORETURN"sv, "SYSPARASYSTEMDAMPING"sv,
    "SYSPARAINTEGRATIONTIME"sv, "SYSUNITVOLFLOW"sv, "SYSUNITVOL"sv, "SYSUNITNOMINALDIAMETER"sv,
    "TOTASSIGN1"sv, "TOTASSIGN2"sv, "VERSIONINFODEVICEPRODID"sv, "VERSIONINFOSENSTYPE"sv,
    "VERSIONINFOSENSDATSWREV"sv, "VERSIONINFOAMPHWREV"sv, "VERSIONINFOAMPSWREV"sv,
    "VERSIONINFOAMPLANGUAGEGROUP"sv, "VERSIONINFOINPOUTPTYPE"sv, "VERSIONINFOINPOUTPHWREV"sv,
    "VERSIONINFOINPOUTPSWREV"sv, "VERSIONINFOIOSWREV"sv,
};
// Each conditional variable with the rule that decides it.
const RuleUse kConditional[] = {
    {"CurrentOutputAssigned"sv, {"CURROUTPSPAN"sv, "CURROUTPASSIGNEDVAL20MA"sv, "CURROUTPTIMECONST"sv, "CURROUTPFAILSAFEMODE"sv, "CURROUTPNOMINALCURR"sv, "CURROUTPSIMMODE"sv}},
    {"CurrentOutputSimulating"sv, {"CURROUTPSIMVAL"sv}},
    {"CurrentOutputAdjustable"sv, {"CURROUTPADJSEL"sv}},
    {"CurrentOutputAdjusting"sv, {"CURROUTPADJVAL"sv}},
    {"NotLocked"sv, {"HMIPRIVATECODE"sv}},
    {"DisplayShowsPercent"sv, {"HMIHUNDREDPERCENTVAL"sv}},
    {"DisplayShowsFormattedValue"sv, {"HMIFORMAT"sv}},
    {"ServiceOrUpload"sv, {"PROCPARAEPDEMPTYADJUST"sv, "PROCPARAEPDFULLADJUST"sv, "PROCPARAEPDTIME"sv, "PROCPARAOEDEMPTYADJUST"sv, "PROCPARAOEDFULLADJUST"sv, "SENSPARAREALDIAMETER"sv, "SUPERVISIONRSTFCTBLOCKFAILURE"sv, "SUPERVISIONOPERATIONHOURSSINCERESET"sv}},
    {"ServiceAdministratorOrUpload"sv, {"SERVICETSTPOINTACTUALPERIOD"sv, "SERVICETSTPOINTACTUALRISETIME"sv, "SERVICETSTACTELECTRODE1"sv, "SERVICETSTACTELECTRODE2"sv, "TOTSUMINVENT1"sv, "TOTSUMINVENT2"sv, "TOTOVERFLOWINVENT1"sv, "TOTOVERFLOWINVENT2"sv, "VERSIONINFOSENSHWREV"sv, "VERSIONINFOSENSHWID"sv, "VERSIONINFOSENSPRODID"sv, "VERSIONINFOAMPHWID"sv, "VERSIONINFOAMPSWID"sv, "VERSIONINFOAMPPRODID"sv, "VERSIONINFOINPOUTPHWID"sv, "VERSIONINFOINPOUTPSWID"sv, "VERSIONINFOINPOUTPPRODID"sv}},
    {"Administrator"sv, {"VERSIONINFOSETSWOPTION"sv, "VERSIONINFOREMOVESWOPTION"sv, "VERSIONINFOFCHIPECC"sv}},
    {"LowFlowCutoffAssigned"sv, {"PROCPARALOWFLOWCUTONVAL"sv, "PROCPARALOWFLOWCUTHYST"sv}},
    {"EmptyPipeDetectionOn"sv, {"PROCPARAEPDRESPONSETIME"sv}},
    {"ElectrodeCleaningOn"sv, {"PROCPARAECCDURATION"sv, "PROCPARAECCRECOVERY"sv, "PROCPARAECCCYCLE"sv, "SENSPARAPOLARITYECC"sv}},
    {"PulseFrequencyOutputFitted"sv, {"PULSEFREQOUTPOPERATIONMODE"sv}},
    {"FrequencyMode"sv, {"FREQOUTPASSIGN"sv}},
    {"FrequencyOutputAssigned"sv, {"FREQOUTPENDFREQ"sv, "FREQOUTPENDVAL"sv, "FREQOUTPSIGNAL"sv, "FREQOUTPTIMECONST"sv, "FREQOUTPFAILSAFEMODE"sv, "FREQOUTPNOMINALVAL"sv, "FREQOUTPSIMMODE"sv}},
    {"FrequencyFailSafeLevel"sv, {"FREQOUTPFAILSAFEVAL"sv}},
    {"FrequencyOutputSimulating"sv, {"FREQOUTPSIMVAL"sv}},
    {"PulseMode"sv, {"service1"sv, "PULSEOUTPASSIGN"sv}},
    {"PulseOutputAssigned"sv, {"PULSEOUTPVAL"sv, "PULSEOUTPWIDTH"sv, "PULSEOUTPSIGNAL"sv, "PULSEOUTPFAILSAFEMODE"sv}},
    {"PulseSimulationAvailable"sv, {"PULSEOUTPSIMMODE"sv}},
    {"PulseSimulatingCountdown"sv, {"PULSEOUTPSIMVAL"sv}},
    {"StatusInputFitted"sv, {"STATEINPASSIGN"sv}},
    {"StatusInputAssigned"sv, {"STATEINPACTIVELEVEL"sv, "STATEINPMINPULSEWIDTH"sv}},
    {"StatusInputSimulatable"sv, {"STATEINPSIM"sv}},
    {"StatusInputSimulating"sv, {"STATEINPSIMVAL"sv}},
    {"StatusOutputFitted"sv, {"STATERELOUTPASSIGN"sv}},
    {"StatusOutputFlowDirectionOrLimit"sv, {"STATERELOUTPVALON"sv, "STATERELOUTPTIMECONST"sv}},
    {"StatusOutputFlowLimit"sv, {"STATERELOUTPVALOFF"sv}},
    {"StatusOutputAssigned"sv, {"STATERELOUTPNOMINALSTATE"sv, "STATERELOUTPSIMMODE"sv}},
    {"StatusOutputSimulating"sv, {"STATERELOUTPSIMVAL"sv}},
    {"DiameterInMillimetres"sv, {"SENSPARANOMINALDIAMETERMM"sv}},
    {"DiameterInInches"sv, {"SENSPARANOMINALDIAMETERINCH"sv}},
    {"SystemErrorAssigned"sv, {"SUPERVISIONCATEGORYSYSERROR"sv}},
    {"ProcessErrorAssigned"sv, {"SUPERVISIONCATEGORYPROCERROR"sv}},
    {"SimulatingVolumeFlow"sv, {"SUPERVISIONSIMVAL"sv}},
    {"Totalizer1Assigned"sv, {"TOTSUM1"sv, "TOTOVERFLOW1"sv, "TOTUNITVOL1"sv, "TOTMODE1"sv, "TOTRST1"sv}},
    {"Totalizer2Assigned"sv, {"TOTSUM2"sv, "TOTOVERFLOW2"sv, "TOTUNITVOL2"sv, "TOTMODE2"sv, "TOTRST2"sv}},
    {"AnyTotalizerAssigned"sv, {"TOTALLRST"sv, "TOTALLFAILSAFEMODE"sv}},
};

// Fixture that asks the data model itself through ComputeVarValidity, so each result passes the
// router the host would use. It does not call the evaluator directly.
class ValidityTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, model before host, so both exist before the host
    // registers every item of the model here.
    ValidityTest() { host.Register(*model); }

    // ComputeVarValidity through the router, traced.
    refhost::TracedRun Validity(const std::string& name, bool& result) {
        // The same object is handed both to the trace and to the call, so the traced lines record
        // what the rule did through it.
        auto obj = host.Find<host::IDevVariable>(name, host::kKindVariable);
        std::string argument = name;
        // RunTraced runs the lambda and returns the recorded lines and any error. The tests read
        // both: lines to check which variables a rule looked up, error to stop on a failed run.
        return host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            // The answer goes out through the reference. Callers preset it to the opposite of the
            // answer they expect, so a run that never assigns it fails the comparison.
            result = model->ComputeVarValidity(host.Kernel(), host.ComponentModel(), argument, obj);
        });
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
};

// Matches the lookup the trace records for a variable taken by name, including the exact second
// argument. For STATEINPASSIGN it searches every line for IItemReference.Init("STATEINPASSIGN",
// 0); any other spelling of the call counts as unread.
bool Reads(const refhost::TracedRun& run, std::string_view variable) {
    const std::string init = "IItemReference.Init(\"" + std::string(variable) + "\", 0)";
    for (const auto& line : run.lines) {
        if (line.find(init) != std::string::npos) return true;
    }
    return false;
}

// One current value to set on the freshly reset host before a case runs.
struct Setting {
    std::string name;
    host::Variant value;
};

// One rule evaluation: the variable asked about, the values that differ from the profile, and the
// answer expected.
struct ValidityCase {
    std::string variable;
    std::vector<Setting> values;
    bool valid;
    std::vector<std::string> unread;  // variables the rule must not read here
};

// Narrows to a 16-bit integer; every number the cases use, up to 255, fits without change.
host::Variant I(int v) { return host::Variant::I2(static_cast<std::int16_t>(v)); }

TEST_F(ValidityTest, RulesAtTheirEdges) {
    // Null and empty are kept apart on purpose. By the cases below, HMISTATELOCKING empty gives
    // the same false as 0, while null gives true through the negated rule.
    const host::Variant null = host::Variant::Null();
    const host::Variant empty = host::Variant::Empty();
    // Worked example: FREQOUTPASSIGN with HWBLOCKTABLEENTRY2 at 255 fails its guard and stays
    // invalid without reading PULSEFREQOUTPOPERATIONMODE. With 68 the guard passes, and mode 1
    // makes it valid.
    const ValidityCase cases[] = {
        // A guard that fails leaves the rule's own variables unread.
        {"FREQOUTPASSIGN", {{"HWBLOCKTABLEENTRY2", I(255)}, {"PULSEFREQOUTPOPERATIONMODE", I(1)}}, false,
         {"PULSEFREQOUTPOPERATIONMODE"}},
        {"FREQOUTPASSIGN", {{"HWBLOCKTABLEENTRY2", I(68)}, {"PULSEFREQOUTPOPERATIONMODE", I(1)}}, true, {}},
        {"FREQOUTPASSIGN", {{"HWBLOCKTABLEENTRY2", null}}, false, {"PULSEFREQOUTPOPERATIONMODE"}},
        {"PULSEOUTPSIMVAL",
         {{"HWBLOCKTABLEENTRY2", I(68)}, {"VERSIONINFOIOSWREV", I(4)}, {"PULSEOUTPASSIGN", I(1)},
          {"PULSEFREQOUTPOPERATIONMODE", I(0)}, {"PULSEOUTPSIMMODE", I(1)}},
         true, {}},
        {"PULSEOUTPSIMVAL",
         {{"HWBLOCKTABLEENTRY2", I(68)}, {"VERSIONINFOIOSWREV", I(4)}, {"PULSEOUTPASSIGN", I(1)},
          {"PULSEFREQOUTPOPERATIONMODE", I(0)}, {"PULSEOUTPSIMMODE", I(2)}},
         false, {}},
        {"PULSEOUTPSIMVAL",
         {{"HWBLOCKTABLEENTRY2", I(68)}, {"VERSIONINFOIOSWREV", I(3)}, {"PULSEOUTPASSIGN", I(1)},
          {"PULSEFREQOUTPOPERATIONMODE", I(0)}, {"PULSEOUTPSIMMODE", I(1)}},
         false, {}},
        {"STATEINPSIM", {{"HWBLOCKTABLEENTRY4", I(76)}, {"STATEINPASSIGN", I(3)}}, false, {}},
        {"STATEINPSIM", {{"HWBLOCKTABLEENTRY4", I(76)}, {"STATEINPASSIGN", I(1)}}, true, {}},
        {"STATEINPSIM", {{"HWBLOCKTABLEENTRY4", I(76)}, {"STATEINPASSIGN", I(7)}}, true, {}},
        {"STATEINPSIM", {{"HWBLOCKTABLEENTRY4", I(255)}, {"STATEINPASSIGN", I(1)}}, false, {"STATEINPASSIGN"}},
        {"STATERELOUTPVALOFF", {{"HWBLOCKTABLEENTRY3", I(72)}, {"STATERELOUTPASSIGN", I(8)}}, true, {}},
        {"STATERELOUTPVALOFF", {{"HWBLOCKTABLEENTRY3", I(72)}, {"STATERELOUTPASSIGN", I(6)}}, false, {}},
        {"STATERELOUTPVALON", {{"HWBLOCKTABLEENTRY3", I(72)}, {"STATERELOUTPASSIGN", I(6)}}, true, {}},
        {"STATERELOUTPVALON", {{"HWBLOCKTABLEENTRY3", I(72)}, {"STATERELOUTPASSIGN", I(7)}}, false, {}},
        // The one negated rule: a null access level counts as not locked.
        {"HMIPRIVATECODE", {{"HMISTATELOCKING", I(0)}}, false, {}},
        {"HMIPRIVATECODE", {{"HMISTATELOCKING", I(1)}}, true, {}},
        {"HMIPRIVATECODE", {{"HMISTATELOCKING", I(3)}}, true, {}},
        {"HMIPRIVATECODE", {{"HMISTATELOCKING", null}}, true, {}},
        {"HMIPRIVATECODE", {{"HMISTATELOCKING", empty}}, false, {}},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I(0)}, {"upload_started", I(1)}}, true, {}},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I(2)}, {"upload_started", I(0)}}, true, {}},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I(3)}, {"upload_started", I(0)}}, false, {}},
        {"TOTSUMINVENT1", {{"HMISTATELOCKING", I(3)}, {"upload_started", I(0)}}, true, {}},
        {"TOTSUMINVENT1", {{"HMISTATELOCKING", I(1)}, {"upload_started", null}}, false, {}},
        {"HMIFORMAT", {{"HMIASSIGNLINE", I(3)}, {"HMIASSIGNLINE2", I(0)}}, true, {}},
        {"HMIFORMAT", {{"HMIASSIGNLINE", I(4)}, {"HMIASSIGNLINE2", I(4)}}, false, {}},
        {"HMIFORMAT", {{"HMIASSIGNLINE", I(0)}, {"HMIASSIGNLINE2", I(29)}}, true, {}},
        {"HMIFORMAT", {{"HMIASSIGNLINE", I(7)}, {"HMIASSIGNLINE2", I(5)}}, false, {}},
        // An empty value counts as 0; a null one makes the comparison null.
        {"CURROUTPSPAN", {{"CURROUTPASSIGN", empty}}, false, {}},
        {"CURROUTPSPAN", {{"CURROUTPASSIGN", null}}, false, {}},
        {"CURROUTPSPAN", {{"CURROUTPASSIGN", I(1)}}, true, {}},
        {"CURROUTPADJSEL", {{"CURROUTPASSIGN", I(1)}, {"HMISTATELOCKING", null}, {"upload_started", I(1)}}, true, {}},
        {"CURROUTPADJSEL", {{"CURROUTPASSIGN", I(1)}, {"HMISTATELOCKING", null}, {"upload_started", I(0)}}, false, {}},
        {"TOTALLRST", {{"TOTASSIGN1", I(0)}, {"TOTASSIGN2", I(1)}}, true, {}},
        {"TOTALLRST", {{"TOTASSIGN1", null}, {"TOTASSIGN2", I(0)}}, false, {}},
        {"SENSPARANOMINALDIAMETERINCH", {{"SYSUNITNOMINALDIAMETER", I(1)}}, true, {}},
        {"SENSPARANOMINALDIAMETERMM", {{"SYSUNITNOMINALDIAMETER", host::Variant::Str("0")}}, false, {}},
    };
    // All cases share one test, so each starts from the profile again.
    for (const auto& c : cases) {
        // Without this reset, values set by an earlier case would stay and change later answers.
        // Any name a case does not set keeps the profile's value.
        host.ResetValues();
        for (const auto& [name, value] : c.values) host.SetValue(name, value);
        // Preset to the wrong answer, so an evaluation that never writes the result cannot pass by
        // accident.
        bool valid = !c.valid;
        auto run = Validity(c.variable, valid);
        // ASSERT ends the whole test at the first run that errors, since later cases would only
        // repeat the failure.
        ASSERT_FALSE(run.error) << c.variable << ": " << run.Text();
        EXPECT_EQ(valid, c.valid) << c.variable << "\n" << run.Text();
        // True first, then the tested result.
        EXPECT_EQ(run.lines.front(), "#3 IDevVariable.Validity = True") << c.variable;
        // Only the failing-guard cases list names here. For them, any lookup of the rule's inner
        // variable counts as a failure.
        for (const auto& unread : c.unread) EXPECT_FALSE(Reads(run, unread)) << c.variable << " read " << unread;
    }
}

// A variable without a rule answers the flag the host set, reading it only.
TEST_F(ValidityTest, WithoutARuleTheHostsFlagStands) {
    // Both flag values are tried, so a variable that ignored the host's flag and always answered
    // one value fails in one of the passes.
    for (bool flag : {true, false}) {
        for (auto name : kWithoutRule) {
            // Looked up as the concrete reference-host type to reach its state and set the flag
            // directly, bypassing any rule.
            auto obj = host.Find<refhost::DevVariable>(std::string(name), host::kKindVariable);
            obj->state().validity = flag;
            bool valid = !flag;
            auto run = Validity(std::string(name), valid);
            EXPECT_EQ(valid, flag) << name;
            // The whole trace must be this single getter line. Any other lookup or call during
            // evaluation makes the texts differ.
            EXPECT_EQ(run.Text(), std::string("#3 IDevVariable.Validity -> ") + (flag ? "True" : "False") + "\n")
                << name;
        }
    }
}

// The variables the rule of `use` tests.
std::set<std::string_view> RuleReads(const RuleUse& use) {
    // Returns an empty set if no catalogue row carries the rule's first variable.
    std::set<std::string_view> names;
    for (const auto& row : kVariables) {
        if (row.name != use.variables.front()) continue;
        // The guard and the test together make up all the variables a rule can depend on.
        for (const auto* condition : {&row.validity.guard, &row.validity.test}) {
            for (const auto& node : condition->nodes()) {
                // Nodes with an empty variable name are skipped; only named variables are
                // collected. The views point into the catalogue rows, not into local storage.
                if (!node.variable.empty()) names.insert(node.variable);
            }
        }
    }
    return names;
}

// True as soon as one changed name is among those the rule reads. A state with no changes gives
// false.
bool ChangesAnyOf(const test_support::DeviceState& state, const std::set<std::string_view>& names) {
    for (const auto& [name, value] : state.changes) {
        if (names.contains(name)) return true;
    }
    return false;
}

// The interlock table through ComputeVarValidity, over every device state of the
// sweeps: every variable is in the table once; the variables of one rule are
// valid together, and each rule is met in some state and not in another; the
// always-valid ones are valid in every state.
TEST_F(ValidityTest, InterlockTableOverTheDeviceStates) {
    // Counts every name across the three lists to check they partition the catalogue.
    std::map<std::string_view, int> listed;
    for (auto name : kWithoutRule) ++listed[name];
    for (auto name : kAlwaysValid) ++listed[name];
    for (const auto& use : kConditional) {
        for (auto name : use.variables) ++listed[name];
    }
    // A name that is not in the catalogue raises the map's size above the catalogue's. A catalogue
    // row named in no list shows up below as a count of 0.
    EXPECT_EQ(listed.size(), kVariables.size());
    // A count of 2 means a variable sits in two lists, or twice in one.
    for (const auto& row : kVariables) EXPECT_EQ(listed[row.name], 1) << row.name;

    // Unlike the edge-case loop, an errored run here is reported but does not stop the sweep. Its
    // false answer is still used.
    const auto valid = [&](std::string_view name) {
        bool result = false;
        auto run = Validity(std::string(name), result);
        EXPECT_FALSE(run.error) << name << ": " << run.Text();
        return result;
    };
    // Collects each rule's answers as a set of bools. A rule met in one state and not in another
    // ends up with both values.
    std::map<std::string_view, std::set<bool>> outcomes;  // by rule
    for (const auto& state : test_support::DeviceStates()) {
        SCOPED_TRACE("device state: " + state.name);
        // Each state is applied as changes over a freshly reset profile, never on top of the
        // previous state.
        host.ResetValues();
        for (const auto& [name, value] : state.changes) host.SetValue(name, value);
        // Checked in every state, including ones that change nothing any rule reads.
        for (auto name : kAlwaysValid) EXPECT_TRUE(valid(name)) << name;
        for (const auto& use : kConditional) {
            // A state that changes nothing the rule reads repeats the profile's answer.
            if (!state.changes.empty() && !ChangesAnyOf(state, RuleReads(use))) continue;
            // The first variable's answer is the reference for the rule. It is recorded as the
            // rule's outcome for this state.
            const bool first = valid(use.variables.front());
            outcomes[use.rule].insert(first);
            for (auto name : use.variables) {
                // The rule's variables must all agree. A variable tied to the wrong rule in the
                // catalogue would differ here in some state.
                EXPECT_EQ(valid(name), first) << name << " and " << use.variables.front() << " share " << use.rule;
            }
        }
    }
    // Each rule needs both answers over the sweep. States skipped because they touch nothing the
    // rule reads add nothing, so the profile must supply one side or a state must supply it.
    for (const auto& use : kConditional) {
        EXPECT_EQ(outcomes[use.rule].size(), 2u) << use.rule << " gives one answer in every state";
    }
}

}  // namespace
}  // namespace veltra::variables
