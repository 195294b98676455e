// The sensor, version, communication, auxiliary and component variables: the
// host calls of an index variable and of the device status header, the
// nominal-diameter lists at each access level, the handling that depends on the
// access level or on communication, entries added out of ascending order, and
// every row against device profiles that flip what the rows test.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "support/variable_host.hpp"
#include "variables/catalogue/sensor_version_auxiliary.hpp"
#include "variables/evaluator.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using host::Variant;
using test_support::EntryTextOf;
using test_support::EntryValues;
using test_support::HelpOf;
using test_support::LabelOf;
using test_support::ReadsVariable;
using test_support::Values;
using variables::catalogue::kSensorVersionAuxiliaryVariables;

const std::vector<std::string> kParameterArrays = {"arrVarParams1SubIdx1", "arrVarParams1SubIdx2",
                                                   "arrVarParams1SubIdx3", "arrVarParams1SubIdx4"};

// A registered component model with the device profile. The four parameter
// arrays are computed first, as a host does before it computes variables, so
// the index variables find their elements.
class Device : public test_support::VariableHost {
public:
    Device() {
        for (const auto& array : kParameterArrays) ComputeArray(array);
    }

    void ComputeArray(std::string name) {
        auto obj = host.Find<host::IDevArray>(name, host::kKindArray);
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            model->ComputeArrayAttrs(host.Kernel(), host.ComponentModel(), name, obj);
        });
        if (run.error) throw std::runtime_error("array " + name + " did not compute: " + run.Text());
    }
};

// The values one evaluation attached, in order, with "?" where the access level
// was read between them (only reads after the type kind was set count, so the
// handling step's read is left out).
std::vector<std::string> EntriesAndAccessReads(const refhost::TracedRun& run) {
    std::vector<std::string> events;
    bool inEntries = false;
    const std::string attach = "IVariableType.EnumValue(";
    for (const auto& line : run.lines) {
        if (line.find("IVariableType.Kind = 4") != std::string::npos) inEntries = true;
        if (!inEntries) continue;
        if (line.find("IItemReference.Init(\"HMISTATELOCKING\", 0)") != std::string::npos)
            events.push_back("?");
        const auto at = line.find(attach);
        if (at != std::string::npos && line.find(") = #") != std::string::npos) {
            const auto from = at + attach.size();
            events.push_back(line.substr(from, line.find(')', from) - from));
        }
    }
    return events;
}

std::string Describe(const Values& settings) {
    std::string text;
    for (const auto& [name, value] : settings) text += name + "=" + refhost::VariantJson(value).dump() + " ";
    return text;
}

// The class step of a variable with one class code: every code cleared, then its own set.
Lines ClassesResetThenSet(int code) {
    Lines lines = {"#3 IDevVariable.Classes -> #4"};
    for (int c = 0; c <= 12; ++c)
        lines.push_back("#4 IVariableClassSet.Item(" + std::to_string(c) + ") = False");
    lines.push_back("#3 IDevVariable.Classes -> #4");
    lines.push_back("#4 IVariableClassSet.Item(" + std::to_string(code) + ") = True");
    return lines;
}

Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ---- golden traces ------------------------------------------------------------------

// Classes, label, then the index type: kind and size, the array looked up and
// attached, a new value list, and one index per element of the array, read
// back from the descriptor each time.
TEST(SensorVersionAuxiliaryTrace, IndexVariableListsTheIndicesOfItsArray) {
    Device device;
    auto run = device.Compute("varIdx12");
    const Lines afterClasses = {
        "#3 IDevVariable.Label = \"" + LabelOf("varIdx12") + "\"",
        "#3 IDevVariable.Type -> #5",
        "#5 IVariableType.Kind = 6",
        "#3 IDevVariable.Type -> #5",
        "#5 IVariableType.Size = 2",
        "new IItemReference #6",
        "#6 IItemReference.Init(\"arrVarParams1SubIdx2\", 8)",
        "#1 IKernel.GetArray(#6) -> #7",
        "#3 IDevVariable.Type -> #5",
        "#7 IDevArray.Item -> #8",
        "#8 IDevItem.Array -> #7",
        "#5 IVariableType.IndexedArray = #7",
        "#3 IDevVariable.Type -> #5",
        "new IValueList #9",
        "#5 IVariableType.IndexValues = #9",
        "#3 IDevVariable.Type -> #5",
        "#5 IVariableType.IndexedArray -> #7",
        "#7 IDevArray.Elements -> #10",
        "#10 IArrayElementList.Count -> 1",
        "#10 IArrayElementList.Item(1) -> #11",
        "#11 IArrayElement.Index -> 2",
        "#3 IDevVariable.Type -> #5",
        "#5 IVariableType.IndexValues -> #9",
        "#9 IValueList.Add(I2(2))",
    };
    const Lines expected = Concat(ClassesResetThenSet(12), afterClasses);
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);

    const json type = device.Json("varIdx12")["type"];
    EXPECT_EQ(type["kind"], 6);
    EXPECT_EQ(type["size"], 2);
    EXPECT_EQ(type["indexedArray"], (json{{"name", "arrVarParams1SubIdx2"}, {"kind", 8}}));
    EXPECT_EQ(type["indexValues"], json::array({2}));
}

