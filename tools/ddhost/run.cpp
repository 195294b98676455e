/*
 * Runs one registered method against the simulated device or, with --device, a real one over a
 * channel, feeding the --answer values to its value prompts, and reports the run for people, as
 * JSON for scripts, or as the host's trace. AddRun parses the options into a RunCall and opens the
 * channel and journal. RunMethod builds the Device, sets up the link, runs the method through
 * device_service::RunMethod with an answer callback, then refuses bad or unused answers, prints
 * the chosen output and maps how the run ended to an exit code. EndLine, CodeText, PrintTranscript
 * and RunJson only render a finished MethodResult.
 */
#include "run.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "device_service/carrying.hpp"
#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/methods.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "host/error.hpp"
#include "link/master.hpp"
#include "refhost/codec.hpp"
#include "refhost/method_run.hpp"
#include "simulator/veltra50.hpp"
#include "uploading.hpp"

namespace veltra::ddhost {
namespace {

// Inherits the call operators of all given lambdas, so std::visit picks the one whose parameter
// matches the event's alternative; an event type without a handler does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// The reply's data field from the first status byte on, as decode reads it.
std::string HexOf(const std::optional<hart::DeviceReply>& reply) {
    // No reply gives empty text.
    return reply ? refhost::Hex(hart::DataField(*reply)) : std::string();
}

// The line that ends a transcript, and the outcome JSON gives.
std::string EndLine(const device_service::MethodResult& done) {
    // Completed and Aborted have fixed words; Failed falls through to name its cause: the failing
    // command first, then the trace's error, and the method's own abort only when neither is set.
    switch (done.End()) {
        case device_service::RunEnd::Completed:
            return "completed";
        case device_service::RunEnd::Aborted:
            return "aborted at your request";
        case device_service::RunEnd::Failed:
            break;
    }
    if (done.failure) return "failed: " + ShownLine(done.failure->Line());
    if (done.trace.error)
        return "failed: " + ShownLine(done.trace.error->source() + ": " + done.trace.error->description());
    return "failed: aborted by the method";
}

// A non-zero response code's text from its command's list.
std::string CodeText(device_service::Device& device, const refhost::SentCommand& sent,
                     const std::string& lang) {
    // No text for a missing reply or response code 0, so callers print nothing extra.
    if (!sent.reply || sent.reply->responseCode == 0) return {};
    // The command number goes in as a string, and only the meaning's text is kept.
    return device_service::MeaningOf(device, std::to_string(sent.number), sent.reply->responseCode, lang)
        .text;
}

// The run as it happened, one line an event, and how it ended.
void PrintTranscript(std::ostream& out, device_service::Device& device, const std::string& method,
                     const device_service::MethodResult& done, const std::string& lang) {
    // done.run must be set; events print in the order they happened.
    const refhost::MethodRun& run = *done.run;
    out << "run " << method << '\n';
    for (const auto& event : run.events()) {
        std::visit(
            Overloaded{
                [&](const refhost::SentCommand& sent) {
                    // Each sent command prints its number, transaction and request bytes in hex,
                    // or (no data) for an empty request.
                    out << "  command " << sent.number << ", transaction " << sent.transaction << ": request "
                        << (sent.request.empty() ? "(no data)" : refhost::Hex(sent.request));
                    if (sent.reply) {
                        // Unary plus promotes the code so the stream writes digits.
                        out << ", response code " << +sent.reply->responseCode;
                        if (const auto text = CodeText(device, sent, lang); !text.empty())
                            out << " (" << text << ')';
                        out << ", reply " << HexOf(sent.reply);
                    }
                    // A send error follows any reply details on the same line.
                    if (!sent.error.empty()) out << " - failed: " << sent.error;
                    out << '\n';
                },
                [&](const refhost::Prompt& prompt) {
                    out << "  prompt: " << prompt.text << '\n';
                    // Value prompts show the answer given, or the empty value if there was none;
                    // other prompts only say acknowledged.
                    if (prompt.kind == refhost::Prompt::Kind::Value) {
                        out << "    answer for " << prompt.variable << ": "
                            << device_service::ShownValueOf(
                                   prompt.variable,
                                   device_service::ValueText(prompt.answer.value_or(host::Variant::Empty())))
                            << '\n';
                    } else {
                        out << "    acknowledged\n";
                    }
                },
                [&](const refhost::Assigned& assigned) {
                    // Assigned and committed values go through ValueForPeople, so they show
                    // scaled, with unit and enumeration text.
                    out << "    " << assigned.variable << " := "
                        << device_service::ShownValueOf(
                               assigned.variable, device_service::ValueForPeople(device, assigned.variable,
                                                                                 assigned.value, lang))
                        << '\n';
                },
                [&](const refhost::Committed& committed) {
                    out << "  committed:";
                    // An empty commit still prints a line, ending in nothing.
                    if (committed.values.empty()) out << " nothing";
                    for (const auto& [variable, value] : committed.values) {
                        out << ' ' << variable << " = "
                            << device_service::ShownValueOf(
                                   variable, device_service::ValueForPeople(device, variable, value, lang))
                            << ';';
                    }
                    out << '\n';
                },
                [&](const refhost::ShownStatus& shown) {
                    out << "  shown: command " << shown.command << ", response code " << shown.code << ": "
                        << (shown.text.empty() ? "(no text)" : shown.text) << '\n';
                },
                [&](const refhost::AbortFound& found) {
                    out << "  aborted (abort check " << found.check << ")\n";
                },
                [&](const refhost::AbortMethodStarted& started) {
                    out << "  abort method " << started.method << '\n';
                },
            },
            event);
    }
    out << EndLine(done) << '\n';
}

// The run for scripts: what it did, how it ended, and the command that failed it.
nlohmann::ordered_json RunJson(device_service::Device& device, const device_service::MethodResult& done,
                               const std::string& lang) {
    // Starts from MethodRunJson, then adds response texts, the outcome word and the failure.
    nlohmann::ordered_json document = device_service::MethodRunJson(*done.run);
    // Each command's response code as its list says it, in the order sent.
    auto command = document["commands"].begin();
    for (const auto& event : done.run->events()) {
        const auto* sent = std::get_if<refhost::SentCommand>(&event);
        if (!sent || command == document["commands"].end()) continue;
        // responseText is added only for a non-zero code with a text; the iterator moves on either
        // way.
        if (const auto text = CodeText(device, *sent, lang); !text.empty()) (*command)["responseText"] = text;
        ++command;
    }
    document["outcome"] = device_service::RunEndWord(done.End());
    // failure stays null unless a command failed the run.
    nlohmann::ordered_json failure = nullptr;
    if (const auto& failed = done.failure) {
        failure = {{"command", failed->command}, {"transaction", failed->transaction}};
        // With a response code the failure carries the code and its text; without one its text
        // goes under error.
        if (failed->responseCode) {
            failure["responseCode"] = *failed->responseCode;
            failure["responseText"] = failed->text;
        } else {
            failure["error"] = failed->text;
        }
    }
    document["failure"] = failure;
    return document;
}

}  // namespace

int RunMethod(const RunCall& call, RunOutput output, const std::string& lang, link::Channel* channel,
              std::ostream& out) {
    device_service::Device device(call.values, "--set");
    auto& host = device.host();
    // A name not registered as a method is refused before any channel use.
    device_service::RequireRegistered(host, call.method, host::kKindMethod);

    // Host and device start from the same values: the device as last read.
    std::optional<simulator::Veltra50> simulated;
    std::optional<link::Master> master;
    hart::DeviceLink link;
    if (channel) {
        master.emplace(*channel, call.master);
        // Identification must succeed before the run; its result keys the journal, and only a
        // given journal is set on the device.
        const bool identified = TalkingTo(*channel, std::cerr, [&] {
            const auto identity = device_service::IdentifyVeltra(*master, *channel, {});
            if (call.journal) {
                call.journal->SetDevice(KeyOf(identity));
                device.SetJournal(call.journal);
            }
        });
        // An unidentified device ends the command with kFailed before the method runs.
        if (!identified) return kFailed;
        link = master->Link();
    } else {
        // The simulator gets the device's model and each --set value.
        simulated.emplace(device.model());
        for (const auto& [name, value] : call.values) simulated->SetValue(name, value);
        link = simulated->Link();
    }

    // Each answer goes to the next value prompt once it passes the check the
    // session makes of what a person types there. A bad answer, or a prompt
    // with none left, aborts the run at that prompt, so that its abort methods
    // leave the device as they should and nothing bad is sent; the command
    // line is refused then.
    std::size_t answered = 0;
    std::optional<std::string> refused;
    // Non-value prompts get a default reply, and once an answer is refused every later value
    // prompt aborts too. Messages number answers from 1, so a bad second answer is reported as
    // --answer 2.
    auto answer = [&](const refhost::Prompt& prompt) -> refhost::PromptReply {
        if (prompt.kind != refhost::Prompt::Kind::Value) return {};
        if (refused) return {.abort = true};
        if (answered == call.answers.size()) {
            refused = "the method asks for " + prompt.variable + " and no answer is left (" +
                      std::to_string(call.answers.size()) + " given); give one more --answer";
            return {.abort = true};
        }
        const host::Variant& value = call.answers[answered];
        // Without a computed type for the prompt's variable the answer is taken unchecked.
        const auto* type = device_service::ComputedType(device, prompt.variable);
        if (const auto problem = type ? device_service::TypeProblem(*type, value) : std::nullopt) {
            refused = "--answer " + std::to_string(answered + 1) + " (for " + prompt.variable +
                      "): " + ShownLine(device_service::ValueText(value) + " " + *problem);
            return {.abort = true};
        }
        // Counted only when accepted, so answered is the number of answers used.
        ++answered;
        return {.value = value};
    };
    std::optional<device_service::MethodResult> done;
    try {
        // ask ignores the run and hands each prompt to answer; traced is set only for the trace
        // output.
        done = device_service::RunMethod(
            device,
            {.method = call.method,
             .device = link,
             .lang = lang,
             .ask = [&](const refhost::Prompt& prompt, const refhost::MethodRun&) { return answer(prompt); },
             .abortAt = call.abortAt,
             .traced = output == RunOutput::Trace});
    } catch (const link::LinkError& error) {
        // A link error ends the command with kFailed and one stderr line naming the method.
        std::cerr << "ddhost: run " << Shown(call.method) << ": "
                  << ShownLine(device_service::LinkProblem(*channel, error)) << '\n';
        return kFailed;
    }
    // Refused only after the run returns, so its abort methods have already run on the device.
    if (refused) throw Refusal("run " + Shown(call.method) + ": " + *refused);
    // A failure ends the run: its trace shows it, or one line says it.
    if (const auto& error = done->trace.error; error && output != RunOutput::Trace) {
        // With the trace output the error stays in the trace text instead.
        std::cerr << "ddhost: " << error->source() << ": " << error->description() << '\n';
        return kFailed;
    }
    const refhost::MethodRun& run = *done->run;
    // An answer no prompt took was meant for a prompt that never came; a run
    // ended by an abort skips the prompts after it.
    if (answered < call.answers.size() && !run.aborted()) {
        // For example, three answers with one taken reports 2 of 3 as not asked for.
        throw Refusal("run " + Shown(call.method) + ": " + std::to_string(call.answers.size() - answered) +
                      " of " + std::to_string(call.answers.size()) + " --answer values were not asked for");
    }

    switch (output) {
        case RunOutput::Trace:
            out << done->trace.Text();
            break;
        case RunOutput::Json:
            out << RunJson(device, *done, lang).dump(2) << '\n';
            break;
        case RunOutput::People:
            PrintTranscript(out, device, call.method, *done, lang);
            break;
    }
    // Completed, Aborted and Failed map to kSucceeded, kAborted and kFailed.
    switch (done->End()) {
        case device_service::RunEnd::Completed:
            return kSucceeded;
        case device_service::RunEnd::Aborted:
            return kAborted;
        case device_service::RunEnd::Failed:
            break;
    }
    // The transcript ends with what went wrong; stderr says it too, for a script's log.
    if (!done->trace.error)
        std::cerr << "ddhost: run " << Shown(call.method) << ' ' << EndLine(*done) << '\n';
    return kFailed;
}

Subcommand AddRun(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::string method;
        std::vector<std::string> sets;
        std::vector<std::string> answers;
        std::optional<std::int32_t> abortAt;
        std::optional<std::string> device;
        std::optional<std::string> store;
        LinkOptions link;
        bool asJson = false;
        bool asTrace = false;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("run", "run a method against the simulated device");
    command->add_option("METHOD", options->method, "method name")->required();
    AddSetOption(*command, options->sets);
    AddRepeatedOption(*command, "--answer", options->answers,
                      "answer to the next value prompt, X (repeatable)");
    // CLI::PositiveNumber rejects zero and negatives, so abort checks count from 1.
    command->add_option("--abort-at", options->abortAt, "the N-th abort check (from 1) finds the run aborted")
        ->check(CLI::PositiveNumber);
    command->add_option("--device", options->device,
                        "run against the Veltra 50 at this address (hart-ip://, udp://, serial:, sim:)");
    AddStoreOption(*command, options->store);
    AddLinkOptions(*command, options->link);
    auto* json = command->add_flag("--json", options->asJson, "what the run did, as JSON");
    command->add_flag("--trace", options->asTrace, "the host calls the component made")->excludes(json);
    return {command, [options, &common] {
                RunCall call{.method = options->method,
                             .values = ParseAssignments(options->sets),
                             .abortAt = options->abortAt};
                for (const auto& text : options->answers) {
                    // Answers are parsed in order; one that does not parse is refused with the
                    // integer range problem when IntegerRangeProblem finds one, otherwise with the
                    // accepted forms.
                    auto value = device_service::ParseValue(text);
                    if (!value) {
                        throw Refusal("--answer " + Shown(text) + ": " +
                                      device_service::IntegerRangeProblem(text).value_or(
                                          "expected an integer, a decimal number, null, empty or \"text\""));
                    }
                    call.answers.push_back(std::move(*value));
                }
                // Trace wins over JSON, and the people form is the default.
                const auto output = options->asTrace  ? RunOutput::Trace
                                    : options->asJson ? RunOutput::Json
                                                      : RunOutput::People;
                // Without --device the run uses the simulator, with no channel or journal.
                if (!options->device) return RunMethod(call, output, common.lang);
                call.master = options->link.Master();
                // The channel opens with the master's timeout; failing to open ends with kFailed.
                auto channel = OpenChannelOrSay(*options->device, call.master.timeout);
                if (!channel) return static_cast<int>(kFailed);
                // The journal is a local of this callback, so the pointer in call stays valid
                // through RunMethod.
                AuditOnWrite journal(options->store, "run");
                call.journal = &journal;
                return RunMethod(call, output, common.lang, channel.get());
            }};
}

}  // namespace veltra::ddhost
