// The device's methods run by the reference host against the simulated
// Veltra 50: one table of scripted runs (values set, answers, abort point) with
// the commands sent, the prompts shown and the values left and committed; the
// run's value set and the host's failures; and a whole download bracket.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "refhost/codec.hpp"
#include "refhost/method_run.hpp"
#include "simulator/veltra50.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using host::Variant;

constexpr std::int16_t kServiceCode = VELTRA_SERVICE_ACCESS_CODE;

// The prompts of the output trim, as an English-speaking user reads them.
constexpr std::string_view kNote = "NOTE-Loop may be returned to automatic control";
// These expected prompt texts hold only the untagged first section, because Bench::Script hands
// English to the run as its translate hook.
constexpr std::string_view kWarning = "WARN-Loop should be removed from automatic control";
constexpr std::string_view kConnect = "Connect reference meter";
constexpr std::string_view kEnter = "Enter meter value";

// The untagged first section: every prompt of these methods has one.
std::string English(std::string_view text) { return std::string(text.substr(0, text.find('|'))); }

// One entry of a run's command list: a number and transaction taken from a SentCommand event,
// compared in order against a row's commands.
struct Sent {
    std::int32_t number;
    std::int32_t transaction;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of Sent, including order and
    // length.
    bool operator==(const Sent&) const = default;
};

// Bench::Script wraps the device link so that only this one command number is intercepted; every
// other command still reaches the simulator.
struct Forced {  // the device answers this command with this code and no data
    std::uint8_t command;
    std::uint8_t code;
};

// One table row: the fields up to forced set up the run, and the rest are its expectations.
// Vectors checked with EXPECT_EQ (commands, prompts, abortMethods, shown) must match exactly, so
// an empty one means none may occur. The after and committed lists check only the names they list,
// which is why commitsNothing exists.
struct ScriptedRun {
    std::string_view title;
    std::string_view method;
    // Each pair is written through Bench::Set, in order, before the run is built, so host and
    // device start from the same value.
    std::vector<std::pair<std::string, Variant>> values;  // in host and device alike
    // Handed to the run in this order; with too few answers, Execute throws OutOfAnswers, as
    // APromptWithoutAnAnswerEndsTheRun shows.
    std::vector<Variant> answers;
    // Passed unchanged to RunScript::abortAt; each row's title names the point in the run that the
    // number stands for.
    std::optional<std::int32_t> abortAt;
    std::optional<Forced> forced;

    // The exact sequence of number and transaction pairs; every command listed here must also
    // carry an empty error.
    std::vector<Sent> commands;
    std::vector<std::string_view> prompts;
    // Read back through run.Value and compared at float precision, so a value such as 4.02f
    // matches the R4 the run ends with.
    std::vector<std::pair<std::string, double>> after;      // as the run sees them at its end
    // Each name must be present in run.committed() with exactly this value and must also be the
    // host's stored value after the run.
    std::vector<std::pair<std::string, double>> committed;  // among what it committed
    // Requires run.committed() to be empty, which the committed list alone cannot express.
    bool commitsNothing = false;
    std::vector<std::string> abortMethods;
    bool aborted = false;
    std::vector<std::string> shown;  // texts of DisplayResponseStatus
    std::optional<double> putBeforeAsking;  // the asked variable's value when the user is asked
};

// Short builders that keep the table rows readable.
Variant I2(std::int16_t v) { return Variant::I2(v); }
Variant R4(float v) { return Variant::R4(v); }

