/*
 * Runs a device method from the terminal session, printing its events as they arrive and answering
 * its prompts from the person. RunAction drives device_service::RunMethod inside Talking, with
 * Reply as the prompt callback. Reply and the final PrintEvents share the counter shown, so each
 * event is handled once and in order. Internal decides which variables' events stay hidden unless
 * verbose is set.
 */
#include "device_service/methods.hpp"

#include <memory>

#include "common/device_codes.hpp"
#include "device_service/values.hpp"
#include "tools/ddhost/session/terminal_session.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;

// What a method's prompt gets from the person here.
refhost::PromptReply TerminalSession::Reply(const refhost::Prompt& prompt, const refhost::MethodRun& run,
                                            std::size_t& shown) {
    // Events recorded before the prompt are printed first, so the prompt appears after them.
    PrintEvents(run, shown);
    out_ << "  | " << prompt.text << '\n';
    if (prompt.kind == refhost::Prompt::Kind::Acknowledge) {
        const auto line = AskInRun(Word("go-on-prompt", lang_));
        // An acknowledgement only waits: no input, or "abort" in any case, aborts; any other line
        // goes on.
        return {.abort = !line || Lower(*line) == "abort"};
    }
    const VariableDetail described = Views().Detail(prompt.variable);
    // A secret variable's answer is read without echo.
    const bool secret = IsSecret(prompt.variable);
    // The value the run currently holds is shown before the person is asked.
    out_ << "  "
         << Word("is", lang_,
                 {described.label,
                  ShownValueOf(prompt.variable,
                               ValueForPeople(device_, prompt.variable, run.Value(prompt.variable), lang_))})
         << '\n';
    while (true) {
        const auto line = AskInRun(Word("value-prompt", lang_), secret);
        if (!line || Lower(*line) == "abort") return {.abort = true};
        try {
            // An answer that does not convert, or fails the type's check, throws Mistake; the
            // message is shown and the prompt repeats until a good value or an abort.
            const host::Variant value = ValueFor(prompt.variable, described, *line);
            if (const auto problem = described.type ? TypeProblem(*described.type, value) : std::nullopt) {
                throw Mistake{described.label + ": " + ShownValueOf(prompt.variable, ValueText(value)) + " " +
                              *problem};
            }
            return {.value = value};
        } catch (const Mistake& mistake) {
            out_ << "  " << mistake.text << "; " << Word("again-or-abort", lang_) << '\n';
        }
    }
}

void TerminalSession::PrintEvents(const refhost::MethodRun& run, std::size_t& shown) {
    const auto& events = run.events();
    const auto listed = [this](const std::string& variable) { return options_.verbose || !Internal(variable); };
    // shown moves past every event, including ones not listed, so the next call starts after them.
    for (; shown < events.size(); ++shown) {
        const auto line = LineOf(device_, events[shown], lang_, listed);
        if (line) out_ << (line->kind == "status" ? "  | " : "  ") << line->text << '\n';
    }
}

// Runs the method with the person at its prompts; false when it was aborted.
bool TerminalSession::RunAction(const std::string& method) {
    auto items = Views();
    const std::string label = items.Method(method).label;
    out_ << Word("run", lang_, {label + (label == method ? "" : " (" + method + ")")}) << '\n';
    std::size_t shown = 0;
    // It starts as aborted, so a run whose body does not reach its end counts as aborted.
    bool aborted = true;
    Talking([&] {
        const auto done = device_service::RunMethod(
            device_, {.method = method,
                      .device = master_ ? master_->Link() : hart::DeviceLink(),  // none: no answer
                      .lang = lang_,
                      .ask = [&](const refhost::Prompt& prompt, const refhost::MethodRun& run) {
                          return Reply(prompt, run, shown);
                      }});
        if (const auto& error = done.trace.error) {
            out_ << "  failed: " << ShownLine(error->source() + ": " + error->description()) << '\n';
        }
        PrintEvents(*done.run, shown);
        aborted = done.run->aborted();
        out_ << "  " << (aborted ? Word("ended-by-abort", lang_) : Word("done", lang_)) << '\n';
    });
    // An end of input seen during the run ends the session only after Talking has returned.
    if (endOfInput_) throw EndOfInput{};
    return !aborted;
}

void TerminalSession::RunMethod(const std::string& method) { RunAction(method); }

bool TerminalSession::Internal(const std::string& variable) {
    auto computed = device_.host().ComputedVariable(device_.model(), variable);
    // A variable with no computed state or no classes is never internal.
    if (!computed || !computed->state().classes) return false;
    const auto& classes = computed->state().classes->state();
    auto in = [&](std::int32_t code) {
        const auto found = classes.find(code);
        return found != classes.end() && found->second;
    };
    // The methods' own helpers: local, and no handling of their own.
    if (in(codes::kClassLocal) && computed->state().handling.empty()) return true;
    // The status every reply carries (response code, device status): shown by `status`.
    return in(codes::kClassProtocol) && in(codes::kClassDiagnostic);
}

}  // namespace veltra::ddhost::terminal
