/*
 * Runs the terminal session's read-and-execute loop, asks for answers inside commands and methods,
 * and wires the "session" subcommand to it. The constructor builds a link master only when a
 * channel is given and picks the offline or online root menu. Run then opens a stored
 * configuration or connects, shows the menu, and reads lines until input ends, a command returns
 * false, or a noted signal stops the loop. Work that talks to the device goes through Talking,
 * which prints device, trail and link failures, marks a lost link so that the next call first
 * tries Reconnect, and refreshes the header and computed values. The exit code is kFailed after a
 * signal, an unrestored link or a failed start-of-session save.
 */
#include "tools/ddhost/session/terminal_session.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "device_service/connection.hpp"
#include "device_service/download.hpp"
#include "device_service/texts.hpp"
#include "link/address.hpp"
#include "store/store.hpp"
#include "tools/ddhost/store_option.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;

TerminalSession::TerminalSession(const SessionOptions& options, link::Channel* channel,
                                 std::optional<OfflineConfiguration> configuration, LineInput& in,
                                 std::ostream& out, std::ostream& err, InterruptNote& interrupts)
    : options_(options),
      lang_(options.lang),
      in_(in),
      out_(out),
      err_(err),
      device_(),
      channel_(channel),
      interrupts_(interrupts),
      configuration_(std::move(configuration)) {
    // Without a channel, as for a stored configuration, there is no master. Edit writes through
    // *master_ only when the session is not offline, and the configuration overload of RunSession
    // always forces offline.
    if (channel_) master_.emplace(*channel_, options.master);
    root_ = options.offline ? "offline_root_menu" : "root_menu";
    // The path starts as the root alone. CurrentMenu reads path_.back(), so the path must never be
    // emptied.
    path_ = {root_};
}

int TerminalSession::Run() {
    // A stored configuration needs no device. Otherwise a failed Connect ends the session with
    // kFailed before any menu is shown.
    if (configuration_) {
        OpenConfiguration();
    } else if (!Connect()) {
        return kFailed;
    }
    ShowMenu();
    // A signal ends the session once the work in hand is done; at a
    // terminal's prompt Ctrl-C only drops what was typed, as in a shell.
    while (!interrupts_.Stop()) {
        // Completions are rebuilt before every prompt because the names come from device_, whose
        // items can change after an upload or a recompute.
        SetCompletions();
        const std::string prompt = Prompt();
        std::optional<std::string> line;
        try {
            line = in_.Read(prompt);
            if (!line) break;
            // An access code typed on the line is kept out of the history and the transcript.
            const auto secret = SecretEdit(Trimmed(*line));
            in_.Remember(secret ? *secret : *line);
            if (!in_.Interactive()) {  // a transcript reads like the screen
                // In a transcript a secret edit reads as "edit X" followed by kSecretShown. The
                // reader sees that a value was typed without seeing it.
                out_ << prompt << (secret ? *secret + " " + std::string(kSecretShown) : *line) << '\n';
            }
            if (!Execute(Trimmed(*line))) break;
        } catch (const Mistake& mistake) {
            out_ << mistake.text << '\n';
        } catch (const TrailProblem& problem) {  // the work stopped at the write
            // A trail problem raised outside Talking lands here. It is printed like a mistake and
            // the loop goes on.
            out_ << ShownLine(problem.what()) << '\n';
        } catch (const EndOfInput&) {
            break;
        } catch (const LineInterrupted&) {
            // Only a noted SIGINT is rearmed, so the typed line is dropped and the loop continues.
            // Any other noted signal stays noted for the loop condition to see.
            if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
        }
        // This runs after every line, including one that ended in a Mistake, so a menu changed
        // part way through a failed command is still shown.
        ShowMenuIfChanged();
    }
    if (!pending_.empty()) {
        // With 1 the line reads "1 edited value was not saved"; with 3 it reads "3 edited values
        // were not downloaded". The last words depend on whether a stored configuration is being
        // edited.
        out_ << pending_.size() << " edited value" << (pending_.size() == 1 ? " was" : "s were")
             << (configuration_ ? " not saved\n" : " not downloaded\n");
    }
    // The signal is checked before the lost link, so a session ended by a signal reports only the
    // signal.
    if (const int signal = interrupts_.Noted()) {
        out_ << "session ended by " << SignalName(signal) << '\n';
        return kFailed;
    }
    if (linkLost_) {
        // channel_ is set here: linkLost_ is only set in Talking's LinkError branch, which already
        // dereferences channel_.
        out_ << "the link to " << ShownLine(channel_->Name()) << " was lost and not restored\n";
        return kFailed;
    }
    return saveFailed_ ? kFailed : kSucceeded;
}

