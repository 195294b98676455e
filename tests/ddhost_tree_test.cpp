// ddhost tree: the menus a person navigates, computed with the current values;
// and a menu's JSON as ddhost compute prints it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "menus/catalogue.hpp"
#include "support/ddhost_process.hpp"
#include "device_service/json.hpp"
#include "tools/ddhost/tree.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using device_service::TreeNode;

using Result = test_support::DdhostResult;

// Runs ddhost with the arguments (already quoted for the shell).
Result Ddhost(const std::string& arguments) { return test_support::RunDdhost(arguments); }

// ---- the walk, over menus made up here -----------------------------------------------------

using device_service::MenuView;

// Menus by name as the host would hold them; variables are named "v...".
class FakeSource final : public device_service::TreeSource {
public:
    explicit FakeSource(std::map<std::string, MenuView> menus) : menus_(std::move(menus)) {}

    MenuView Menu(const std::string& name) override {
        ++computed[name];
        return menus_.at(name);
    }
    TreeNode Variable(const std::string& name) override {
        return {.kind = TreeNode::Kind::Variable, .name = name, .label = "label of " + name, .value = "1"};
    }
    TreeNode Method(const std::string& name) override {
        return {.kind = TreeNode::Kind::Method, .name = name, .label = name};
    }

    std::map<std::string, int> computed;

private:
    std::map<std::string, MenuView> menus_;
};

MenuView::Entry Ref(const std::string& name, int kind, bool readOnly = false) {
    return {.resolved = true, .kind = kind, .name = name, .readOnly = readOnly};
}

// A reaches B, B reaches A again and C; C is reached on two paths. The cycle is
// cut where it closes and nothing is computed forever; C is shown on each path.
TEST(TreeWalkTest, CutsACycleWhereItClosesAndShowsAMenuOncePerPath) {
    FakeSource source({
        {"A", {.label = "Top", .entries = {Ref("B", 2), Ref("C", 2), Ref("v1", 0)}}},
        {"B", {.label = "Loop", .entries = {Ref("A", 2), Ref("C", 2), MenuView::Entry{}}}},
        {"C", {.label = "Leaf", .entries = {Ref("v2", 0, true)}}},
    });

    const TreeNode tree = device_service::BuildTree(source, "A");

    std::ostringstream text;
    ddhost::PrintTree(text, tree);
    EXPECT_EQ(text.str(),
              "Top\n"
              "  Loop\n"
              "    A  [cycle: A is already open above]\n"
              "    Leaf\n"
              "      label of v2: 1  [read-only]\n"
              "    (no reference)\n"
              "  Leaf\n"
              "    label of v2: 1  [read-only]\n"
              "  label of v1: 1\n");
    EXPECT_EQ(source.computed, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 2}}));
    const json j = device_service::TreeJson(tree);
    EXPECT_EQ(j["items"][0]["items"][0],
              (json{{"kind", "menu"}, {"name", "A"}, {"label", "A"}, {"cycle", true}}));
    EXPECT_EQ(j["items"][2], (json{{"kind", "variable"},
                                   {"name", "v1"},
                                   {"label", "label of v1"},
                                   {"value", "1"},
                                   {"readOnly", false},
                                   {"hidden", false}}));
}

// ---- the device's tree ---------------------------------------------------------------------

// With the status output slot empty, the online parameters hold only the device
// data; locked, none of the four texts can be changed.
TEST(DdhostTreeTest, ASmallTreeForPeople) {
    const Result tree = Ddhost("tree MainMenuVeltra50_Menu --set HWBLOCKTABLEENTRY3=255");
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.out,
              "Online Parameters\n"
              "  Device Data\n"
              "    TAG NAME: \"FT-1042\"  [read-only]\n"
              "    TAG DESCRIPTION: \"RAW WATER INLET\"  [read-only]\n"
              "    Message: \"COMMISSIONED 14.03.2024\"  [read-only]\n"
              "    Date: \"14.03.2024\"  [read-only]\n");
    EXPECT_EQ(tree.err, "");

    const Result german =
        Ddhost("tree MainMenuVeltra50_Menu --lang de --set HWBLOCKTABLEENTRY3=255 --set HMISTATELOCKING=1");
    EXPECT_EQ(german.exitCode, 0) << german.err;
    EXPECT_NE(german.out.find("    MESSSTELLENBEZNG: \"FT-1042\"\n"), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("    Datum: \"14.03.2024\"\n"), std::string::npos) << german.out;
}

void CollectMenus(const json& node, std::vector<std::string>& path, std::vector<std::string>& paths) {
    if (node["kind"] != "menu") return;
    EXPECT_FALSE(node.contains("cycle")) << node;
    path.push_back(node["name"]);
    std::string joined;
    for (const auto& name : path) joined += (joined.empty() ? "" : "/") + name;
    paths.push_back(joined);
    for (const auto& child : node["items"]) CollectMenus(child, path, paths);
    path.pop_back();
}

