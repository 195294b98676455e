// The measured volume flow, the system parameters and units and the process
// parameters: the host calls of a computation, what the host holds after it,
// the unit the flow unit selector picks, the entries offered under each
// condition, and every row against many device states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "support/variable_host.hpp"
#include "variables/catalogue/measurement.hpp"
#include "variables/evaluator.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using host::Variant;
using test_support::EntryValues;
using test_support::kVolumeUnitEntries;
using test_support::RowOf;
using test_support::Values;
using variables::catalogue::kMeasurementVariables;

// ---- the texts, as the catalogue holds them ----------------------------------------

using test_support::EntryTextOf, test_support::LabelOf;

// The entries of empty pipe detection, by value.
std::string Epd(int value) { return EntryTextOf("PROCPARAEPD", value); }

// The flow units, value 4·i + t: stem i, "/", s, m, h or d, suffix i.
std::vector<std::string> FlowUnits() {
    const std::pair<const char*, const char*> stems[] = {{"cm³", ""},
                                                         {"dm³", ""},
                                                         {"m³", ""},
                                                         {"ml", ""},
                                                         {"l", ""},
                                                         {"hl", ""},
                                                         {"Ml", " MEGA"},
                                                         {"cc", ""},
                                                         {"af", ""},
                                                         {"ft³", ""},
                                                         {"ozf", ""},
                                                         {"US gal", ""},
                                                         {"US Mgal", ""},
                                                         {"US bbl", " NORM."},
                                                         {"US bbl", " BEER"},
                                                         {"US bbl", " PETR."},
                                                         {"US bbl", " TANK"},
                                                         {"imp.gal", ""},
                                                         {"imp.Mgal", ""},
                                                         {"imp.bbl", " BEER"},
                                                         {"imp.bbl", " PETR."}};
    std::vector<std::string> units;
    for (const auto& [stem, suffix] : stems) {
        for (const char* time : {"s", "m", "h", "d"})
            units.push_back(std::string("|en|") + stem + "/" + time + suffix);
    }
    return units;
}

// ---- computing a row -------------------------------------------------------------------

// A host with every item registered; the rows are computed by the engine directly.
class MeasurementTest : public test_support::VariableHostTest {};

// How many lines contain the piece.
std::size_t Count(const Lines& lines, const std::string& piece) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(piece) != std::string::npos;
    }));
}

// ---- golden traces ------------------------------------------------------------------------

// The class set #4 of variable #3 cleared, code 0 to 12, then set.
Lines ClassLines(std::initializer_list<int> codes) {
    Lines lines = {"#3 IDevVariable.Classes -> #4"};
    for (int code = 0; code <= 12; ++code)
        lines.push_back("#4 IVariableClassSet.Item(" + std::to_string(code) + ") = False");
    for (int code : codes) {
        lines.push_back("#3 IDevVariable.Classes -> #4");
        lines.push_back("#4 IVariableClassSet.Item(" + std::to_string(code) + ") = True");
    }
    return lines;
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A float: always valid, classes 2 and 9, read-only, the unit chosen by the
// flow unit selector, then a fresh descriptor with the defaults, its own
// formats and both limits, each call on the descriptor the variable holds.
TEST_F(MeasurementTest, GoldenTraceOfTheVolumeFlow) {
    Set({{"SYSUNITVOLFLOW", Variant::I2(10)}});

    auto run = Compute("MEASVARVOLFLOW");

    const Lines expected = Join({
        {"#3 IDevVariable.Validity = True"},
        ClassLines({2, 9}),
        {
            "#3 IDevVariable.Label = \"" + LabelOf("MEASVARVOLFLOW") + "\"",
            "#3 IDevVariable.Handling(0) = False",
            "#3 IDevVariable.Handling(1) = False",
            "#3 IDevVariable.Handling(1) = True",
            R"(#3 IDevVariable.Unit = "")",
            "new IItemReference #5",
            R"(#5 IItemReference.Init("SYSUNITVOLFLOW", 0))",
            "#1 IKernel.GetVariable(#5) -> #6",
            "#6 IDevVariable.Value -> I2(10)",
            R"(#3 IDevVariable.Unit = "|en|m³/h")",
            "new IVariableType #7",
            "#3 IDevVariable.Type = #7",
            "#3 IDevVariable.Type -> #7",
            "#7 IVariableType.Kind = 0",
            "#3 IDevVariable.Type -> #7",
            "#7 IVariableType.ScalingFactor = I2(1)",
            "#3 IDevVariable.Type -> #7",
            R"(#7 IVariableType.DisplayFormat = "%G")",
            "#3 IDevVariable.Type -> #7",
            R"(#7 IVariableType.EditFormat = "%G")",
            "#3 IDevVariable.Type -> #7",
            "#7 IVariableType.NumericOption = 0",
            "#3 IDevVariable.Type -> #7",
            R"(#7 IVariableType.DisplayFormat = "7.6f")",
            "#3 IDevVariable.Type -> #7",
            R"(#7 IVariableType.EditFormat = "7.6f")",
            "#3 IDevVariable.Type -> #7",
            "#7 IVariableType.MinValue(0) = R8(-1e+21)",
            "#3 IDevVariable.Type -> #7",
            "#7 IVariableType.MaxValue(0) = R8(1e+21)",
        },
    });
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.errors.empty());

    const json type = {{"kind", 0},
                       {"scalingFactor", {{"I2", 1}}},
                       {"displayFormat", "7.6f"},
                       {"editFormat", "7.6f"},
                       {"numericOption", 0},
                       {"min", {{"0", {{"R8", -1e21}}}}},
                       {"max", {{"0", {{"R8", 1e21}}}}}};
    EXPECT_EQ(Json("MEASVARVOLFLOW"), (json{{"validity", true},
                                            {"label", LabelOf("MEASVARVOLFLOW")},
                                            {"unit", "|en|m³/h"},
                                            {"classes", {2, 9}},
                                            {"handling", {{"read", true}, {"write", false}}},
                                            {"type", type}}));
}