// Built once on first call and returned by reference. Designated initializers must follow the
// field order of ScriptedRun, so every row lists its fields in that order.
const std::vector<ScriptedRun>& Runs() {
    // Rows without commands, such as pre-upload and the output flag methods, expect the run to
    // send nothing at all and only compute and commit values.
    static const std::vector<ScriptedRun> runs = {
        // ---- access code ---------------------------------------------------------------
        {.title = "code 0: nothing happens",
         .method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", R4(0)}},
         .after = {{"HMIACCESSCODE_LOCAL", 0}, {"HMISTATELOCKING", 0}},
         .commitsNothing = true},
        {.title = "the private code opens customer access",
         .method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", R4(50)}, {"HMIPRIVATECODE", R4(50)}},
         .commands = {{175, 1}, {174, 1}},
         .after = {{"HMISTATELOCKING", 1}, {"HMIACCESSCODE", 50}, {"HMIACCESSCODE_LOCAL", 0}},
         .committed = {{"HMISTATELOCKING", 1}, {"HMIACCESSCODE", 50}, {"HMIACCESSCODE_LOCAL", 0}}},
        {.title = "the service code opens service access",
         .method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", R4(kServiceCode)}},
         .commands = {{175, 1}, {174, 1}},
         .after = {{"HMISTATELOCKING", 2}, {"HMIACCESSCODE", kServiceCode}, {"HMIACCESSCODE_LOCAL", 0}},
         .committed = {{"HMISTATELOCKING", 2}}},
        {.title = "another code locks",
         .method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", R4(1234)}, {"HMISTATELOCKING", I2(2)}},
         .commands = {{175, 1}, {174, 1}},
         .after = {{"HMISTATELOCKING", 0}, {"HMIACCESSCODE", 1234}},
         .committed = {{"HMISTATELOCKING", 0}, {"HMIACCESSCODE_LOCAL", 0}}},
        {.title = "an abort after the write keeps the typed code and commits nothing",
         .method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", R4(1234)}},
         .abortAt = 1,
         .commands = {{175, 1}},
         .after = {{"HMIACCESSCODE_LOCAL", 1234}},
         .commitsNothing = true,
         .aborted = true},
        {.title = "the state of access is read through the index, not the backup",
         .method = "rd_HMISTATELOCKING",
         .values = {{"HMISTATELOCKING", I2(3)}},
         .commands = {{174, 1}},
         .after = {{"varIdx11", 1648}, {"HMISTATELOCKING", 3}},
         .commitsNothing = true},

        // ---- download, upload, configuration changed ----------------------------------------
        {.title = "post-download, locked before, private code 1: code 2 locks again",
         .method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", I2(0)}, {"HMIPRIVATECODE", R4(1)}, {"HMISTATELOCKING", I2(1)}},
         .commands = {{174, 6}, {175, 1}, {174, 1}, {174, 1}},
         .after = {{"HMIACCESSCODE", 2}, {"HMISTATELOCKING", 0}, {"HMIPRIVATECODE_Backup", 1}},
         .committed = {{"HMIACCESSCODE", 2}, {"varIdx11", 1646}}},
        {.title = "post-download, locked before, private code 5: code 1 locks again",
         .method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", I2(0)}, {"HMIPRIVATECODE", R4(5)}, {"HMISTATELOCKING", I2(1)}},
         .commands = {{174, 6}, {175, 1}, {174, 1}, {174, 1}},
         .after = {{"HMIACCESSCODE", 1}, {"HMISTATELOCKING", 0}},
         .committed = {{"HMIACCESSCODE", 1}}},
        {.title = "post-download, customer access before: the private code again",
         .method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", I2(1)}, {"HMIPRIVATECODE", R4(50)}},
         .commands = {{174, 6}, {175, 1}, {174, 1}, {174, 1}},
         .after = {{"HMIACCESSCODE", 50}, {"HMISTATELOCKING", 1}},
         .committed = {{"HMIACCESSCODE", 50}}},
        {.title = "post-download, service access before: the service code",
         .method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", I2(2)}},
         .commands = {{174, 6}, {175, 1}, {174, 1}, {174, 1}},
         .after = {{"HMIACCESSCODE", kServiceCode}, {"HMISTATELOCKING", 2}},
         .committed = {{"HMIACCESSCODE", kServiceCode}}},
        {.title = "post-download, administrator access before: only the two reads",
         .method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", I2(3)}},
         .commands = {{174, 6}, {174, 1}, {174, 1}},
         .commitsNothing = true},
        {.title = "pre-download aborted after its first send reads no private code",
         .method = "__ZEMO__pre_download",
         .abortAt = 1,
         .commands = {{174, 5}},
         .commitsNothing = true,
         .aborted = true},
        {.title = "pre-upload raises the flag",
         .method = "__ZEMO__pre_upload",
         .committed = {{"upload_started", 1}}},
        {.title = "post-upload clears it",
         .method = "__ZEMO__post_upload",
         .values = {{"upload_started", I2(1)}},
         .committed = {{"upload_started", 0}}},
        {.title = "configuration changed alone gives System OK",
         .method = "header_status_update",
         .values = {{"device_status", I2(0x40)}, {"__ZEMO__LASTCOMMUNICATIONSTATUS", I2(0)}},
         .committed = {{"header_state", 0}, {"header_status", 0}}},
        {.title = "a failure bit gives Errors, without the last communication status",
         .method = "header_status_update",
         // NULL cannot be read as a number: the run fails if the method reads it.
         .values = {{"device_status", I2(0x41)}, {"__ZEMO__LASTCOMMUNICATIONSTATUS", Variant::Null()}},
         .committed = {{"header_state", 1}, {"header_status", 1}}},
        {.title = "a communication failure alone gives Errors",
         .method = "header_status_update",
         .values = {{"device_status", I2(0)}, {"__ZEMO__LASTCOMMUNICATIONSTATUS", I2(3)}},
         .committed = {{"header_status", 1}}},
        {.title = "clearing the flag with response code 0 shows nothing",
         .method = "__ZEMO__ResetCCFMethod",
         .values = {{"device_status", I2(0x40)}},
         .commands = {{38, 0}}},
        {.title = "clearing the flag refused shows the code's text",
         .method = "__ZEMO__ResetCCFMethod",
         .forced = Forced{38, 16},
         .commands = {{38, 0}},
         .shown = {"Access restricted"}},  // in the user's language

        // ---- output trim ----------------------------------------------------------------------
        {.title = "trim off: one read and the note",
         .method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", I2(0)}},
         .commands = {{174, 1}},
         .prompts = {kNote},
         .commitsNothing = true},
        {.title = "trim at 4 mA: 4 put before the user is asked",
         .method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", I2(1)}, {"HMISTATELOCKING", I2(2)}},
         .answers = {Variant::R8(4.02)},
         .commands = {{174, 1}, {175, 1}},
         .prompts = {kWarning, kConnect, kEnter},
         .after = {{"CURROUTPADJVAL", 4.02f}},
         .commitsNothing = true,
         .putBeforeAsking = 4},
        {.title = "trim at 20 mA",
         .method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", I2(2)}, {"HMISTATELOCKING", I2(2)}},
         .answers = {Variant::R8(19.97)},
         .commands = {{174, 1}, {175, 1}},
         .prompts = {kWarning, kConnect, kEnter},
         .after = {{"CURROUTPADJVAL", 19.97f}},
         .putBeforeAsking = 20},
        {.title = "an abort at the connect prompt runs return_to_normal once",
         .method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", I2(1)}},
         .abortAt = 3,
         .commands = {{174, 1}},
         .prompts = {kWarning, kConnect, kNote},
         .abortMethods = {"return_to_normal"},
         .aborted = true},
        {.title = "an abort at the first send runs nothing: no abort method is registered yet",
         .method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", I2(1)}},
         .abortAt = 1,
         .commands = {{174, 1}},
         .aborted = true},
        {.title = "the trim selection is written through its index",
         .method = "send_CURROUTPADJSEL",
         .values = {{"CURROUTPADJSEL", I2(2)}, {"HMISTATELOCKING", I2(2)}},
         .commands = {{175, 1}},
         .after = {{"varIdx11", 2926}, {"CURROUTPADJSEL", 2}}},

        // ---- flags of the outputs ----------------------------------------------------------------
        {.title = "no status output: relay symmetry stays 1",
         .method = "IsRelSymmetry",
         .values = {{"HWBLOCKTABLEENTRY3", I2(255)}, {"is_RelSymmetry", I2(0)}},
         .committed = {{"is_RelSymmetry", 1}}},
        {.title = "limit switch across zero is not symmetric",
         .method = "IsRelSymmetry",
         .values = {{"HWBLOCKTABLEENTRY3", I2(72)}, {"STATERELOUTPASSIGN", I2(8)},
                    {"STATERELOUTPVALON", R4(5)}, {"STATERELOUTPVALOFF", R4(-1)}},
         .committed = {{"is_RelSymmetry", 0}}},
        {.title = "zero counts as either sign",
         .method = "IsRelSymmetry",
         .values = {{"HWBLOCKTABLEENTRY3", I2(72)}, {"STATERELOUTPASSIGN", I2(8)},
                    {"STATERELOUTPVALON", R4(0)}, {"STATERELOUTPVALOFF", R4(-3)}},
         .committed = {{"is_RelSymmetry", 1}}},
        {.title = "frequency mode with an assignment",
         .method = "IsPulseFreqAssign",
         .values = {{"HWBLOCKTABLEENTRY2", I2(68)}, {"PULSEFREQOUTPOPERATIONMODE", I2(1)},
                    {"FREQOUTPASSIGN", I2(3)}},
         .committed = {{"is_FreqAssign", 1}, {"is_PulseAssign", 0}}},
        {.title = "pulse mode without an assignment",
         .method = "IsPulseFreqAssign",
         .values = {{"HWBLOCKTABLEENTRY2", I2(68)}, {"PULSEFREQOUTPOPERATIONMODE", I2(0)},
                    {"PULSEOUTPASSIGN", I2(0)}, {"is_FreqAssign", I2(1)}},
         .committed = {{"is_FreqAssign", 0}, {"is_PulseAssign", 0}}},
        {.title = "no pulse module: both flags 0",
         .method = "IsPulseFreqAssign",
         .values = {{"HWBLOCKTABLEENTRY2", I2(255)}, {"PULSEOUTPASSIGN", I2(1)}},
         .committed = {{"is_FreqAssign", 0}, {"is_PulseAssign", 0}}},
    };
    return runs;
}

