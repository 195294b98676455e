// The device's methods: the attributes and validity the host reads, the names
// the routers do not know, and the bodies as the host's method context sees
// them (golden traces, the abort pass).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry/entry.hpp"
#include "methods/catalogue.hpp"
#include "refhost/host.hpp"
#include "refhost/method_run.hpp"
#include "refhost/objects.hpp"
#include "registration/item_names.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using Lines = std::vector<std::string>;

// Takes the left list by value and appends the right one to that copy, so expected traces can be
// spliced as Label(x) + Class(8) without changing either operand; an empty operand adds nothing.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Puts a newline after each line, the same shape run.Text() gives, so golden traces compare as
// whole strings; an empty list yields an empty string, which is what a method with no attributes
// must produce.
std::string Text(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Each test gets a fresh model and reference host, and the model's items are registered before the
// test body runs, so Method can find any name in registration::kMethodNames.
class MethodsTest : public ::testing::Test {
protected:
    // The constructor body runs only after both members are built (model is declared first, host
    // second), so Register sees a complete model and host.
    MethodsTest() { host.Register(*model); }

    // Looks up a registered item by name and the method kind; throwing with the name turns an
    // unregistered method into a clear test failure instead of a null dereference later.
    host::Ptr<refhost::DevMethod> Method(const std::string& name) const {
        auto method = host.Find<refhost::DevMethod>(name, host::kKindMethod);
        if (!method) throw std::invalid_argument("not registered: " + name);
        return method;
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
};

// ---- attributes ----------------------------------------------------------------------------

Lines Label(const std::string& text) { return {"#3 IDevMethod.Label = \"" + text + "\""}; }
// Like Label, this is one put of a text property on #3, the method object under test; the text
// goes between the quotes unchanged, so the expected line matches only the exact string.
Lines Help(const std::string& text) { return {"#3 IDevMethod.Help = \"" + text + "\""}; }

// The texts a method's row holds.
const methods::MethodRow& MethodRowOf(std::string_view name) {
    // Scans the catalogue rows in order; the first row whose name matches exactly is returned, so
    // a duplicated name would only ever yield its first row.
    for (const auto& row : methods::kMethods) {
        if (row.name == name) return row;
    }
    // A name with no row throws instead of returning a reference to nothing, which fails the test
    // that asked.
    throw std::invalid_argument("no method row " + std::string(name));
}
// value() throws std::bad_optional_access when the row holds no label (or, in RowHelp, no help),
// so these helpers suit only methods whose rows hold that text; methods with literal labels use
// Label directly.
Lines RowLabel(std::string_view method) { return Label(std::string(MethodRowOf(method).label.value())); }
Lines RowHelp(std::string_view method) { return Help(std::string(MethodRowOf(method).help.value())); }

// The class set cleared, 0 to 10, then the one code set.
Lines Class(int code) {
    // Traces a full class reset followed by one set: Classes is read, items 0 to 10 are put False
    // in ascending order, Classes is read again, and only the given code is put True. Class(8),
    // for example, gives 14 lines ending in Item(8) = True, and both reads show the same set as
    // #4.
    Lines lines = {"#3 IDevMethod.Classes -> #4"};
    for (int c = 0; c <= 10; ++c) lines.push_back("#4 IMethodClassSet.Item(" + std::to_string(c) + ") = False");
    lines.push_back("#3 IDevMethod.Classes -> #4");
    lines.push_back("#4 IMethodClassSet.Item(" + std::to_string(code) + ") = True");
    return lines;
}

// For each registered method, checks the exact host calls ComputeMethodAttrs makes; a case with an
// empty trace expects no host call at all, so even a property read would fail it.
TEST_F(MethodsTest, AttributesOfEveryMethod) {
    const std::string send = "SEND_TO_DEVICE11";
    const std::string read = "READ_FROM_DEVICE11";
    struct Case {
        std::string name;
        Lines trace;
    };
    const std::vector<Case> cases = {
        {"return_to_normal", RowLabel("return_to_normal")},
        {"set_locking_state_offline", {}},
        {"give_update_notice", RowHelp("give_update_notice") + RowLabel("give_update_notice")},
        {"send_HMIACCESSCODE", Label(send) + Class(1)},
        {"rd_HMIACCESSCODE", Label(read) + Class(1)},
        {"rd_HMISTATELOCKING", Label(read) + Class(1)},
        {"rd_HMIACCESSCODECOUNTER", Label(read) + Class(1)},
        {"IsRelSymmetry", Label("IsRelSymmetry") + Class(8)},
        {"IsPulseFreqAssign", Label("IsPulseFreqAssign") + Class(8)},
        {"send_CURROUTPADJSEL", Label(send) + Class(1)},
        {"TrimmCurrOutp1", Label("TrimmCurrOutp1") + RowHelp("TrimmCurrOutp1") + Class(8)},
        {"reset_config_change_flag", RowLabel("reset_config_change_flag") + Class(8)},
        {"__ZEMO__ResetCCFMethod",
         RowLabel("__ZEMO__ResetCCFMethod") + RowHelp("__ZEMO__ResetCCFMethod") + Class(9)},
        {"__ZEMO__pre_download", {}},
        {"__ZEMO__post_download", {}},
        {"__ZEMO__pre_upload", {}},
        {"__ZEMO__post_upload", {}},
        {"header_status_update", RowLabel("header_status_update") + Class(0)},
    };
    // Stops before the loop if the table and the registration list differ in length, because each
    // case is matched to kMethodNames by index.
    ASSERT_EQ(cases.size(), registration::kMethodNames.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Cases are matched by position, so the table must follow the registration order exactly;
        // a reordered table fails here before its trace is compared.
        EXPECT_EQ(c.name, registration::kMethodNames[i]);
        host::Ptr<host::IDevMethod> obj = Method(c.name);
        // Kept so that after each round the test can check the call left obj pointing at the same
        // method object rather than replacing it.
        const host::Ptr<host::IDevMethod> passed = obj;
        std::string name = c.name;
        // Twice: a repeated computation makes the same calls and leaves the same set.
        for (int round = 0; round < 2; ++round) {
            // RunTraced numbers the listed objects in order: kernel #1, component model #2 and the
            // method #3. That is why every expected line addresses #3 and a fetched class set
            // appears as #4.
            auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
                model->ComputeMethodAttrs(host.Kernel(), host.ComponentModel(), name, obj);
            });
            EXPECT_EQ(run.Text(), Text(c.trace)) << c.name;
            EXPECT_EQ(obj, passed) << c.name;
        }
    }
}