// The head of the empty-pipe detection's computation: validity, class 2, label,
// handling by access level (the level read before the read flag is set), the
// update notice after an edit, and kind, size and largest value set on the
// descriptor the variable already has.
Lines EmptyPipeDetectionHead(int accessLevel) {
    return Join({
        {"#3 IDevVariable.Validity = True"},
        ClassLines({2}),
        {
            "#3 IDevVariable.Label = \"" + LabelOf("PROCPARAEPD") + "\"",
            "#3 IDevVariable.Handling(0) = False",
            "#3 IDevVariable.Handling(1) = False",
            "new IItemReference #5",
            R"(#5 IItemReference.Init("HMISTATELOCKING", 0))",
            "#1 IKernel.GetVariable(#5) -> #6",
            "#6 IDevVariable.Value -> I2(" + std::to_string(accessLevel) + ")",
            "#3 IDevVariable.Handling(1) = True",
        },
        accessLevel > 0 ? Lines{"#3 IDevVariable.Handling(0) = True"} : Lines{},
        {
            "new IItemRefList #7",
            "#3 IDevVariable.PostEditActions = #7",
            "new IItemReference #8",
            R"(#8 IItemReference.Init("give_update_notice", 4))",
            "#7 IItemRefList.Add(#8, 1, 0)",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.Kind = 4",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.Size = 1",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.MaxEnumValue = 3",
        },
    });
}

// Entry #n with a value and text, attached to descriptor #9.
Lines EntryLines(int object, int value, const std::string& description) {
    const std::string n = "#" + std::to_string(object);
    return {"new IEnumValue " + n,
            n + " IEnumValue.Value = " + std::to_string(value),
            n + " IEnumValue.Description = \"" + description + "\"",
            n + " IEnumValue.Help = \"\"",
            "#3 IDevVariable.Type -> #9",
            "#9 IVariableType.EnumValue(" + std::to_string(value) + ") = " + n};
}

// The sensor's empty-pipe electrodes are tested before 1 and again before 3;
// without them only OFF and OED are offered.
TEST_F(MeasurementTest, GoldenTraceOfEmptyPipeDetectionWithoutElectrodes) {
    Set({{"HMISTATELOCKING", Variant::I2(0)}, {"SENSPARAEPD", Variant::I2(0)}});

    auto run = Compute("PROCPARAEPD");

    const Lines expected = Join({
        EmptyPipeDetectionHead(0),
        EntryLines(10, 0, Epd(0)),
        {
            "new IItemReference #11",
            R"(#11 IItemReference.Init("SENSPARAEPD", 0))",
            "#1 IKernel.GetVariable(#11) -> #12",
            "#12 IDevVariable.Value -> I2(0)",
        },
        EntryLines(13, 2, Epd(2)),
        {
            "new IItemReference #14",
            R"(#14 IItemReference.Init("SENSPARAEPD", 0))",
            "#1 IKernel.GetVariable(#14) -> #12",
            "#12 IDevVariable.Value -> I2(0)",
        },
    });
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(EntryValues(Json("PROCPARAEPD")), (std::vector<int>{0, 2}));
    EXPECT_EQ(Json("PROCPARAEPD")["handling"], (json{{"read", true}, {"write", false}}));
}

