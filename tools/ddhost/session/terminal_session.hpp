// The terminal session inside: its state in one class, its work split by part
// across the files of this folder (commands.cpp: the command words and
// dispatch; menus.cpp; variables.cpp: show and edit; methods.cpp;
// device_work.cpp: connecting, upload, download, status; configurations.cpp:
// the store, saving and a stored configuration edited without a device;
// terminal_session.cpp: the loop and the line). Only the session's files
// include this; session.hpp is what the rest of ddhost calls.
#pragma once

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/device.hpp"
#include "device_service/download.hpp"
#include "device_service/secrets.hpp"
#include "device_service/views.hpp"
#include "device_service/words.hpp"
#include "link/master.hpp"
#include "refhost/method_run.hpp"
#include "store/store.hpp"
#include "tools/ddhost/interrupt.hpp"
#include "tools/ddhost/session/line_input.hpp"
#include "tools/ddhost/session/session.hpp"
#include "tools/ddhost/store_option.hpp"

namespace veltra::ddhost::terminal {

using device_service::TreeNode, device_service::VariableDetail, device_service::Word;

// Bad input at a prompt: one line for the person, and the session goes on.
struct Mistake {
    std::string text;
};

// The person ended the input where an answer was wanted.
struct EndOfInput {};

inline std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

inline std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

class TerminalSession;

// A command word of the session: what it is typed as, its usage and help for
// `help`, and what it does with the rest of the line (false ends the session).
struct CommandWord {
    std::string_view word;
    std::string_view alias;  // another word for it, or empty
    std::string_view usage;
    std::string_view help;  // lines after the first are indented under it
    bool (TerminalSession::*handler)(const std::string& rest);
};

// Every command word, in the order help lists them.
std::span<const CommandWord> CommandWords();

class TerminalSession {
public:
    // |channel|: the device's; none for |configuration|, edited without a device.
    TerminalSession(const SessionOptions& options, link::Channel* channel,
                    std::optional<OfflineConfiguration> configuration, LineInput& in, std::ostream& out,
                    std::ostream& err, InterruptNote& interrupts);

    int Run();

    // ---- the command words' handlers (commands.cpp); false ends the session
    bool List(const std::string& rest);
    bool Cd(const std::string& rest);
    bool EditCommand(const std::string& rest);
    bool RunCommand(const std::string& rest);
    bool Show(const std::string& rest);
    bool UploadCommand(const std::string& rest);
    bool DownloadCommand(const std::string& rest);
    bool StatusCommand(const std::string& rest);
    bool ConnectCommand(const std::string& rest);
    bool SaveCommand(const std::string& rest);
    bool Lang(const std::string& rest);
    bool Help(const std::string& rest);
    bool Quit(const std::string& rest);

private:
    device_service::ItemViews Views() { return {device_, lang_}; }

    // ---- the line (terminal_session.cpp, commands.cpp)
    // A line typed: a command word and the rest, or an entry's number.
    bool Execute(const std::string& line);
    // Runs |work|; a device that went away or answered what cannot be read is
    // reported, the session goes on. True when the work got through.
    bool Talking(const std::function<void()>& work);
    // An answer typed at a prompt: never kept in the history; a secret is not
    // echoed at a terminal, and shown as **** in a plain transcript.
    std::string Ask(std::string_view prompt, bool secret = false);
    // Ask inside a method's run: the end of input aborts the run, then ends
    // the session; Ctrl-C aborts the run only.
    std::optional<std::string> AskInRun(std::string_view prompt, bool secret = false);
    // For `edit X VALUE` where X is a secret: the line without its value.
    std::optional<std::string> SecretEdit(const std::string& line);
    // "; did you mean "NAME"?" for the nearest of |names|, or nothing.
    std::string Suggestion(const std::string& word, const std::vector<std::string>& names);
    std::string Prompt();
    void SetCompletions();

