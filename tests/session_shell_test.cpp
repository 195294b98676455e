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
#include "link/master.hpp"
#include "tools/ddhost/run.hpp"
#include "device_service/values.hpp"
#include "tools/ddhost/session/session.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"
#include "support/recording_wire.hpp"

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
    // A channel opened again to the address: the frames go to |target|.
    class Forwarding final : public link::Channel {
    public:
        explicit Forwarding(link::Channel& target) : target_(target) {}
        std::optional<hart::Frame> Exchange(const hart::Frame& request,
                                            std::chrono::milliseconds timeout) override {
            return target_.Exchange(request, timeout);
        }
        std::string Name() const override { return target_.Name(); }

    private:
        link::Channel& target_;
    };

    // Runs a session on the script's lines; the transcript is in |out|.
    int Run(const std::vector<std::string>& lines, bool offline = false) {
        return Run(lines, {.offline = offline});
    }
    int Run(const std::vector<std::string>& lines, const ddhost::SessionOptions& options) {
        std::string script;
        for (const auto& line : lines) script += line + '\n';
        std::istringstream in(script);
        ddhost::PlainInput input(in);
        out.str("");
        err.str("");
        channel.commands.clear();
        return ddhost::RunSession(options, channel, input, out, err);
    }

    double DeviceNumber(const std::string& variable) const { return device.Value(variable).toDouble(); }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    test_support::RecordingWire channel{bus};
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
    EXPECT_TRUE(InOrder(text, "> edit HMIACCESSCODE_LOCAL ****", "[test-wire | System OK | access: LOCKED]"))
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
         "ACCESS CODE: **** is outside the limits (0 to 9999); nothing sent"},
        {{"edit HMIACCESSCODE_LOCAL abc"}, "**** is not a number; nothing sent"},
        {{"edit varSubIdx abc"}, "\"abc\" is not a number; nothing sent"},
        {{"edit HMIACCESSCODE_LOCAL", "12x", ""}, "**** is not a number; again, or empty to keep"},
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
    EXPECT_TRUE(Contains(out.str(), "\"SOMETHING\" is no choice of ASSIGN CURRENT; nothing sent\n"));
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

// The wire is cut while the assignment is written: the header says so, the
// session keeps its values and its place, and the next command that needs the
// device opens the channel again, finds the same device and goes on.
TEST_F(SessionTest, ALostLinkIsShownAndTheNextCommandConnectsAgain) {
    bool cut = false;
    channel.beforeAnswer = [&](const hart::Frame& request) {
        if (request.command == 175 && device.Value("HMISTATELOCKING").toDouble() > 0 && !cut) {
            cut = true;
            throw link::LinkError("test-wire: the connection was closed");
        }
    };
    int reopened = 0;
    const int exitCode =
        Run({"edit HMIACCESSCODE_LOCAL 8261", "cd currOutpBlock7_Menu", "edit 1 OFF", "ls", "edit 1 OFF"},
            {.reopen = [&] {
                ++reopened;
                return std::make_unique<Forwarding>(channel);
            }});
    const std::string text = out.str();
    EXPECT_EQ(exitCode, 0) << text;
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(InOrder(text, "test-wire: the connection was closed", "ASSIGN CURRENT is unchanged")) << text;
    EXPECT_TRUE(InOrder(text, "CURRENT OUTPUT> ls\n[test-wire | link lost | access: ACCESS SERVICE]\n",
                        "   1  ASSIGN CURRENT: 1 (VOLUME FLOW)\n"))
        << text;
    // The values and the place are kept: no upload, the same menu.
    const std::string again = text.substr(text.rfind("CURRENT OUTPUT> edit 1 OFF\n"));
    EXPECT_TRUE(
        InOrder(again,
                "connected again to the Veltra 50 over test-wire, device id 0x01A2B3; the values are "
                "those last read (upload reads them again)\nsent with command 175; read back: 0 (OFF)\n",
                "[test-wire | System OK | access: ACCESS SERVICE]\nOnline / CURRENT OUTPUT\n"))
        << again;
    EXPECT_EQ(DeviceNumber("CURROUTPASSIGN"), 0);
}