TEST_F(MeasurementTest, GoldenTraceOfEmptyPipeDetectionWithElectrodes) {
    Set({{"HMISTATELOCKING", Variant::I2(1)}, {"SENSPARAEPD", Variant::I2(1)}});

    auto run = Compute("PROCPARAEPD");

    const Lines expected = Join({
        EmptyPipeDetectionHead(1),
        EntryLines(10, 0, Epd(0)),
        {
            "new IItemReference #11",
            R"(#11 IItemReference.Init("SENSPARAEPD", 0))",
            "#1 IKernel.GetVariable(#11) -> #12",
            "#12 IDevVariable.Value -> I2(1)",
        },
        EntryLines(13, 1, Epd(1)),
        EntryLines(14, 2, Epd(2)),
        {
            "new IItemReference #15",
            R"(#15 IItemReference.Init("SENSPARAEPD", 0))",
            "#1 IKernel.GetVariable(#15) -> #12",
            "#12 IDevVariable.Value -> I2(1)",
        },
        EntryLines(16, 3, Epd(3)),
    });
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    const json entries = json::array({{{"value", 0}, {"description", Epd(0)}, {"help", ""}},
                                      {{"value", 1}, {"description", Epd(1)}, {"help", ""}},
                                      {{"value", 2}, {"description", Epd(2)}, {"help", ""}},
                                      {{"value", 3}, {"description", Epd(3)}, {"help", ""}}});
    EXPECT_EQ(Json("PROCPARAEPD")["type"]["enum"], entries);
    EXPECT_EQ(Json("PROCPARAEPD")["handling"], (json{{"read", true}, {"write", true}}));
}

// ---- the catalogue, as the host holds it -------------------------------------------------

// Every condition of the group holds: administrator access, an upload running,
// low-flow cut-off, empty-pipe detection and cleaning on, the sensor and the
// electronics with every option.
const Values kEverythingOn = {
    {"HMISTATELOCKING", Variant::I2(3)},       {"upload_started", Variant::I2(1)},
    {"PROCPARAASSIGNLOWFLOW", Variant::I2(1)}, {"PROCPARAEPD", Variant::I2(1)},
    {"VERSIONINFOFCHIPECC", Variant::I2(1)},   {"PROCPARAECC", Variant::I2(1)},
    {"SENSPARAEPD", Variant::I2(1)},           {"is_RelSymmetry", Variant::I2(1)},
    {"SYSUNITVOLFLOW", Variant::I2(10)},
};

json R8(double value) { return {{"R8", value}}; }
json I2(int value) { return {{"I2", value}}; }

json FloatType(const char* format, json min, json max) {
    return {{"kind", 0},          {"scalingFactor", I2(1)}, {"displayFormat", format}, {"editFormat", format},
            {"numericOption", 0}, {"min", {{"0", min}}},    {"max", {{"0", max}}}};
}

json EnumType(int largest, const std::vector<std::string>& texts) {
    json entries = json::array();
    for (std::size_t value = 0; value < texts.size(); ++value) {
        entries.push_back({{"value", value}, {"description", texts[value]}, {"help", ""}});
    }
    return {{"kind", 4}, {"size", 1}, {"maxEnumValue", largest}, {"enum", entries}};
}

// Entries 0 to count - 1, with the texts the variable's row gives them.
json EnumType(std::string_view variable, int largest, int count) {
    json entries = json::array();
    for (int value = 0; value < count; ++value) {
        entries.push_back({{"value", value}, {"description", EntryTextOf(variable, value)}, {"help", ""}});
    }
    return {{"kind", 4}, {"size", 1}, {"maxEnumValue", largest}, {"enum", entries}};
}

