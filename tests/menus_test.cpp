// The device's menus: the host calls a computation makes, the entries each
// condition offers or withholds, the offline twins, a dynamic entry that cannot
// be resolved, and the totals of the tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "entry/entry.hpp"
#include "menus/catalogue.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, host::Variant>>;

// Builds a 16-bit integer variant. The cast would wrap an int outside int16, but every value
// passed here, from -257 to 511, fits unchanged.
host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

// A host with every item registered, over the device profile: all three
// modules fitted, both totalizers on totalizer assignment 2, locked, current
// output on volume flow.
class MenusTest : public ::testing::Test {
protected:
    // Registration runs once per test in the constructor, so Find and SetValue can reach every
    // item of the model by name from the first line of each test.
    MenusTest() { host.Register(*model); }

    // Each pair goes to the host in order, over whatever values it already holds. Tests that loop
    // call ResetValues first, so one case's values don't reach the next.
    void Set(const Values& values) {
        for (const auto& [name, value] : values) host.SetValue(name, value);
    }

    // Throwing on an unknown name stops the test at the misspelt menu, instead of handing a null
    // pointer to the computation.
    host::Ptr<refhost::DevMenu> Menu(const std::string& name) const {
        auto menu = host.Find<refhost::DevMenu>(name, host::kKindMenu);
        if (!menu) throw std::invalid_argument("not registered: " + name);
        return menu;
    }

    // ComputeMenuAttrs through the router, traced; Obj comes back unchanged.
    refhost::TracedRun Compute(const std::string& name) {
        // The menu is held as the interface type the router takes, and a copy is kept so the
        // pointer can be checked after the call.
        host::Ptr<host::IDevMenu> obj = Menu(name);
        const host::Ptr<host::IDevMenu> passed = obj;
        std::string nameArgument = name;
        // As the golden traces show, the objects given to RunTraced are numbered in the order
        // listed: #1 for the kernel, #2 for the component model and #3 for the menu. Objects
        // created during the run take #4 onward.
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            model->ComputeMenuAttrs(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        });
        // The message names the menu, since several tests compute many menus in one loop.
        EXPECT_EQ(obj, passed) << name;
        return run;
    }

    // The menu as the host holds it after computation: "label" and "items". Each item has a "ref"
    // of name and kind, or null, and has "qualifiers" only when some are set.
    json Json(const std::string& name) const { return refhost::ItemJson(Menu(name)); }

    // The arrays the dynamic entries resolve through, computed now, untraced,
    // as a host does before it shows menus; what they report is not the menu's.
    void ComputeArrays() {
        // Both arrays are computed outside RunTraced, so none of their calls enter the menu's
        // trace or error list, and the offline root trace starts at the menu's label.
        for (std::string name : {"transmitter_variables", "dynamic_variables"}) {
            host::Ptr<host::IDevArray> array = host.Find<refhost::DevArray>(name, host::kKindArray);
            model->ComputeArrayAttrs(host.Kernel(), host.ComponentModel(), name, array);
        }
    }

    // The names the entries refer to, in order; "" for an entry without a reference.
    std::vector<std::string> EntryNames(const std::string& name) const {
        std::vector<std::string> names;
        // A menu without "items" yields no names rather than a JSON error.
        for (const auto& entry : Json(name).value("items", json::array())) {
            // An entry with a null reference, as an unresolved dynamic entry has, gives "" so that
            // the entry keeps its place in the list.
            names.push_back(entry["ref"].is_object() ? entry["ref"]["name"].get<std::string>() : "");
        }
        return names;
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
};

// ---- golden traces -------------------------------------------------------------------------

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The lines of a condition's read of one variable: a new reference #ref, the
// kernel's variable #var, its value.
Lines Read(int ref, const std::string& variable, int var, const std::string& value) {
    // Each read makes a reference of kind 0 and fetches the variable through the kernel #1.
    // Read(5, "HWBLOCKTABLEENTRY2", 6, "I2(68)") gives "new IItemReference #5", its Init, "#1
    // IKernel.GetVariable(#5) -> #6" and "#6 IDevVariable.Value -> I2(68)".
    return {"new IItemReference #" + std::to_string(ref),
            "#" + std::to_string(ref) + R"( IItemReference.Init(")" + variable + R"(", 0))",
            "#1 IKernel.GetVariable(#" + std::to_string(ref) + ") -> #" + std::to_string(var),
            "#" + std::to_string(var) + " IDevVariable.Value -> " + value};
}

// The lines of a plain entry: entry object #item, its new reference #item+1.
Lines Plain(int item, const std::string& name, int kind, const std::string& qualifiers = "") {
    // An entry takes two object numbers, the item and its reference, so the next entry starts at
    // item + 2.
    const std::string i = "#" + std::to_string(item);
    const std::string r = "#" + std::to_string(item + 1);
    Lines lines = {"new IMenuItem " + i, "new IItemReference " + r,
                   r + R"( IItemReference.Init(")" + name + R"(", )" + std::to_string(kind) + ")",
                   i + " IMenuItem.Reference = " + r};
    // Each character of qualifiers is one qualifier number set to True, so "01" gives Qualifier(0)
    // and then Qualifier(1).
    for (char q : qualifiers) lines.push_back(i + " IMenuItem.Qualifier(" + q + ") = True");
    // The list is fetched from the menu #3 again for every entry and comes back as the same object
    // #4.
    lines.push_back("#3 IDevMenu.Items -> #4");
    lines.push_back("#4 IMenuItemList.Add(" + i + ", 0, 0)");
    return lines;
}

// Taking the left side by value lets the chained + in the expected traces append to a copy,
// leaving the named constants it starts from unchanged.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A menu's label, as its row holds it.
std::string LabelOf(std::string_view menu) {
    // Only a row with this name and a label counts. A menu without a label throws, so no test
    // compares against a missing label.
    for (const auto& row : menus::kMenus) {
        if (row.name == menu && row.label) return std::string(*row.label);
    }
    throw std::invalid_argument("no labelled menu " + std::string(menu));
}

