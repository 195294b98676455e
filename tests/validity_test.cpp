// Validity: every variable's rule as the device's interlock table gives it, and
// the rules' behaviour at the edges: null and empty values, modules not fitted,
// guards that keep a rule's inner variables unread.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json.hpp"
#include "variables/catalogue.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables {
namespace {

using namespace std::string_view_literals;

struct RuleUse {
    const Validity* rule;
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
    {&rules::kCurrentOutputAssigned, {"CURROUTPSPAN"sv, "CURROUTPASSIGNEDVAL20MA"sv, "CURROUTPTIMECONST"sv, "CURROUTPFAILSAFEMODE"sv, "CURROUTPNOMINALCURR"sv, "CURROUTPSIMMODE"sv}},
    {&rules::kCurrentOutputSimulating, {"CURROUTPSIMVAL"sv}},
    {&rules::kCurrentOutputAdjustable, {"CURROUTPADJSEL"sv}},
    {&rules::kCurrentOutputAdjusting, {"CURROUTPADJVAL"sv}},
    {&rules::kNotLocked, {"HMIPRIVATECODE"sv}},
    {&rules::kDisplayShowsPercent, {"HMIHUNDREDPERCENTVAL"sv}},
    {&rules::kDisplayShowsFormattedValue, {"HMIFORMAT"sv}},
    {&rules::kServiceOrUpload, {"PROCPARAEPDEMPTYADJUST"sv, "PROCPARAEPDFULLADJUST"sv, "PROCPARAEPDTIME"sv, "PROCPARAOEDEMPTYADJUST"sv, "PROCPARAOEDFULLADJUST"sv, "SENSPARAREALDIAMETER"sv, "SUPERVISIONRSTFCTBLOCKFAILURE"sv, "SUPERVISIONOPERATIONHOURSSINCERESET"sv}},
    {&rules::kServiceAdministratorOrUpload, {"SERVICETSTPOINTACTUALPERIOD"sv, "SERVICETSTPOINTACTUALRISETIME"sv, "SERVICETSTACTELECTRODE1"sv, "SERVICETSTACTELECTRODE2"sv, "TOTSUMINVENT1"sv, "TOTSUMINVENT2"sv, "TOTOVERFLOWINVENT1"sv, "TOTOVERFLOWINVENT2"sv, "VERSIONINFOSENSHWREV"sv, "VERSIONINFOSENSHWID"sv, "VERSIONINFOSENSPRODID"sv, "VERSIONINFOAMPHWID"sv, "VERSIONINFOAMPSWID"sv, "VERSIONINFOAMPPRODID"sv, "VERSIONINFOINPOUTPHWID"sv, "VERSIONINFOINPOUTPSWID"sv, "VERSIONINFOINPOUTPPRODID"sv}},
    {&rules::kAdministrator, {"VERSIONINFOSETSWOPTION"sv, "VERSIONINFOREMOVESWOPTION"sv, "VERSIONINFOFCHIPECC"sv}},
    {&rules::kLowFlowCutoffAssigned, {"PROCPARALOWFLOWCUTONVAL"sv, "PROCPARALOWFLOWCUTHYST"sv}},
    {&rules::kEmptyPipeDetectionOn, {"PROCPARAEPDRESPONSETIME"sv}},
    {&rules::kElectrodeCleaningOn, {"PROCPARAECCDURATION"sv, "PROCPARAECCRECOVERY"sv, "PROCPARAECCCYCLE"sv, "SENSPARAPOLARITYECC"sv}},
    {&rules::kPulseFrequencyOutputFitted, {"PULSEFREQOUTPOPERATIONMODE"sv}},
    {&rules::kFrequencyMode, {"FREQOUTPASSIGN"sv}},
    {&rules::kFrequencyOutputAssigned, {"FREQOUTPENDFREQ"sv, "FREQOUTPENDVAL"sv, "FREQOUTPSIGNAL"sv, "FREQOUTPTIMECONST"sv, "FREQOUTPFAILSAFEMODE"sv, "FREQOUTPNOMINALVAL"sv, "FREQOUTPSIMMODE"sv}},
    {&rules::kFrequencyFailSafeLevel, {"FREQOUTPFAILSAFEVAL"sv}},
    {&rules::kFrequencyOutputSimulating, {"FREQOUTPSIMVAL"sv}},
    {&rules::kPulseMode, {"service1"sv, "PULSEOUTPASSIGN"sv}},
    {&rules::kPulseOutputAssigned, {"PULSEOUTPVAL"sv, "PULSEOUTPWIDTH"sv, "PULSEOUTPSIGNAL"sv, "PULSEOUTPFAILSAFEMODE"sv}},
    {&rules::kPulseSimulationAvailable, {"PULSEOUTPSIMMODE"sv}},
    {&rules::kPulseSimulatingCountdown, {"PULSEOUTPSIMVAL"sv}},
    {&rules::kStatusInputFitted, {"STATEINPASSIGN"sv}},
    {&rules::kStatusInputAssigned, {"STATEINPACTIVELEVEL"sv, "STATEINPMINPULSEWIDTH"sv}},
    {&rules::kStatusInputSimulatable, {"STATEINPSIM"sv}},
    {&rules::kStatusInputSimulating, {"STATEINPSIMVAL"sv}},
    {&rules::kStatusOutputFitted, {"STATERELOUTPASSIGN"sv}},
    {&rules::kStatusOutputFlowDirectionOrLimit, {"STATERELOUTPVALON"sv, "STATERELOUTPTIMECONST"sv}},
    {&rules::kStatusOutputFlowLimit, {"STATERELOUTPVALOFF"sv}},
    {&rules::kStatusOutputAssigned, {"STATERELOUTPNOMINALSTATE"sv, "STATERELOUTPSIMMODE"sv}},
    {&rules::kStatusOutputSimulating, {"STATERELOUTPSIMVAL"sv}},
    {&rules::kDiameterInMillimetres, {"SENSPARANOMINALDIAMETERMM"sv}},
    {&rules::kDiameterInInches, {"SENSPARANOMINALDIAMETERINCH"sv}},
    {&rules::kSystemErrorAssigned, {"SUPERVISIONCATEGORYSYSERROR"sv}},
    {&rules::kProcessErrorAssigned, {"SUPERVISIONCATEGORYPROCERROR"sv}},
    {&rules::kSimulatingVolumeFlow, {"SUPERVISIONSIMVAL"sv}},
    {&rules::kTotalizer1Assigned, {"TOTSUM1"sv, "TOTOVERFLOW1"sv, "TOTUNITVOL1"sv, "TOTMODE1"sv, "TOTRST1"sv}},
    {&rules::kTotalizer2Assigned, {"TOTSUM2"sv, "TOTOVERFLOW2"sv, "TOTUNITVOL2"sv, "TOTMODE2"sv, "TOTRST2"sv}},
    {&rules::kAnyTotalizerAssigned, {"TOTALLRST"sv, "TOTALLFAILSAFEMODE"sv}},
};

const VariableRow* RowOf(std::string_view name) {
    for (const auto& row : kVariables) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

bool SameRule(const Validity& a, const Validity& b) {
    return a.shape == b.shape && a.guard.nodes().data() == b.guard.nodes().data() &&
           a.guard.nodes().size() == b.guard.nodes().size() && a.test.nodes().data() == b.test.nodes().data() &&
           a.test.nodes().size() == b.test.nodes().size();
}

// The catalogue's rows and the interlock table are two records of one fact.
TEST(ValidityRuleTable, EveryVariableHasTheRuleOfTheInterlockTable) {
    std::map<std::string_view, int> seen;
    for (auto name : kWithoutRule) {
        const auto* row = RowOf(name);
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->validity.shape, Validity::Shape::None) << name;
        ++seen[name];
    }
    for (auto name : kAlwaysValid) {
        const auto* row = RowOf(name);
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->validity.shape, Validity::Shape::Always) << name;
        ++seen[name];
    }
    std::size_t conditional = 0;
    for (const auto& use : kConditional) {
        for (auto name : use.variables) {
            const auto* row = RowOf(name);
            ASSERT_TRUE(row) << name;
            EXPECT_TRUE(SameRule(row->validity, *use.rule)) << name;
            ++seen[name];
            ++conditional;
        }
    }
    EXPECT_EQ(kWithoutRule.size(), 78u);
    EXPECT_EQ(kAlwaysValid.size(), 58u);
    EXPECT_EQ(conditional, 95u);
    EXPECT_EQ(seen.size(), 231u);
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
}