struct CatalogueRow {
    std::string name;  // the label is the row's
    std::vector<int> classes;
    bool writable;  // at administrator access
    std::optional<std::string> unit;
    json type;
    std::vector<std::string> preEdit = {};
    std::vector<std::string> postEdit = {};
};

json Methods(const std::vector<std::string>& names) {
    json references = json::array();
    for (const auto& name : names) references.push_back({{"name", name}, {"kind", 4}});
    return references;
}

json ItemOf(const CatalogueRow& row) {
    json item = {{"validity", true},
                 {"label", LabelOf(row.name)},
                 {"classes", row.classes},
                 {"handling", {{"read", true}, {"write", row.writable}}},
                 {"type", row.type}};
    if (row.unit) item["unit"] = *row.unit;
    if (!row.preEdit.empty()) item["preEditActions"] = Methods(row.preEdit);
    if (!row.postEdit.empty()) item["postEditActions"] = Methods(row.postEdit);
    return item;
}

std::vector<CatalogueRow> Catalogue() {
    const std::vector<std::string> update = {"give_update_notice"};
    const json unbounded = FloatType("7.6f", R8(-1e21), R8(1e21));
    return {
        {"MEASVARVOLFLOW", {2, 9}, false, "|en|m³/h", unbounded},
        {"PROCPARAASSIGNLOWFLOW", {2}, true, {}, EnumType("PROCPARAASSIGNLOWFLOW", 1, 2), {}, update},
        {"PROCPARALOWFLOWCUTONVAL", {2}, true, "|en|m³/h", FloatType("7.6f", I2(0), R8(1e21))},
        {"PROCPARALOWFLOWCUTHYST", {2}, true, "|en|%", FloatType("4.0f", I2(0), I2(100))},
        {"PROCPARAEPD", {2}, true, {}, EnumType("PROCPARAEPD", 3, 4), {}, update},
        {"PROCPARAEPDEMPTYADJUST", {2}, false, "|en|", unbounded},
        {"PROCPARAEPDFULLADJUST", {2}, false, "|en|", unbounded},
        {"PROCPARAEPDRESPONSETIME", {2}, true, "|en|s", FloatType("7.6f", I2(1), I2(100))},
        {"PROCPARAEPDTIME", {2}, true, "|en|ms", FloatType("7.6f", I2(2), I2(10))},
        {"PROCPARAOEDEMPTYADJUST", {2}, false, "|en|", unbounded},
        {"PROCPARAOEDFULLADJUST", {2}, false, "|en|", unbounded},
        {"PROCPARAECC", {2}, true, {}, EnumType("PROCPARAECC", 2, 3), {}, update},
        {"PROCPARAECCDURATION", {2}, true, "|en|s", FloatType("7.6f", R8(0.01), I2(30))},
        {"PROCPARAECCRECOVERY", {2}, true, "|en|s", FloatType("7.6f", I2(1), I2(600))},
        {"PROCPARAECCCYCLE", {2}, true, "|en|min", FloatType("7.6f", I2(30), I2(10800))},
        {"PROCPARAEPDADJ", {2}, true, {}, EnumType("PROCPARAEPDADJ", 4, 5)},
        {"SYSPARAINSTALLEDDIRECTION", {2}, true, {}, EnumType("SYSPARAINSTALLEDDIRECTION", 1, 2)},
        {"SYSPARAMEASURINGMODE", {2}, true, {}, EnumType("SYSPARAMEASURINGMODE", 1, 2), {"IsRelSymmetry"}},
        {"SYSPARAPOSITIVEZERORETURN", {2}, true, {}, EnumType("SYSPARAPOSITIVEZERORETURN", 1, 2)},
        {"SYSPARASYSTEMDAMPING", {2}, true, "|en|", FloatType("5.0f", I2(0), I2(15))},
        {"SYSPARAINTEGRATIONTIME", {2}, true, "|en|ms", FloatType("7.6f", R8(3.3), I2(65))},
        {"SYSUNITVOLFLOW", {2}, true, {}, EnumType(83, FlowUnits()), {}, update},
        {"SYSUNITVOL", {2}, true, {}, EnumType(20, kVolumeUnitEntries), {}, update},
        {"SYSUNITNOMINALDIAMETER", {2}, true, {}, EnumType("SYSUNITNOMINALDIAMETER", 1, 2), {}, update},
    };
}