// With no communication yet and header_state 0 the header may only be written:
// the communication status is read, then header_state, then only the write
// flag is granted. No validity step, no unit.
TEST(SensorVersionAuxiliaryTrace, HeaderStatusBeforeAnyCommunicationIsWriteOnly) {
    Device device;
    device.Set({{"__ZEMO__LASTCOMMUNICATIONSTATUS", Variant::I2(0)}, {"header_state", Variant::I2(0)}});
    auto run = device.Compute("header_status");
    const Lines afterClasses = {
        "#3 IDevVariable.Label = \"" + LabelOf("header_status") + "\"",
        "#3 IDevVariable.Handling(0) = False",
        "#3 IDevVariable.Handling(1) = False",
        "new IItemReference #5",
        "#5 IItemReference.Init(\"__ZEMO__LASTCOMMUNICATIONSTATUS\", 0)",
        "#1 IKernel.GetVariable(#5) -> #6",
        "#6 IDevVariable.Value -> I2(0)",
        "new IItemReference #7",
        "#7 IItemReference.Init(\"header_state\", 0)",
        "#1 IKernel.GetVariable(#7) -> #8",
        "#8 IDevVariable.Value -> I2(0)",
        "#3 IDevVariable.Handling(0) = True",
        "#3 IDevVariable.Type -> #9",
        "#9 IVariableType.Kind = 4",
        "#3 IDevVariable.Type -> #9",
        "#9 IVariableType.Size = 1",
        "#3 IDevVariable.Type -> #9",
        "#9 IVariableType.MaxEnumValue = 1",
        "new IEnumValue #10",
        "#10 IEnumValue.Value = 0",
        "#10 IEnumValue.Description = \"" + EntryTextOf("header_status", 0) + "\"",
        "#10 IEnumValue.Help = \"\"",
        "#3 IDevVariable.Type -> #9",
        "#9 IVariableType.EnumValue(0) = #10",
        "new IEnumValue #11",
        "#11 IEnumValue.Value = 1",
        "#11 IEnumValue.Description = \"" + EntryTextOf("header_status", 1) + "\"",
        "#11 IEnumValue.Help = \"\"",
        "#3 IDevVariable.Type -> #9",
        "#9 IVariableType.EnumValue(1) = #11",
    };
    const Lines expected = Concat(ClassesResetThenSet(12), afterClasses);
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(device.Json("header_status")["handling"], (json{{"read", false}, {"write", true}}));
}

// ---- the header's handling ------------------------------------------------------------

struct HeaderCase {
    Variant lastCommunication;
    Variant headerState;
    bool read;
    bool write;
    bool readsHeaderState;
};

