/*
 * Runs a method of the description on the host against a device, then works out how it ended.
 * RunMethod builds the run's script: it hooks the caller's prompt answerer and abort hook so that
 * it can note whether the caller asked for an abort. It then executes the method, traced or not.
 * Afterwards FirstFailure scans the run's events for the first failed send, using MeaningOf to
 * judge a response code against that command's own list. MethodResult::End weighs the host error,
 * that failure and the abort flag, and LineOf turns single events into transcript lines.
 */
#include "device_service/methods.hpp"

#include <stdexcept>
#include <type_traits>
#include <variant>

#include "device_service/journaling.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/views.hpp"
#include "device_service/words.hpp"
#include "refhost/codec.hpp"

namespace veltra::device_service {
namespace {

// The first command the device refused or left without a usable reply.
std::optional<CommandFailure> FirstFailure(Device& device, const refhost::MethodRun& run,
                                           const std::string& lang) {
    // Events are read in the order the run recorded them, so the earliest failing send is the one
    // reported; events other than sent commands are passed over.
    for (const auto& event : run.events()) {
        const auto* sent = std::get_if<refhost::SentCommand>(&event);
        if (!sent) continue;
        // A send with an error text got no usable reply, and that counts as a failure before any
        // response code is looked at.
        if (!sent->error.empty()) {
            return CommandFailure{
                .command = sent->number, .transaction = sent->transaction, .text = sent->error};
        }
        // Neither a send with no reply and no error nor response code 0 is a failure.
        if (!sent->reply || sent->reply->responseCode == 0) continue;
        // A warning (class 1 or 2 in the list) passes. A code the list lacks stays an error,
        // because MeaningOf starts from code != 0.
        const auto meaning = MeaningOf(device, std::to_string(sent->number), sent->reply->responseCode, lang);
        if (meaning.error) {
            return CommandFailure{.command = sent->number,
                                  .transaction = sent->transaction,
                                  .responseCode = sent->reply->responseCode,
                                  .text = meaning.text};
        }
    }
    return std::nullopt;
}

// Whether the check that found the run aborted is the one asked for.
bool AbortAtFound(const refhost::MethodRun& run, std::optional<std::int32_t> abortAt) {
    if (!abortAt) return false;
    // Only the first AbortFound event is compared. With abortAt 3, a run whose first abort was
    // found by check 3 gives true; one first found by check 2 gives false.
    for (const auto& event : run.events()) {
        if (const auto* found = std::get_if<refhost::AbortFound>(&event)) return found->check == *abortAt;
    }
    return false;
}

}  // namespace

ResponseMeaning MeaningOf(Device& device, const std::string& command, std::uint8_t code,
                          const std::string& lang) {
    // The host's classes of a response code: 0 success, 1 and 2 warnings, the rest errors.
    constexpr std::int32_t kLastWarningClass = 2;
    // Any nonzero code starts as an error with no text. An unknown command, a command without a
    // list, or a code missing from the list returns this unchanged.
    ResponseMeaning meaning{.error = code != 0};
    refhost::Codec codec(device.host(), device.model());
    host::Ptr<refhost::DevCommand> described;
    try {
        described = codec.DescribeCommand(command);
    } catch (const std::invalid_argument&) {
        return meaning;  // no such command: nothing describes the code
    }
    auto list = std::dynamic_pointer_cast<refhost::ResponseCodeList>(
        described->state().responseCodes.value_or(nullptr));
    if (!list) return meaning;
    // The loop does not stop at a match, so if the list repeats a code, its last entry sets the
    // text and the error flag.
    for (const auto& entry : list->entries()) {
        const auto own = std::dynamic_pointer_cast<refhost::ResponseCode>(entry);
        if (!own || own->state().code != code) continue;
        meaning.text = PickLanguage(own->state().description.value_or(""), lang);
        // An entry with no type counts as class 3, an error. Code 7 of type 3 is an error; code 8
        // of type 1 is a warning. Code 0 is never an error.
        meaning.error = code != 0 && own->state().type.value_or(kLastWarningClass + 1) > kLastWarningClass;
    }
    return meaning;
}

std::string CommandFailure::Line() const {
    // Without a response code the text is the cause itself, as in "command 174: no answer".
    if (!responseCode) return "command " + std::to_string(command) + ": " + text;
    return "the device refused command " + std::to_string(command) + ": response code " +
           std::to_string(*responseCode) + (text.empty() ? "" : ", " + text);
}

RunEnd MethodResult::End() const {
    // A host error or a failed command outranks an abort, so a run aborted after a refused command
    // is Failed.
    if (trace.error || failure) return RunEnd::Failed;
    if (!run->aborted()) return RunEnd::Completed;
    // An abort the run made on its own, not asked for by the caller, ends as Failed.
    return abortAsked ? RunEnd::Aborted : RunEnd::Failed;
}

MethodResult RunMethod(Device& device, const MethodCall& call) {
    auto& host = device.host();
    MethodResult result;
    // Captured by reference by the script's hooks below and set during Execute; it is true once
    // the caller's hook or a prompt reply asked for an abort.
    bool abortReplied = false;
    refhost::RunScript script{.abortAt = call.abortAt,
                              .device = JournaledLink(device, call.method, call.device, call.lang),
                              .translate = [lang = call.lang](std::string_view text) {
                                  // Each text the run shows is narrowed to the language asked.
                                  return std::string(PickLanguage(text, lang));
                              }};
    script.abortAsked = [&call, &abortReplied] {
        const bool asked = call.abortAsked && call.abortAsked();
        // Once set it stays set, even if later checks return false.
        abortReplied = abortReplied || asked;
        return asked;
    };
    script.ask = [&result, &call, &abortReplied](const refhost::Prompt& prompt) {
        // This abort leaves abortReplied false, so End reports the run as Failed, not Aborted.
        if (!call.ask) return refhost::PromptReply{.abort = true};  // nobody to ask: not an abort asked for
        auto reply = call.ask(prompt, *result.run);
        abortReplied = abortReplied || reply.abort;
        return reply;
    };
    // The run must exist before Execute, because the prompt hook dereferences result.run while the
    // method executes.
    result.run = std::make_unique<refhost::MethodRun>(host, device.model(), std::move(script));
    auto execute = [&] { result.run->Execute(call.method); };
    if (call.traced) {
        // A traced run records host calls against the kernel, the component model and the method's
        // registered item.
        auto item = host.items().Find(call.method, host::kKindMethod);
        result.trace = host.RunTraced({host.Kernel(), host.ComponentModel(), item}, execute);
    } else {
        result.trace = host.RunUntraced(execute);
    }
    result.failure = FirstFailure(device, *result.run, call.lang);
    // A request to abort counts only if the run actually aborted; a request the run never acted on
    // is ignored.
    result.abortAsked = result.run->aborted() && (abortReplied || AbortAtFound(*result.run, call.abortAt));
    return result;
}

std::string_view RunEndWord(RunEnd end) {
    switch (end) {
        case RunEnd::Completed:
            return "completed";
        case RunEnd::Aborted:
            return "aborted";
        case RunEnd::Failed:
            break;
    }
    // Failed, and any enum value outside the three, end up here.
    return "failed";
}

std::optional<RunLine> LineOf(Device& device, const refhost::RunEvent& event, const std::string& lang,
                              const std::function<bool(const std::string&)>& listed) {
    return std::visit(
        [&](const auto& happened) -> std::optional<RunLine> {
            using Event = std::decay_t<decltype(happened)>;
            if constexpr (std::is_same_v<Event, refhost::SentCommand>) {
                std::string text = "command " + std::to_string(happened.number) + ", transaction " +
                                   std::to_string(happened.transaction);
                if (happened.reply)
                    text += ": response code " + std::to_string(+happened.reply->responseCode);
                if (!happened.error.empty()) text += ": " + ShownLine(happened.error);
                return RunLine{"command", std::move(text)};
            } else if constexpr (std::is_same_v<Event, refhost::ShownStatus>) {
                return RunLine{"status", "command " + std::to_string(happened.command) + ", response code " +
                                             std::to_string(happened.code) + ": " +
                                             (happened.text.empty() ? "(no text)" : happened.text)};
            } else if constexpr (std::is_same_v<Event, refhost::Committed>) {
                std::string saved;
                for (const auto& [variable, value] : happened.values) {
                    // Without a listed filter, every committed variable is shown.
                    if (listed && !listed(variable)) continue;
                    saved += " " + variable + " = " +
                             ShownValueOf(variable, ValueForPeople(device, variable, value, lang)) + ";";
                }
                // A commit whose every variable is filtered out yields no line at all.
                if (saved.empty()) return std::nullopt;
                return RunLine{"saved", std::string(Word("saved", lang)) + saved};
            } else if constexpr (std::is_same_v<Event, refhost::AbortFound>) {
                return RunLine{"aborted", std::string(Word("aborted", lang))};
            } else if constexpr (std::is_same_v<Event, refhost::AbortMethodStarted>) {
                return RunLine{"abort-method", "abort method " + happened.method};
            } else {
                // Prompts, assignments and any other event kinds are left out of the transcript.
                return std::nullopt;
            }
        },
        event);
}

}  // namespace veltra::device_service