// ---- validity ------------------------------------------------------------------------------

TEST_F(MethodsTest, ValidityIsTheFlagTheHostHolds) {
    // Both flag values are tried, so a computation that returns a constant, or reads anything
    // besides the host's flag, fails one of the rounds.
    for (bool flag : {true, false}) {
        for (auto name : registration::kMethodNames) {
            auto method = Method(std::string(name));
            // Sets the validity the host holds for this method directly in its state; this is the
            // value the computation is expected to read back.
            method->state().validity = flag;
            host::Ptr<host::IDevMethod> obj = method;
            std::string nameArgument(name);
            // Starts opposite to the flag, so a call that never assigned result is caught by the
            // check below.
            bool result = !flag;
            auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
                result = model->ComputeMethodValidity(host.Kernel(), host.ComponentModel(), nameArgument, obj);
            });
            // Exactly one host call is expected, the read of Validity, and the result must equal
            // the value that read returned.
            EXPECT_EQ(run.Text(), std::string("#3 IDevMethod.Validity -> ") + (flag ? "True" : "False") + "\n")
                << name;
            EXPECT_EQ(result, flag) << name;
            EXPECT_EQ(obj, method) << name;
        }
    }
}

// ---- names that are no method's --------------------------------------------------------------

// Near the methods' names: other case, a blank, a prefix, another kind's name.
TEST_F(MethodsTest, NamesOfNoMethodMakeNoHostCall) {
    // Each name is close to a real one: a lower-cased method name, a trailing blank, a dropped
    // last character, a lower-cased prefix, another item kind's name and a trailing newline. None
    // of them may be taken for a method.
    for (std::string name : {"trimmcurroutp1", "TrimmCurrOutp1 ", "TrimmCurrOutp", "__zemo__pre_download",
                             "device_status", "return_to_normal\n"}) {
        // Fresh objects built outside the host's registry, with the method wrapped in an item, so
        // any call the model made on them would show in the trace.
        host::Ptr<host::IDevMethod> method = std::make_shared<refhost::DevMethod>();
        host::Ptr<host::IDevItem> item = std::make_shared<refhost::DevItem>(method);
        const auto passedMethod = method;
        const auto passedItem = item;
        // Starts False and must stay False: an unknown name may neither run a body nor flag an
        // abort.
        bool inAbort = false;
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), method}, [&] {
            model->ComputeMethodAttrs(host.Kernel(), host.ComponentModel(), name, method);
            model->ExecuteMethodBody(host.Kernel(), host.ComponentModel(), name, item, inAbort);
        });
        // For an unknown name, attributes and body together must make no host call at all.
        EXPECT_EQ(run.Text(), "") << name;
        // Validity reads only the host's flag.
        auto validity = host.RunTraced({host.Kernel(), host.ComponentModel(), method}, [&] {
            // A new DevMethod's flag reads True here; validity is returned for any name, known or
            // not, exactly as the host gives it.
            EXPECT_TRUE(model->ComputeMethodValidity(host.Kernel(), host.ComponentModel(), name, method));
        });
        EXPECT_EQ(validity.Text(), "#3 IDevMethod.Validity -> True\n") << name;
        EXPECT_EQ(method, passedMethod) << name;
        EXPECT_EQ(item, passedItem) << name;
        EXPECT_FALSE(inAbort) << name;
    }
}