TEST(SensorVersionAuxiliary, HeaderStatusHandlingFollowsCommunicationAndHeaderState) {
    const std::vector<HeaderCase> cases = {
        // communicating: read and write, header_state not looked at
        {Variant::I2(1), Variant::I2(0), true, true, false},
        {Variant::I2(-3), Variant::I2(1), true, true, false},
        // not yet: write only while header_state is 0, read only otherwise
        {Variant::I2(0), Variant::I2(0), false, true, true},
        {Variant::I2(0), Variant::I2(1), true, false, true},
        // no status at all counts as 0; an unknown status does not count as communicating
        {Variant::Empty(), Variant::Empty(), false, true, true},
        {Variant::Null(), Variant::I2(0), false, true, true},
        {Variant::Str("1"), Variant::I2(0), false, true, true},
        // an unknown header state is not 0
        {Variant::I2(0), Variant::Null(), true, false, true},
        {Variant::I2(0), Variant::Str("0"), true, false, true},
    };
    for (const auto& c : cases) {
        Device device;
        const Values settings = {{"__ZEMO__LASTCOMMUNICATIONSTATUS", c.lastCommunication},
                                   {"header_state", c.headerState}};
        device.Set(settings);
        auto run = device.Compute("header_status");
        ASSERT_FALSE(run.error) << Describe(settings) << run.Text();
        EXPECT_EQ(device.Json("header_status")["handling"], (json{{"read", c.read}, {"write", c.write}}))
            << Describe(settings);
        EXPECT_EQ(ReadsVariable(run, "header_state"), c.readsHeaderState) << Describe(settings);
    }
}

// ---- nominal diameters ------------------------------------------------------------------

const std::set<int> kAdministratorOnlyDiameters = {0, 2, 3, 5, 7, 9, 32, 37};

// Each administrator-only value tests the access level right before it; the
// others are always offered.
std::vector<std::string> ExpectedDiameterEntries(bool administrator) {
    std::vector<std::string> events;
    for (int value = 0; value <= 43; ++value) {
        const bool conditional = kAdministratorOnlyDiameters.count(value) != 0;
        if (conditional) events.push_back("?");
        if (!conditional || administrator) events.push_back(std::to_string(value));
    }
    return events;
}

struct AccessCase {
    Variant level;
    bool administrator;  // offers all 44 diameters
    bool service;        // may write under the rule S
};

TEST(SensorVersionAuxiliary, NominalDiameterListsDependOnTheAccessLevel) {
    const std::vector<AccessCase> cases = {
        {Variant::I2(0), false, false},  {Variant::I2(1), false, false},    {Variant::I2(2), false, true},
        {Variant::I2(3), true, true},    {Variant::I4(3), true, true},      {Variant::R8(3.0), true, true},
        {Variant::Null(), false, false}, {Variant::Str("3"), false, false}, {Variant::I2(4), false, false},
    };
    for (std::string name : {"SENSPARANOMINALDIAMETERMM", "SENSPARANOMINALDIAMETERINCH"}) {
        for (const auto& c : cases) {
            Device device;
            const Values settings = {{"HMISTATELOCKING", c.level}};
            device.Set(settings);
            auto run = device.Compute(name);
            ASSERT_FALSE(run.error) << name << " " << Describe(settings) << run.Text();
            EXPECT_EQ(EntriesAndAccessReads(run), ExpectedDiameterEntries(c.administrator))
                << name << " " << Describe(settings);

            const json variable = device.Json(name);
            EXPECT_EQ(variable["type"]["enum"].size(), c.administrator ? 44u : 36u)
                << name << Describe(settings);
            EXPECT_EQ(variable["type"]["maxEnumValue"], 43) << name << Describe(settings);
            EXPECT_EQ(variable["handling"], (json{{"read", true}, {"write", c.service}}))
                << name << Describe(settings);
        }
    }
}

TEST(SensorVersionAuxiliary, NominalDiameterTextsCarryAnInchSign) {
    Device device;
    device.Set({{"HMISTATELOCKING", Variant::I2(3)}});
    device.Compute("SENSPARANOMINALDIAMETERMM");
    device.Compute("SENSPARANOMINALDIAMETERINCH");
    const json millimetres = device.Json("SENSPARANOMINALDIAMETERMM")["type"]["enum"];
    const json inches = device.Json("SENSPARANOMINALDIAMETERINCH")["type"]["enum"];
    EXPECT_EQ(millimetres[3]["description"], "|en|DN3.5");
    EXPECT_EQ(millimetres[28]["description"], "|en|30\"");
    EXPECT_EQ(millimetres[43]["description"], "|en|78\"");
    EXPECT_EQ(inches[0]["description"], "|en|1/24\"");
    EXPECT_EQ(inches[11]["description"], "|en|DN32");
    EXPECT_EQ(inches[14]["description"], "|en|2 1/2\"");
    // Two entries share a text: the administrator's 32 and the customer's 33.
    EXPECT_EQ(inches[32]["description"], "|en|42\"");
    EXPECT_EQ(inches[33]["description"], "|en|42\"");
    for (const auto& entry : inches) EXPECT_EQ(entry["help"], "");
}