// Read from the table rather than written out, so the golden traces follow whatever label text the
// table holds.
const std::string kRootLabel = LabelOf("root_menu");

// The three block table entries all fitted, read in order; the last object #10.
const Lines kThreeModulesRead = Read(5, "HWBLOCKTABLEENTRY2", 6, "I2(68)") +
                                Read(7, "HWBLOCKTABLEENTRY3", 8, "I2(72)") +
                                Read(9, "HWBLOCKTABLEENTRY4", 10, "I2(76)");

// With every module fitted, the root offers all seven entries. The two dynamic entries resolve
// through elements 1 and 2 of dynamic_variables to a collection member's reference.
TEST_F(MenusTest, RootMenuWithAllModulesFitted) {
    auto run = Compute("root_menu");

    // The expected order is the label, then a new item list attached, then all three slot reads
    // before any entry, then the entries in table order.
    const Lines expected =
        Lines{"#3 IDevMenu.Label = " + Quoted(kRootLabel), "new IMenuItemList #4", "#3 IDevMenu.Items = #4"} +
        kThreeModulesRead + Plain(11, "MainMenuVeltra50_Menu", 2) + Plain(13, "DeviceData_Menu", 2) +
        Plain(15, "flow_root_hart", 2) +
        Lines{
            // dynamic_variables[1].DIGITAL_VALUE: the primary variable, volume flow
            "new IMenuItem #17",
            "new IItemReference #18",
            R"(#18 IItemReference.Init("dynamic_variables", 8))",
            "#1 IKernel.GetArray(#18) -> #19",
            "#19 IDevArray.Item -> #20",
            "#20 IDevItem.Array -> #19",
            "#1 IKernel.GetArrayElement(#19, I2(1)) -> #21",
            "#21 IDevItem.Collection -> #22",
            R"(#1 IKernel.GetCollectionMember(#22, STR("DIGITAL_VALUE")) -> #23)",
            "#23 IDevItem.Reference -> #24",
            "#24 IItemReference.Kind -> 0",
            "#17 IMenuItem.Reference = #24",
            "#17 IMenuItem.Qualifier(0) = True",
            "#17 IMenuItem.Qualifier(1) = True",
            "#3 IDevMenu.Items -> #4",
            "#4 IMenuItemList.Add(#17, 0, 0)",
            // dynamic_variables[2].DIGITAL_VALUE: totalizer 1; the array is the same object
            "new IMenuItem #25",
            "new IItemReference #26",
            R"(#26 IItemReference.Init("dynamic_variables", 8))",
            "#1 IKernel.GetArray(#26) -> #19",
            "#19 IDevArray.Item -> #20",
            "#20 IDevItem.Array -> #19",
            "#1 IKernel.GetArrayElement(#19, I2(2)) -> #27",
            "#27 IDevItem.Collection -> #28",
            R"(#1 IKernel.GetCollectionMember(#28, STR("DIGITAL_VALUE")) -> #29)",
            "#29 IDevItem.Reference -> #30",
            "#30 IItemReference.Kind -> 0",
            "#25 IMenuItem.Reference = #30",
            "#25 IMenuItem.Qualifier(0) = True",
            "#25 IMenuItem.Qualifier(1) = True",
            "#3 IDevMenu.Items -> #4",
            "#4 IMenuItemList.Add(#25, 0, 0)",
        } +
        Plain(31, "CURROUTPNOMINALCURR", 0, "01") + Plain(33, "FREQOUTPNOMINALVAL", 0, "01");
    // The whole trace must match line for line, object numbers included, so an extra or reordered
    // host call fails here.
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.errors.empty());

    // This is the host's view of the same menu. Items 3 and 4 are the dynamic entries, resolved to
    // plain variable references with qualifiers 0 and 1.
    const json items = Json("root_menu")["items"];
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[3], (json{{"ref", {{"name", "MEASVARVOLFLOW"}, {"kind", 0}}}, {"qualifiers", {0, 1}}}));
    EXPECT_EQ(items[4], (json{{"ref", {{"name", "TOTSUM1"}, {"kind", 0}}}, {"qualifiers", {0, 1}}}));
}

// All three entries are read though the second already decides. The slot
// holds 255, or -1 as a host reads the byte 0xFF off the wire.
TEST_F(MenusTest, RootMenuWithoutTheStatusOutput) {
    // The second part of each pair is how the trace prints the value. It serves both as the trace
    // label and in the expected read line.
    for (const auto& [notFitted, shown] : {std::pair{I2(255), "I2(255)"}, std::pair{I2(-1), "I2(-1)"}}) {
        SCOPED_TRACE(shown);
        // Back to the profile, so the first pass's value can't carry into the second.
        host.ResetValues();
        Set({{"HWBLOCKTABLEENTRY3", notFitted}});

        auto run = Compute("root_menu");

        const Lines expected =
            Lines{"#3 IDevMenu.Label = " + Quoted(kRootLabel), "new IMenuItemList #4", "#3 IDevMenu.Items = #4"} +
            Read(5, "HWBLOCKTABLEENTRY2", 6, "I2(68)") + Read(7, "HWBLOCKTABLEENTRY3", 8, shown) +
            Read(9, "HWBLOCKTABLEENTRY4", 10, "I2(76)") + Plain(11, "DeviceData_Menu", 2);
        // Only the head of the trace is pinned. Checking the size first keeps begin() + size
        // inside the trace.
        ASSERT_GE(run.lines.size(), expected.size());
        EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
        EXPECT_FALSE(run.error);
        // Only the main menu is withheld, and the dynamic entries still resolve to MEASVARVOLFLOW
        // and TOTSUM1.
        EXPECT_EQ(EntryNames("root_menu"),
                  (std::vector<std::string>{"DeviceData_Menu", "flow_root_hart", "MEASVARVOLFLOW", "TOTSUM1",
                                            "CURROUTPNOMINALCURR", "FREQOUTPNOMINALVAL"}));

        // The main menu depends on the same slot: with slot 3 not fitted it keeps only
        // DeviceData_Menu.
        ASSERT_FALSE(Compute("MainMenuVeltra50_Menu").error);
        EXPECT_EQ(EntryNames("MainMenuVeltra50_Menu"), std::vector<std::string>{"DeviceData_Menu"});
    }
}

