// ddhost session driven from a script (plain lines), in this process, over a
// channel to a simulated Veltra 50 the test holds: what the person reads, what
// reaches the device, and what the device holds afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "tools/ddhost/session/line_input.hpp"
#include "link/channel.hpp"
#include "tools/ddhost/run.hpp"
#include "device_service/values.hpp"
#include "tools/ddhost/session/session.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"

namespace veltra {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Where |first| stands before |second| in the text (both present).
bool InOrder(const std::string& text, const std::string& first, const std::string& second) {
    const auto at = text.find(first);
    return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
}

class SessionTest : public ::testing::Test {
protected:
    // Every request that reaches the device, in order.
    class RecordingChannel final : public link::Channel {
    public:
        explicit RecordingChannel(simulator::BusDevice& bus) : bus_(bus) {}
        std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds) override {
            commands.push_back(request.command);
            if (beforeAnswer) beforeAnswer(request);
            return bus_.Answer(request);
        }
        std::string Name() const override { return "test-wire"; }
        std::vector<int> commands;
        std::function<void(const hart::Frame&)> beforeAnswer;  // the device changed behind the session's back

    private:
        simulator::BusDevice& bus_;
    };

    // Runs a session on the script's lines; the transcript is in |out|.
    int Run(const std::vector<std::string>& lines, bool offline = false) {
        std::string script;
        for (const auto& line : lines) script += line + '\n';
        std::istringstream in(script);
        ddhost::PlainInput input(in);
        out.str("");
        err.str("");
        channel.commands.clear();
        return ddhost::RunSession({.offline = offline}, channel, input, out, err);
    }

    double DeviceNumber(const std::string& variable) const { return device.Value(variable).toDouble(); }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    RecordingChannel channel{bus};
    std::ostringstream out;
    std::ostringstream err;
};

// Unlock, follow the current output's assignment into the root menu, trim
// the output to the end and aborted, lock again.
TEST_F(SessionTest, UnlocksAssignsTrimsAndLocksAsAPersonWould) {
    const int exitCode = Run({
        "edit HMIACCESSCODE_LOCAL 8261",
        "cd currOutpBlock7_Menu",
        "edit CURROUTPASSIGN OFF",
        "cd /",
        "cd currOutpBlock7_Menu",
        "edit 1 1",
        "cd /",
        "cd currOutpBlock7_Menu",
        "edit CURROUTPADJSEL 1",
        "",      // warning
        "",      // connect the reference meter
        "abc",   // text for a number
        "30",    // above 25 mA
        "4.02",  // the meter's reading
        "run TrimmCurrOutp1",
        "",       // warning
        "abort",  // at the connect prompt
        "",       // the abort method's note
        "edit HMIACCESSCODE_LOCAL 1",
    });
    const std::string text = out.str();
    EXPECT_EQ(exitCode, 0) << err.str();

    // The access code goes to the device and the state of access comes back.
    EXPECT_TRUE(InOrder(text, "run set_locking_state_offline", "access: ACCESS SERVICE")) << text;

    // The root menu's first dynamic variable follows the assignment.
    EXPECT_TRUE(InOrder(text, "edit CURROUTPASSIGN OFF", "sent with command 175; read back: 0 (OFF)"))
        << text;
    EXPECT_TRUE(
        InOrder(text, "sent with command 175; read back: 0 (OFF)", "Edit Notice (give_update_notice)"));
    const auto off = text.find("CURRENT OUTPUT> cd /");
    ASSERT_NE(off, std::string::npos);
    EXPECT_TRUE(Contains(text.substr(off, 400), "   4  OffValue: 0")) << text.substr(off, 400);
    const auto back = text.find("CURRENT OUTPUT> cd /", off + 1);
    ASSERT_NE(back, std::string::npos);
    EXPECT_TRUE(Contains(text.substr(back, 400), "   4  VOLUME FLOW: 36.25")) << text.substr(back, 400);

    // The trim to the end: the selection sent, the prompts, the bad readings
    // refused at the prompt, the reading sent.
    EXPECT_TRUE(InOrder(text, "(send_CURROUTPADJSEL)", "run TrimmCurrOutp1")) << text;
    EXPECT_TRUE(
        InOrder(text, "WARN-Loop should be removed from automatic control", "Connect reference meter"));
    EXPECT_TRUE(InOrder(text, "Enter meter value", "\"abc\" is not a number; again, or abort")) << text;
    EXPECT_TRUE(Contains(text, "30 is outside the limits (0 to 25); again, or abort")) << text;
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceNumber("CURROUTPADJVAL")), 4.02f);
    EXPECT_EQ(DeviceNumber("CURROUTPADJSEL"), 1);

    // The trim aborted at the connect prompt runs its abort method.
    const auto aborted = text.find("> run TrimmCurrOutp1");
    ASSERT_NE(aborted, std::string::npos);
    const std::string abortedRun = text.substr(aborted);
    EXPECT_TRUE(InOrder(abortedRun, "Connect reference meter", "aborted")) << abortedRun;
    EXPECT_TRUE(InOrder(abortedRun, "abort method return_to_normal", "NOTE-Loop may be returned"))
        << abortedRun;
    EXPECT_TRUE(InOrder(abortedRun, "NOTE-Loop may be returned", "ended by an abort")) << abortedRun;
    EXPECT_FALSE(Contains(abortedRun.substr(0, abortedRun.find("ended by an abort")), "Enter meter value"));

    // Another code locks the device again.
    EXPECT_EQ(DeviceNumber("HMISTATELOCKING"), 0);
    EXPECT_TRUE(InOrder(text, "> edit HMIACCESSCODE_LOCAL 1", "[test-wire | System OK | access: LOCKED]"))
        << text;
    EXPECT_TRUE(text.ends_with("  10  VAL.CURR.ADJUST: 4.000000 mA  [read-only]  [invalid]\n")) << text;
}