// ---- handling by access level ---------------------------------------------------------------

struct WriteCase {
    std::string name;
    std::vector<bool> writableAt;  // at access levels 0, 1, 2, 3
};

TEST(SensorVersionAuxiliary, WriteAccessFollowsTheAccessLevel) {
    const std::vector<WriteCase> cases = {
        // service: 2 or 3
        {"SENSPARACALFACTORPOSITIVE", {false, false, true, true}},
        {"SENSPARACALFACTORNEGATIVE", {false, false, true, true}},
        {"SENSPARAZEROPOINT", {false, false, true, true}},
        {"SENSPARAMEASURINGPERIOD", {false, false, true, true}},
        {"SENSPARASHOT", {false, false, true, true}},
        {"SENSPARAEPD", {false, false, true, true}},
        // service only: 2, not the administrator
        {"SENSPARAPOLARITYECC", {false, false, true, false}},
        // unlocked: any level above 0
        {"ALARMSELECTCODEDUMMY", {false, true, true, true}},
        {"COMMHARTBUSADDRESS", {false, true, true, true}},
        {"VERSIONINFOSETSWOPTION", {false, true, true, true}},
        {"VERSIONINFOREMOVESWOPTION", {false, true, true, true}},
        // read only whatever the level
        {"SENSPARAREALDIAMETER", {false, false, false, false}},
        {"VERSIONINFOFCHIPECC", {false, false, false, false}},
        {"__ZEMO__PatchRev", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        for (int level = 0; level <= 3; ++level) {
            Device device;
            device.Set({{"HMISTATELOCKING", Variant::I2(static_cast<std::int16_t>(level))}});
            auto run = device.Compute(c.name);
            ASSERT_FALSE(run.error) << c.name << run.Text();
            EXPECT_EQ(device.Json(c.name)["handling"],
                      (json{{"read", true}, {"write", static_cast<bool>(c.writableAt[level])}}))
                << c.name << " at access level " << level;
        }
        // An access level the host cannot tell grants nothing beyond reading.
        for (const Variant& unknown : {Variant::Null(), Variant::Str("2")}) {
            Device device;
            device.Set({{"HMISTATELOCKING", unknown}});
            ASSERT_FALSE(device.Compute(c.name).error) << c.name;
            EXPECT_EQ(device.Json(c.name)["handling"], (json{{"read", true}, {"write", false}})) << c.name;
        }
    }
}

// ---- validity -------------------------------------------------------------------------------

struct ValidityCase {
    std::string name;
    Values settings;
    bool valid;
};

TEST(SensorVersionAuxiliary, ValidityFollowsUnitAccessAndOptions) {
    const auto I2 = [](int v) { return Variant::I2(static_cast<std::int16_t>(v)); };
    const std::vector<ValidityCase> cases = {
        // one nominal diameter per unit
        {"SENSPARANOMINALDIAMETERMM", {{"SYSUNITNOMINALDIAMETER", I2(0)}}, true},
        {"SENSPARANOMINALDIAMETERMM", {{"SYSUNITNOMINALDIAMETER", I2(1)}}, false},
        {"SENSPARANOMINALDIAMETERMM", {{"SYSUNITNOMINALDIAMETER", Variant::Null()}}, false},
        {"SENSPARANOMINALDIAMETERINCH", {{"SYSUNITNOMINALDIAMETER", I2(1)}}, true},
        {"SENSPARANOMINALDIAMETERINCH", {{"SYSUNITNOMINALDIAMETER", I2(0)}}, false},
        {"SENSPARANOMINALDIAMETERINCH", {{"SYSUNITNOMINALDIAMETER", Variant::Str("1")}}, false},
        // the actual diameter at service access or during an upload, not at administrator access
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I2(2)}, {"upload_started", I2(0)}}, true},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I2(3)}, {"upload_started", I2(0)}}, false},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I2(0)}, {"upload_started", I2(1)}}, true},
        {"SENSPARAREALDIAMETER", {{"HMISTATELOCKING", I2(3)}, {"upload_started", I2(1)}}, true},
        // identifications and test points at service or administrator access, or during an upload
        {"VERSIONINFOAMPHWID", {{"HMISTATELOCKING", I2(1)}, {"upload_started", I2(0)}}, false},
        {"VERSIONINFOAMPHWID", {{"HMISTATELOCKING", I2(2)}, {"upload_started", I2(0)}}, true},
        {"VERSIONINFOAMPHWID", {{"HMISTATELOCKING", I2(3)}, {"upload_started", I2(0)}}, true},
        {"SERVICETSTACTELECTRODE2", {{"HMISTATELOCKING", I2(0)}, {"upload_started", I2(1)}}, true},
        {"SERVICETSTACTELECTRODE2", {{"HMISTATELOCKING", I2(0)}, {"upload_started", I2(0)}}, false},
        // software options at administrator access only
        {"VERSIONINFOSETSWOPTION", {{"HMISTATELOCKING", I2(3)}}, true},
        {"VERSIONINFOSETSWOPTION", {{"HMISTATELOCKING", I2(2)}}, false},
        {"VERSIONINFOFCHIPECC", {{"HMISTATELOCKING", I2(3)}}, true},
        {"VERSIONINFOFCHIPECC", {{"HMISTATELOCKING", I2(1)}}, false},
        // the cleaning polarity while cleaning is fitted and on
        {"SENSPARAPOLARITYECC", {{"VERSIONINFOFCHIPECC", I2(1)}, {"PROCPARAECC", I2(2)}}, true},
        {"SENSPARAPOLARITYECC", {{"VERSIONINFOFCHIPECC", I2(0)}, {"PROCPARAECC", I2(2)}}, false},
        {"SENSPARAPOLARITYECC", {{"VERSIONINFOFCHIPECC", I2(1)}, {"PROCPARAECC", I2(0)}}, false},
        // service1 in pulse mode of a fitted pulse and frequency output
        {"service1", {{"HWBLOCKTABLEENTRY2", I2(68)}, {"PULSEFREQOUTPOPERATIONMODE", I2(0)}}, true},
        {"service1", {{"HWBLOCKTABLEENTRY2", I2(68)}, {"PULSEFREQOUTPOPERATIONMODE", I2(1)}}, false},
        {"service1", {{"HWBLOCKTABLEENTRY2", I2(255)}, {"PULSEFREQOUTPOPERATIONMODE", I2(0)}}, false},
        // always valid
        {"COMMHARTPROTOCOL", {{"HMISTATELOCKING", Variant::Null()}}, true},
    };
    for (const auto& c : cases) {
        Device device;
        device.Set(c.settings);
        auto run = device.Compute(c.name);
        ASSERT_FALSE(run.error) << c.name << run.Text();
        EXPECT_EQ(device.Json(c.name)["validity"], c.valid) << c.name << " " << Describe(c.settings);
    }
}