// With the current output on an assignment transmitter_variables has no element
// for, dynamic_variables has element 1 without a reference: the member is
// missing too, so the same text is reported twice, and the entry is appended
// without a reference and with its qualifiers.
TEST_F(MenusTest, OfflineRootMenuWithAnUnresolvedPrimaryVariable) {
    // An assignment for which transmitter_variables has no element, over the profile's other
    // values.
    Set({{"CURROUTPASSIGN", I2(5)}});
    // The arrays are computed after the assignment, so the dynamic entries resolve through the
    // arrays as they stand under it.
    ComputeArrays();
    // The exact report text: the trace and the error list must both carry it verbatim.
    const std::string nothing = R"(E1\\3A\\0401\\kv3A0401.ddl:4235, 28: reference evaluates to Nothing)";

    // Numbering matches the root trace up to #21. The failed element makes no objects, so the
    // second dynamic entry starts at #22 rather than #25, and the last two entries start at #28
    // and #30.
    auto run = Compute("offline_root_menu");

    const Lines expected =
        Lines{R"(#3 IDevMenu.Label = "|en|Offline")", "new IMenuItemList #4", "#3 IDevMenu.Items = #4"} +
        kThreeModulesRead + Plain(11, "MainMenuVeltra50_Menu", 2) + Plain(13, "DeviceData_Menu", 2) +
        Plain(15, "flow_root_hart", 2) +
        Lines{
            "new IMenuItem #17",
            "new IItemReference #18",
            R"(#18 IItemReference.Init("dynamic_variables", 8))",
            "#1 IKernel.GetArray(#18) -> #19",
            "#19 IDevArray.Item -> #20",
            "#20 IDevItem.Array -> #19",
            "#1 IKernel.GetArrayElement(#19, I2(1)) -> Nothing",
            "#2 IComponentModel.Errors -> #21",
            "#21 IErrorList.Add(" + Quoted(nothing) + ")",
            "#2 IComponentModel.Errors -> #21",
            "#21 IErrorList.Add(" + Quoted(nothing) + ")",
            "#17 IMenuItem.Reference = Nothing",
            "#17 IMenuItem.Qualifier(0) = True",
            "#17 IMenuItem.Qualifier(1) = True",
            "#3 IDevMenu.Items -> #4",
            "#4 IMenuItemList.Add(#17, 0, 0)",
            "new IMenuItem #22",
            "new IItemReference #23",
            R"(#23 IItemReference.Init("dynamic_variables", 8))",
            "#1 IKernel.GetArray(#23) -> #19",
            "#19 IDevArray.Item -> #20",
            "#20 IDevItem.Array -> #19",
            "#1 IKernel.GetArrayElement(#19, I2(2)) -> #24",
            "#24 IDevItem.Collection -> #25",
            R"(#1 IKernel.GetCollectionMember(#25, STR("DIGITAL_VALUE")) -> #26)",
            "#26 IDevItem.Reference -> #27",
            "#27 IItemReference.Kind -> 0",
            "#22 IMenuItem.Reference = #27",
            "#22 IMenuItem.Qualifier(0) = True",
            "#22 IMenuItem.Qualifier(1) = True",
            "#3 IDevMenu.Items -> #4",
            "#4 IMenuItemList.Add(#22, 0, 0)",
        } +
        Plain(28, "CURROUTPNOMINALCURR", 0, "01") + Plain(30, "FREQOUTPNOMINALVAL", 0, "01");
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);  // told to the error list, not to the caller
    // The error list holds exactly these two reports, in trace order; a third report or a missing
    // one fails.
    EXPECT_EQ(run.errors, (Lines{nothing, nothing}));
    // The unresolved entry still takes position 3 with a null ref, so the entries after it keep
    // their places.
    EXPECT_EQ(Json("offline_root_menu")["items"][3], (json{{"ref", nullptr}, {"qualifiers", {0, 1}}}));
}

// At access level 2, with the profile's modules and totalizers, every condition of the group
// selection holds, so all twenty groups appear.
TEST_F(MenusTest, GroupSelectionAtServiceAccess) {
    Set({{"HMISTATELOCKING", I2(2)}});

    auto run = Compute("GroupSelection_Menu");

    const std::string label = LabelOf("GroupSelection_Menu");
    // Each condition's reads come just before the entry it guards. The two totalizer assignments
    // come before totBlock52_Menu, each slot before its output or input menu, and the access level
    // before serviceBlock34_Menu.
    const Lines expected =
        Lines{"#3 IDevMenu.Label = " + Quoted(label), "new IMenuItemList #4", "#3 IDevMenu.Items = #4"} +
        Plain(5, "measVarBlock5_Menu", 2) + Plain(7, "sysUnitBlock5_Menu", 2) +
        Plain(9, "hmiBlock5_Menu", 2) + Plain(11, "hmiBlock10_Menu", 2) + Plain(13, "totBlock5_Menu", 2) +
        Plain(15, "totBlock51_Menu", 2) + Read(17, "TOTASSIGN1", 18, "I2(2)") +
        Read(19, "TOTASSIGN2", 20, "I2(2)") + Plain(21, "totBlock52_Menu", 2) +
        Plain(23, "currOutpBlock7_Menu", 2) + Read(25, "HWBLOCKTABLEENTRY2", 26, "I2(68)") +
        Plain(27, "pulseFreqOutpBlock7_Menu", 2) + Read(29, "HWBLOCKTABLEENTRY3", 30, "I2(72)") +
        Plain(31, "stateRelOutpBlock6_Menu", 2) + Read(33, "HWBLOCKTABLEENTRY4", 34, "I2(76)") +
        Plain(35, "stateInpBlock6_Menu", 2) + Plain(37, "commBlock5_Menu", 2) +
        Plain(39, "procParaBlock5_Menu", 2) + Plain(41, "sysParaBlock5_Menu", 2) +
        Plain(43, "sensParaBlock5_Menu", 2) + Plain(45, "supervisionBlock5_Menu", 2) +
        Plain(47, "supervisionBlock16_Menu", 2) + Plain(49, "versionInfoBlock5_Menu", 2) +
        Plain(51, "versionInfoBlock17_Menu", 2) +
        // HMISTATELOCKING is read twice, the second time through a new reference
        // to the same variable
        Read(53, "HMISTATELOCKING", 54, "I2(2)") + Read(55, "HMISTATELOCKING", 54, "I2(2)") +
        Plain(56, "serviceBlock34_Menu", 2);
    // The second HMISTATELOCKING read returns the existing variable #54, so it adds only #55, and
    // serviceBlock34_Menu starts at #56.
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
}