// ---- bodies ----------------------------------------------------------------------------------

// The device answers every command busy: a response code the run reports, no
// data to decode, no abort from the host itself.
constexpr std::uint8_t kBusy = 32;
// The returned link ignores the command number and the request bytes, and always answers with a
// reply that holds only the given response code.
hart::DeviceLink AnswerEverything(std::uint8_t code) {
    return [code](std::uint8_t, std::span<const std::uint8_t>) {
        return std::optional(hart::DeviceReply{.responseCode = code});
    };
}

// The user reads the untagged first section of a prompt.
std::string FirstSection(std::string_view text) { return std::string(text.substr(0, text.find('|'))); }

// The prepared host holds the model and the registered items; each test builds its own MethodRun
// against it from a Script.
class MethodBodiesTest : public ::testing::Test {
protected:
    host::Ptr<host::IDevItem> Item(const std::string& name) {
        // Finds the method's item in the prepared host by name and the method kind; the method
        // context is opened on this item.
        return prepared.host.items().Find(name, host::kKindMethod);
    }

    // The method started by the host, traced; Obj is the method's item (#3).
    refhost::TracedRun Run(refhost::MethodRun& run, const std::string& name) {
        // Only the kernel, the component model and the method's item are numbered (#1 to #3), so
        // objects the body creates are numbered from #4 on, as the golden traces show.
        return prepared.host.RunTraced({prepared.host.Kernel(), prepared.host.ComponentModel(), Item(name)},
                                       [&] { run.Execute(name); });
    }

    // The body run as an abort method would be: InAbort True.
    refhost::TracedRun RunInAbort(const std::string& name) {
        // Calls the body directly rather than through MethodRun.Execute, so that InAbort can be
        // passed as True.
        host::Ptr<host::IDevItem> obj = Item(name);
        std::string nameArgument = name;
        bool inAbort = true;
        auto& host = prepared.host;
        auto traced = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            // inAbort is passed as a variable the body could change; the check after the run
            // asserts that the body left it True.
            prepared.model->ExecuteMethodBody(host.Kernel(), host.ComponentModel(), nameArgument, obj, inAbort);
        });
        EXPECT_TRUE(inAbort);
        return traced;
    }

    // abortAt names the check, counted from 1, at which the context starts reporting Aborted;
    // answers feed the user prompts in order. Without either, the run never aborts and answers
    // nothing.
    refhost::RunScript Script(std::optional<std::int32_t> abortAt = std::nullopt,
                              std::vector<host::Variant> answers = {}) {
        // Every command gets the busy code back, and prompts are read through FirstSection, so the
        // user sees only the untagged first-language text.
        return {.answers = std::move(answers), .abortAt = abortAt, .device = AnswerEverything(kBusy),
                .translate = FirstSection};
    }

    test_support::PreparedHost prepared;
};