TEST(SensorVersionAuxiliary, Service1DoesNotLookAtTheModeOfAnAbsentOutput) {
    Device device;
    device.Set({{"HWBLOCKTABLEENTRY2", Variant::I2(255)}});
    auto run = device.Compute("service1");
    EXPECT_TRUE(ReadsVariable(run, "HWBLOCKTABLEENTRY2"));
    EXPECT_FALSE(ReadsVariable(run, "PULSEFREQOUTPOPERATIONMODE"));
}

// The auxiliary and component variables without a rule leave the validity the
// host holds.
TEST(SensorVersionAuxiliary, VariablesWithoutARuleKeepTheHostsValidity) {
    for (std::string name : {"header_state", "varIdx11", "HWBLOCKTABLEENTRY3", "__ZEMO__InterfaceVersion"}) {
        Device device;
        device.Obj(name)->Validity(false);  // untraced: no operation is running
        auto run = device.Compute(name);
        ASSERT_FALSE(run.error) << name;
        for (const auto& line : run.lines)
            EXPECT_EQ(line.find("IDevVariable.Validity"), std::string::npos) << line;
        EXPECT_EQ(device.Json(name)["validity"], false) << name;
    }
}

// ---- units ------------------------------------------------------------------------------------

TEST(SensorVersionAuxiliary, ActualDiameterTakesItsUnitFromTheDiameterUnit) {
    const std::vector<std::pair<Variant, std::string>> cases = {
        {Variant::I2(0), "|en|mm"},   {Variant::I2(1), "|en|in"}, {Variant::I2(2), ""},
        {Variant::I2(-1), ""},        {Variant::Null(), ""},      {Variant::Str("0"), ""},
        {Variant::Empty(), "|en|mm"},  // no value counts as 0
    };
    for (const auto& [selector, unit] : cases) {
        Device device;
        device.Set({{"SYSUNITNOMINALDIAMETER", selector}});
        auto run = device.Compute("SENSPARAREALDIAMETER");
        ASSERT_FALSE(run.error) << run.Text();
        EXPECT_EQ(device.Json("SENSPARAREALDIAMETER")["unit"], unit) << refhost::VariantJson(selector);
    }
}