// ---- conditions -------------------------------------------------------------------------------

const std::vector<std::string> kGroups = {
    "measVarBlock5_Menu",      "sysUnitBlock5_Menu",      "hmiBlock5_Menu",
    "hmiBlock10_Menu",         "totBlock5_Menu",          "totBlock51_Menu",
    "totBlock52_Menu",         "currOutpBlock7_Menu",     "pulseFreqOutpBlock7_Menu",
    "stateRelOutpBlock6_Menu", "stateInpBlock6_Menu",     "commBlock5_Menu",
    "procParaBlock5_Menu",     "sysParaBlock5_Menu",      "sensParaBlock5_Menu",
    "supervisionBlock5_Menu",  "supervisionBlock16_Menu", "versionInfoBlock5_Menu",
    "versionInfoBlock17_Menu", "serviceBlock34_Menu"};

// Keeps each name of all that is not in left, in the order of all, with suffix appended. kGroups
// without {"serviceBlock34_Menu"} and with suffix "_OFFLINE" gives nineteen names, each ending in
// "_OFFLINE".
std::vector<std::string> Without(const std::vector<std::string>& all, const std::vector<std::string>& left,
                                 const std::string& suffix = "") {
    std::vector<std::string> kept;
    for (const auto& name : all) {
        if (std::find(left.begin(), left.end(), name) == left.end()) kept.push_back(name + suffix);
    }
    return kept;
}

// The withheld names are written without a suffix, so one case serves both the online and the
// offline menu.
struct ProfileCase {
    const char* label;
    Values values;                      // over the device profile
    std::vector<std::string> withheld;  // group menus not offered
};

// The group selection, online and offline, under the values that flip each of
// its conditions. A null value makes its comparison null: only True offers.
TEST_F(MenusTest, GroupSelectionOffersWhatTheDeviceHasAndTheAccessAllows) {
    // Each case changes one or a few inputs from the profile. serviceBlock34_Menu is withheld in
    // every case whose access is not 2 or 3, null access included.
    const ProfileCase cases[] = {
        {"the profile: locked", {}, {"serviceBlock34_Menu"}},
        {"customer", {{"HMISTATELOCKING", I2(1)}}, {"serviceBlock34_Menu"}},
        {"service", {{"HMISTATELOCKING", I2(2)}}, {}},
        {"administrator", {{"HMISTATELOCKING", I2(3)}}, {}},
        {"access unknown", {{"HMISTATELOCKING", host::Variant::Null()}}, {"serviceBlock34_Menu"}},
        {"no totalizer assigned",
         {{"TOTASSIGN1", I2(0)}, {"TOTASSIGN2", I2(0)}},
         {"totBlock52_Menu", "serviceBlock34_Menu"}},
        {"totalizer 2 assigned", {{"TOTASSIGN1", I2(0)}, {"TOTASSIGN2", I2(1)}}, {"serviceBlock34_Menu"}},
        {"totalizer 1 unknown, 2 assigned",
         {{"TOTASSIGN1", host::Variant::Null()}, {"TOTASSIGN2", I2(1)}},
         {"serviceBlock34_Menu"}},
        {"totalizer 1 unknown, 2 not assigned",
         {{"TOTASSIGN1", host::Variant::Null()}, {"TOTASSIGN2", I2(0)}},
         {"totBlock52_Menu", "serviceBlock34_Menu"}},
        {"no totalizer, status output slot empty, customer",
         {{"TOTASSIGN1", I2(0)},
          {"TOTASSIGN2", I2(0)},
          {"HWBLOCKTABLEENTRY2", I2(68)},
          {"HWBLOCKTABLEENTRY3", I2(0)},
          {"HWBLOCKTABLEENTRY4", I2(76)},
          {"HMISTATELOCKING", I2(1)}},
         {"totBlock52_Menu", "stateRelOutpBlock6_Menu", "serviceBlock34_Menu"}},
        {"another module in slot 2",
         {{"HWBLOCKTABLEENTRY2", I2(72)}},
         {"pulseFreqOutpBlock7_Menu", "serviceBlock34_Menu"}},
        {"slot 4 empty", {{"HWBLOCKTABLEENTRY4", I2(0)}}, {"stateInpBlock6_Menu", "serviceBlock34_Menu"}},
        {"slot 4 unknown",
         {{"HWBLOCKTABLEENTRY4", host::Variant::Empty()}},
         {"stateInpBlock6_Menu", "serviceBlock34_Menu"}},
    };
    // With TOTASSIGN1 null, totBlock52_Menu follows TOTASSIGN2 alone: it is offered at 1 and
    // withheld at 0, so the null side never offers it by itself. Empty in slot 4 withholds
    // stateInpBlock6_Menu just as 0 does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host.ResetValues();
        Set(c.values);
        // The offline twin must withhold the same groups under the same values, with its names
        // carrying "_OFFLINE".
        for (const std::string suffix : {"", "_OFFLINE"}) {
            const std::string menu = "GroupSelection_Menu" + suffix;
            auto run = Compute(menu);
            // run.Text() prints the trace, so a failing case shows where the computation stopped.
            ASSERT_FALSE(run.error) << run.Text();
            EXPECT_EQ(EntryNames(menu), Without(kGroups, c.withheld, suffix)) << menu;
        }
    }
}