// Collects the prompt texts from the run's events in the order they occurred, skipping every other
// kind of event.
std::vector<std::string> PromptTexts(const refhost::MethodRun& run) {
    std::vector<std::string> texts;
    for (const auto& event : run.events()) {
        if (const auto* prompt = std::get_if<refhost::Prompt>(&event)) texts.push_back(prompt->text);
    }
    return texts;
}

// Lists each sent command as number/transaction in sending order; command 174 sent with
// transaction 1, for example, becomes "174/1".
std::vector<std::string> Commands(const refhost::MethodRun& run) {
    std::vector<std::string> commands;
    for (const auto& event : run.events()) {
        if (const auto* sent = std::get_if<refhost::SentCommand>(&event)) {
            commands.push_back(std::to_string(sent->number) + "/" + std::to_string(sent->transaction));
        }
    }
    return commands;
}

// These are the first sections of the dictionary strings the bodies show, which is what
// FirstSection makes the user read.
const std::string kNote = "NOTE-Loop may be returned to automatic control";
const std::string kWarning = "WARN-Loop should be removed from automatic control";
const std::string kConnect = "Connect reference meter";
const std::string kEnter = "Enter meter value";

// device_status 0x41: a bit besides "configuration changed" is set, so the
// last communication status is not read.
TEST_F(MethodBodiesTest, HeaderStatusUpdateGoldenTrace) {
    // 0x41 is read back as 65 in the trace. Because a bit besides configuration changed is set,
    // header_state goes from 0 to 1 without the last communication status being read.
    prepared.host.SetValue("device_status", host::Variant::I2(0x41));
    refhost::MethodRun run(prepared.host, *prepared.model, Script());
    const auto traced = Run(run, "header_status_update");
    EXPECT_EQ(traced.Text(), Text({
                                 R"(#2 IComponentModel.GetMethodContext(#3, "header_status_update") -> #4)",
                                 R"(#4 IMethodContext.IntegerValue("device_status") -> 65)",
                                 R"(#4 IMethodContext.AssignInt("header_state", 0) -> True)",
                                 R"(#4 IMethodContext.AssignInt("header_state", 1) -> True)",
                                 R"(#4 IMethodContext.AssignVariable("header_status", "header_state") -> True)",
                                 R"(#4 IMethodContext.SaveValues())",
                             }));
    // Only values saved through SaveValues are in committed, so this checks the header status the
    // body saved, not a working value.
    EXPECT_EQ(run.committed().at("header_status").toDouble(), 1);
}

// A table of inputs against the saved header status; each case builds a new MethodRun, so no state
// carries over between cases.
TEST_F(MethodBodiesTest, HeaderStatusFollowsTheStatusAndTheLastCommunication) {
    struct Case {
        int deviceStatus;
        int lastCommunication;
        int headerStatus;
    };
    // With 0x40 alone the result follows the last communication status: 0 gives 0 and 3 gives 1. A
    // zero status gives 0, and 0x80, a bit besides 0x40, gives 1 even with a zero last status.
    for (const Case c : {Case{0x40, 0, 0}, Case{0x00, 0, 0}, Case{0x40, 3, 1}, Case{0x80, 0, 1}}) {
        prepared.host.SetValue("device_status", host::Variant::I2(static_cast<std::int16_t>(c.deviceStatus)));
        prepared.host.SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS",
                               host::Variant::I2(static_cast<std::int16_t>(c.lastCommunication)));
        refhost::MethodRun run(prepared.host, *prepared.model, Script());
        run.Execute("header_status_update");
        EXPECT_EQ(run.committed().at("header_status").toDouble(), c.headerStatus)
            << c.deviceStatus << " " << c.lastCommunication;
    }
}