// ---- entries and texts ------------------------------------------------------------------------

TEST(SensorVersionAuxiliary, ComponentSettingsListTheirEntriesInTheirOwnOrder) {
    struct Case {
        std::string name;
        int size;
        int largest;
        std::vector<int> values;
        bool handlingStep;
    };
    const std::vector<Case> cases = {
        {"__ZEMO__InterfaceVersion", 1, 252, {252, 0, 1}, false},
        {"__ZEMO__RefreshOnConnect", 1, 1, {1, 0}, false},
        {"__ZEMO__StaticAvailTime", 2, 3600, {0, 120, 300, 600, 1200, 1800, 3600}, false},
        {"__ZEMO__DynAvailTime", 1, 60, {0, 5, 10, 20, 30, 60}, false},
        {"__ZEMO__PatchRev", 1, 0, {0}, true},
        {"ALARMSELECTCODEDUMMY", 1, 253, {0, 1, 239, 250, 251, 252, 253}, true},
        {"dummy_unit", 1, 251, {251}, false},
    };
    for (const auto& c : cases) {
        Device device;
        auto run = device.Compute(c.name);
        ASSERT_FALSE(run.error) << c.name << run.Text();
        const json variable = device.Json(c.name);
        EXPECT_EQ(variable["type"]["kind"], 4) << c.name;
        EXPECT_EQ(variable["type"]["size"], c.size) << c.name;
        EXPECT_EQ(variable["type"]["maxEnumValue"], c.largest) << c.name;
        EXPECT_EQ(EntryValues(variable), c.values) << c.name;
        EXPECT_EQ(variable.contains("handling"), c.handlingStep) << c.name;
    }
}

TEST(SensorVersionAuxiliary, TextsReachTheHostExactly) {
    Device device;
    for (std::string name : {"__ZEMO__RefreshOnConnect", "VERSIONINFOINPOUTPTYPE", "SENSPARAPOLARITYECC"}) {
        ASSERT_FALSE(device.Compute(name).error) << name;
    }
    // Byte for byte as the rows hold them: line breaks and a trailing blank included.
    const auto entryText = [](const char* name, const json& entry) {
        return EntryTextOf(name, entry["value"].get<int>());
    };
    const json refresh = device.Json("__ZEMO__RefreshOnConnect");
    const std::string help = HelpOf("__ZEMO__RefreshOnConnect");
    ASSERT_NE(help.find("\r\n"), std::string::npos);
    EXPECT_EQ(refresh["help"], help);
    const json& refreshEntries = refresh["type"]["enum"];
    ASSERT_EQ(refreshEntries.size(), 2u);
    EXPECT_EQ(refreshEntries[0]["description"], entryText("__ZEMO__RefreshOnConnect", refreshEntries[0]));
    EXPECT_EQ(refreshEntries[1]["description"], entryText("__ZEMO__RefreshOnConnect", refreshEntries[1]));
    EXPECT_EQ(refreshEntries[1]["description"].get<std::string>().back(), ' ');

    const json ioTypes = device.Json("VERSIONINFOINPOUTPTYPE")["type"]["enum"];
    for (const std::size_t i : {5u, 9u}) {
        EXPECT_EQ(ioTypes.at(i)["description"], entryText("VERSIONINFOINPOUTPTYPE", ioTypes.at(i)));
    }

    EXPECT_EQ(device.Json("SENSPARAPOLARITYECC")["label"], LabelOf("SENSPARAPOLARITYECC"));
}