// Holds the menu to compute, the values set over the profile, and the entry names expected, in
// order.
struct MenuCase {
    const char* menu;
    Values values;
    std::vector<std::string> entries;
};

// The module guard of the root menus and of the parameter menus, and the
// simulation submenu that needs an assigned current output.
TEST_F(MenusTest, ConditionalEntriesOfTheOtherMenus) {
    // The root's seven entries, with both dynamic ones written as the variables they resolve to
    // under the profile.
    const std::vector<std::string> root = {"MainMenuVeltra50_Menu", "DeviceData_Menu", "flow_root_hart",
                                           "MEASVARVOLFLOW",        "TOTSUM1",         "CURROUTPNOMINALCURR",
                                           "FREQOUTPNOMINALVAL"};
    const std::vector<std::string> simulation = {"SUPERVISIONSIMFAILSAFEMODE", "SUPERVISIONSIMMEASVAR",
                                                 "SUPERVISIONSIMVAL"};
    // In these cases 255 or -1 in a slot withholds the module-dependent entries, as an integer,
    // unsigned byte or real variant, and so does null in slot 2. The values 0, -2, 254, -257, 511,
    // -0.5 and 255.5 keep those entries. menu_Simulation offers its output submenu under the
    // profile and withholds it when CURROUTPASSIGN is 0 or Empty.
    const MenuCase cases[] = {
        {"root_menu", {}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY2", I2(255)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"offline_root_menu", {{"HWBLOCKTABLEENTRY4", I2(255)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"offline_root_menu",
         {{"HWBLOCKTABLEENTRY2", host::Variant::Null()}},
         Without(root, {"MainMenuVeltra50_Menu"})},
        // not fitted is not the same as no module: 0 in a slot keeps the tree
        {"root_menu", {{"HWBLOCKTABLEENTRY3", I2(0)}}, root},
        // The wire's byte 0xFF reads as -1 for the slots' signed byte: not fitted too,
        // in each slot, whatever the variant.
        {"root_menu", {{"HWBLOCKTABLEENTRY2", I2(-1)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"root_menu", {{"HWBLOCKTABLEENTRY3", host::Variant::I4(-1)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"root_menu", {{"HWBLOCKTABLEENTRY4", host::Variant::R8(-1)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"root_menu", {{"HWBLOCKTABLEENTRY4", host::Variant::UI1(255)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"offline_root_menu", {{"HWBLOCKTABLEENTRY3", I2(-1)}}, Without(root, {"MainMenuVeltra50_Menu"})},
        {"MainMenuVeltra50_Menu", {{"HWBLOCKTABLEENTRY2", I2(-1)}}, {"DeviceData_Menu"}},
        {"OfflineMenuDTM", {{"HWBLOCKTABLEENTRY4", I2(-1)}}, {"DeviceData_Menu_OFFLINE"}},
        // Only that byte: its neighbours, a number beyond one byte with the same low
        // byte, and a fraction keep the tree as before.
        {"root_menu", {{"HWBLOCKTABLEENTRY2", I2(-2)}}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY2", I2(254)}}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY3", I2(-257)}}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY3", I2(511)}}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY4", host::Variant::R8(-0.5)}}, root},
        {"root_menu", {{"HWBLOCKTABLEENTRY4", host::Variant::R8(255.5)}}, root},
        {"MainMenuVeltra50_Menu", {}, {"GroupSelection_Menu", "DeviceData_Menu"}},
        {"MainMenuVeltra50_Menu", {{"HWBLOCKTABLEENTRY4", I2(255)}}, {"DeviceData_Menu"}},
        {"OfflineMenuDTM", {}, {"GroupSelection_Menu_OFFLINE", "DeviceData_Menu_OFFLINE"}},
        {"OfflineMenuDTM", {{"HWBLOCKTABLEENTRY2", I2(255)}}, {"DeviceData_Menu_OFFLINE"}},
        {"menu_Simulation", {}, simulation + Lines{"menu_Simulation_Output_CH_1"}},
        {"menu_Simulation", {{"CURROUTPASSIGN", I2(0)}}, simulation},
        {"menu_Simulation", {{"CURROUTPASSIGN", host::Variant::Empty()}}, simulation},
    };
    // Each case resets to the profile first, so the cases don't depend on each other's order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        host.ResetValues();
        Set(c.values);
        auto run = Compute(c.menu);
        ASSERT_FALSE(run.error) << run.Text();
        EXPECT_EQ(EntryNames(c.menu), c.entries);
    }
}

// ---- every menu ----------------------------------------------------------------------------------

// Entries as the Part of each menu writes them: "NAME", "NAME (D)", "NAME (R)", "NAME (D, R)".
json Entries(const std::string& listed, int kind = 0) {
    // Splits on ';', strips leading spaces and reads a " (" suffix: D adds qualifier 0, R adds 1,
    // and the suffix is cut from the name. "CURROUTPSIMMODE (R)" gives ref {CURROUTPSIMMODE, 0}
    // with qualifiers [1]. "qualifiers" is left out when empty, as in the host's JSON for an entry
    // without any.
    json items = json::array();
    std::istringstream in(listed);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        entry.erase(0, entry.find_first_not_of(' '));
        json item = json::object();
        json qualifiers = json::array();
        // The letters are searched anywhere after " (", so "(D, R)" gives [0, 1], always with 0
        // before 1.
        if (const auto open = entry.find(" ("); open != std::string::npos) {
            const std::string marks = entry.substr(open);
            if (marks.find('D') != std::string::npos) qualifiers.push_back(0);
            if (marks.find('R') != std::string::npos) qualifiers.push_back(1);
            entry.erase(open);
        }
        item["ref"] = {{"name", entry}, {"kind", kind}};
        if (!qualifiers.empty()) item["qualifiers"] = qualifiers;
        items.push_back(item);
    }
    return items;
}

// The offline twins as the catalogue lists them, with every condition holding.
TEST_F(MenusTest, OfflineTwinsHoldTheirListedEntriesUnderTheOnlineLabels) {
    std::string groups;
    // The twenty group names are joined with "; " and suffixed. They are passed with kind 2, the
    // menu kind seen in the golden traces.
    for (const auto& group : kGroups) groups += (groups.empty() ? "" : "; ") + group + "_OFFLINE";
    const std::map<std::string, json> twins = {
        {"DeviceData_Menu_OFFLINE", Entries("tag (D); descriptor (D); message (D); date (D)")},
        {"GroupSelection_Menu_OFFLINE", Entries(groups, 2)},
        {"measVarBlock5_Menu_OFFLINE", Entries("MEASVARVOLFLOW")},
        {"sysUnitBlock5_Menu_OFFLINE", Entries("SYSUNITVOLFLOW; SYSUNITVOL; SYSUNITNOMINALDIAMETER")},
        {"hmiBlock5_Menu_OFFLINE",
         Entries("HMILANGUAGE; HMIACCESSCODE_LOCAL; HMIPRIVATECODE; HMISTATELOCKING")},
        {"hmiBlock10_Menu_OFFLINE",
         Entries(
             "HMIASSIGNLINE; HMIASSIGNLINE2; HMIHUNDREDPERCENTVAL; HMIFORMAT; HMIDAMPING; HMILCDCONTRAST; "
             "HMILCDBACKLIGHT")},
        {"totBlock5_Menu_OFFLINE",
         Entries(
             "TOTASSIGN1; TOTSUM1; TOTOVERFLOW1; TOTUNITVOL1; TOTMODE1; TOTSUMINVENT1; TOTOVERFLOWINVENT1")},
        {"totBlock51_Menu_OFFLINE",
         Entries(
             "TOTASSIGN2; TOTSUM2; TOTOVERFLOW2; TOTUNITVOL2; TOTMODE2; TOTSUMINVENT2; TOTOVERFLOWINVENT2")},
        {"totBlock52_Menu_OFFLINE", Entries("TOTALLFAILSAFEMODE")},
        {"currOutpBlock7_Menu_OFFLINE",
         Entries("CURROUTPASSIGN; CURROUTPSPAN; CURROUTPASSIGNEDVAL20MA; CURROUTPTIMECONST; "
                 "CURROUTPFAILSAFEMODE; "
                 "CURROUTPNOMINALCURR; CURROUTPSIMMODE (R); CURROUTPSIMVAL (R); CURROUTPADJSEL (R); "
                 "CURROUTPADJVAL (R); PULSEOUTPSIMMODE; PULSEOUTPSIMVAL")},
        {"pulseFreqOutpBlock7_Menu_OFFLINE",
         Entries(
             "PULSEFREQOUTPOPERATIONMODE; FREQOUTPASSIGN; FREQOUTPENDFREQ; FREQOUTPENDVAL; FREQOUTPSIGNAL; "
             "FREQOUTPTIMECONST; FREQOUTPFAILSAFEMODE; FREQOUTPFAILSAFEVAL; FREQOUTPNOMINALVAL; "
             "FREQOUTPSIMMODE (R); FREQOUTPSIMVAL (R); PULSEOUTPASSIGN; PULSEOUTPVAL; PULSEOUTPWIDTH; "
             "PULSEOUTPSIGNAL; PULSEOUTPFAILSAFEMODE")},
        {"stateRelOutpBlock6_Menu_OFFLINE",
         Entries("STATERELOUTPASSIGN; STATERELOUTPVALON; STATERELOUTPVALOFF; STATERELOUTPTIMECONST; "
                 "STATERELOUTPNOMINALSTATE; STATERELOUTPSIMMODE (R); STATERELOUTPSIMVAL (R)")},
        {"stateInpBlock6_Menu_OFFLINE", Entries("STATEINPASSIGN; STATEINPACTIVELEVEL; STATEINPMINPULSEWIDTH; "
                                                "STATEINPSIM (R); STATEINPSIMVAL (R)")},
        {"commBlock5_Menu_OFFLINE",
         Entries("descriptor; COMMHARTPROTOCOL; COMMHARTMANUFACTID; COMMHARTDEVICEID")},
        {"procParaBlock5_Menu_OFFLINE",
         Entries("PROCPARAASSIGNLOWFLOW; PROCPARALOWFLOWCUTONVAL; PROCPARALOWFLOWCUTHYST; PROCPARAEPD; "
                 "PROCPARAEPDEMPTYADJUST; PROCPARAEPDFULLADJUST; PROCPARAEPDRESPONSETIME; PROCPARAEPDTIME; "
                 "PROCPARAOEDEMPTYADJUST; PROCPARAOEDFULLADJUST; PROCPARAECC; PROCPARAECCDURATION; "
                 "PROCPARAECCRECOVERY; PROCPARAECCCYCLE; PROCPARAEPDADJ (R)")},
        {"sysParaBlock5_Menu_OFFLINE", Entries("SYSPARAINSTALLEDDIRECTION; SYSPARAMEASURINGMODE; "
                                               "SYSPARAPOSITIVEZERORETURN; SYSPARASYSTEMDAMPING; "
                                               "SYSPARAINTEGRATIONTIME")},
        {"sensParaBlock5_Menu_OFFLINE",
         Entries("SENSPARACALFACTORPOSITIVE (R); SENSPARACALFACTORNEGATIVE (R); SENSPARAZEROPOINT (R); "
                 "SENSPARANOMINALDIAMETERMM (R); SENSPARANOMINALDIAMETERINCH (R); SENSPARAREALDIAMETER (R); "
                 "SENSPARAMEASURINGPERIOD (R); SENSPARASHOT (R); SENSPARAEPD (R); SENSPARAPOLARITYECC (R)")},
        {"supervisionBlock5_Menu_OFFLINE",
         Entries(
             "SUPERVISIONPRESENTSYSCONDSTRING; SUPERVISIONPREVIOUSSYSCONDSTRING; SUPERVISIONASSIGNSYSERROR "
             "(R); "
             "SUPERVISIONCATEGORYSYSERROR (R); SUPERVISIONASSIGNPROCERROR (R); SUPERVISIONCATEGORYPROCERROR "
             "(R); "
             "SUPERVISIONALARMDELAY (R); SUPERVISIONOPERATIONHOURS; SUPERVISIONOPERATIONHOURSSINCERESET")},
        {"supervisionBlock16_Menu_OFFLINE",
         Entries("SUPERVISIONSIMFAILSAFEMODE (R); SUPERVISIONSIMMEASVAR (R); SUPERVISIONSIMVAL (R)")},
        {"versionInfoBlock5_Menu_OFFLINE",
         Entries("VERSIONINFODEVICEPRODID; VERSIONINFOSENSTYPE; VERSIONINFOSENSHWREV; VERSIONINFOSENSHWID; "
                 "VERSIONINFOSENSPRODID; VERSIONINFOSENSDATSWREV")},
        {"versionInfoBlock17_Menu_OFFLINE",
         Entries(
             "VERSIONINFOAMPHWREV; VERSIONINFOAMPHWID; VERSIONINFOAMPSWREV; VERSIONINFOAMPSWID; "
             "VERSIONINFOAMPPRODID; VERSIONINFOAMPLANGUAGEGROUP; VERSIONINFOSETSWOPTION; "
             "VERSIONINFOREMOVESWOPTION; VERSIONINFOINPOUTPTYPE; VERSIONINFOINPOUTPHWREV; "
             "VERSIONINFOINPOUTPHWID; VERSIONINFOIOSWREV; VERSIONINFOINPOUTPSWID; VERSIONINFOINPOUTPPRODID")},
        {"serviceBlock34_Menu_OFFLINE",
         Entries("SERVICETSTPOINTACTUALPERIOD (R); SERVICETSTPOINTACTUALRISETIME (R); "
                 "SERVICETSTACTELECTRODE1 (R); "
                 "SERVICETSTACTELECTRODE2 (R)")},
    };
    // With access level 2, the service group and every other condition under the profile hold for
    // all twins.
    Set({{"HMISTATELOCKING", I2(2)}});
    // The map must name as many twins as the catalogue has, so a twin added to the catalogue but
    // left out here fails.
    ASSERT_EQ(twins.size(), std::size(menus::kOfflineTwins));
    for (const auto& [twin, entries] : twins) {
        SCOPED_TRACE(twin);
        // Strips the "_OFFLINE" suffix; every key here ends with it.
        const std::string online = twin.substr(0, twin.size() - std::string("_OFFLINE").size());
        // Both menus are computed so that the labels compared below come from the same values.
        ASSERT_FALSE(Compute(twin).error);
        ASSERT_FALSE(Compute(online).error);
        EXPECT_EQ(Json(twin)["items"], entries);
        // Guards against two absent labels comparing equal as null.
        ASSERT_TRUE(Json(online).contains("label"));
        EXPECT_EQ(Json(twin)["label"], Json(online)["label"]);
    }
}

// Every menu computes over the profile without error or report, and a second
// computation leaves exactly what the first did: each attaches a new list.
// The menus without a label leave the host's own.
TEST_F(MenusTest, EveryMenuComputesAndRecomputesToTheSame) {
    // Menus without a label must keep this text through two computations.
    const std::string hostsOwn = "set by the host";
    // The label is written straight into the host's state of each menu, before any computation.
    for (const auto& name : {"menu_Print_Online", "menu_Print_Offline"}) Menu(name)->state().label = hostsOwn;
    // Every row of the table is computed in order, with no values set beyond the profile.
    for (const auto& row : menus::kMenus) {
        const std::string name(row.name);
        auto first = Compute(name);
        ASSERT_FALSE(first.error) << name << "\n" << first.Text();
        EXPECT_TRUE(first.errors.empty()) << name;
        const json once = Json(name);
        auto second = Compute(name);
        ASSERT_FALSE(second.error) << name;
        // Comparing the JSON after the second run catches a list appended to rather than replaced,
        // which would double the entries.
        EXPECT_EQ(Json(name), once) << name;
    }
    EXPECT_EQ(Json("menu_Print_Online")["label"], hostsOwn);
    EXPECT_EQ(EntryNames("menu_Print_Offline"),
              (std::vector<std::string>{"GroupSelection_Menu_OFFLINE", "DeviceData_Menu_OFFLINE"}));
    EXPECT_EQ(EntryNames("menuObserveTrend"),
              (std::vector<std::string>{"MEASVARVOLFLOW", "CURROUTPNOMINALCURR", "TOTSUM1", "TOTSUM2"}));
    // This entry carries qualifier 1 only.
    EXPECT_EQ(Json("__ZEMO__connection_menu")["items"][1],
              (json{{"ref", {{"name", "polling_address"}, {"kind", 0}}}, {"qualifiers", {1}}}));
    EXPECT_EQ(Json("menu_Diagnosis")["items"][0],
              (json{{"ref", {{"name", "__ZEMO__ResetCCFMethod"}, {"kind", 4}}}}));
}

// A collection member the host cannot find ends the computation with the
// host's error; the label and the entries appended before stay.
TEST_F(MenusTest, AnUnresolvedCollectionMemberEndsTheComputation) {
    // The next GetCollectionMember call fails with this error. By the expected JSON below, the
    // first two entries are appended before that call.
    host.Trace().FailNext("IKernel.GetCollectionMember", host::Error(-5, "host", "no member"));
    auto run = Compute("menuObserveTrend");
    ASSERT_TRUE(run.error);
    // The failure is the last trace line, so nothing runs after it.
    EXPECT_EQ(run.lines.back(), R"(! Error(-5, "host", "no member"))");
    // The label and the first two entries remain; TOTSUM1 and TOTSUM2 are not appended.
    EXPECT_EQ(Json("menuObserveTrend"),
              (json{{"label", "Observe"}, {"items", Entries("MEASVARVOLFLOW; CURROUTPNOMINALCURR")}}));
}

// ---- totals -----------------------------------------------------------------------------------------

// Entries counted once each, conditional ones included, from the tables.
TEST(MenuTablesTest, TotalsOfEntriesAndLabels) {
    // No host is needed: the counts are read from the tables directly.
    std::map<std::string, int> counts;
    std::map<std::string, std::size_t> perMenu;
    int labels = 0;
    for (const auto& row : menus::kMenus) {
        labels += row.label ? 1 : 0;
        for (const auto& step : row.entries) {
            // Guard steps are conditions, not entries, so they are left out of both counts.
            if (step.isGuard()) continue;
            ++perMenu[std::string(row.name)];
            // A target that isn't a NamedItem is a dynamic entry, counted as resolved. Named
            // targets split by kind, and any kind other than menu or method counts as a variable.
            const auto* item = std::get_if<menus::NamedItem>(&step.entry.target);
            const char* kind = !item                             ? "resolved"
                               : item->kind == host::kKindMenu   ? "menu"
                               : item->kind == host::kKindMethod ? "method"
                                                                 : "variable";
            ++counts[kind];
        }
    }
    // 577 + 56 + 1 + 8 = 642.
    EXPECT_EQ(counts["variable"] + counts["menu"] + counts["method"] + counts["resolved"], 642);
    EXPECT_EQ(counts["variable"], 577);
    EXPECT_EQ(counts["menu"], 56);
    EXPECT_EQ(counts["method"], 1);
    EXPECT_EQ(counts["resolved"], 8);
    // Counts rows with a label. A row without one still has its entries counted above.
    EXPECT_EQ(labels, 63);

    // Entries per menu, summing to the 642 above. A menu whose rows hold only guards, or nothing,
    // gets no key in perMenu and must be absent here too.
    const std::map<std::string, std::size_t> listed = {
        {"flow_root_hart", 2},
        {"flow_root_status", 25},
        {"flow_root_device_revisions", 3},
        {"upload_variables", 43},
        {"hot_key", 8},
        {"offline_root_menu", 7},
        {"root_menu", 7},
        {"measVarBlock5_Menu", 1},
        {"sysUnitBlock5_Menu", 3},
        {"hmiBlock5_Menu", 5},
        {"hmiBlock10_Menu", 8},
        {"totBlock5_Menu", 8},
        {"totBlock51_Menu", 8},
        {"totBlock52_Menu", 2},
        {"currOutpBlock7_Menu", 10},
        {"pulseFreqOutpBlock7_Menu", 18},
        {"stateRelOutpBlock6_Menu", 7},
        {"stateInpBlock6_Menu", 5},
        {"commBlock5_Menu", 6},
        {"procParaBlock5_Menu", 15},
        {"sysParaBlock5_Menu", 5},
        {"sensParaBlock5_Menu", 10},
        {"supervisionBlock5_Menu", 11},
        {"supervisionBlock16_Menu", 3},
        {"versionInfoBlock5_Menu", 6},
        {"versionInfoBlock17_Menu", 14},
        {"serviceBlock34_Menu", 4},
        {"MainMenuVeltra50_Menu", 2},
        {"DeviceData_Menu", 4},
        {"GroupSelection_Menu", 20},
        {"menuObserveTrend", 4},
        {"UPLOAD_MENU_DTM", 4},
        {"UploadMenuDTM", 144},
        {"OfflineMenuDTM", 2},
        {"DeviceData_Menu_OFFLINE", 4},
        {"GroupSelection_Menu_OFFLINE", 20},
        {"measVarBlock5_Menu_OFFLINE", 1},
        {"sysUnitBlock5_Menu_OFFLINE", 3},
        {"hmiBlock5_Menu_OFFLINE", 4},
        {"hmiBlock10_Menu_OFFLINE", 7},
        {"totBlock5_Menu_OFFLINE", 7},
        {"totBlock51_Menu_OFFLINE", 7},
        {"totBlock52_Menu_OFFLINE", 1},
        {"currOutpBlock7_Menu_OFFLINE", 12},
        {"pulseFreqOutpBlock7_Menu_OFFLINE", 16},
        {"stateRelOutpBlock6_Menu_OFFLINE", 7},
        {"stateInpBlock6_Menu_OFFLINE", 5},
        {"commBlock5_Menu_OFFLINE", 4},
        {"procParaBlock5_Menu_OFFLINE", 15},
        {"sysParaBlock5_Menu_OFFLINE", 5},
        {"sensParaBlock5_Menu_OFFLINE", 10},
        {"supervisionBlock5_Menu_OFFLINE", 9},
        {"supervisionBlock16_Menu_OFFLINE", 3},
        {"versionInfoBlock5_Menu_OFFLINE", 6},
        {"versionInfoBlock17_Menu_OFFLINE", 14},
        {"serviceBlock34_Menu_OFFLINE", 4},
        {"__ZEMO__connection_menu", 5},
        {"menu_Diagnosis", 27},
        {"menu_Header", 7},
        {"menu_Print_Online", 2},
        {"menu_Print_Offline", 2},
        {"menu_Reset", 1},
        {"menu_Lock", 4},
        {"menu_Simulation", 4},
        {"menu_Simulation_Output_CH_1", 2},
    };
    // Map equality checks names and counts together, so a renamed menu fails as well as a changed
    // count.
    EXPECT_EQ(perMenu, listed);
}

}  // namespace
}  // namespace veltra
