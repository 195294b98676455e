// A host that fails at any call: every operation on every item is run once
// clean to count its host calls, then again with each call failing, in both ways
// a host fails (the call raises an error; the call has nothing to give). A
// raised error ends the operation at once and unchanged; a missing value ends
// it normally or with an error of the component's own; and the next clean run
// makes exactly the calls of the first. LeakSanitizer checks at exit that no
// faulted run left anything behind.
//
// VELTRA_FAULT_STRIDE=k faults every k-th call only; without it, every call.
// ctest runs it with a stride (tests/CMakeLists.txt) to keep the sanitized run
// short; run the program alone for the whole sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/identity.hpp"
#include "entry/entry.hpp"
#include "device_service/operations.hpp"
#include "refhost/method_run.hpp"
#include "refhost/objects.hpp"
#include "device_service/device.hpp"
#include "simulator/veltra50.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using Failure = refhost::Recorder::Failure;
using host::Variant;

struct Fault {
    std::size_t call;
    Failure failure;
};

// The error the n-th call raises: its own text, so the error that ends a run
// is known to be this one and not one raised on the way.
host::Error Injected(std::size_t call) {
    return host::Error(static_cast<std::int32_t>(0x80004005u), "refhost",
                       "failure injected at call " + std::to_string(call));
}

// What one run of an operation left.
struct Outcome {
    refhost::TracedRun run;
    std::size_t calls = 0;
    bool failedCall = false;  // the fault was there and changed the call
};

// Runs the operation, with the fault armed when there is one.
using Operation = std::function<Outcome(const std::optional<Fault>&)>;

// Arms the fault on the recorder that traces the next operation.
void Arm(refhost::Recorder& recorder, const std::optional<Fault>& fault) {
    if (fault) recorder.FailCall(fault->call, fault->failure, Injected(fault->call));
}

Outcome Traced(refhost::Recorder& recorder, refhost::TracedRun run) {
    return {std::move(run), recorder.Calls(), recorder.FailedCall()};
}

std::size_t Stride() {
    const char* text = std::getenv("VELTRA_FAULT_STRIDE");
    const long stride = text ? std::atol(text) : 1;
    return stride > 0 ? static_cast<std::size_t>(stride) : 1;
}

// Calls faulted and runs made, for the report.
struct Tally {
    std::size_t operations = 0;
    std::size_t calls = 0;    // in the clean runs
    std::size_t raised = 0;   // runs ended by an injected error
    std::size_t missing = 0;  // calls that returned their missing value
    std::size_t endedByComponent = 0;  // ... whose run the component ended with its own error
    std::map<std::string, std::size_t> refusedByHost;  // ... whose run the host ended, refusing what it was passed
    std::size_t unchanged = 0;  // calls without a result: nothing can be missing

    void Report(std::string_view what) const {
        std::cout << "[ faults   ] " << what << ": " << operations << " operations, " << calls
                  << " calls; raised at " << raised << ", missing at " << missing << " ("
                  << endedByComponent << " ended by the component's error), " << unchanged
                  << " calls without a value to miss\n";
        for (const auto& [refusal, count] : refusedByHost) {
            std::cout << "[ faults   ]   a missing value passed on and refused by the host (" << count
                      << " runs): " << refusal << "\n";
        }
    }
};

// The line of a call, as its trace holds it, without its result.
std::string_view CallOf(std::string_view line) {
    const auto arrow = line.rfind(" -> ");
    return arrow == std::string_view::npos ? line : line.substr(0, arrow);
}

bool SamePrefix(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t count) {
    return a.size() >= count && b.size() >= count && std::equal(a.begin(), a.begin() + count, b.begin());
}

void ExpectRaisedEndsAtOnce(const Outcome& clean, const Outcome& faulted, std::size_t n) {
    const auto& lines = faulted.run.lines;
    ASSERT_TRUE(faulted.failedCall) << "call " << n << " was never made";
    ASSERT_TRUE(faulted.run.error) << faulted.run.Text();
    EXPECT_EQ(faulted.run.error->description(), Injected(n).description()) << faulted.run.Text();
    EXPECT_EQ(faulted.calls, n) << "no call after the error\n" << faulted.run.Text();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), refhost::ErrorLine(Injected(n)));
    // The calls before it as in the clean run; the failed call itself recorded,
    // unless it was a creation, which made nothing.
    EXPECT_TRUE(SamePrefix(lines, clean.run.lines, n - 1)) << faulted.run.Text();
    if (lines.size() == n + 1) {
        EXPECT_EQ(lines[n - 1], CallOf(clean.run.lines[n - 1]));
    } else {
        EXPECT_EQ(lines.size(), n);
        EXPECT_TRUE(clean.run.lines[n - 1].starts_with("new ")) << clean.run.lines[n - 1];
    }
}

// A call with a result ends its line with " -> result"; a set, a call without
// one and a creation do not.
bool ReturnedAValue(std::string_view line) { return CallOf(line).size() != line.size(); }