// Each row, in registration order, leaves the host holding exactly what the
// catalogue lists: nothing more (no help, no size on a float) and nothing less.
TEST_F(MeasurementTest, EveryRowGivesTheCatalogueAttributes) {
    Set(kEverythingOn);
    const auto catalogue = Catalogue();
    ASSERT_EQ(catalogue.size(), kMeasurementVariables.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const auto& expected = catalogue[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(kMeasurementVariables[i].name, expected.name) << "registration order";
        auto run = Compute(expected.name);
        ASSERT_FALSE(run.error) << run.Text();
        EXPECT_EQ(Json(expected.name), ItemOf(expected));
    }
}

// ---- units chosen by the flow unit selector -------------------------------------------

struct UnitCase {
    const char* label;
    Variant selector;
    const char* unit;  // "" for no case matched
};

// The selector is read once; the unit is first emptied, then set to the first
// matching case. A value matching no case leaves it empty even after a unit
// was set by the computation before (the cases run in order on one host).
TEST_F(MeasurementTest, FlowValuesTakeTheUnitOfTheSelector) {
    const UnitCase cases[] = {
        {"cm³/s", Variant::I2(0), "|en|cm³/s"},
        {"m³/h", Variant::I2(10), "|en|m³/h"},
        {"past the table", Variant::I2(84), ""},
        {"Ml/h", Variant::I2(26), "|en|Ml/h MEGA"},
        {"null", Variant::Null(), ""},
        {"US bbl/d", Variant::I2(55), "|en|US bbl/d NORM."},
        {"a string", Variant::Str("10"), ""},
        {"the last case", Variant::I2(83), "|en|imp.bbl/d PETR."},
        {"no unit code", Variant::I2(255), ""},
        {"a byte", Variant::UI1(41), "|en|ozf/m"},
        {"negative", Variant::I2(-1), ""},
        {"a double", Variant::R8(10.0), "|en|m³/h"},
        {"a fraction", Variant::R8(10.5), ""},
        {"empty counts as 0", Variant::Empty(), "|en|cm³/s"},
        {"NaN", Variant::R8(std::numeric_limits<double>::quiet_NaN()), ""},
    };
    for (const char* name : {"MEASVARVOLFLOW", "PROCPARALOWFLOWCUTONVAL"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.label);
            host.SetValue("SYSUNITVOLFLOW", c.selector);

            auto run = Compute(name);

            ASSERT_FALSE(run.error) << run.Text();
            EXPECT_EQ(Count(run.lines, R"(IItemReference.Init("SYSUNITVOLFLOW", 0))"), 1u) << "read once";
            const std::string unit = c.unit;
            const Lines units = [&] {
                Lines set;
                for (const auto& line : run.lines) {
                    if (line.rfind("#3 IDevVariable.Unit = ", 0) == 0) set.push_back(line);
                }
                return set;
            }();
            EXPECT_EQ(units.front(), R"(#3 IDevVariable.Unit = "")") << "emptied first";
            EXPECT_EQ(units.size(), unit.empty() ? 1u : 2u);
            EXPECT_EQ(Json(name)["unit"], unit);
        }
    }
}

// The selector's own entry of a value reads as the unit that value gives; the
// volume unit selector's entry 10 reads "oz f" where the flow unit reads "ozf".
TEST_F(MeasurementTest, FlowUnitEntriesAreTheUnitsTheyChoose) {
    ASSERT_FALSE(Compute("SYSUNITVOLFLOW").error);
    const json entries = Json("SYSUNITVOLFLOW")["type"]["enum"];
    ASSERT_EQ(entries.size(), 84u);
    for (int value = 0; value < 84; ++value) {
        SCOPED_TRACE(value);
        host.SetValue("SYSUNITVOLFLOW", Variant::I2(static_cast<std::int16_t>(value)));
        ASSERT_FALSE(Compute("MEASVARVOLFLOW").error);
        EXPECT_EQ(entries[static_cast<std::size_t>(value)]["value"], value);
        EXPECT_EQ(Json("MEASVARVOLFLOW")["unit"], entries[static_cast<std::size_t>(value)]["description"]);
    }

    ASSERT_FALSE(Compute("SYSUNITVOL").error);
    EXPECT_EQ(Json("SYSUNITVOL")["type"]["enum"][10]["description"], "|en|oz f");
    EXPECT_EQ(entries[40]["description"], "|en|ozf/s");
}

// ---- entries offered under conditions ---------------------------------------------------