// A link that cannot be opened again, or that leads to another device, leaves
// the session disconnected: nothing is sent to another device, and the
// session ends with exit code 1.
TEST_F(SessionTest, ALinkNotRestoredEndsTheSessionWithExitCode1) {
    auto other = CreateDDDataModel();
    simulator::Veltra50 otherDevice{*other};
    otherDevice.SetValue("device_id", host::Variant::I4(0x0BEEF0));
    simulator::BusDevice otherBus{otherDevice};
    test_support::RecordingWire otherChannel{otherBus};

    struct Case {
        std::string name;
        std::function<std::unique_ptr<link::Channel>()> reopen;
        std::string said;
    };
    const Case cases[] = {
        {"nothing listens",
         []() -> std::unique_ptr<link::Channel> {
             throw link::LinkError("test-wire: nothing listens there");
         },
         "test-wire: nothing listens there"},
        {"another device", [&] { return std::make_unique<Forwarding>(otherChannel); },
         "the device over test-wire is device id 0x0BEEF0, not 0x01A2B3 this session works with: not "
         "connected"},
    };
    for (const auto& [name, reopen, said] : cases) {
        int statusReads = 0;  // the upload's, then the status command's
        channel.beforeAnswer = [&](const hart::Frame& request) {
            if (request.command == 48 && ++statusReads > 1)
                throw link::LinkError("test-wire: the connection was closed");
        };
        otherChannel.commands.clear();
        const int exitCode = Run({"status", "connect", "edit varSubIdx 3", "upload"}, {.reopen = reopen});
        channel.beforeAnswer = nullptr;
        const std::string text = out.str();
        EXPECT_EQ(exitCode, 1) << name << '\n' << text;
        EXPECT_TRUE(InOrder(text, "> connect\n" + said, "> upload\n" + said)) << name << '\n' << text;
        EXPECT_TRUE(Contains(text, "[test-wire | link lost | access: LOCKED]")) << name;
        EXPECT_TRUE(Contains(text, "Subindex = 3 (kept in the host; no command carries it)")) << name;
        EXPECT_TRUE(text.ends_with("the link to test-wire was lost and not restored\n")) << name << '\n'
                                                                                         << text;
        for (int command : otherChannel.commands) EXPECT_EQ(command, 0) << name;  // identified only
    }

    // Cut inside a method's run (the access code's post-edit action sends it).
    channel.beforeAnswer = [&](const hart::Frame& request) {
        if (request.command == 175) throw link::LinkError("test-wire: the connection was closed");
    };
    EXPECT_EQ(Run({"edit HMIACCESSCODE_LOCAL 8261"}), 1);
    EXPECT_TRUE(InOrder(out.str(), "run set_locking_state_offline\ntest-wire: the connection was closed\n",
                        "[test-wire | link lost | access: LOCKED]"))
        << out.str();
}

// At the edit's prompt a value that does not check out is refused with the
// reason and asked for again; a choice may be given in quotes.
TEST_F(SessionTest, ABadValueAtTheEditPromptIsAskedForAgain) {
    const int exitCode =
        Run({"edit HMIACCESSCODE_LOCAL 8261", "cd currOutpBlock7_Menu", "edit 1", "VOLUME", "3", "\"OFF\"",
             "edit CURROUTPASSIGN \"VOLUME FLOW\"", "edit CURROUTPASSIGN \"OFF\""});
    const std::string text = out.str();
    EXPECT_EQ(exitCode, 0) << text;
    EXPECT_TRUE(InOrder(text,
                        "new value (empty: keep): VOLUME\n"
                        "\"VOLUME\" is no choice of ASSIGN CURRENT; again, or empty to keep\n"
                        "new value (empty: keep): 3\n"
                        "ASSIGN CURRENT: 3 is no entry of the enumeration (0, 1); again, or empty to keep\n"
                        "new value (empty: keep): \"OFF\"\n"
                        "sent with command 175; read back: 0 (OFF)\n",
                        "read back: 1 (VOLUME FLOW)\n"))
        << text;
    EXPECT_TRUE(Contains(text,
                         "CURRENT OUTPUT> edit CURROUTPASSIGN \"OFF\"\n"
                         "ASSIGN CURRENT (CURROUTPASSIGN) is 1 (VOLUME FLOW)\n"
                         "sent with command 175; read back: 0 (OFF)\n"))
        << text;
    EXPECT_EQ(DeviceNumber("CURROUTPASSIGN"), 0);
}

// .. alone goes up; a name that is nearly right is suggested.
TEST_F(SessionTest, DotDotGoesUpAndRefusalsSuggestTheNearestName) {
    Run({"cd currOutpBlock7_Menu", "..", "edit HMIACESSCODE_LOCAL 1", "lss", "cd currOutpBlock7_Men",
         "run TrimCurrOutp1"});
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "CURRENT OUTPUT> ..\n[test-wire | System OK | access: LOCKED]\nOnline\n"))
        << text;
    EXPECT_TRUE(Contains(text,
                         "no variable \"HMIACESSCODE_LOCAL\" (a number of this menu, or a variable's "
                         "name); did you mean \"HMIACCESSCODE_LOCAL\"?\n"))
        << text;
    EXPECT_TRUE(Contains(text, "unknown command \"lss\" (help lists the commands); did you mean \"ls\"?\n"))
        << text;
    EXPECT_TRUE(Contains(text, "did you mean \"currOutpBlock7_Menu\"?\n")) << text;
    EXPECT_TRUE(Contains(text, "did you mean \"TrimmCurrOutp1\"?\n")) << text;
}