void ExpectMissingHandled(const Outcome& clean, const Outcome& faulted, std::size_t n, Tally& tally) {
    ASSERT_TRUE(faulted.failedCall) << "call " << n << " was never made, or returned nothing";
    ++tally.missing;
    EXPECT_TRUE(SamePrefix(faulted.run.lines, clean.run.lines, n - 1)) << faulted.run.Text();
    ASSERT_GE(faulted.run.lines.size(), n);
    EXPECT_EQ(CallOf(faulted.run.lines[n - 1]), CallOf(clean.run.lines[n - 1]));
    if (!faulted.run.error) return;
    // The component's own error, or the host refusing what the component
    // passed on in its last call (Nothing handed to a list, say).
    const auto& error = *faulted.run.error;
    if (error.source() == identity::kLibraryName.view()) {
        ++tally.endedByComponent;
        return;
    }
    const auto& lines = faulted.run.lines;
    const bool refusedLastCall = lines.size() >= 2 && lines.size() - 2 >= n - 1 &&
                                 lines[lines.size() - 2].find(" " + error.source()) != std::string::npos;
    EXPECT_TRUE(refusedLastCall) << "a run that met a missing value ends normally, with the component's own "
                                    "error, or with the host refusing the call it ended on\n"
                                 << faulted.run.Text();
    ++tally.refusedByHost[error.source() + ": " + error.description()];
}