struct EntryCase {
    const char* name;
    Values values;
    std::vector<int> offered;
    std::size_t reads;  // of the variable tested for the entries (first of values)
};

// A fresh host for each case: an entry attached earlier is never removed.
TEST(MeasurementEntriesTest, ConditionalEntriesFollowTheDevice) {
    const auto epd = [](Variant v) { return Values{{"SENSPARAEPD", std::move(v)}}; };
    const auto ecc = [](int chip, int level) {
        return Values{{"VERSIONINFOFCHIPECC", Variant::I2(static_cast<std::int16_t>(chip))},
                      {"HMISTATELOCKING", Variant::I2(static_cast<std::int16_t>(level))}};
    };
    const auto symmetry = [](Variant v) { return Values{{"is_RelSymmetry", std::move(v)}}; };
    const EntryCase cases[] = {
        // Empty-pipe detection: the electrodes tested before 1 and before 3.
        {"PROCPARAEPD", epd(Variant::I2(0)), {0, 2}, 2},
        {"PROCPARAEPD", epd(Variant::I2(1)), {0, 1, 2, 3}, 2},
        {"PROCPARAEPD", epd(Variant::I2(-1)), {0, 1, 2, 3}, 2},
        {"PROCPARAEPD", epd(Variant::Null()), {0, 2}, 2},
        {"PROCPARAEPD", epd(Variant::Empty()), {0, 2}, 2},
        {"PROCPARAEPD", epd(Variant::Str("1")), {0, 2}, 2},
        // Its adjustment: one test covers both pipe adjustments.
        {"PROCPARAEPDADJ", epd(Variant::I2(0)), {0, 3, 4}, 1},
        {"PROCPARAEPDADJ", epd(Variant::I2(2)), {0, 1, 2, 3, 4}, 1},
        {"PROCPARAEPDADJ", epd(Variant::Null()), {0, 3, 4}, 1},
        // Electrode cleaning: ON with the option, COATING at administrator access.
        {"PROCPARAECC", ecc(0, 0), {0}, 1},
        {"PROCPARAECC", ecc(1, 0), {0, 1}, 1},
        {"PROCPARAECC", ecc(0, 3), {0, 2}, 1},
        {"PROCPARAECC", ecc(1, 3), {0, 1, 2}, 1},
        {"PROCPARAECC", ecc(1, 2), {0, 1}, 1},
        {"PROCPARAECC", ecc(2, 3), {0, 2}, 1},
        {"PROCPARAECC", ecc(0, 4), {0}, 1},
        // Symmetric measuring, as the pre-edit method found it.
        {"SYSPARAMEASURINGMODE", symmetry(Variant::I2(0)), {0}, 1},
        {"SYSPARAMEASURINGMODE", symmetry(Variant::I2(1)), {0, 1}, 1},
        {"SYSPARAMEASURINGMODE", symmetry(Variant::Null()), {0}, 1},
    };
    for (const auto& c : cases) {
        test_support::VariableHost device;
        device.Set(c.values);
        SCOPED_TRACE(std::string(c.name) + " with " + c.values.front().first + " = " +
                     refhost::VariantJson(c.values.front().second).dump());

        auto run = device.Compute(c.name);

        ASSERT_FALSE(run.error) << run.Text();
        const json item = device.Json(c.name);
        EXPECT_EQ(EntryValues(item), c.offered);
        EXPECT_EQ(Count(run.lines, "IItemReference.Init(\"" + c.values.front().first + "\", 0)"), c.reads);
        // The largest value does not follow the conditions.
        EXPECT_EQ(item["type"]["maxEnumValue"], RowOf(c.name).type.largest);
    }
}

// ---- validity and handling -----------------------------------------------------------

struct ValidityCase {
    Values values;
    std::vector<std::pair<const char*, bool>> valid;
};