// A 4 mA trim aborted at the check after the connect prompt (the third check):
// return_to_normal, registered after the warning, runs on the trim's Obj under
// its own context and shows the note; then the kernel is asked for it.
TEST_F(MethodBodiesTest, TrimAbortedAtTheConnectPromptGoldenTrace) {
    // Selection 1 picks the 4 mA trim; the 20 mA trim tests below use 2.
    prepared.host.SetValue("CURROUTPADJSEL", host::Variant::I2(1));
    // Script(3) means the first two Aborted checks, after the send and after the warning, read
    // False, and the third, after the connect prompt, reads True.
    refhost::MethodRun run(prepared.host, *prepared.model, Script(3));
    const auto traced = Run(run, "TrimmCurrOutp1");
    // Each prompt sets the body's locals anew through a fresh collection. The caller supplies its
    // number because the numbering depends on what came before: #8 for the warning, #9 for
    // connect.
    const auto trimLocals = [](int collection) {
        const std::string c = "#" + std::to_string(collection);
        return Lines{"new ICollection " + c,
                     c + R"( ICollection.Add(OBJ(#4), "status"))",
                     c + R"( ICollection.Add(OBJ(#5), "disp_string1"))",
                     c + R"( ICollection.Add(OBJ(#6), "disp_string2"))",
                     c + R"( ICollection.Add(I4(60), "slen1"))",
                     c + R"( ICollection.Add(I4(60), "slen2"))",
                     "#7 IMethodContext.SetLocals(" + c + ")"};
    };
    // The trace fixes this order: the three strings are made before the context #7 is opened,
    // reply actions are set, command 174 is sent, and the selection is read. return_to_normal is
    // registered only after the warning is acknowledged. The abort pass resolves each registered
    // name through Items and runs it on #3 under its own context #16, and a second walk over
    // AbortMethods then asks the kernel for each method.
    const Lines expected =
        Lines{
            "new IMethodString #4",
            "#4 IMethodString.Size = 3",
            "new IMethodString #5",
            "#5 IMethodString.Size = 60",
            "new IMethodString #6",
            "#6 IMethodString.Size = 60",
            R"(#2 IComponentModel.GetMethodContext(#3, "TrimmCurrOutp1") -> #7)",
            "#7 IMethodContext.SetMaskedReplyAction(255, 0)",
            "#7 IMethodContext.SetReplyAction(0)",
            "#7 IMethodContext.SetMaskedReplyAction2(255, 0)",
            "#7 IMethodContext.SetReplyAction2(0)",
            R"(#7 IMethodContext.AssignInt("varIdx11", 2927) -> True)",
            "#7 IMethodContext.SendCommandTrans(174, 1) -> 32",
            "#7 IMethodContext.Aborted -> False",
            R"(#7 IMethodContext.IntValue("CURROUTPADJSEL") -> 1)",
            R"(#7 IMethodContext.IntValue("CURROUTPADJSEL") -> 1)",
            // warning
            R"(#7 IMethodContext.DictionaryString("WARN-Loop should be removed from automatic control|fr|ATTENTION- )"
            R"(Sortir la boucle du mode automatique|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN )"
            R"(.e.ru-puno o-tokonntoro-ruwo kaizyositekudasai") -> ")" + kWarning + "\"",
            "#5 IMethodString.Value = \"" + kWarning + "\"",
        } +
        trimLocals(8) +
        Lines{
            "#5 IMethodString.Value -> \"" + kWarning + "\"",
            "#7 IMethodContext.Acknowledge(\"" + kWarning + "\", 0) -> 0",
            "#7 IMethodContext.Aborted -> False",
            R"(#7 IMethodContext.AddAbortMethod("return_to_normal") -> True)",
            // connect
            R"(#7 IMethodContext.DictionaryString("Connect reference meter|fr|Relier indicateur de réf|de|)"
            R"(Referenzanzeige anschl.|kt|kizyunnno sokuteikini setuzokusimasu") -> ")" + kConnect + "\"",
            "#5 IMethodString.Value = \"" + kConnect + "\"",
        } +
        trimLocals(9) +
        Lines{
            "#5 IMethodString.Value -> \"" + kConnect + "\"",
            "#7 IMethodContext.Acknowledge(\"" + kConnect + "\", 0) -> 0",
            "#7 IMethodContext.Aborted -> True",
            // the abort pass: each registered method run as an abort method
            "#7 IMethodContext.AbortMethods -> #10",
            "#10 IItemRefList.Count -> 1",
            "#10 IItemRefList.Item(1) -> #11",
            "#2 IComponentModel.Items -> #12",
            "#12 IItemCollection.Item(#11) -> #13",
            "#13 IDevItem.Method -> #14",
            R"(#11 IItemReference.Name -> "return_to_normal")",
            "new IMethodString #15",
            "#15 IMethodString.Size = 60",
            R"(#2 IComponentModel.GetMethodContext(#3, "return_to_normal") -> #16)",
            R"(#16 IMethodContext.DictionaryString("NOTE-Loop may be returned to automatic control|fr|NOTA- La )"
            R"(boucle peut être remise en mode automatique|de|HINWEIS- Autom. Steuerg ev. wieder einschalten|kt|)"
            R"(.b.NOTE - .e.ru-puwo o-tokonntoro-runi modositekudasai") -> ")" + kNote + "\"",
            "#15 IMethodString.Value = \"" + kNote + "\"",
            "new ICollection #17",
            R"(#17 ICollection.Add(OBJ(#15), "disp_string1"))",
            R"(#17 ICollection.Add(I4(60), "slen1"))",
            "#16 IMethodContext.SetLocals(#17)",
            "#15 IMethodString.Value -> \"" + kNote + "\"",
            "#16 IMethodContext.Acknowledge(\"" + kNote + "\", 0) -> 0",
            "#16 IMethodContext.Aborted -> False",
            // then the kernel is asked for each
            "#7 IMethodContext.AbortMethods -> #10",
            "#10 IItemRefList.Count -> 1",
            "#10 IItemRefList.Item(1) -> #11",
            "#1 IKernel.GetMethod(#11) -> #14",
        };
    EXPECT_EQ(traced.Text(), Text(expected));
    EXPECT_EQ(run.abortMethodsRun(), std::vector<std::string>{"return_to_normal"});
    // The note comes from return_to_normal, run once in the abort pass after the trim's two
    // prompts.
    EXPECT_EQ(PromptTexts(run), (std::vector<std::string>{kWarning, kConnect, kNote}));
}