// A host and the device it talks to, both starting from the same values.
struct Bench {
    // Declared before device, so it is already constructed when device is built from
    // *prepared.model; reordering these two members would hand the simulator an unbuilt model.
    test_support::PreparedHost prepared;
    simulator::Veltra50 device{*prepared.model};

    // Writes the same value to both sides; a test that needs host and device to disagree calls
    // device.SetValue alone instead.
    void Set(const std::string& name, const Variant& value) {
        prepared.host.SetValue(name, value);
        device.SetValue(name, value);
    }

    // With the defaults there are no answers, no abort point and the plain simulator link.
    refhost::RunScript Script(std::vector<Variant> answers = {}, std::optional<std::int32_t> abortAt = {},
                              std::optional<Forced> forced = {}) {
        hart::DeviceLink link = device.Link();
        if (forced) {
            // The wrapper captures the previous link by value, so assigning it back to link
            // forwards to the simulator instead of calling itself.
            link = [link, forced](std::uint8_t command, std::span<const std::uint8_t> request)
                -> std::optional<hart::DeviceReply> {
                // The forced reply carries only a response code and no data, as Forced describes.
                if (command == forced->command) return hart::DeviceReply{.responseCode = forced->code};
                return link(command, request);
            };
        }
        // English is handed to the run as translate, so prompt and status texts come out as the
        // untagged section.
        return {.answers = std::move(answers), .abortAt = abortAt, .device = link, .translate = English};
    }
};