// The built-in profile is locked with all modules fitted and both totalizers
// assigned: every group but the service menu, and the device data on both of
// its paths.
TEST(DdhostTreeTest, TheRootTreeOfTheProfileShowsEachMenuOncePerPath) {
    const Result tree = Ddhost("tree --json");
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    const json root = json::parse(tree.out);
    std::vector<std::string> path, paths;
    CollectMenus(root, path, paths);

    std::vector<std::string> expected = {"root_menu", "root_menu/MainMenuVeltra50_Menu",
                                         "root_menu/MainMenuVeltra50_Menu/GroupSelection_Menu"};
    for (const char* group :
         {"measVarBlock5_Menu", "sysUnitBlock5_Menu", "hmiBlock5_Menu", "hmiBlock10_Menu", "totBlock5_Menu",
          "totBlock51_Menu", "totBlock52_Menu", "currOutpBlock7_Menu", "pulseFreqOutpBlock7_Menu",
          "stateRelOutpBlock6_Menu", "stateInpBlock6_Menu", "commBlock5_Menu", "procParaBlock5_Menu",
          "sysParaBlock5_Menu", "sensParaBlock5_Menu", "supervisionBlock5_Menu", "supervisionBlock16_Menu",
          "versionInfoBlock5_Menu", "versionInfoBlock17_Menu"}) {
        expected.push_back(std::string("root_menu/MainMenuVeltra50_Menu/GroupSelection_Menu/") + group);
    }
    expected.insert(expected.end(), {"root_menu/MainMenuVeltra50_Menu/DeviceData_Menu",
                                     "root_menu/DeviceData_Menu", "root_menu/flow_root_hart"});
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(root["errors"], json::array());

    // The dynamic values at the root: volume flow and totalizer 1, shown read-only.
    EXPECT_EQ(root["items"][3]["name"], "MEASVARVOLFLOW");
    EXPECT_EQ(root["items"][3]["readOnly"], true);
    EXPECT_EQ(root["items"][4]["name"], "TOTSUM1");

    const Result offline = Ddhost("tree --offline --json --set HWBLOCKTABLEENTRY2=255");
    ASSERT_EQ(offline.exitCode, 0) << offline.err;
    const json offlineRoot = json::parse(offline.out);
    EXPECT_EQ(offlineRoot["name"], "offline_root_menu");
    EXPECT_EQ(offlineRoot["items"][0]["name"], "DeviceData_Menu");
}

// A value the device cannot use now is hidden: the simulated current is valid
// only while simulation is on.
TEST(DdhostTreeTest, MarksAVariableWithoutValidityHidden) {
    for (const auto& [mode, hidden] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}}) {
        const Result tree =
            Ddhost("tree menu_Simulation_Output_CH_1 --json --set CURROUTPSIMMODE=" + std::to_string(mode));
        ASSERT_EQ(tree.exitCode, 0) << tree.err;
        const json items = json::parse(tree.out)["items"];
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1]["name"], "CURROUTPSIMVAL");
        EXPECT_EQ(items[1]["hidden"], hidden) << "simulation mode " << mode;
    }
}

// For people the mark is the session's word for the same thing: [invalid].
TEST(DdhostTreeTest, MarksAVariableWithoutValidityInvalidForPeople) {
    const Result tree = Ddhost("tree menu_Simulation_Output_CH_1 --set CURROUTPSIMMODE=0");
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.out,
              "CURRENT OUTPUT\n"
              "  SIMULATION CURR.: 0 (OFF)  [read-only]\n"
              "  VALUE SIM.CURR.: 4.000000 mA  [read-only]  [invalid]\n");
}

// JSON carries UTF-8 only: a text from --set with other bytes shows each as
// U+FFFD in the tree, as describe shows it.
TEST(DdhostTreeTest, ShowsATextThatIsNotUtf8) {
    const Result tree = Ddhost(R"sh(tree DeviceData_Menu --json --set "$(printf 'tag="a\377"')")sh");
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    const json items = json::parse(tree.out)["items"];
    const auto tag =
        std::find_if(items.begin(), items.end(), [](const json& item) { return item["name"] == "tag"; });
    ASSERT_NE(tag, items.end()) << tree.out;
    EXPECT_EQ((*tag)["value"], "\"a\xef\xbf\xbd\"");
}

TEST(DdhostTreeTest, RefusesAMenuItDoesNotHave) {
    for (const char* arguments : {"tree NOSUCHMENU", "tree tag", "tree root_menu --set 'x'"}) {
        const Result result = Ddhost(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << arguments << ": " << result.err;
    }
}

// ---- a menu as ddhost compute prints it -------------------------------------------------------

// The root menu's label, as its row holds it.
std::string RootMenuLabel() {
    for (const auto& row : menus::kMenus) {
        if (row.name == "root_menu") return std::string(row.label.value());
    }
    return "<no root menu>";
}

TEST(DdhostTreeTest, ComputeMenuPrintsTheMenuAsTheHostHoldsIt) {
    const Result result =
        Ddhost("compute menu root_menu --json --set HWBLOCKTABLEENTRY3=255 --set CURROUTPASSIGN=5");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string nothing = R"(E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference evaluates to Nothing)";
    const json expected = {
        {"label", RootMenuLabel()},
        {"items",
         {{{"ref", {{"name", "DeviceData_Menu"}, {"kind", 2}}}},
          {{"ref", {{"name", "flow_root_hart"}, {"kind", 2}}}},
          {{"ref", nullptr}, {"qualifiers", {0, 1}}},
          {{"ref", {{"name", "TOTSUM1"}, {"kind", 0}}}, {"qualifiers", {0, 1}}},
          {{"ref", {{"name", "CURROUTPNOMINALCURR"}, {"kind", 0}}}, {"qualifiers", {0, 1}}},
          {{"ref", {{"name", "FREQOUTPNOMINALVAL"}, {"kind", 0}}}, {"qualifiers", {0, 1}}}}},
        {"errors", {nothing, nothing}},
    };
    EXPECT_EQ(json::parse(result.out), expected);
}

}  // namespace
}  // namespace veltra