// Runs |work|; a device that went away or answered what cannot be read is
// reported, the session goes on. True when the work got through.
bool TerminalSession::Talking(const std::function<void()>& work) {
    // After a lost link, each new piece of work first tries to reconnect. If that fails, the work
    // is skipped and false is returned, without touching the header or recomputing.
    if (linkLost_ && !Reconnect()) return false;
    bool through = true;
    try {
        work();
    } catch (const DeviceProblem& problem) {
        through = false;
        out_ << ShownLine(problem.what()) << '\n';
    } catch (const TrailProblem& problem) {
        through = false;
        out_ << ShownLine(problem.what()) << '\n';
    } catch (const link::LinkError& error) {
        through = false;
        linkLost_ = true;
        // This message is printed before the link-lost line. The flag set above makes the next
        // Talking call try to reopen the channel.
        out_ << ShownLine(LinkProblem(*channel_, error)) << '\n';
        out_ << Word("link-lost-line", lang_, {ShownLine(channel_->Name())}) << '\n';
    }
    // The value is 0 on success and 1 on any failure caught here. UpdateHeader feeds it to the
    // header status. Any other exception, such as a Mistake or EndOfInput, passes through and
    // skips the header update and Recompute.
    lastCommunication_ = through ? 0 : 1;
    UpdateHeader();
    // Values are recomputed after each exchange so that menus and derived values reflect what was
    // just read or written.
    device_.Recompute();
    return through;
}

std::string TerminalSession::Ask(std::string_view prompt, bool secret) {
    // ReadAnswer is used instead of Read, so that the answer takes a separate path from command
    // lines.
    const auto line = in_.ReadAnswer(prompt, secret);
    if (!line) {
        // Plain input still gets a transcript line showing the prompt and that input ended, before
        // EndOfInput unwinds the caller.
        if (!in_.Interactive()) out_ << prompt << "(end of input)\n";
        throw EndOfInput{};
    }
    if (!in_.Interactive()) {
        // A secret answer is echoed as kSecretShown unless it is blank. An empty answer, which
        // callers take as "keep the value", stays visibly empty.
        out_ << prompt << (secret && !Trimmed(*line).empty() ? std::string(kSecretShown) : *line) << '\n';
    }
    // The answer is returned trimmed. Callers treat an empty answer as keeping the current value.
    return Trimmed(*line);
}

// Ask inside a method's run: the end of input aborts the run, then ends
// the session; Ctrl-C aborts the run only.
std::optional<std::string> TerminalSession::AskInRun(std::string_view prompt, bool secret) {
    try {
        return Ask(prompt, secret);
    } catch (const EndOfInput&) {
        // The flag lets the method run finish unwinding first; RunAction then checks it and ends
        // the session.
        endOfInput_ = true;
        return std::nullopt;
    } catch (const LineInterrupted&) {
        // As at the main prompt, only SIGINT is rearmed. The run sees nullopt and aborts either
        // way.
        if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
        return std::nullopt;
    }
}

// Example: "edit 3 1234", where entry 3 is a secret variable, gives "edit 3". "edit code" with no
// value, or a line not starting with "edit ", gives nullopt.
std::optional<std::string> TerminalSession::SecretEdit(const std::string& line) {
    const auto space = line.find(' ');
    if (space == std::string::npos || line.substr(0, space) != "edit") return std::nullopt;
    const std::string rest = Trimmed(line.substr(space + 1));
    const auto gap = rest.find(' ');
    if (gap == std::string::npos) return std::nullopt;  // no value on the line
    const std::string target = rest.substr(0, gap);
    std::string name = target;
    try {
        // Entry maps a number or label to the item name. A Mistake, such as a number out of range,
        // is swallowed, and the target as typed is then checked as a name.
        if (const auto entry = Entry(target)) name = entry->name;
    } catch (const Mistake&) {
    }
    if (!IsSecret(name)) return std::nullopt;
    // The returned line keeps the target as typed, not the resolved name, so history reads as what
    // was entered.
    return "edit " + target;
}

std::string TerminalSession::Suggestion(const std::string& word, const std::vector<std::string>& names) {
    NearestWord nearest(word);
    for (const auto& name : names) nearest.Consider(name);
    // When no name is near enough, an empty string is returned and callers append nothing.
    return nearest.Best() ? Word("did-you-mean", lang_, {Shown(*nearest.Best())}) : std::string();
}

std::string TerminalSession::Prompt() {
    auto items = Views();
    // A missing label or an empty label both fall back to the menu's item name.
    const std::string label = items.Menu(CurrentMenu()).label.value_or(CurrentMenu());
    return (label.empty() ? CurrentMenu() : label) + "> ";
}

void TerminalSession::SetCompletions() {
    if (!in_.Interactive()) return;
    std::vector<std::string> words;
    for (const auto& command : CommandWords()) words.emplace_back(command.word);
    // Language codes are completable because `lang` takes them as its argument.
    words.insert(words.end(), kLanguages.begin(), kLanguages.end());
    for (std::int32_t kind : {host::kKindMenu, host::kKindVariable, host::kKindMethod}) {
        for (auto& name : device_.Names(kind)) words.push_back(std::move(name));
    }
    in_.SetCompletions(std::move(words));
}

}  // namespace veltra::ddhost::terminal