// Collects the events of one alternative of the event variant, in the order the run recorded them,
// as copies.
template <class Event>
std::vector<Event> EventsOf(const refhost::MethodRun& run) {
    std::vector<Event> found;
    for (const auto& event : run.events()) {
        if (const auto* e = std::get_if<Event>(&event)) found.push_back(*e);
    }
    return found;
}

// A fresh Bench for each row keeps one run's values and device state from leaking into the next;
// SCOPED_TRACE tags every failure with the row's title.
TEST(MethodRunsTest, ScriptedRuns) {
    for (const auto& expected : Runs()) {
        SCOPED_TRACE(expected.title);
        Bench bench;
        for (const auto& [name, value] : expected.values) bench.Set(name, value);
        refhost::MethodRun run(bench.prepared.host, *bench.prepared.model,
                               bench.Script(expected.answers, expected.abortAt, expected.forced));
        // An ASSERT failure returns from the whole test body, so a throwing row also skips every
        // row after it; the same holds for the ASSERT on committed names below.
        ASSERT_NO_THROW(run.Execute(std::string(expected.method)));

        std::vector<Sent> commands;
        for (const auto& sent : EventsOf<refhost::SentCommand>(run)) {
            commands.push_back({sent.number, sent.transaction});
            // A command counts only if it went through; streaming the number shows which command
            // failed.
            EXPECT_EQ(sent.error, "") << sent.number;
        }
        EXPECT_EQ(commands, expected.commands);

        std::vector<std::string> prompts;
        for (const auto& prompt : EventsOf<refhost::Prompt>(run)) prompts.push_back(prompt.text);
        // The expected prompts are string_views and the events hold strings, so the expectation is
        // converted to compare element by element.
        EXPECT_EQ(prompts, std::vector<std::string>(expected.prompts.begin(), expected.prompts.end()));

        for (const auto& [name, value] : expected.after) {
            // Both sides are cast to float, so a run value read from an R4 compares equal to a
            // float literal in the table.
            EXPECT_FLOAT_EQ(static_cast<float>(run.Value(name).toDouble()), static_cast<float>(value)) << name;
        }
        for (const auto& [name, value] : expected.committed) {
            // Checking both the run's commit set and the host's stored value proves the commit
            // reached the store and was not only recorded.
            ASSERT_TRUE(run.committed().contains(name)) << name;
            EXPECT_EQ(run.committed().at(name).toDouble(), value) << name;
            EXPECT_EQ(bench.prepared.host.StoredValue(name).toDouble(), value) << name;
        }
        if (expected.commitsNothing) {
            // Only checked when the row asks for it; other rows may commit names they do not list.
            EXPECT_TRUE(run.committed().empty());
        }
        // Compared exactly, so a row with no abortMethods requires that no abort method ran;
        // "abort at the first send" relies on this.
        EXPECT_EQ(run.abortMethodsRun(), expected.abortMethods);
        EXPECT_EQ(run.aborted(), expected.aborted);

        std::vector<std::string> shown;
        for (const auto& status : EventsOf<refhost::ShownStatus>(run)) shown.push_back(status.text);
        EXPECT_EQ(shown, expected.shown);

        // Scans events up to the first value prompt and keeps the last assignment to
        // CURROUTPADJVAL. In "trim at 4 mA", 4 is assigned before the prompt and held becomes 4;
        // the answer 4.02 comes after the prompt, so the break keeps it out. If nothing is
        // assigned first, held stays empty and fails the comparison.
        if (expected.putBeforeAsking) {
            std::optional<double> held;
            for (const auto& event : run.events()) {
                if (const auto* prompt = std::get_if<refhost::Prompt>(&event);
                    prompt && prompt->kind == refhost::Prompt::Kind::Value) {
                    break;
                }
                if (const auto* assigned = std::get_if<refhost::Assigned>(&event);
                    assigned && assigned->variable == "CURROUTPADJVAL") {
                    held = assigned->value.toDouble();
                }
            }
            EXPECT_EQ(held, expected.putBeforeAsking);
        }
    }
}

