// The display, access, totalizer and supervision variables: what the host
// receives for each of them, how their entries, validity, handling and units
// follow the access level, the fitted modules, the assignments and the unit
// selectors, and that every row computes cleanly whatever those hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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
#include "variables/catalogue/display_access_totalizers.hpp"
#include "variables/evaluator.hpp"

namespace veltra::variables {
namespace {

using Lines = std::vector<std::string>;
using catalogue::kDisplayAccessTotalizerVariables;
using host::Variant;
using nlohmann::json;
using test_support::EntryValues;
using test_support::I2;
using test_support::kVolumeUnitEntries;
using test_support::RowOf;
using test_support::Values;

// Finds the description of the enum entry with this value. It returns a marker text instead of
// throwing when the variable has no entries or no such value, so a failed comparison prints
// something readable.
std::string EntryText(const json& variable, int value) {
    if (!variable.contains("type") || !variable["type"].contains("enum")) return "<no entries>";
    for (const auto& entry : variable["type"]["enum"]) {
        if (entry["value"] == value) return entry["description"];
    }
    return "<no entry " + std::to_string(value) + ">";
}

bool Granted(const json& variable, const char* right) {
    // False when the handling object is missing and when the right is absent from it, because
    // value() falls back to false.
    return variable.contains("handling") && variable["handling"].value(right, false);
}
bool Writable(const json& variable) { return Granted(variable, "write"); }
bool Readable(const json& variable) { return Granted(variable, "read"); }

// The methods of an action list, none where the list was never set.
std::vector<std::string> ActionNames(const json& variable, const char* list) {
    std::vector<std::string> names;
    if (!variable.contains(list)) return names;
    for (const auto& reference : variable[list]) {
        // Every reference in an action list must be of kind 4, the kind passed to
        // IItemReference.Init in the golden trace.
        EXPECT_EQ(reference["kind"], 4);
        names.push_back(reference["name"]);
    }
    return names;
}

// Adds Fresh to the shared host fixture; Compute, Set and host come from the base class.
class DisplayAccessTotalizersTest : public test_support::VariableHostTest {
protected:
    // The variable computed into a fresh host object, so no entry of an
    // earlier computation stays on it.
    json Fresh(std::string_view name) {
        // A new object per call, so entries or handling set by an earlier computation cannot leak
        // into the snapshot. Both the run's error flag and its error list must be clear.
        host::Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
        const auto run = Compute(RowOf(name), obj);
        EXPECT_FALSE(run.error) << name << "\n" << run.Text();
        EXPECT_TRUE(run.errors.empty()) << name;
        return refhost::ItemJson(obj);
    }
};

// ---- building blocks of the expected traces --------------------------------------------

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A value read for a condition or a unit selection: a new reference, the
// variable looked up, its value read.
Lines Read(int reference, std::string_view variable, int object, std::string_view value) {
    // Every read takes a new reference number, but the caller passes the object number, because
    // repeated reads of one variable return the same object; in the language trace, #12 is
    // returned three times.
    const std::string ref = "#" + std::to_string(reference);
    return {"new IItemReference " + ref, ref + " IItemReference.Init(" + Quoted(variable) + ", 0)",
            "#1 IKernel.GetVariable(" + ref + ") -> #" + std::to_string(object),
            "#" + std::to_string(object) + " IDevVariable.Value -> " + std::string(value)};
}

// Codes 0 to 12 cleared on the class set, then the variable's own codes set.
Lines Classes(int set, std::initializer_list<int> codes) {
    // The set is looked up once to clear all 13 codes, then again before each code is set. For
    // example, Classes(6, {2, 9}) gives 1 + 13 + 2 × 2 = 18 lines.
    const std::string s = "#" + std::to_string(set);
    Lines lines = {"#3 IDevVariable.Classes -> " + s};
    for (int code = 0; code <= 12; ++code)
        lines.push_back(s + " IVariableClassSet.Item(" + std::to_string(code) + ") = False");
    for (int code : codes) {
        lines.push_back("#3 IDevVariable.Classes -> " + s);
        lines.push_back(s + " IVariableClassSet.Item(" + std::to_string(code) + ") = True");
    }
    return lines;
}

// An enumeration entry: created, filled, attached to the descriptor by its value.
Lines EnumEntry(int entry, int descriptor, int value, std::string_view description) {
    // The descriptor is fetched from the variable again for each entry, and the entry is attached
    // under its own value, not its position.
    const std::string e = "#" + std::to_string(entry);
    const std::string d = "#" + std::to_string(descriptor);
    return {"new IEnumValue " + e,
            e + " IEnumValue.Value = " + std::to_string(value),
            e + " IEnumValue.Description = " + Quoted(description),
            e + " IEnumValue.Help = \"\"",
            "#3 IDevVariable.Type -> " + d,
            d + " IVariableType.EnumValue(" + std::to_string(value) + ") = " + e};
}

// A call on the variable's current descriptor.
Lines OnType(int descriptor, std::string_view call) {
    // Two lines: fetch the current descriptor, then make the call on it.
    const std::string d = "#" + std::to_string(descriptor);
    return {"#3 IDevVariable.Type -> " + d, d + " IVariableType." + std::string(call)};
}

// Appends in order, keeping the expected trace in calling order.
void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// ---- golden traces -----------------------------------------------------------------------

// Language group 2 with display type 3 (value 4): the group is tested before
// each of its three runs of entries, the display type only inside group 2.
TEST_F(DisplayAccessTotalizersTest, GoldenTraceOfTheLanguageInGroup2WithDisplayType3) {
    // Locking 1 is set so that the handling step reads a known access level.
    Set({{"VERSIONINFOAMPLANGUAGEGROUP", I2(2)}, {"HMIDISPLAYTYPE", I2(4)}, {"HMISTATELOCKING", I2(1)}});

    // Validity is set with no read before it: this row's validity tests nothing.
    Lines expected = {"#3 IDevVariable.Validity = True"};
    Append(expected, Classes(4, {2}));
    expected.push_back(R"(#3 IDevVariable.Label = "|en|LANGUAGE|de|SPRACHE|fr|LANGUE|it|LINGUA")");
    // Both handling flags are cleared before the access level is read, then set again in the order
    // 1, 0.
    Append(expected, {"#3 IDevVariable.Handling(0) = False", "#3 IDevVariable.Handling(1) = False"});
    Append(expected, Read(5, "HMISTATELOCKING", 6, "I2(1)"));
    Append(expected, {"#3 IDevVariable.Handling(1) = True", "#3 IDevVariable.Handling(0) = True"});
    // The list is created and attached before its reference is added, the order the action-list
    // test checks for every row.
    Append(expected, {"new IItemRefList #7", "#3 IDevVariable.PostEditActions = #7", "new IItemReference #8",
                      R"(#8 IItemReference.Init("give_update_notice", 4))", "#7 IItemRefList.Add(#8, 1, 0)"});
    Append(expected, OnType(9, "Kind = 4"));
    Append(expected, OnType(9, "Size = 1"));
    // The highest value is declared before any entry, whichever entries follow.
    Append(expected, OnType(9, "MaxEnumValue = 15"));
    // English carries no condition, so no read comes before it.
    Append(expected, EnumEntry(10, 9, 0, "|en|ENGLISH"));
    // Each group test reads the variable again with a new reference, #11 and then #13, and gets
    // the same object #12.
    Append(expected, Read(11, "VERSIONINFOAMPLANGUAGEGROUP", 12, "I2(2)"));  // == 1: no
    Append(expected, Read(13, "VERSIONINFOAMPLANGUAGEGROUP", 12, "I2(2)"));  // == 2: yes
    Append(expected, EnumEntry(14, 9, 15, "|en|CZECH"));
    // The display type is read once, after CZECH, and decides the two entries that follow, 13 and
    // 14.
    Append(expected, Read(15, "HMIDISPLAYTYPE", 16, "I2(4)"));
    Append(expected, EnumEntry(17, 9, 13, "|en|POLISH"));
    Append(expected, EnumEntry(18, 9, 14, "|en|RUSSIAN"));
    Append(expected, EnumEntry(19, 9, 7, "|en|NORSK"));
    Append(expected, EnumEntry(20, 9, 8, "|en|SVENSKA"));
    Append(expected, EnumEntry(21, 9, 9, "|en|SUOMI"));
    // The third group test fails, so nothing follows it and the trace ends here.
    Append(expected, Read(22, "VERSIONINFOAMPLANGUAGEGROUP", 12, "I2(2)"));  // == 3: no

    const auto run = Compute("HMILANGUAGE");
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
}

// Totalizer 1 counting in fluid ounces: the unit starts empty, the selector is
// read once and case 10 gives "ozf"; the float gets a fresh descriptor.
TEST_F(DisplayAccessTotalizersTest, GoldenTraceOfTheTotalizer1SumInFluidOunces) {
    // Assignment 2 makes the sum valid; selector 10 is the fluid-ounce case.
    Set({{"TOTASSIGN1", I2(2)}, {"TOTUNITVOL1", I2(10)}});

    Lines expected = {"#3 IDevVariable.Validity = True"};
    // Validity is first set true, then set again after TOTASSIGN1 is read.
    Append(expected, Read(4, "TOTASSIGN1", 5, "I2(2)"));
    expected.push_back("#3 IDevVariable.Validity = True");
    Append(expected, Classes(6, {2, 9}));
    expected.push_back(R"(#3 IDevVariable.Label = "|en|SUM|de|SUMME|fr|SUM|it|SOMMA")");
    // No access level is read; only Handling(1) is set back to true.
    Append(expected, {"#3 IDevVariable.Handling(0) = False", "#3 IDevVariable.Handling(1) = False",
                      "#3 IDevVariable.Handling(1) = True"});
    // The unit is cleared before the selector is read, which is why unknown selectors in the units
    // test leave "".
    expected.push_back(R"(#3 IDevVariable.Unit = "")");
    Append(expected, Read(7, "TOTUNITVOL1", 8, "I2(10)"));
    expected.push_back(R"(#3 IDevVariable.Unit = "|en|ozf")");
    // A new type object is created and assigned, so no earlier descriptor is reused.
    Append(expected, {"new IVariableType #9", "#3 IDevVariable.Type = #9"});
    // The default %G formats are written and then overwritten by 7.6f; the limits are ±1e21.
    for (const char* call :
         {"Kind = 0", "ScalingFactor = I2(1)", R"(DisplayFormat = "%G")", R"(EditFormat = "%G")",
          "NumericOption = 0", R"(DisplayFormat = "7.6f")", R"(EditFormat = "7.6f")",
          "MinValue(0) = R8(-1e+21)", "MaxValue(0) = R8(1e+21)"}) {
        Append(expected, OnType(9, call));
    }

    const auto run = Compute("TOTSUM1");
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
}

// ---- display and operation ------------------------------------------------------------------

TEST_F(DisplayAccessTotalizersTest, LanguagesFollowTheLanguageGroupAndTheDisplayType) {
    struct Case {
        Variant group;
        int displayType;
        std::vector<int> values;
    };
    // Group 2 with display type 4 adds 13 and 14; with type 1 those two drop out. Group 1 gives
    // 1–5 and 12, group 3 gives 10 and 11, and null, empty and 0 leave English alone.
    const Case cases[] = {
        {I2(2), 4, {0, 15, 13, 14, 7, 8, 9}}, {I2(2), 1, {0, 15, 7, 8, 9}}, {I2(0), 4, {0}},
        {I2(1), 4, {0, 1, 2, 3, 4, 5, 12}},   {I2(3), 4, {0, 10, 11}},      {Variant::Null(), 4, {0}},
        {Variant::Empty(), 4, {0}},
    };
    for (const auto& c : cases) {
        Set({{"VERSIONINFOAMPLANGUAGEGROUP", c.group}, {"HMIDISPLAYTYPE", I2(c.displayType)}});
        json language = Fresh("HMILANGUAGE");
        EXPECT_EQ(EntryValues(language), c.values)
            << refhost::VariantJson(c.group) << " type " << c.displayType;
        // The highest value stays 15 whatever entries are present.
        EXPECT_EQ(language["type"]["maxEnumValue"], 15);
    }

    // The display type is looked at only inside group 2.
    Set({{"VERSIONINFOAMPLANGUAGEGROUP", I2(1)}});
    // In group 1, no trace line may name the display type, so it is never read.
    for (const auto& line : Compute("HMILANGUAGE").lines)
        EXPECT_EQ(line.find("HMIDISPLAYTYPE"), std::string::npos);
}

// A display line can show a totalizer only while it counts.
TEST_F(DisplayAccessTotalizersTest, DisplayLinesOfferTheTotalizersThatCount) {
    struct Case {
        int totalizer1;
        int totalizer2;
        std::vector<int> line1;
        std::vector<int> line2;
        bool anyTotalizerValid;
    };
    const Case cases[] = {
        {0, 2, {0, 1, 2, 29}, {0, 1, 2, 4, 5, 6, 7, 29}, true},
        {2, 0, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {0, 0, {0, 1, 2}, {0, 1, 2, 4, 5, 6, 7}, false},
        {2, 2, {0, 1, 2, 3, 29}, {0, 1, 2, 3, 4, 5, 6, 7, 29}, true},
    };
    for (const auto& c : cases) {
        Set({{"TOTASSIGN1", I2(c.totalizer1)}, {"TOTASSIGN2", I2(c.totalizer2)}});
        const std::string at =
            "TOTASSIGN1=" + std::to_string(c.totalizer1) + " TOTASSIGN2=" + std::to_string(c.totalizer2);
        json line1 = Fresh("HMIASSIGNLINE");
        EXPECT_EQ(EntryValues(line1), c.line1) << at;
        EXPECT_EQ(EntryValues(Fresh("HMIASSIGNLINE2")), c.line2) << at;
        EXPECT_EQ(line1["type"]["maxEnumValue"], 29);
        // The reset and fail-safe mode for all totalizers need only one of them to count.
        EXPECT_EQ(Fresh("TOTALLRST")["validity"], c.anyTotalizerValid) << at;
        EXPECT_EQ(Fresh("TOTALLFAILSAFEMODE")["validity"], c.anyTotalizerValid) << at;
        EXPECT_EQ(Fresh("TOTSUM1")["validity"], c.totalizer1 != 0) << at;
        EXPECT_EQ(Fresh("TOTMODE2")["validity"], c.totalizer2 != 0) << at;
    }
}

// The format applies while a line shows a flow value or a totalizer; the
// 100 % value while a line shows flow in percent or line 2 the bar graph.
TEST_F(DisplayAccessTotalizersTest, FormatAndHundredPercentValueFollowTheDisplayLines) {
    struct Case {
        int line1;
        int line2;
        bool formatValid;
        bool hundredPercentValid;
    };
    const Case cases[] = {
        {3, 0, true, false},  {4, 4, false, false}, {0, 29, true, false}, {29, 0, true, false},
        {0, 1, true, false},  {2, 0, true, true},   {0, 2, true, true},   {0, 7, false, true},
        {7, 0, false, false}, {0, 0, false, false}, {5, 6, false, false},
    };
    for (const auto& c : cases) {
        Set({{"HMIASSIGNLINE", I2(c.line1)}, {"HMIASSIGNLINE2", I2(c.line2)}});
        const std::string at = "lines " + std::to_string(c.line1) + ", " + std::to_string(c.line2);
        EXPECT_EQ(Fresh("HMIFORMAT")["validity"], c.formatValid) << at;
        EXPECT_EQ(Fresh("HMIHUNDREDPERCENTVAL")["validity"], c.hundredPercentValid) << at;
    }
}

// ---- access ------------------------------------------------------------------------------

TEST_F(DisplayAccessTotalizersTest, AccessLevelDecidesCodesResetsAndServiceValues) {
    // Each case fixes every access-dependent result at once, so one level's row is read across.
    struct Case {
        Variant level;
        bool privateCodeValid;
        bool privateCodeWritable;
        bool accessCodeWritable;
        std::vector<int> resets;
        bool troubleshootingValid;  // service access or upload
        bool inventoryValid;        // service or administrator access, or upload
    };
    const Case cases[] = {
        {I2(0), false, false, false, {0, 1}, false, false},
        {I2(1), true, true, true, {0, 1}, false, false},
        {I2(2), true, false, true, {0, 1, 3, 10}, true, true},
        {I2(3), true, false, true, {0, 1, 2, 3, 4, 10}, false, true},
        // Unknown access: not locked, but no right is granted on it.
        {Variant::Null(), true, false, false, {0, 1}, false, false},
    };
    for (const auto& c : cases) {
        // The upload flag is cleared, so only the access level decides the service values.
        Set({{"HMISTATELOCKING", c.level}, {"upload_started", I2(0)}});
        const std::string at = "access " + refhost::VariantJson(c.level).dump();

        json privateCode = Fresh("HMIPRIVATECODE");
        EXPECT_EQ(privateCode["validity"], c.privateCodeValid) << at;
        EXPECT_TRUE(Readable(privateCode)) << at;
        EXPECT_EQ(Writable(privateCode), c.privateCodeWritable) << at;

        json accessCode = Fresh("HMIACCESSCODE");
        EXPECT_TRUE(Readable(accessCode)) << at;
        EXPECT_EQ(Writable(accessCode), c.accessCodeWritable) << at;

        // The local code is the way in: always readable and writable.
        json localCode = Fresh("HMIACCESSCODE_LOCAL");
        EXPECT_TRUE(Readable(localCode) && Writable(localCode)) << at;

        json locking = Fresh("HMISTATELOCKING");
        EXPECT_TRUE(Readable(locking)) << at;
        EXPECT_FALSE(Writable(locking)) << at;

        json reset = Fresh("SUPERVISIONRST");
        EXPECT_EQ(EntryValues(reset), c.resets) << at;
        EXPECT_EQ(reset["type"]["maxEnumValue"], 10);

        EXPECT_EQ(Fresh("SUPERVISIONRSTFCTBLOCKFAILURE")["validity"], c.troubleshootingValid) << at;
        EXPECT_EQ(Fresh("SUPERVISIONOPERATIONHOURSSINCERESET")["validity"], c.troubleshootingValid) << at;
        EXPECT_EQ(Fresh("TOTSUMINVENT1")["validity"], c.inventoryValid) << at;
        EXPECT_EQ(Fresh("TOTOVERFLOWINVENT2")["validity"], c.inventoryValid) << at;
    }

    // An upload shows the service values at any access level.
    Set({{"HMISTATELOCKING", I2(0)}, {"upload_started", I2(1)}});
    EXPECT_EQ(Fresh("SUPERVISIONRSTFCTBLOCKFAILURE")["validity"], true);
    EXPECT_EQ(Fresh("TOTSUMINVENT2")["validity"], true);
}

TEST_F(DisplayAccessTotalizersTest, AccessCodesCarryTheirOwnClassesActionsAndLimits) {
    json local = Fresh("HMIACCESSCODE_LOCAL");
    // The local code has class 12 alone and the unit "|en|".
    EXPECT_EQ(local["classes"], json({12}));
    EXPECT_EQ(local["unit"], "|en|");
    // Only a post-edit list is set; the pre-edit list must be absent, not empty.
    EXPECT_EQ(ActionNames(local, "postEditActions"), std::vector<std::string>{"set_locking_state_offline"});
    EXPECT_FALSE(local.contains("preEditActions"));
    for (const char* name : {"HMIACCESSCODE_LOCAL", "HMIACCESSCODE", "HMIPRIVATECODE"}) {
        json type = Fresh(name)["type"];
        EXPECT_EQ(type["displayFormat"], "4.0f") << name;
        EXPECT_EQ(type["editFormat"], "4.0f") << name;
        // The limits are written as I2 values, 0 to 9999.
        EXPECT_EQ(type["min"]["0"], json({{"I2", 0}})) << name;
        EXPECT_EQ(type["max"]["0"], json({{"I2", 9999}})) << name;
    }
    EXPECT_EQ(ActionNames(Fresh("HMIPRIVATECODE"), "postEditActions"),
              std::vector<std::string>{"give_update_notice"});
    EXPECT_FALSE(Fresh("HMIACCESSCODE").contains("postEditActions"));

    // The counter shows whole numbers and is edited in the default format.
    json counter = Fresh("HMIACCESSCODECOUNTER")["type"];
    EXPECT_EQ(counter["displayFormat"], "7.0f");
    // There are no limits, and editing uses %G while display uses 7.0f.
    EXPECT_EQ(counter["editFormat"], "%G");
    EXPECT_FALSE(counter.contains("min"));
    EXPECT_FALSE(counter.contains("max"));
}

// ---- totalizers -------------------------------------------------------------------------------

TEST_F(DisplayAccessTotalizersTest, TotalizerUnitsFollowTheirOwnSelector) {
    struct Case {
        Variant selector;
        std::string sum;
        std::string overflow;
    };
    // Selectors 21 and -1 lie outside the table, and a string or null value is not taken as a
    // number; all of these leave the unit empty. An empty selector counts as 0 (cm³). The overflow
    // unit is the sum unit with "E7 " before it.
    const Case cases[] = {
        {I2(10), "|en|ozf", "|en|E7 ozf"},
        {I2(0), "|en|cm³", "|en|E7 cm³"},
        {I2(6), "|en|Ml MEGA", "|en|E7 Ml MEGA"},
        {I2(20), "|en|imp.bbl PETROCH.", "|en|E7 imp.bbl PETROCH."},
        {I2(21), "", ""},
        {I2(-1), "", ""},
        {Variant::Null(), "", ""},
        {Variant::Str("10"), "", ""},
        {Variant::Empty(), "|en|cm³", "|en|E7 cm³"},  // empty counts as 0
    };
    for (const auto& c : cases) {
        // Totalizer 2 holds another unit, so a mixed-up selector shows.
        Set({{"TOTUNITVOL1", c.selector}, {"TOTUNITVOL2", I2(2)}});
        const std::string at = "TOTUNITVOL1 " + refhost::VariantJson(c.selector).dump();
        EXPECT_EQ(Fresh("TOTSUM1")["unit"], c.sum) << at;
        EXPECT_EQ(Fresh("TOTOVERFLOW1")["unit"], c.overflow) << at;
        EXPECT_EQ(Fresh("TOTSUM2")["unit"], "|en|m³") << at;
        EXPECT_EQ(Fresh("TOTOVERFLOW2")["unit"], "|en|E7 m³") << at;
        // The inventories count in cubic metres whatever the totalizers show.
        EXPECT_EQ(Fresh("TOTSUMINVENT1")["unit"], "|en|m³") << at;
        // The inventories ignore both selectors.
        EXPECT_EQ(Fresh("TOTOVERFLOWINVENT1")["unit"], "|en|E7 m³") << at;
    }
}

TEST_F(DisplayAccessTotalizersTest, TotalizerUnitSelectorsOfferTheVolumeUnits) {
    // The expected texts are indexed by value, so position and value must match for each entry.
    const std::vector<std::string>& texts = kVolumeUnitEntries;
    // Both totalizers are assigned, the same setting the golden sum trace uses.
    Set({{"TOTASSIGN1", I2(2)}, {"TOTASSIGN2", I2(2)}});
    for (const char* name : {"TOTUNITVOL1", "TOTUNITVOL2"}) {
        json selector = Fresh(name);
        // ASSERT, so a short list stops the test before the loop indexes past its end.
        ASSERT_EQ(EntryValues(selector).size(), texts.size()) << name;
        for (std::size_t value = 0; value < texts.size(); ++value) {
            EXPECT_EQ(selector["type"]["enum"][value]["value"], value) << name;
            EXPECT_EQ(selector["type"]["enum"][value]["description"], texts[value]) << name;
            EXPECT_EQ(selector["type"]["enum"][value]["help"], "") << name;
        }
        EXPECT_EQ(selector["type"]["maxEnumValue"], 20);
        EXPECT_EQ(ActionNames(selector, "postEditActions"), std::vector<std::string>{"give_update_notice"});
    }
}

// ---- supervision ------------------------------------------------------------------------------

TEST_F(DisplayAccessTotalizersTest, SystemErrorAssignmentOffersWhatTheDeviceHas) {
    // Entries present in every case, whatever the access level or modules.
    const std::vector<int> always = {0, 18, 19, 56, 60, 88, 89};
    struct Case {
        int access;
        int frequency;  // is_FreqAssign
        int pulse;      // is_PulseAssign
        int statusOutput;
        int statusInput;
        std::vector<int> values;
    };
    // Levels 0 and 1 give the same list; 2 and 3 add 1–17. The frequency flag adds 23 and 64, the
    // pulse flag 27 and 68, 72 in the status-output slot adds 72, 76 in the status-input slot adds
    // 84, and 255 adds nothing.
    const Case cases[] = {
        {1, 0, 0, 255, 255, always},
        {0, 0, 0, 255, 255, always},
        {1, 1, 0, 72, 255, {0, 18, 19, 23, 56, 60, 64, 72, 88, 89}},
        {1, 0, 1, 255, 76, {0, 18, 19, 27, 56, 60, 68, 84, 88, 89}},
        {2, 0, 0, 255, 255, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                             12, 13, 14, 15, 16, 17, 18, 19, 56, 60, 88, 89}},
        {3, 1, 1, 72, 76, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                           15, 16, 17, 18, 19, 23, 27, 56, 60, 64, 68, 72, 84, 88, 89}},
    };
    for (const auto& c : cases) {
        Set({{"HMISTATELOCKING", I2(c.access)},
             {"is_FreqAssign", I2(c.frequency)},
             {"is_PulseAssign", I2(c.pulse)},
             {"HWBLOCKTABLEENTRY3", I2(c.statusOutput)},
             {"HWBLOCKTABLEENTRY4", I2(c.statusInput)}});
        json assignment = Fresh("SUPERVISIONASSIGNSYSERROR");
        EXPECT_EQ(EntryValues(assignment), c.values)
            << "access " << c.access << " freq " << c.frequency << " pulse " << c.pulse << " modules "
            << c.statusOutput << "/" << c.statusInput;
        EXPECT_EQ(assignment["type"]["maxEnumValue"], 89);
    }
}

// One access test covers the seventeen diagnostic entries; the frequency and
// pulse flags are tested at each of their two positions.
TEST_F(DisplayAccessTotalizersTest, SystemErrorAssignmentTestsItsConditionsWhereTheyStand) {
    // Level 3 with both flags set reaches every condition, so each one's reads appear in the
    // trace.
    Set({{"HMISTATELOCKING", I2(3)}, {"is_FreqAssign", I2(1)}, {"is_PulseAssign", I2(1)}});
    const auto run = Compute("SUPERVISIONASSIGNSYSERROR");
    ASSERT_FALSE(run.error);
    std::map<std::string, int> lookups;
    std::vector<std::string> order;
    for (const auto& line : run.lines) {
        const auto at = line.find("IItemReference.Init(\"");
        if (at == std::string::npos) continue;
        // 21 is the length of IItemReference.Init(" , so start points at the first character of
        // the name.
        const auto start = at + 21;
        const std::string name = line.substr(start, line.find('"', start) - start);
        ++lookups[name];
        order.push_back(name);
    }
    // Handling reads the access level once, the entries' one Or test twice.
    EXPECT_EQ(lookups["HMISTATELOCKING"], 3);
    EXPECT_EQ(lookups["is_FreqAssign"], 2);
    EXPECT_EQ(lookups["is_PulseAssign"], 2);
    EXPECT_EQ(lookups["HWBLOCKTABLEENTRY3"], 1);
    EXPECT_EQ(lookups["HWBLOCKTABLEENTRY4"], 1);
    // Pre-edit list before post-edit list; methods before the conditions of the entries.
    const std::vector<std::string> expectedOrder = {
        "HMISTATELOCKING", "IsPulseFreqAssign",  "give_update_notice", "HMISTATELOCKING",
        "HMISTATELOCKING", "is_FreqAssign",      "is_PulseAssign",     "is_FreqAssign",
        "is_PulseAssign",  "HWBLOCKTABLEENTRY3", "HWBLOCKTABLEENTRY4"};
    EXPECT_EQ(order, expectedOrder);

    // Reads back the object that Compute filled above, not a fresh one.
    json assignment = refhost::ItemJson(host.Find<host::IDevVariable>("SUPERVISIONASSIGNSYSERROR", 0));
    EXPECT_EQ(ActionNames(assignment, "preEditActions"), std::vector<std::string>{"IsPulseFreqAssign"});
    EXPECT_EQ(ActionNames(assignment, "postEditActions"), std::vector<std::string>{"give_update_notice"});
    // Compared with the catalogue's own text, so the test does not repeat it.
    EXPECT_EQ(EntryText(assignment, 89), test_support::EntryTextOf("SUPERVISIONASSIGNSYSERROR", 89));
}

TEST_F(DisplayAccessTotalizersTest, TroubleshootingOffersTheFittedModules) {
    // The function blocks every device has, before and after those of the modules.
    const std::vector<int> before = {0, 1, 2, 5, 6, 7};
    const std::vector<int> after = {12, 13, 14, 15, 18, 19, 20, 21, 22};
    struct Case {
        int pulseFrequency;
        int statusOutput;
        int statusInput;
        std::vector<int> modules;
    };
    // Each slot adds one entry when it holds the value shown: 68 adds 8, 72 adds 9 and 76 adds 10.
    // 255 adds none.
    const Case cases[] = {
        {68, 72, 76, {8, 9, 10}}, {255, 255, 255, {}},  {68, 255, 255, {8}},
        {255, 72, 255, {9}},      {255, 255, 76, {10}},
    };
    for (const auto& c : cases) {
        Set({{"HWBLOCKTABLEENTRY2", I2(c.pulseFrequency)},
             {"HWBLOCKTABLEENTRY3", I2(c.statusOutput)},
             {"HWBLOCKTABLEENTRY4", I2(c.statusInput)}});
        std::vector<int> expected = before;
        expected.insert(expected.end(), c.modules.begin(), c.modules.end());
        expected.insert(expected.end(), after.begin(), after.end());
        json troubleshooting = Fresh("SUPERVISIONRSTFCTBLOCKFAILURE");
        EXPECT_EQ(EntryValues(troubleshooting), expected)
            << c.pulseFrequency << "/" << c.statusOutput << "/" << c.statusInput;
        // The highest value stays 22 even when no module entry is present.
        EXPECT_EQ(troubleshooting["type"]["maxEnumValue"], 22);
    }
}

// The device counts seconds; the host shows hours. The own scaling factor
// replaces the default 1 after the limits.
TEST_F(DisplayAccessTotalizersTest, OperatingHoursAreScaledToHours) {
    for (const char* name : {"SUPERVISIONOPERATIONHOURS", "SUPERVISIONOPERATIONHOURSSINCERESET"}) {
        const auto run = Compute(name);
        ASSERT_FALSE(run.error) << name;
        ASSERT_GE(run.lines.size(), 4u);
        // The last four lines: the maximum, then the scaling factor, both on the same descriptor.
        const Lines tail(run.lines.end() - 4, run.lines.end());
        // The descriptor id is taken after "-> " in the first tail line and used to build the
        // expected lines.
        const std::string d = tail[0].substr(tail[0].find("-> ") + 3);
        EXPECT_EQ(tail, (Lines{"#3 IDevVariable.Type -> " + d, d + " IVariableType.MaxValue(0) = R8(1e+21)",
                               "#3 IDevVariable.Type -> " + d,
                               d + " IVariableType.ScalingFactor = R8(0.00027778)"}))
            << name;
        json hours = refhost::ItemJson(host.Find<host::IDevVariable>(name, 0));
        // 0.00027778 is 1/3600 rounded, turning seconds into hours: 3600 s × 0.00027778 ≈ 1.0 h.
        EXPECT_EQ(hours["type"]["scalingFactor"], json({{"R8", 0.00027778}})) << name;
        EXPECT_EQ(hours["type"]["min"]["0"], json({{"I2", 0}})) << name;
        EXPECT_EQ(hours["type"]["displayFormat"], "7.2f") << name;
        EXPECT_EQ(hours["unit"], "|en|") << name;
        EXPECT_EQ(hours["classes"], json({2, 9})) << name;
    }
}

TEST_F(DisplayAccessTotalizersTest, CategoriesAndSimulationValueFollowTheirSwitches) {
    struct Case {
        const char* variable;
        const char* switchVariable;
        int value;
        bool valid;
    };
    // Each variable is invalid while its switch is 0 and valid for the non-zero value shown.
    const Case cases[] = {
        {"SUPERVISIONCATEGORYSYSERROR", "SUPERVISIONASSIGNSYSERROR", 0, false},
        {"SUPERVISIONCATEGORYSYSERROR", "SUPERVISIONASSIGNSYSERROR", 89, true},
        {"SUPERVISIONCATEGORYPROCERROR", "SUPERVISIONASSIGNPROCERROR", 0, false},
        {"SUPERVISIONCATEGORYPROCERROR", "SUPERVISIONASSIGNPROCERROR", 3, true},
        {"SUPERVISIONSIMVAL", "SUPERVISIONSIMMEASVAR", 0, false},
        {"SUPERVISIONSIMVAL", "SUPERVISIONSIMMEASVAR", 1, true},
    };
    for (const auto& c : cases) {
        Set({{c.switchVariable, I2(c.value)}});
        EXPECT_EQ(Fresh(c.variable)["validity"], c.valid)
            << c.variable << " with " << c.switchVariable << "=" << c.value;
    }
    // One flow-unit selector sets the unit of both the simulation value and the 100 % value.
    Set({{"SYSUNITVOLFLOW", I2(26)}});
    EXPECT_EQ(Fresh("SUPERVISIONSIMVAL")["unit"], "|en|Ml/h MEGA");
    EXPECT_EQ(Fresh("HMIHUNDREDPERCENTVAL")["unit"], "|en|Ml/h MEGA");
    EXPECT_EQ(EntryText(Fresh("SUPERVISIONCATEGORYPROCERROR"), 1),
              test_support::EntryTextOf("SUPERVISIONCATEGORYPROCERROR", 1));
}

}  // namespace
}  // namespace veltra::variables