// The operation clean, then with every (stride-th) call failing each way, each
// faulted run followed by a clean one.
void SweepFaults(std::string_view title, const Operation& operation, Tally& tally) {
    SCOPED_TRACE(std::string(title));
    const std::size_t stride = Stride();
    auto runOrReport = [&](const std::optional<Fault>& fault) -> std::optional<Outcome> {
        try {
            return operation(fault);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "an exception other than a host error: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "an exception other than a host error";
        }
        return std::nullopt;
    };

    const auto clean = runOrReport(std::nullopt);
    if (!clean) return;
    EXPECT_FALSE(clean->run.error) << clean->run.Text();
    ASSERT_EQ(clean->run.lines.size(), clean->calls) << clean->run.Text();
    tally.calls += clean->calls;

    // With a stride, each operation starts one call further on, so that calls a
    // pattern repeats at a multiple of the stride are still met somewhere.
    for (std::size_t n = 1 + tally.operations % stride; n <= clean->calls; n += stride) {
        for (Failure failure : {Failure::Raise, Failure::Missing}) {
            // A call that returned nothing has nothing to miss: the run would be the clean one.
            if (failure == Failure::Missing && !ReturnedAValue(clean->run.lines[n - 1])) {
                ++tally.unchanged;
                continue;
            }
            SCOPED_TRACE((failure == Failure::Raise ? "raised at call " : "missing at call ") + std::to_string(n) +
                         ": " + clean->run.lines[n - 1]);
            const auto faulted = runOrReport(Fault{n, failure});
            if (!faulted) return;
            if (failure == Failure::Raise) {
                ++tally.raised;
                ExpectRaisedEndsAtOnce(*clean, *faulted, n);
            } else {
                ExpectMissingHandled(*clean, *faulted, n, tally);
            }
            const auto again = runOrReport(std::nullopt);
            if (!again) return;
            ASSERT_EQ(again->run.lines, clean->run.lines) << "the clean run after the fault differs";
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    ++tally.operations;
}

// ---- Init ---------------------------------------------------------------------------

TEST(HostFaultsTest, EveryInitOperation) {
    const auto model = CreateDDDataModel();
    Tally tally;
    for (const auto& init : device_service::kInitOperations) {
        // Each run on an empty host of its own: registration enters every item once.
        SweepFaults(init.name, [&](const std::optional<Fault>& fault) {
            refhost::Host empty;
            Arm(empty.Trace(), fault);
            auto run = empty.RunTraced({empty.ComponentModel(), empty.CommandList(), empty.RelationList()}, [&] {
                ((*model).*init.member)(empty.ComponentModel(), empty.CommandList(), empty.RelationList());
            });
            return Traced(empty.Trace(), std::move(run));
        }, tally);
    }
    tally.Report("Init");
}

// ---- Compute ------------------------------------------------------------------------

// Every Compute operation of every kind (attributes, types, validity, specifiers)
// on every registered item, in the order of registration, on one shared host.
TEST(HostFaultsTest, EveryComputeOperationOnEveryItem) {
    device_service::Device session;
    auto& recorder = session.host().Trace();
    std::map<std::string_view, Tally> byKind;
    const auto items = session.host().items().items();  // a copy: the operations run while it is walked
    for (const auto& item : items) {
        auto generic = std::dynamic_pointer_cast<refhost::DevItem>(item);
        ASSERT_TRUE(generic);
        const std::string name = refhost::NameOf(generic->reference());
        const std::int32_t kind = generic->reference()->Kind();
        for (const auto& operation : device_service::Operations()) {
            if (operation.itemKind != kind) continue;
            SweepFaults(std::string(operation.kindWord) + " " + name, [&](const std::optional<Fault>& fault) {
                Arm(recorder, fault);
                return Traced(recorder, operation.run(session, name).run);
            }, byKind[operation.kindWord]);
        }
    }
    for (const auto& [kindWord, tally] : byKind) tally.Report(kindWord);
}

// ---- method bodies ------------------------------------------------------------------

struct ScriptedState {
    std::string method;
    std::vector<std::pair<std::string, Variant>> values;  // in host and device alike
    std::vector<Variant> answers;
    std::optional<std::int32_t> abortAt;
};

// States that take a method down its longer path; a registered method not named
// here runs on the device profile. The trim aborted at its second check runs
// the abort method besides.
const std::vector<ScriptedState>& States() {
    static const std::vector<ScriptedState> states = {
        {.method = "set_locking_state_offline",
         .values = {{"HMIACCESSCODE_LOCAL", Variant::R4(50)}, {"HMIPRIVATECODE", Variant::R4(50)}}},
        {.method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", Variant::I2(1)}, {"HMISTATELOCKING", Variant::I2(2)}},
         .answers = {Variant::R8(4.02)}},
        {.method = "TrimmCurrOutp1",
         .values = {{"CURROUTPADJSEL", Variant::I2(1)}, {"HMISTATELOCKING", Variant::I2(2)}},
         .abortAt = 2},
        {.method = "__ZEMO__post_download",
         .values = {{"HMISTATELOCKING_Backup", Variant::I2(0)},
                    {"HMIPRIVATECODE", Variant::R4(1)},
                    {"HMISTATELOCKING", Variant::I2(1)}}},
        {.method = "__ZEMO__post_upload", .values = {{"upload_started", Variant::I2(1)}}},
        {.method = "header_status_update",
         .values = {{"device_status", Variant::I2(0x41)}, {"__ZEMO__LASTCOMMUNICATIONSTATUS", Variant::I2(3)}}},
        {.method = "__ZEMO__ResetCCFMethod", .values = {{"device_status", Variant::I2(0x40)}}},
        {.method = "reset_config_change_flag", .values = {{"device_status", Variant::I2(0x40)}}},
    };
    return states;
}

// One host and one simulated device for every scripted run. Each run starts
// from the device profile and its state on both sides, so what a faulted run
// committed or wrote to the device is gone before the next.
class MethodBench {
public:
    MethodBench() {
        for (const auto& item : prepared_.host.items().items()) {
            auto generic = std::dynamic_pointer_cast<refhost::DevItem>(item);
            std::string name = refhost::NameOf(generic->reference());
            switch (generic->reference()->Kind()) {
                case host::kKindVariable: deviceProfile_.emplace_back(name, device_.Value(name)); break;
                case host::kKindMethod: methods_.push_back(std::move(name)); break;
                default: break;
            }
        }
    }

    const std::vector<std::string>& Methods() const { return methods_; }

    // The host's arrays and collections prepared for the state's values.
    void Enter(const ScriptedState& state) {
        Reset(state);
        prepared_.Prepare();
    }

    Outcome Run(const ScriptedState& state, const std::optional<Fault>& fault) {
        Reset(state);
        auto& host = prepared_.host;
        refhost::MethodRun run(host, *prepared_.model,
                               {.answers = state.answers, .abortAt = state.abortAt, .device = device_.Link()});
        auto item = host.items().Find(state.method, host::kKindMethod);
        Arm(host.Trace(), fault);
        return Traced(host.Trace(),
                      host.RunTraced({host.Kernel(), host.ComponentModel(), item}, [&] { run.Execute(state.method); }));
    }

private:
    void Reset(const ScriptedState& state) {
        prepared_.host.ResetValues();
        for (const auto& [name, value] : deviceProfile_) device_.SetValue(name, value);
        for (const auto& [name, value] : state.values) {
            prepared_.host.SetValue(name, value);
            device_.SetValue(name, value);
        }
    }

    test_support::PreparedHost prepared_;
    simulator::Veltra50 device_{*prepared_.model};
    std::vector<std::pair<std::string, Variant>> deviceProfile_;  // every variable as the device starts
    std::vector<std::string> methods_;                            // registered, in order
};

TEST(HostFaultsTest, EveryMethodBodyUnderAScriptedRun) {
    MethodBench bench;
    std::vector<ScriptedState> runs = States();
    for (const auto& method : bench.Methods()) {
        const bool scripted = std::any_of(runs.begin(), runs.end(), [&](const auto& s) { return s.method == method; });
        if (!scripted) runs.push_back({.method = method});
    }
    Tally tally;
    for (const auto& state : runs) {
        bench.Enter(state);
        SweepFaults(state.method, [&](const std::optional<Fault>& fault) { return bench.Run(state, fault); }, tally);
    }
    tally.Report("method bodies");
}

}  // namespace
}  // namespace veltra