// The EPD and OED coefficients are read-only and shown only at service access
// or while an upload runs; the other rules follow their switches.
TEST_F(MeasurementTest, ValidityFollowsAccessUploadAndSwitches) {
    const char* const coefficients[] = {"PROCPARAEPDEMPTYADJUST", "PROCPARAEPDFULLADJUST",
                                        "PROCPARAOEDEMPTYADJUST", "PROCPARAOEDFULLADJUST", "PROCPARAEPDTIME"};
    const auto access = [&](Variant level, Variant upload, bool valid) {
        ValidityCase c{{{"HMISTATELOCKING", std::move(level)}, {"upload_started", std::move(upload)}}, {}};
        for (const char* name : coefficients) c.valid.emplace_back(name, valid);
        return c;
    };
    const auto lowFlow = [](int assign, bool valid) {
        return ValidityCase{{{"PROCPARAASSIGNLOWFLOW", Variant::I2(static_cast<std::int16_t>(assign))}},
                            {{"PROCPARALOWFLOWCUTONVAL", valid}, {"PROCPARALOWFLOWCUTHYST", valid}}};
    };
    const auto cleaning = [](Variant chip, Variant ecc, bool valid) {
        return ValidityCase{
            {{"VERSIONINFOFCHIPECC", std::move(chip)}, {"PROCPARAECC", std::move(ecc)}},
            {{"PROCPARAECCDURATION", valid}, {"PROCPARAECCRECOVERY", valid}, {"PROCPARAECCCYCLE", valid}}};
    };
    const std::vector<ValidityCase> cases = {
        access(Variant::I2(0), Variant::I2(0), false),
        access(Variant::I2(1), Variant::I2(0), false),
        access(Variant::I2(2), Variant::I2(0), true),
        access(Variant::I2(3), Variant::I2(0), false),
        access(Variant::I2(0), Variant::I2(1), true),
        access(Variant::I2(3), Variant::I2(1), true),
        access(Variant::Null(), Variant::I2(1), true),
        access(Variant::Null(), Variant::I2(0), false),
        lowFlow(0, false),
        lowFlow(1, true),
        {{{"PROCPARAEPD", Variant::I2(0)}}, {{"PROCPARAEPDRESPONSETIME", false}}},
        {{{"PROCPARAEPD", Variant::I2(3)}}, {{"PROCPARAEPDRESPONSETIME", true}}},
        {{{"PROCPARAEPD", Variant::Null()}}, {{"PROCPARAEPDRESPONSETIME", false}}},
        cleaning(Variant::I2(1), Variant::I2(1), true),
        cleaning(Variant::I2(1), Variant::I2(0), false),
        cleaning(Variant::I2(0), Variant::I2(2), false),
        cleaning(Variant::Null(), Variant::I2(1), false),
    };
    for (const auto& c : cases) {
        Set(c.values);
        for (const auto& [name, valid] : c.valid) {
            SCOPED_TRACE(std::string(name) + " with " + c.values.front().first + " = " +
                         refhost::VariantJson(c.values.front().second).dump());
            auto run = Compute(name);
            ASSERT_FALSE(run.error) << run.Text();
            EXPECT_EQ(run.lines.front(), "#3 IDevVariable.Validity = True") << "set True first";
            EXPECT_EQ(Json(name)["validity"], valid);
        }
    }
    // Read-only whatever the access level.
    Set({{"HMISTATELOCKING", Variant::I2(2)}});
    for (const char* name : {"PROCPARAEPDEMPTYADJUST", "PROCPARAEPDFULLADJUST", "PROCPARAOEDEMPTYADJUST",
                             "PROCPARAOEDFULLADJUST"}) {
        ASSERT_FALSE(Compute(name).error);
        EXPECT_EQ(Json(name)["handling"], (json{{"read", true}, {"write", false}})) << name;
    }
}

// The parameters are written only while the device is unlocked (any access
// level above 0); a level that says nothing leaves them read-only.
TEST_F(MeasurementTest, UnlockedParametersAreWritableAboveLocked) {
    const std::pair<Variant, bool> levels[] = {
        {Variant::I2(0), false},    {Variant::I2(1), true},   {Variant::I2(2), true},
        {Variant::I2(3), true},     {Variant::Null(), false}, {Variant::Empty(), false},
        {Variant::Str("3"), false}, {Variant::I2(-1), false},
    };
    for (const auto& [level, writable] : levels) {
        host.SetValue("HMISTATELOCKING", level);
        for (const auto& row : kMeasurementVariables) {
            if (row.handling != variables::Handling::Unlocked) continue;
            SCOPED_TRACE(std::string(row.name) + " at " + refhost::VariantJson(level).dump());
            ASSERT_FALSE(Compute(row.name).error);
            EXPECT_EQ(Json(row.name)["handling"], (json{{"read", true}, {"write", writable}}));
        }
    }
}

}  // namespace
}  // namespace veltra