TEST(SensorVersionAuxiliary, InternalVariablesWithoutLabel) {
    for (std::string name :
         {"service1", "HMIPRIVATECODE_Backup", "HMISTATELOCKING_Backup", "upload_started"}) {
        Device device;
        auto run = device.Compute(name);
        ASSERT_FALSE(run.error) << name;
        for (const auto& line : run.lines)
            EXPECT_EQ(line.find("IDevVariable.Label"), std::string::npos) << line;
        EXPECT_FALSE(device.Json(name).contains("label")) << name;
    }
}

// ".4f" is service1's own display format; editing keeps the default.
TEST(SensorVersionAuxiliary, Service1DisplaysFourDecimalsAndEditsFreely) {
    Device device;
    ASSERT_FALSE(device.Compute("service1").error);
    const json type = device.Json("service1")["type"];
    EXPECT_EQ(type["kind"], 0);
    EXPECT_EQ(type["displayFormat"], ".4f");
    EXPECT_EQ(type["editFormat"], "%G");
    EXPECT_FALSE(type.contains("min"));
    EXPECT_FALSE(type.contains("max"));
}

// ---- index variables ----------------------------------------------------------------------------

// Each index lists the indices of its array's elements in the array's order.
TEST(SensorVersionAuxiliary, IndexVariablesListTheElementIndicesOfTheirArrays) {
    Device device;
    for (int sub = 1; sub <= 4; ++sub) {
        const std::string name = "varIdx1" + std::to_string(sub);
        const std::string array = "arrVarParams1SubIdx" + std::to_string(sub);
        ASSERT_FALSE(device.Compute(name).error) << name;

        json indices = json::array();
        const json elements =
            refhost::ItemJson(device.host.Find<refhost::DevArray>(array, host::kKindArray));
        for (const auto& element : elements["elements"]) indices.push_back(element["index"]);

        const json type = device.Json(name)["type"];
        EXPECT_EQ(type["kind"], 6) << name;
        EXPECT_EQ(type["size"], 2) << name;
        EXPECT_EQ(type["indexedArray"], (json{{"name", array}, {"kind", 8}})) << name;
        EXPECT_EQ(type["indexValues"], indices) << name;
        if (sub == 1) {
            ASSERT_EQ(indices.size(), 150u);
            EXPECT_EQ(indices[0], 618);   // not in ascending order:
            EXPECT_EQ(indices[8], 1716);  // the access code counter
            EXPECT_EQ(indices[9], 1666);  // comes before the display lines
            EXPECT_EQ(indices[149], 10139);
        } else {
            EXPECT_EQ(indices, json::array({2})) << name;
        }
    }
}

// The indices are those the array holds now: a new list each time, empty for
// an array without elements.
TEST(SensorVersionAuxiliary, IndexValuesAreCollectedAfreshEachTime) {
    Device device;
    ASSERT_FALSE(device.Compute("varIdx13").error);
    EXPECT_EQ(device.Json("varIdx13")["type"]["indexValues"], json::array({2}));

    device.host
        .Find<refhost::DevArray>("arrVarParams1SubIdx3", host::kKindArray)
        ->Elements(std::make_shared<refhost::ArrayElementList>());
    auto run = device.Compute("varIdx13");
    ASSERT_FALSE(run.error) << run.Text();
    EXPECT_EQ(device.Json("varIdx13")["type"]["indexValues"], json::array());
}

// An array the host cannot give ends the evaluation after kind and size.
TEST(SensorVersionAuxiliary, AFailingArrayLookupEndsTheIndexType) {
    Device device;
    device.host.Trace().FailNext("IKernel.GetArray", host::Error(-5, "host", "no such array"));
    auto run = device.Compute("varIdx14");
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.lines.back(), "! Error(-5, \"host\", \"no such array\")");
    const json variable = device.Json("varIdx14");
    EXPECT_EQ(variable["label"], LabelOf("varIdx14"));
    EXPECT_EQ(variable["type"]["kind"], 6);
    EXPECT_EQ(variable["type"]["size"], 2);
    EXPECT_FALSE(variable["type"].contains("indexedArray"));
    EXPECT_FALSE(variable["type"].contains("indexValues"));
}

}  // namespace
}  // namespace veltra