class ValidityTest : public ::testing::Test {
protected:
    ValidityTest() { host.Register(*model); }

    // ComputeVarValidity through the router, traced.
    refhost::TracedRun Validity(const std::string& name, bool& result) {
        auto obj = host.Find<host::IDevVariable>(name, host::kKindVariable);
        std::string argument = name;
        return host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            result = model->ComputeVarValidity(host.Kernel(), host.ComponentModel(), argument, obj);
        });
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
};

bool Reads(const refhost::TracedRun& run, std::string_view variable) {
    const std::string init = "IItemReference.Init(\"" + std::string(variable) + "\", 0)";
    for (const auto& line : run.lines) {
        if (line.find(init) != std::string::npos) return true;
    }
    return false;
}

struct Setting {
    std::string name;
    host::Variant value;
};

struct ValidityCase {
    std::string variable;
    std::vector<Setting> values;
    bool valid;
    std::vector<std::string> unread;  // variables the rule must not read here
};

host::Variant I(int v) { return host::Variant::I2(static_cast<std::int16_t>(v)); }

TEST_F(ValidityTest, RulesAtTheirEdges) {
    const host::Variant null = host::Variant::Null();
    const host::Variant empty = host::Variant::Empty();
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
    for (const auto& c : cases) {
        host.ResetValues();
        for (const auto& [name, value] : c.values) host.SetValue(name, value);
        bool valid = !c.valid;
        auto run = Validity(c.variable, valid);
        ASSERT_FALSE(run.error) << c.variable << ": " << run.Text();
        EXPECT_EQ(valid, c.valid) << c.variable << "\n" << run.Text();
        // True first, then the tested result.
        EXPECT_EQ(run.lines.front(), "#3 IDevVariable.Validity = True") << c.variable;
        for (const auto& unread : c.unread) EXPECT_FALSE(Reads(run, unread)) << c.variable << " read " << unread;
    }
}

