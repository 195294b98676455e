// ddhost as a person or a script calls it: what it prints, and how it refuses
// a malformed command line.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ddhost_process.hpp"

namespace veltra {
namespace {

using Result = test_support::DdhostResult;

// Runs ddhost with the arguments (already quoted for the shell). Its output
// goes to |output| when given (">/dev/full", "| true"), else it is captured.
Result Ddhost(const std::string& arguments, const std::string& output = "") {
    return test_support::RunDdhost(arguments, output);
}

// One line on stderr, short, with no control character a terminal would act on
// (C1 controls, U+0080 to U+009F, included).
void ExpectOneSafeLine(const std::string& err, const std::string& context) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << context << ": " << err;
    EXPECT_TRUE(err.ends_with('\n')) << context;
    EXPECT_LT(err.size(), 400u) << context;
    for (std::size_t at = 0; at + 1 < err.size(); ++at) {
        const auto byte = static_cast<unsigned char>(err[at]);
        const auto next = static_cast<unsigned char>(err[at + 1]);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << context << ": control character at " << at;
        EXPECT_FALSE(byte == 0xC2 && next >= 0x80 && next <= 0x9F) << context << ": C1 control at " << at;
    }
}

TEST(DdhostTest, InfoShowsTheIdentityAsTheHostReceivesIt) {
    const Result info = Ddhost("info");
    EXPECT_EQ(info.exitCode, 0);
    for (const char* expected : {"\"Veltra / 50 / V1.06.0x\"", "\"Flow (Electromagnetic)\"", "\"Kalvion\"",
                                 "\"ZEMOKLV_HE13A0401.dll\"", "\" 1.4.188.39\""}) {
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(info.err, "");

    const auto json = nlohmann::json::parse(Ddhost("info --json").out);
    EXPECT_EQ(json["localVersion"], " 1.4.188.39");
    EXPECT_EQ(json["stdMenuEntry"]["7"], "");
    EXPECT_TRUE(json["stdMenuEntry"]["13"].is_null());
    EXPECT_EQ(json["deviceIcon"]["width"], 48);
    EXPECT_EQ(json["manufacturerIcon"]["height"], 32);
}

// No variable is named "Tag" (the variable is "tag"): asked anyway, the
// component makes no host call at all.
TEST(DdhostTest, AnUnregisteredNameReachesTheComponentOnlyWhenAskedFor) {
    const Result trace = Ddhost("compute var Tag --trace --unregistered");
    EXPECT_EQ(trace.exitCode, 0);
    EXPECT_EQ(trace.out, "");
    EXPECT_EQ(trace.err, "");

    const Result json = Ddhost("compute menu Tag --json --unregistered");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"errors": []})"));
}

// For people: one language, the value with its unit and enumeration text.
TEST(DdhostTest, ShowsAVariableForPeopleInTheLanguageAsked) {
    const Result german = Ddhost("compute var MEASVARVOLFLOW --lang de --set SYSUNITVOLFLOW=11");
    EXPECT_EQ(german.exitCode, 0) << german.err;
    EXPECT_NE(german.out.find("VOLUMENFLUSS"), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("m³/d"), std::string::npos) << german.out;
    EXPECT_EQ(german.out.find("|"), std::string::npos) << german.out;

    const Result unlocked = Ddhost("compute var SYSUNITVOLFLOW --set HMISTATELOCKING=1 --set SYSUNITVOLFLOW=10");
    EXPECT_NE(unlocked.out.find("10 (m³/h)"), std::string::npos) << unlocked.out;
    EXPECT_NE(unlocked.out.find("writable   yes"), std::string::npos) << unlocked.out;

    const Result unknown = Ddhost("compute var tag --set NOSUCHVARIABLE=1");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("NOSUCHVARIABLE"), std::string::npos);
}

