// A method of the description run by the host against the device, texts in
// one language, the prompts answered by whoever the caller puts there.
//
//   auto done = RunMethod(device, {.method = "set_locking_state", .device = master.Link(),
//                                  .ask = [&](const refhost::Prompt& p, const refhost::MethodRun& run)
//                                  {...}});
//   done.End();  done.failure;  done.trace.error;  done.run->events();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device_service/device.hpp"
#include "refhost/method_run.hpp"

namespace veltra::device_service {

// A command's operation, as its description gives it.
constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;

struct MethodCall {
    std::string method;
    hart::DeviceLink device;  // none: no send gets an answer
    std::string lang = "en";
    // The person at the prompts, shown the run so far; none: a prompt aborts the run.
    std::function<refhost::PromptReply(const refhost::Prompt&, const refhost::MethodRun&)> ask;
    std::optional<std::int32_t> abortAt;  // the abort check that finds the run aborted, from 1
    // An abort asked for from outside the prompts: the next abort check finds it.
    std::function<bool()> abortAsked;
    bool traced = false;  // record the host calls the component makes
};

// A response code as its command's list describes it, for the host's values
// now: its text in the language asked ("" where the list has none), and
// whether it is an error. A warning is none; a code the list lacks is one.
struct ResponseMeaning {
    std::string text;
    bool error = false;
};
// |command| by name or number.
ResponseMeaning MeaningOf(Device& device, const std::string& command, std::uint8_t code,
                          const std::string& lang);

// The first command of a run that the device refused (a response code its
// command's list gives as an error, or one the list lacks) or that got no
// reply the run could use.
struct CommandFailure {
    std::int32_t command = 0;
    std::int32_t transaction = 0;
    std::optional<std::uint8_t> responseCode;  // refused: the code
    std::string text;  // refused: the code's text from the command's list ("" where it has none); else what
                       // went wrong

    // "the device refused command 175: response code 7, In write protect mode", "command 174: no answer"
    std::string Line() const;
};

// How a run ended.
enum class RunEnd {
    Completed,  // to its end, every command answered without an error
    Aborted,    // as asked: by the abort check asked for, or at a prompt
    Failed,     // a host failure, or a command refused or unanswered (an abort the run made of it included)
};

struct MethodResult {
    std::unique_ptr<refhost::MethodRun> run;  // what it did: its events, whether it was aborted
    refhost::TracedRun trace;                 // the host error that ended it; traced: the host calls
    std::optional<CommandFailure> failure;
    bool abortAsked = false;  // the abort check asked for found the run, or a prompt's reply aborted it
    // It ran to its end: no abort, no failure of the host.
    bool Completed() const { return !trace.error && !run->aborted(); }
    RunEnd End() const;
};

// "completed", "aborted", "failed": how a run ended, as JSON tells it.
std::string_view RunEndWord(RunEnd end);

// One event of a run as a transcript shows it to people: its kind
// ("command", "status", "saved", "aborted", "abort-method") and its line.
// None for what a transcript leaves out (prompts, assignments), and for a
// commit none of whose variables |listed| lets through (every one without it).
struct RunLine {
    std::string_view kind;
    std::string text;
};
std::optional<RunLine> LineOf(Device& device, const refhost::RunEvent& event, const std::string& lang,
                              const std::function<bool(const std::string&)>& listed = {});

// A device's link failing (link::LinkError) ends the run and reaches the
// caller. Each command of the run that writes is told to the device's journal
// ("method NAME"); what the journal throws before the frame ends the run
// before it is sent, and reaches the caller.
MethodResult RunMethod(Device& device, const MethodCall& call);

}  // namespace veltra::device_service