// A variable without a rule answers the flag the host set, reading it only.
TEST_F(ValidityTest, WithoutARuleTheHostsFlagStands) {
    for (bool flag : {true, false}) {
        for (auto name : kWithoutRule) {
            auto obj = host.Find<refhost::DevVariable>(std::string(name), host::kKindVariable);
            obj->state().validity = flag;
            bool valid = !flag;
            auto run = Validity(std::string(name), valid);
            EXPECT_EQ(valid, flag) << name;
            EXPECT_EQ(run.Text(), std::string("#3 IDevVariable.Validity -> ") + (flag ? "True" : "False") + "\n")
                << name;
        }
    }
}

// Over profiles of odd values, every variable's validity evaluator and the
// validity step of its attribute evaluator agree, and nothing fails.
TEST_F(ValidityTest, AttributeAndValidityEvaluatorsAgreeOverOddProfiles) {
    const std::vector<std::vector<Setting>> profiles = {
        {},
        {{"HMISTATELOCKING", I(3)}, {"HWBLOCKTABLEENTRY2", I(255)}, {"HWBLOCKTABLEENTRY3", I(255)},
         {"HWBLOCKTABLEENTRY4", I(255)}},
        {{"HMISTATELOCKING", host::Variant::Null()}, {"CURROUTPASSIGN", host::Variant::Null()},
         {"TOTASSIGN1", host::Variant::Empty()}, {"upload_started", host::Variant::Str("1")},
         {"PULSEFREQOUTPOPERATIONMODE", host::Variant::R8(0.5)}, {"SYSUNITNOMINALDIAMETER", I(200)}},
    };
    for (const auto& profile : profiles) {
        host.ResetValues();
        for (const auto& [name, value] : profile) host.SetValue(name, value);
        for (const auto& row : kVariables) {
            bool valid = false;
            auto run = Validity(std::string(row.name), valid);
            ASSERT_FALSE(run.error) << row.name;
            auto obj = host.Find<host::IDevVariable>(std::string(row.name), host::kKindVariable);
            std::string name(row.name);
            auto attributes = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
                model->ComputeVarAttrs(host.Kernel(), host.ComponentModel(), name, obj);
            });
            ASSERT_FALSE(attributes.error) << row.name << ": " << attributes.Text();
            EXPECT_EQ(obj->Validity(), valid) << row.name;
        }
    }
}

}  // namespace
}  // namespace veltra::variables