TEST(DdhostTest, RefusesWithOneLineAndTheExitCodeOfTheFault) {
    const std::string longName(120000, 'A');
    const std::string integerRange = "an integer is -2147483648 to 2147483647";
    const std::string trim = "run TrimmCurrOutp1 --set CURROUTPADJSEL=1 --set HMISTATELOCKING=2";
    struct Case {
        std::string arguments;
        std::string output;  // where stdout goes; captured when empty
        int exitCode;
        std::string err;  // a part of the line on stderr
    };
    const Case cases[] = {
        {"compute variable tag", "", 2, R"(unknown kind "variable"; one of var, var-type, )"},
        {"compute vra tag", "", 2, R"(unknown kind "vra"; did you mean "var"?)"},
        {"items --kind Menu", "", 2, R"(unknown kind "Menu"; did you mean "menu"?)"},
        {"compute var Tag", "", 2, R"(no variable named "Tag"; did you mean "tag"?)"},
        {"compute var-validity Typo", "", 2, R"(no variable named "Typo")"},
        {"compute var CURROUTSPAN", "", 2, R"(no variable named "CURROUTSPAN"; did you mean "CURROUTPSPAN"?)"},
        {"compute menu tag --json", "", 2, R"(no menu named "tag" (it names a variable))"},
        {"compute array tag --trace", "", 2, R"(no array named "tag" (it names a variable))"},
        {"compute var tag --set NOSUCHVARIABLE=1", "", 2, R"(--set: no variable named "NOSUCHVARIABLE")"},
        {"compute var tag --set TAG=1", "", 2, R"(--set: no variable named "TAG"; did you mean "tag"?)"},
        {"compute var tag --set 'x'", "", 2, R"(--set "x": expected NAME=X)"},
        {"compute var tag --set '=1'", "", 2, R"(--set "=1": expected)"},
        {"compute var tag --set 'tag=1.2.3'", "", 2, R"(--set "tag=1.2.3": expected)"},
        {"compute var tag --set 'tag=nan'", "", 2, "expected"},
        // Every integer beyond 32 bits alike, however many digits.
        {"compute var tag --set 'tag=99999999999'", "", 2, integerRange},
        {"compute var tag --set 'tag=2147483648'", "", 2, integerRange},
        {"compute var tag --set 'tag=-2147483649'", "", 2, integerRange},
        {"compute var tag --set 'tag=99999999999999999999'", "", 2, integerRange},
        {"run TrimmCurrOutp1 --answer -99999999999999999999", "", 2, integerRange},
        {"items --kind ''", "", 2, R"(unknown kind ""; one of var, )"},
        {"serve --pty --hart-ip 0", "", 2, "--hart-ip excludes --pty"},
        {"serve --pty --bind ::1", "", 2, "--bind excludes --pty"},
        {"compute var tag --json --trace", "", 2, "--trace"},
        {"run header_status_updat", "", 2, R"(no method named "header_status_updat"; did you mean "header_status_update"?)"},
        {"run tag", "", 2, R"(no method named "tag" (it names a variable))"},
        {"run TrimmCurrOutp1 --answer 4,2", "", 2, R"(--answer "4,2": expected)"},
        {"run TrimmCurrOutp1 --abort-at 0", "", 2, "--abort-at"},
        {"run TrimmCurrOutp1 --set CURROUTPADJSEL=1 --set HMISTATELOCKING=2", "", 2,
         "asks for CURROUTPADJVAL and no answer is left"},
        // An answer is checked as the session checks a typed one, before it is sent.
        {trim + " --answer 1e308", "", 2,
         "--answer 1 (for CURROUTPADJVAL): 1e+308 is outside the limits (0 to 25)"},
        {trim + " --answer -5", "", 2, "-5 is outside the limits (0 to 25)"},
        {trim + " --answer '\"abc\"'", "", 2, R"("abc" expects a number)"},
        {trim + " --answer null", "", 2, "null expects a number"},
        {trim + " --answer '\"a\xff\"'", "", 2, R"("a\xff" expects a number)"},
        {trim + " --answer 4.02 --answer 5", "", 2, "1 of 2 --answer values were not asked for"},
        {R"sh(connect sim: --tag "$(printf 'A\033[2J')")sh", "", 2, R"(character 2 of "A\x1b[2J)"},
        {R"sh(connect sim: --tag "$(printf 'A\302\233')")sh", "", 2, R"(character 2 of "A\xc2\x9b)"},
        {"frobnicate", "", 2, "subcommand"},
        {"", "", 2, "subcommand"},
        // Control characters are escaped, a long argument is cut.
        {R"sh(compute var "$(printf 'ta\ng\033[31mX')")sh", "", 2, R"(no variable named "ta\ng\x1b[31mX")"},
        {R"sh(compute var "$(printf 'a\302\233b\377')")sh", "", 2, R"(no variable named "a\xc2\x9bb\xff")"},
        {R"sh(compute "$(printf 'var\ttag')" tag)sh", "", 2, R"(unknown kind "var\ttag")"},
        {R"sh(compute var tag "$(printf -- '--x\033]0;title\007')")sh", "", 2, R"(--x\x1b]0;title\x07)"},
        {"compute var " + longName, "", 2, R"(AAAA"... (120000 bytes))"},
        {"compute var tag --set " + longName + "=1", "", 2, R"(AAAA"... (120000 bytes))"},
        // Output nobody can take is a failure.
        {"info", ">/dev/full", 1, "the output could not be written"},
        {"describe --json", "| true", 1, "the output could not be written"},
    };
    for (const auto& c : cases) {
        const std::string context = c.arguments.substr(0, 80) + " " + c.output;
        const Result result = Ddhost(c.arguments, c.output);
        EXPECT_EQ(result.exitCode, c.exitCode) << context << ": " << result.err;
        EXPECT_EQ(result.out, "") << context;
        EXPECT_NE(result.err.find("ddhost: "), std::string::npos) << context;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << context << ": " << result.err;
        ExpectOneSafeLine(result.err, context);
    }
}

// A run for scripts: what was sent and answered, asked, assigned and committed.
TEST(DdhostTest, RunsAMethodAgainstTheSimulatedDevice) {
    const Result trim = Ddhost("run TrimmCurrOutp1 --set CURROUTPADJSEL=2 --set HMISTATELOCKING=2 --answer 19.5 --json");
    ASSERT_EQ(trim.exitCode, 0) << trim.err;
    const auto run = nlohmann::json::parse(trim.out);
    ASSERT_EQ(run["commands"].size(), 2u);
    // 174 reads 2927 (0b 6f) at sub-index 1; 175 writes 19.5 (41 9c 00 00) with unit 251.
    EXPECT_EQ(run["commands"][0]["number"], 174);
    EXPECT_EQ(run["commands"][0]["transaction"], 1);
    EXPECT_EQ(run["commands"][0]["request"], "0b6f01");
    EXPECT_EQ(run["commands"][0]["responseCode"], 0);
    EXPECT_EQ(run["commands"][1]["request"], "0b6f01fb419c0000");
    // The reply from its status bytes on: the write sets configuration changed (0x40).
    EXPECT_EQ(run["commands"][1]["reply"], "00400b6f01fb419c0000");
    ASSERT_EQ(run["prompts"].size(), 3u);
    EXPECT_EQ(run["prompts"][2], (nlohmann::json{{"kind", "value"}, {"text", "Enter meter value"},
                                                 {"variable", "CURROUTPADJVAL"}, {"answer", 19.5}}));
    EXPECT_EQ(run["assigned"]["CURROUTPADJVAL"], 19.5);
    EXPECT_EQ(run["committed"], nlohmann::json::object());
    EXPECT_EQ(run["abortMethods"], nlohmann::json::array());
    EXPECT_EQ(run["aborted"], false);

    // In German, aborted at the connect prompt: the abort method shows its note.
    const Result aborted = Ddhost("--lang de run TrimmCurrOutp1 --set CURROUTPADJSEL=1 --abort-at 3");
    ASSERT_EQ(aborted.exitCode, 3) << aborted.err;
    EXPECT_NE(aborted.out.find("prompt: Referenzanzeige anschl."), std::string::npos) << aborted.out;
    EXPECT_NE(aborted.out.find("abort method return_to_normal\n  prompt: HINWEIS- Autom. Steuerg ev. wieder einschalten"),
              std::string::npos)
        << aborted.out;
    EXPECT_TRUE(aborted.out.ends_with("aborted at your request\n")) << aborted.out;
}

std::string LastLine(const std::string& text) {
    const auto start = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// A run ends completed (0), aborted as asked (3), or failed (1): the device
// refused a command (the simulated device is locked unless HMISTATELOCKING
// says otherwise), in the words of the command's list and the language asked.
TEST(DdhostTest, ARunSaysHowItEndedAndExitsByIt) {
    const std::string trim = "run TrimmCurrOutp1 --set CURROUTPADJSEL=2 --answer 19.5";
    const std::string refused = "the device refused command 175: response code 7, ";
    struct Case {
        std::string arguments;
        int exitCode;
        std::string lastLine;
        std::string err;
    };
    const Case cases[] = {
        {trim + " --set HMISTATELOCKING=2", 0, "completed\n", ""},
        {trim + " --set HMISTATELOCKING=2 --abort-at 2", 3, "aborted at your request\n", ""},
        {trim, 1, "failed: " + refused + "In write protect mode\n",
         "ddhost: run \"TrimmCurrOutp1\" failed: " + refused + "In write protect mode\n"},
        {"--lang de " + trim, 1, "failed: " + refused + "Schreibschutz aktiv\n",
         "ddhost: run \"TrimmCurrOutp1\" failed: " + refused + "Schreibschutz aktiv\n"},
        // The refusal fails the run even where an abort was asked for after it.
        {trim + " --abort-at 5", 1, "failed: " + refused + "In write protect mode\n",
         "ddhost: run \"TrimmCurrOutp1\" failed: " + refused + "In write protect mode\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Ddhost(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(LastLine(result.out), c.lastLine) << result.out;
        EXPECT_EQ(result.err, c.err);
    }

    // Each command's line names its response code's text.
    const Result locked = Ddhost(trim);
    EXPECT_NE(locked.out.find("response code 7 (In write protect mode), reply 0700\n"), std::string::npos)
        << locked.out;

    const Result json = Ddhost(trim + " --json");
    EXPECT_EQ(json.exitCode, 1);
    const auto run = nlohmann::json::parse(json.out);
    EXPECT_EQ(run["aborted"], false);
    EXPECT_EQ(run["outcome"], "failed");
    EXPECT_EQ(run["failure"], (nlohmann::json{{"command", 175},
                                              {"transaction", 1},
                                              {"responseCode", 7},
                                              {"responseText", "In write protect mode"}}));
    EXPECT_EQ(run["commands"][1]["responseText"], "In write protect mode");
    EXPECT_FALSE(run["commands"][0].contains("responseText"));

    const auto asked = nlohmann::json::parse(Ddhost(trim + " --set HMISTATELOCKING=2 --abort-at 2 --json").out);
    EXPECT_EQ(asked["aborted"], true);
    EXPECT_EQ(asked["outcome"], "aborted");
    EXPECT_TRUE(asked["failure"].is_null());
}

// What the manual promises of options and outputs, as the program does it.
TEST(DdhostTest, OptionsAndOutputsDoWhatTheyPromise) {
    // --set takes one value: what follows is the next argument, a positional one too.
    struct Case {
        std::string arguments;
        std::string out;  // a part of stdout
    };
    const Case cases[] = {
        {"tree --set HWBLOCKTABLEENTRY3=255 MainMenuVeltra50_Menu", "  Device Data\n"},
        {"compute --set 'tag=\"FT-9\"' var tag", "\"FT-9\""},
        {"frame --set 'tag=\"AB\"' 18", "0"},
        {"decode --set HMISTATELOCKING=2 13 0000" + std::string(36, '0') + "0e037c", "date = \"14.03.2024\""},
        {"run --set CURROUTPADJSEL=0 TrimmCurrOutp1", "completed"},
        {"run --set CURROUTPADJSEL=1 --set HMISTATELOCKING=2 --answer 4.02 TrimmCurrOutp1", "completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Ddhost(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    }
    const Result two = Ddhost("describe --set HMIDAMPING=1 HMISTATELOCKING=2");
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("HMISTATELOCKING=2"), std::string::npos) << two.err;

    // items --kind with --json: the references of that kind alone, as without --json.
    const auto menus = nlohmann::json::parse(Ddhost("items --kind menu --json").out);
    std::istringstream listed(Ddhost("items --kind menu").out);
    std::vector<std::string> names;
    for (std::string kind, name; listed >> kind >> name;) names.push_back(name);
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(menus["items"].size(), names.size());
    for (std::size_t at = 0; at < names.size(); ++at) EXPECT_EQ(menus["items"][at]["name"], names[at]);
    for (const auto& [list, references] : menus.items()) {
        for (const auto& reference : references) EXPECT_EQ(reference["kind"], 2) << list;
    }
    EXPECT_EQ(nlohmann::json::parse(Ddhost("items --kind cmd --json").out)["commandList"],
              nlohmann::json::parse(Ddhost("items --json").out)["commandList"]);

    // var-type shows the type, and why the rest of the variable was computed with it.
    const Result type = Ddhost("compute var-type CURROUTPASSIGN");
    EXPECT_EQ(type.exitCode, 0) << type.err;
    EXPECT_EQ(type.out,
              "CURROUTPASSIGN - ASSIGN CURRENT\n"
              "  type       enumeration (4), 1 byte\n"
              "  entry      0  OFF\n"
              "  entry      1  VOLUME FLOW\n"
              "  note       the component computes a type only with the whole variable; compute var shows the "
              "rest\n");
    EXPECT_NE(Ddhost("compute var-type HMIDAMPING").out.find("  limits     "), std::string::npos);
}

// The people's view matches a value against the enumeration as a number: one
// far beyond any integer matches nothing, and is shown as it is.
// describe --json is written as it is computed, without a tree: it must be
// the text dump(2) makes of the tree it parses to (keys ascending at every
// level, the same layout, escapes and numbers), every registered item once, in
// order, with its name and kind beside the attributes.
TEST(DdhostTest, DescribeJsonIsTheDocumentDumpWouldWrite) {
    const Result describe = Ddhost("describe --json");
    ASSERT_EQ(describe.exitCode, 0) << describe.err;
    const auto document = nlohmann::json::parse(describe.out);
    EXPECT_EQ(describe.out, document.dump(2) + "\n");

    std::istringstream items(Ddhost("items").out);
    std::size_t at = 0;
    for (std::string kind, name; items >> kind >> name; ++at) {
        ASSERT_LT(at, document["items"].size());
        const auto& item = document["items"][at];
        EXPECT_EQ(item["name"], name);
        EXPECT_EQ(item["kind"], std::stoi(kind)) << name;
        EXPECT_TRUE(item["errors"].is_array()) << name;
    }
    EXPECT_EQ(at, document["items"].size());
    EXPECT_EQ(document["info"], nlohmann::json::parse(Ddhost("info --json").out));
}

TEST(DdhostTest, ShowsAHugeValueOfAnEnumeration) {
    const Result huge = Ddhost("compute var SYSUNITVOLFLOW --set SYSUNITVOLFLOW=1e300");
    EXPECT_EQ(huge.exitCode, 0) << huge.err;
    EXPECT_NE(huge.out.find("value      1e+300"), std::string::npos) << huge.out;
}

}  // namespace
}  // namespace veltra