    // ---- menus (menus.cpp)
    const std::string& CurrentMenu() const { return path_.back(); }
    // The current menu's entries, computed now.
    TreeNode Level();
    std::string HeaderLine();
    // The header, the way here and the current menu's entries.
    std::string MenuText();
    void ShowMenu();
    // The menu again where it differs from the one last shown.
    void ShowMenuIfChanged();
    // An entry of the current menu by number, item name or label.
    std::optional<TreeNode> Entry(const std::string& which);
    void Open(const std::string& which);
    void ChangeMenu(const std::string& where);
    std::string VariableNamed(const std::string& which);
    std::string MethodNamed(const std::string& which);

    // ---- variables (variables.cpp)
    // Its value as people read it; **** for a secret.
    std::string ValueShown(const std::string& name);
    void ShowType(const VariableDetail& described);
    void ShowVariable(const std::string& name);
    std::string AccessHint();
    // The text typed, as a value of the variable's type; a Mistake otherwise.
    host::Variant ValueFor(const std::string& name, const VariableDetail& described, const std::string& text);
    // ValueFor, then the checks of the type and of what the command can carry.
    host::Variant CheckedValue(const std::string& name, const VariableDetail& described,
                               const std::optional<device_service::Carrier>& write, const std::string& text);
    void Edit(const std::string& name, std::optional<std::string> text);

    // ---- methods (methods.cpp)
    // What a method's prompt gets from the person here.
    refhost::PromptReply Reply(const refhost::Prompt& prompt, const refhost::MethodRun& run,
                               std::size_t& shown);
    void PrintEvents(const refhost::MethodRun& run, std::size_t& shown);
    // A variable a method's saved values leave out but with --verbose: its own
    // helpers (index, sub-index, backups: local, and no handling of their
    // own), and the status every reply carries (protocol and diagnostic).
    bool Internal(const std::string& variable);
    // Runs the method with the person at its prompts; false when it was aborted.
    bool RunAction(const std::string& method);
    void RunMethod(const std::string& method);

    // ---- the device (device_work.cpp)
    bool Connect();
    // The audit trail told the device identified (identity_), and the device its journal.
    void Audit();
    // Opens the channel again and identifies the device: the same device
    // (manufacturer, type, id) or the session stays disconnected.
    bool Reconnect();
    // A device an earlier download left open: said so, and locked again if the person wants.
    void OfferToLockAgain();
    void Upload();
    // header_status from the status byte of the last reply, as the method
    // attached to device_status works it out.
    void UpdateHeader();
    // Stops between writes on SIGINT or SIGTERM; the device is locked again
    // all the same, and the session ends.
    bool Download();
    void Status();

    // ---- configurations (configurations.cpp)
    // The start of a session over a stored configuration: its values over the profile's.
    void OpenConfiguration();
    // Without a device (a stored configuration): says |what| needs one; true then.
    bool NoDevice(std::string_view what);
    // The device's address, or the configuration edited.
    std::string Where() const;
    // The session's values now, as a configuration named |name|; a Mistake
    // when the session has none to keep.
    store::Configuration Snapshot(const std::string& name);
    // Keeps Snapshot(name): in the store, or back into the configuration's
    // file. One line saying where, or why not; false then.
    bool Save(const std::string& name);
    store::Store& OpenedStore();

    const SessionOptions& options_;
    std::string lang_;
    LineInput& in_;
    std::ostream& out_;
    std::ostream& err_;
    device_service::Device device_;
    link::Channel* channel_;                   // the one given, or the one opened again
    std::unique_ptr<link::Channel> reopened_;  // the channel opened again, when it was
    std::optional<link::Master> master_;
    bool linkLost_ = false;
    std::string shownMenu_;  // the menu as last shown
    std::string root_;
    std::vector<std::string> path_;
    std::set<std::string> pending_;  // edited offline, not yet downloaded
    std::uint8_t lastCommunication_ = 0;
    bool endOfInput_ = false;
    InterruptNote& interrupts_;
    link::Identity identity_;
    // The journal the device tells its writes to: options_.audit, its failures told apart.
    std::unique_ptr<device_service::WriteJournal> journal_;
    // Every variable the last upload read, its value as read.
    std::map<std::string, host::Variant> uploaded_;
    std::optional<OfflineConfiguration> configuration_;  // edited without a device
    std::optional<store::Store> store_;                  // opened at the first save
    bool saveFailed_ = false;                            // the save asked for at the start
};

}  // namespace veltra::ddhost::terminal