TEST_F(SessionTest, RunsThePreEditActionBeforeTheValueIsAsked) {
    Run({"edit HMIACCESSCODE_LOCAL 8261", "edit SYSPARAMEASURINGMODE", ""});
    const std::string text = out.str();
    EXPECT_TRUE(InOrder(text, "run IsRelSymmetry", "new value (empty: keep): ")) << text;
    EXPECT_TRUE(Contains(text, "choose one of:")) << text;
    EXPECT_TRUE(Contains(text, "new value (empty: keep): \nunchanged\n")) << text;
}

// Each line is bad in one way: the person reads why, nothing reaches the
// device, and the session goes on to the next line.
TEST_F(SessionTest, BadInputAtEveryPromptIsExplainedAndSendsNothing) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {{"frobnicate"}, "unknown command \"frobnicate\" (help lists the commands)"},
        {{"edit NOSUCHVARIABLE 1"}, "no variable \"NOSUCHVARIABLE\""},
        {{"cd NOSUCHMENU"}, "no menu \"NOSUCHMENU\" here or among the device's menus"},
        {{"run NOSUCHMETHOD"}, "no method \"NOSUCHMETHOD\""},
        {{"42"}, "no entry 42 here: the menu has 7"},
        {{"edit HMIACCESSCODE_LOCAL 10000"},
         "ACCESS CODE: 10000 is outside the limits (0 to 9999); nothing sent"},
        {{"edit HMIACCESSCODE_LOCAL abc"}, "\"abc\" is not a number"},
        {{"edit HMIACCESSCODE_LOCAL", "12x"}, "\"12x\" is not a number"},
        {{"edit CURROUTPASSIGN 1"},
         "ASSIGN CURRENT is read-only now (the device is locked: enter the access code)"},
        {{"edit HMIPRIVATECODE 5"}, "DEF.PRIVATE CODE is not valid now: it cannot be edited"},
        {{"lang xx"}, "lang \"xx\": choose en, de, fr or it"},
        {{"edit"}, "edit what? give an entry number or a variable name"},
        // Kept in the host, no command carries it: its size is what bounds it.
        {{"edit varSubIdx 1e308"}, "Subindex: 1e+308 does not fit its 1 byte (-128 to 127); nothing sent"},
        {{"edit varSubIdx 2147483648"}, "\"2147483648\": an integer is -2147483648 to 2147483647"},
    };
    Run({});
    const std::size_t quiet = channel.commands.size();  // identification and upload
    for (const auto& [lines, message] : cases) {
        std::vector<std::string> script = lines;
        script.push_back("ls");
        EXPECT_EQ(Run(script), 0);
        const std::string text = out.str();
        EXPECT_TRUE(Contains(text, message)) << lines.front() << '\n' << text;
        EXPECT_EQ(channel.commands.size(), quiet) << lines.front();
        EXPECT_TRUE(text.ends_with("   7  ACTUAL FREQ.: 0.000000 Hz  [read-only]  [invalid]\n")) << lines.front();
    }
    // A value that is no entry of the enumeration, once the device is open.
    Run({"edit HMIACCESSCODE_LOCAL 8261"});
    const std::size_t unlocked = channel.commands.size();
    Run({"edit HMIACCESSCODE_LOCAL 8261", "edit CURROUTPASSIGN 3", "edit CURROUTPASSIGN SOMETHING",
         "edit tag \"A\x1b[2J\"", "edit tag \"A\xc2\x9b\""});
    EXPECT_TRUE(
        Contains(out.str(), "ASSIGN CURRENT: 3 is no entry of the enumeration (0, 1); nothing sent\n"));
    EXPECT_TRUE(Contains(out.str(), "\"SOMETHING\" is no choice of ASSIGN CURRENT\n"));
    // The text typed is shown escaped wherever the refusal quotes it.
    EXPECT_TRUE(
        Contains(out.str(), R"(TAG NAME: "A\x1b[2J" tag: character 2 of "A\x1b[2J   " is not carried)"))
        << out.str();
    EXPECT_TRUE(
        Contains(out.str(), R"(TAG NAME: "A\xc2\x9b" tag: character 2 of "A\xc2\x9b     " is not carried)"))
        << out.str();
    EXPECT_EQ(channel.commands.size(), unlocked);
}

TEST_F(SessionTest, EndOfInputAtAPromptEndsTheSessionWithNothingSent) {
    Run({});
    const std::size_t quiet = channel.commands.size();
    EXPECT_EQ(Run({"edit HMIACCESSCODE_LOCAL"}), 0);
    EXPECT_TRUE(out.str().ends_with("new value (empty: keep): (end of input)\n")) << out.str();
    EXPECT_EQ(channel.commands.size(), quiet);

    // In a method's prompt: the run is aborted, its abort method asks nothing more.
    EXPECT_EQ(Run({"edit HMIACCESSCODE_LOCAL 8261", "cd currOutpBlock7_Menu", "edit CURROUTPADJSEL 2", ""}),
              0);
    EXPECT_TRUE(InOrder(out.str(), "Connect reference meter", "ended by an abort")) << out.str();
    EXPECT_NE(DeviceNumber("CURROUTPADJVAL"), 20);
}

TEST_F(SessionTest, OfflineEditsWaitForTheDownloadBetweenItsBracketMethods) {
    Run({"edit tag \"LOOP-7\"", "download"}, true);
    std::string text = out.str();
    EXPECT_TRUE(Contains(text, "offline: the built-in configuration; edits are kept until download")) << text;
    EXPECT_TRUE(Contains(text, "TAG NAME is read-only now")) << text;  // the offline profile is locked

    EXPECT_EQ(Run({"edit HMIACCESSCODE_LOCAL 8261", "edit tag \"LOOP-7\"", "ls", "download"}, true), 0);
    text = out.str();
    EXPECT_TRUE(Contains(text, "TAG NAME = \"LOOP-7\" (kept for download)")) << text;
    EXPECT_TRUE(Contains(text, "| offline, 1 to download]")) << text;
    EXPECT_TRUE(InOrder(text, "run __ZEMO__pre_download", "wrote tag = \"LOOP-7\"")) << text;
    EXPECT_TRUE(InOrder(text, "wrote tag = \"LOOP-7\"", "run __ZEMO__post_download")) << text;
    EXPECT_TRUE(Contains(text, "download: 1 written, 0 left\n")) << text;
    EXPECT_EQ(device.Value("tag"), host::Variant::Str("LOOP-7"));
}

TEST_F(SessionTest, AWriteTheDeviceRefusesChangesNothingAndRunsNoPostEditAction) {
    // The device locks itself after the access code was written, before the edit's write.
    int writes = 0;
    channel.beforeAnswer = [&](const hart::Frame& request) {
        if (request.command == 175 && ++writes == 2) device.SetValue("HMISTATELOCKING", host::Variant::I2(0));
    };
    Run({"edit HMIACCESSCODE_LOCAL 8261", "edit HMILCDCONTRAST 40", "show HMILCDCONTRAST"});
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "the device refused it: response code 7")) << text;
    EXPECT_TRUE(Contains(text, "CONTRAST LCD is unchanged; its post-edit actions did not run\n")) << text;
    EXPECT_FALSE(Contains(text.substr(text.find("edit HMILCDCONTRAST 40")), "give_update_notice")) << text;
    EXPECT_TRUE(Contains(text, "> show HMILCDCONTRAST\nCONTRAST LCD (HMILCDCONTRAST): 50 %\n")) << text;
    EXPECT_EQ(DeviceNumber("HMILCDCONTRAST"), 50);
}