// An abort found at the first check: nothing is registered yet, so the pass
// runs nothing, and the trim ends before any prompt.
TEST_F(MethodBodiesTest, TrimAbortedAfterItsFirstSendRunsNoAbortMethod) {
    prepared.host.SetValue("CURROUTPADJSEL", host::Variant::I2(1));
    refhost::MethodRun run(prepared.host, *prepared.model, Script(1));
    const auto traced = Run(run, "TrimmCurrOutp1");
    // Takes the last six lines: the abort found at the check after command 174, then AbortMethods
    // walked twice over an empty list, once for the pass and once for the kernel lookups.
    const Lines tail(traced.lines.end() - 6, traced.lines.end());
    EXPECT_EQ(tail, (Lines{"#7 IMethodContext.SendCommandTrans(174, 1) -> 32", "#7 IMethodContext.Aborted -> True",
                           "#7 IMethodContext.AbortMethods -> #8", "#8 IItemRefList.Count -> 0",
                           "#7 IMethodContext.AbortMethods -> #8", "#8 IItemRefList.Count -> 0"}));
    EXPECT_TRUE(run.abortMethodsRun().empty());
    EXPECT_TRUE(PromptTexts(run).empty());
}

// Started with InAbort True, a body never starts an abort pass: the trim runs
// every statement though its context reports the abort from the third check on.
TEST_F(MethodBodiesTest, ABodyRunInAbortRunsToItsEnd) {
    // Selection 2 picks the 20 mA trim; its one answer, 20.1, goes to the Enter meter value
    // prompt.
    prepared.host.SetValue("CURROUTPADJSEL", host::Variant::I2(2));
    refhost::MethodRun run(prepared.host, *prepared.model, Script(3, {host::Variant::R4(20.1f)}));
    const auto traced = RunInAbort("TrimmCurrOutp1");
    // A raised error would end the trace early, so the trace is shown if this fails.
    ASSERT_FALSE(traced.error) << traced.Text();
    EXPECT_EQ(traced.Text().find("AbortMethods"), std::string::npos) << traced.Text();
    // The run ends at an Aborted check that reads True, yet no pass follows: with InAbort True the
    // body finishes without touching AbortMethods.
    EXPECT_EQ(traced.lines.back(), "#7 IMethodContext.Aborted -> True");
    EXPECT_EQ(PromptTexts(run), (std::vector<std::string>{kWarning, kConnect, kEnter}));
    // Both commands are still sent, even though every check from the third on reports the abort.
    EXPECT_EQ(Commands(run), (std::vector<std::string>{"174/1", "175/1"}));
    EXPECT_TRUE(run.abortMethodsRun().empty());
}