// The offline prediction is assigned before anything is sent, and the
// device's answer replaces it.
TEST(MethodRunsTest, TheOfflineStateOfAccessPrecedesTheWrite) {
    Bench bench;
    bench.Set("HMIACCESSCODE_LOCAL", R4(kServiceCode));
    // Only the device gets this private code, so host and device disagree on it; the expected
    // state 2 follows from the service code alone.
    bench.device.SetValue("HMIPRIVATECODE", R4(77));
    refhost::MethodRun run(bench.prepared.host, *bench.prepared.model, bench.Script());
    run.Execute("set_locking_state_offline");

    const auto& events = run.events();
    ASSERT_FALSE(events.empty());
    // The very first event must be the assignment, which shows the prediction came before any
    // command was sent.
    const auto* first = std::get_if<refhost::Assigned>(&events.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->variable, "HMISTATELOCKING");
    EXPECT_EQ(first->value.toDouble(), 2);
    // 1646 = 06 6e, sub-index 1, unit 251, then the code as a big-endian float.
    const auto sent = EventsOf<refhost::SentCommand>(run);
    ASSERT_EQ(sent.size(), 2u);
    // Only the first eight hex digits are fixed here; the rest is the float encoding of the code.
    EXPECT_EQ(refhost::Hex(sent[0].request).substr(0, 8), "066e01fb");
    // 0x0670 is 1648, the index the rd_HMISTATELOCKING row expects in varIdx11, followed by
    // sub-index 01.
    EXPECT_EQ(refhost::Hex(sent[1].request), "067001");
    // The device's own state after the write matches the offline prediction of 2.
    EXPECT_EQ(bench.device.Value("HMISTATELOCKING").toDouble(), 2);
}