TEST_F(SessionTest, StatusViewShowsTheStatusByteAndTheDevicesOwnTexts) {
    Run({"status"});
    EXPECT_TRUE(Contains(out.str(), "[test-wire | System OK | access: LOCKED]")) << out.str();
    EXPECT_TRUE(out.str().ends_with("  no status bit is set\n")) << out.str();

    Run({"edit HMIACCESSCODE_LOCAL 8261", "edit HMILCDCONTRAST 40", "status"});
    EXPECT_TRUE(Contains(out.str(), "  Device status: A modification has been made to the configuration"))
        << out.str();
}

TEST_F(SessionTest, SpeaksTheLanguageAskedFor) {
    Run({"cd currOutpBlock7_Menu", "lang de"});
    EXPECT_TRUE(Contains(out.str(), "STROMABGLEICH")) << out.str();
    Run({"lang fr", "cd currOutpBlock7_Menu"});
    EXPECT_TRUE(Contains(out.str(), "ADJUST.COURANT")) << out.str();
}

// ddhost run takes its answers through the check the session makes of a typed
// one: a bad answer is refused before it is sent, the run aborted at its
// prompt so that the abort method leaves the loop as it should.
TEST_F(SessionTest, ARunsAnswersPassTheChecksOfThePrompt) {
    device.SetValue("HMISTATELOCKING", host::Variant::I2(2));
    const std::vector<std::pair<std::string, host::Variant>> values = {
        {"CURROUTPADJSEL", host::Variant::I2(1)}, {"HMISTATELOCKING", host::Variant::I2(2)}};
    for (const auto& answer :
         {host::Variant::R8(1e308), host::Variant::R8(-5), host::Variant::Str("4"), host::Variant::Null()}) {
        const std::string shown = device_service::ValueText(answer);
        channel.commands.clear();
        std::ostringstream printed;
        ddhost::RunCall call{.method = "TrimmCurrOutp1", .answers = {answer}};
        for (const auto& [name, value] : values) call.values.push_back({name, value});
        try {
            ddhost::RunMethod(call, ddhost::RunOutput::Json, "en", &channel, printed);
            ADD_FAILURE() << shown << " was taken";
        } catch (const ddhost::Refusal& refusal) {
            EXPECT_TRUE(Contains(refusal.what(), "--answer 1 (for CURROUTPADJVAL): " + shown))
                << refusal.what();
        }
        EXPECT_EQ(printed.str(), "") << shown;
        EXPECT_EQ(std::count(channel.commands.begin(), channel.commands.end(), 175), 0) << shown;
    }
    // At the session's prompt, the same check says the same.
    Run({"edit HMIACCESSCODE_LOCAL 8261", "cd currOutpBlock7_Menu", "edit CURROUTPADJSEL 1", "", "", "1e308",
         "abort", ""});
    EXPECT_TRUE(Contains(out.str(), "1e+308 is outside the limits (0 to 25); again, or abort")) << out.str();
}

// ---- ddhost session as a process --------------------------------------------------------------

TEST(SessionProcessTest, ReadsAScriptFromStdinAndRefusesWhatItCannotReach) {
    const auto script =
        std::filesystem::temp_directory_path() / ("session_script_" + std::to_string(::getpid()));
    std::ofstream(script) << "lang de\nquit\nls\n";
    const auto run = test_support::RunDdhost("session --offline < '" + script.string() + "'");
    std::filesystem::remove(script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("connected to the Veltra 50 over sim:, device id 0x01A2B3\n")) << run.out;
    EXPECT_TRUE(run.out.ends_with("> quit\n")) << run.out;  // nothing after quit

    const auto refused = test_support::RunDdhost("session --device ftp://x </dev/null");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.starts_with("ddhost: address \"ftp://x\": ")) << refused.err;
    EXPECT_EQ(refused.out, "");

    const auto unreachable =
        test_support::RunDdhost("session --device udp://127.0.0.1:9 --timeout 50 --retries 0 </dev/null");
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_EQ(unreachable.err, "ddhost: udp://127.0.0.1:9: nothing listens there\n");
}

}  // namespace
}  // namespace veltra