// The access codes never appear in the clear: not on the command line echoed,
// not at the prompt, in the menu, in what a method saved or what a download wrote.
TEST_F(SessionTest, AccessCodesAreNeverShownInTheClear) {
    const std::string code = "8261";
    const std::string privateCode = device_service::ValueText(device.Value("HMIPRIVATECODE"));
    Run({"edit HMIACCESSCODE_LOCAL " + code, "edit HMIACCESSCODE_LOCAL", code, "show HMIACCESSCODE_LOCAL",
         "edit HMIACCESSCODE", code, "cd hmiBlock_Menu"});
    std::string text = out.str();
    EXPECT_FALSE(Contains(text, code)) << text;
    EXPECT_TRUE(Contains(text, "> edit HMIACCESSCODE_LOCAL ****\n")) << text;
    EXPECT_TRUE(Contains(text, "new value (empty: keep): ****\n")) << text;
    EXPECT_TRUE(Contains(text, "ACCESS CODE (HMIACCESSCODE_LOCAL): ****\n")) << text;

    // The download's bracket opens the device with the private code and saves it.
    Run({"edit HMIACCESSCODE_LOCAL " + code, "edit tag \"LOOP-8\"", "download"},
        {.offline = true, .verbose = true});
    text = out.str();
    EXPECT_TRUE(Contains(text, "download: 1 written")) << text;
    EXPECT_FALSE(Contains(text, code)) << text;
    EXPECT_FALSE(Contains(text, "HMIACCESSCODE = " + privateCode)) << text;
    EXPECT_FALSE(Contains(text, "HMIPRIVATECODE_Backup = " + privateCode)) << text;
}

// What a method saved is shown without its own index and status variables
// unless asked for; the menu is shown again only when it changed.
TEST_F(SessionTest, TheTranscriptShowsWhatAPersonNeeds) {
    auto menus = [](const std::string& shown) {
        std::size_t count = 0;
        for (auto at = shown.find("   7  ACTUAL FREQ."); at != std::string::npos;
             at = shown.find("   7  ACTUAL FREQ.", at + 1))
            ++count;
        return count;
    };
    Run({"show HMILCDCONTRAST", "help", "edit varSubIdx 1", "lang en", "ls",
         "edit HMIACCESSCODE_LOCAL 8261"});
    std::string text = out.str();
    EXPECT_EQ(menus(text), 3u) << text;  // at the start, on ls, and once the device is open
    EXPECT_TRUE(InOrder(text, "> ls\n[test-wire", "> edit HMIACCESSCODE_LOCAL ****\n")) << text;

    const std::vector<std::string> trim = {
        "edit HMIACCESSCODE_LOCAL 8261", "cd currOutpBlock7_Menu", "edit CURROUTPADJSEL 1", "", "", "4.02"};
    Run(trim);
    text = out.str();
    EXPECT_TRUE(Contains(text, "saved:")) << text;
    for (const char* internal : {"varIdx11", "varSubIdx", "dummy_unit", "response_code", "device_status"})
        EXPECT_FALSE(Contains(text, std::string(internal) + " =")) << internal << '\n' << text;
    Run(trim, {.verbose = true});
    EXPECT_TRUE(Contains(out.str(), "varSubIdx = ")) << out.str();
}

TEST_F(SessionTest, SpeaksItsOwnWordsInTheLanguageAskedFor) {
    Run({"lang de", "edit HMIACCESSCODE_LOCAL", "", "lang it", "lang fr", "edit HMIACCESSCODE_LOCAL", ""});
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "[test-wire | System OK | Zugriff: VERRIEGELT]\n")) << text;
    EXPECT_TRUE(Contains(text, "  Grenzen  0 bis 9999\n")) << text;
    EXPECT_TRUE(Contains(text, "  [nur lesen]  [ungültig]\n")) << text;
    EXPECT_TRUE(Contains(text, "neuer Wert (leer: behalten): \nunverändert\n")) << text;
    EXPECT_TRUE(Contains(text, "  [sola lettura]  [non valido]\n")) << text;
    EXPECT_TRUE(Contains(text, "nouvelle valeur (vide : garder) : \ninchangé\n")) << text;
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

    const auto help = test_support::RunDdhost("session --help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* form : {"sim:", "hart-ip://HOST[:PORT]", "udp://HOST[:PORT]", "serial:/dev/ttyX"})
        EXPECT_TRUE(Contains(help.out, form)) << form << '\n' << help.out;

    const auto unreachable =
        test_support::RunDdhost("session --device udp://127.0.0.1:9 --timeout 50 --retries 0 </dev/null");
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_EQ(unreachable.err, "ddhost: udp://127.0.0.1:9: nothing listens there\n");
}

}  // namespace
}  // namespace veltra