// Values a run assigns are its own until SaveValues: the command it sends is
// described with them, the store keeps its value.
TEST(MethodRunsTest, AssignmentsStayInTheRunUntilCommitted) {
    Bench bench;
    bench.Set("HMISTATELOCKING", I2(2));
    bench.Set("CURROUTPADJSEL", I2(2));
    refhost::MethodRun run(bench.prepared.host, *bench.prepared.model, bench.Script());
    run.Execute("send_CURROUTPADJSEL");

    const auto sent = EventsOf<refhost::SentCommand>(run);
    ASSERT_EQ(sent.size(), 1u);
    // 0x0b6e is 11 × 256 + 110 = 2926, so the request carries the run's assigned index, not the
    // stored one.
    EXPECT_EQ(refhost::Hex(sent[0].request), "0b6e01fb02");  // 2926, sub-index 1, unit, selection 2
    EXPECT_EQ(run.Value("varIdx11").toDouble(), 2926);
    // The store still holds its earlier value while the run reports 2926, so the assignment never
    // left the run.
    EXPECT_EQ(bench.prepared.host.StoredValue("varIdx11").toDouble(), 618);  // the profile's
    EXPECT_TRUE(run.committed().empty());
}

// A device that does not answer aborts the run at its next check; the
// failure is never taken for success.
TEST(MethodRunsTest, NoAnswerAbortsTheRun) {
    Bench bench;
    bench.Set("HMIACCESSCODE_LOCAL", R4(1234));
    auto script = bench.Script();
    // Replacing the link after Script returns drops the simulator entirely; every command gets no
    // reply.
    script.device = [](std::uint8_t, std::span<const std::uint8_t>) -> std::optional<hart::DeviceReply> {
        return std::nullopt;
    };
    refhost::MethodRun run(bench.prepared.host, *bench.prepared.model, std::move(script));
    run.Execute("set_locking_state_offline");
    const auto sent = EventsOf<refhost::SentCommand>(run);
    // Only one command is recorded, so the run stops at the first unanswered command instead of
    // going on to the next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].error, "no answer");
    EXPECT_TRUE(run.aborted());
    EXPECT_TRUE(run.committed().empty());
}

// CURROUTPADJSEL 1 takes the trim path that asks the user; with no answers and no abort point,
// Execute throws rather than returning.
TEST(MethodRunsTest, APromptWithoutAnAnswerEndsTheRun) {
    Bench bench;
    bench.Set("CURROUTPADJSEL", I2(1));
    refhost::MethodRun run(bench.prepared.host, *bench.prepared.model, bench.Script());
    EXPECT_THROW(run.Execute("TrimmCurrOutp1"), refhost::OutOfAnswers);
}

// A download: the device is opened with the private code, written, and left
// locked as it was found.
TEST(MethodRunsTest, ADownloadLeavesTheDeviceLockedAsBefore) {
    // One Bench serves all three runs, so the device state each run leaves behind is what the next
    // one finds; it starts locked with state 0.
    Bench bench;
    ASSERT_EQ(bench.device.Value("HMISTATELOCKING").toDouble(), 0);
    // Each call builds a new MethodRun on the shared host and device and requires every command to
    // succeed with response code 0.
    auto run = [&](const char* method) {
        refhost::MethodRun methodRun(bench.prepared.host, *bench.prepared.model, bench.Script());
        methodRun.Execute(method);
        for (const auto& sent : EventsOf<refhost::SentCommand>(methodRun)) {
            EXPECT_EQ(sent.error, "") << method;
            EXPECT_EQ(sent.reply->responseCode, 0) << method << " command " << sent.number;
        }
    };

    run("__ZEMO__pre_download");
    // After pre-download the device is open with customer access, state 1.
    EXPECT_EQ(bench.device.Value("HMISTATELOCKING").toDouble(), 1);
    // Only the host gets the new selection, so the device can only reach 2 through the command the
    // next run sends.
    bench.prepared.host.SetValue("CURROUTPADJSEL", I2(2));
    run("send_CURROUTPADJSEL");
    EXPECT_EQ(bench.device.Value("CURROUTPADJSEL").toDouble(), 2);
    run("__ZEMO__post_download");

    // Post-download restores the locked state 0 found before the download, and the host keeps that
    // state in the backup.
    EXPECT_EQ(bench.device.Value("HMISTATELOCKING").toDouble(), 0);
    EXPECT_EQ(bench.prepared.host.Value("HMISTATELOCKING_Backup").toDouble(), 0);
}

}  // namespace
}  // namespace veltra