// return_to_normal, aborted at its only check while run as an abort method,
// ends as it would anyway: no pass.
TEST_F(MethodBodiesTest, AnAbortMethodInAbortStartsNoPass) {
    // Script(1) aborts at return_to_normal's only Aborted check, which follows its one prompt.
    refhost::MethodRun run(prepared.host, *prepared.model, Script(1));
    const auto traced = RunInAbort("return_to_normal");
    // The context is #5 here because #3 is the item and #4 the string the body makes first.
    EXPECT_EQ(traced.lines.back(), "#5 IMethodContext.Aborted -> True");
    EXPECT_EQ(PromptTexts(run), std::vector<std::string>{kNote});
}

// The 20 mA trim puts 20 into the value before the user is asked, and writes
// the reading through parameter 2927.
TEST_F(MethodBodiesTest, TrimPutsTheEndPointBeforeAsking) {
    prepared.host.SetValue("CURROUTPADJSEL", host::Variant::I2(2));
    // Selection 2 with 19.93 as the user's answer; this run never aborts.
    refhost::MethodRun run(prepared.host, *prepared.model, Script(std::nullopt, {host::Variant::R4(19.93f)}));
    const auto traced = Run(run, "TrimmCurrOutp1");
    const std::string text = traced.Text();
    // find gives positions in the whole trace, so comparing them checks that the end point is put
    // before the prompt reads the value.
    const auto put = text.find(R"(AssignFloat("CURROUTPADJVAL", 20) -> True)");
    const auto ask = text.find(R"(GetDeviceVariableValue("Enter meter value", 0, "CURROUTPADJVAL") -> 0)");
    ASSERT_NE(put, std::string::npos) << text;
    ASSERT_NE(ask, std::string::npos) << text;
    EXPECT_LT(put, ask);
    EXPECT_EQ(Commands(run), (std::vector<std::string>{"174/1", "175/1"}));
    // The value the user entered replaces the 20 that was put before the prompt.
    EXPECT_FLOAT_EQ(static_cast<float>(run.Value("CURROUTPADJVAL").toDouble()), 19.93f);
    // Nothing reaches committed; the reading stays a working value of the run.
    EXPECT_TRUE(run.committed().empty());
}

// The service access code comes from the build; entering it predicts service access.
TEST_F(MethodBodiesTest, TheServiceAccessCodeOfTheBuildGivesServiceAccess) {
    // The local access code holds, as an R4, the service access code defined for the build.
    prepared.host.SetValue("HMIACCESSCODE_LOCAL", host::Variant::R4(VELTRA_SERVICE_ACCESS_CODE));
    refhost::MethodRun run(prepared.host, *prepared.model, Script());
    const auto traced = Run(run, "set_locking_state_offline");
    const std::string text = traced.Text();
    // After the service code is entered, the body assigns locking state 2 and assigns the same
    // code to HMIACCESSCODE.
    EXPECT_NE(text.find(R"(#4 IMethodContext.AssignLong("HMISTATELOCKING", 2) -> True)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(#4 IMethodContext.AssignLong("HMIACCESSCODE", )" +
                        std::to_string(VELTRA_SERVICE_ACCESS_CODE) + ") -> True"),
              std::string::npos)
        << text;
    // Here command 175 is sent before 174, each with transaction 1.
    EXPECT_EQ(Commands(run), (std::vector<std::string>{"175/1", "174/1"}));
}

}  // namespace
}  // namespace veltra