namespace veltra::ddhost {

int RunSession(const SessionOptions& options, link::Channel& channel, LineInput& in, std::ostream& out,
               std::ostream& err) {
    // The interrupt note lives as long as the session, so a signal caught at any point of the run
    // is seen by the loop.
    InterruptNote interrupts;
    terminal::TerminalSession run(options, &channel, std::nullopt, in, out, err, interrupts);
    return run.Run();
}

int RunSession(const SessionOptions& options, OfflineConfiguration configuration, LineInput& in,
               std::ostream& out, std::ostream& err) {
    // The caller's options are copied, so forcing offline, dropping the audit and dropping the
    // start-of-session save leaves them unchanged.
    SessionOptions offline = options;
    offline.offline = true;
    offline.audit = nullptr;  // no device, nothing written
    offline.saveAtStart.reset();
    InterruptNote interrupts;
    terminal::TerminalSession run(offline, nullptr, std::move(configuration), in, out, err, interrupts);
    return run.Run();
}

// Declares the subcommand's options and returns a callback that runs after parsing. The parsed
// values sit in a shared_ptr so the callback still owns them then.
Subcommand AddSession(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::optional<std::string> device;
        bool offline = false;
        bool plain = false;
        bool verbose = false;
        bool save = false;
        std::optional<std::string> name;
        std::optional<std::string> config;
        std::optional<std::string> store;
        LinkOptions link;
    };
    auto options = std::make_shared<Options>();
    auto* command =
        app.add_subcommand("session", "work with the device interactively: menus, edits, methods");
    auto* device =
        command->add_option("address,--device", options->device,
                            "where the device is, as connect takes it: sim: (the default: a simulated "
                            "Veltra 50 in this process), hart-ip://HOST[:PORT] (TCP), udp://HOST[:PORT] "
                            "or serial:/dev/ttyX");
    auto* offline =
        command->add_flag("--offline", options->offline, "the offline menus; edits kept until download");
    command->add_flag("--plain", options->plain, "read plain lines even on a terminal (no line editing)");
    command->add_flag("--verbose", options->verbose,
                      "list every value a method saves, its own index and status variables too");
    auto* save = command->add_flag("--save", options->save,
                                   "keep the values the upload at the start read in the configuration store");
    // --name only makes sense with --save; --save itself is refused together with --offline.
    command->add_option("--name", options->name, "the name --save keeps them under")->needs(save);
    // --config edits a stored configuration, so it requires --offline and cannot be combined with
    // a device address or with --save.
    command
        ->add_option("--config", options->config,
                     "with --offline: edit a stored configuration (an exchange file, or an id or "
                     "name in the store) without a device; save keeps the edits")
        ->needs(offline)
        ->excludes(device)
        ->excludes(save);
    save->excludes(offline);
    AddStoreOption(*command, options->store);
    AddLinkOptions(*command, options->link);
    return {command, [options, &common] {
                SessionOptions shell{.offline = options->offline,
                                     .lang = common.lang,
                                     .master = options->link.Master(),
                                     .verbose = options->verbose,
                                     .store = options->store};
                // --save without --name keeps the values under an empty name.
                if (options->save) shell.saveAtStart = options->name.value_or("");
                // Line editing is used only when neither stream is redirected and --plain was not
                // given.
                const bool terminal =
                    !options->plain && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
                if (options->config) {
                    OfflineConfiguration configuration;
                    try {
                        configuration = FindConfiguration(*options->config, options->store);
                    } catch (const store::StoreError& problem) {
                        std::cerr << "ddhost: " << ShownLine(problem.what()) << '\n';
                        // A configuration that cannot be found or read ends the command with
                        // kFailed before any session starts.
                        return static_cast<int>(kFailed);
                    }
                    if (terminal) {
                        auto input = OpenTerminalInput();
                        return RunSession(shell, std::move(configuration), *input, std::cout, std::cerr);
                    }
                    PlainInput plain(std::cin);
                    return RunSession(shell, std::move(configuration), plain, std::cout, std::cerr);
                }

                const std::string address = options->device.value_or("sim:");
                auto channel = OpenChannelOrSay(address, std::chrono::milliseconds(options->link.timeoutMs));
                // OpenChannelOrSay has already reported why the channel could not be opened.
                if (!channel) return static_cast<int>(kFailed);
                const auto backups = device_service::AccessBackups::ForUser(address);
                const auto timeout = std::chrono::milliseconds(options->link.timeoutMs);
                // The pointer refers to the local optional, which lives until this callback
                // returns and so outlives the session run below.
                shell.backups = backups ? &*backups : nullptr;
                // Every write this session makes is on record; the store is opened at the first.
                AuditOnWrite audit(options->store, "session");
                shell.audit = &audit;
                // A simulated device lives in the channel: opened again, it would start afresh.
                if (link::ParseAddress(address).kind != link::AddressKind::Simulated) {
                    // Address and timeout are captured by value, so each call opens a fresh
                    // channel to the same address.
                    shell.reopen = [address, timeout] {
                        return device_service::OpenChannel(address, timeout);
                    };
                }
                if (terminal) {
                    auto input = OpenTerminalInput();
                    return RunSession(shell, *channel, *input, std::cout, std::cerr);
                }
                PlainInput plain(std::cin);
                return RunSession(shell, *channel, plain, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
