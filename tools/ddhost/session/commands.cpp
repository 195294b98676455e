/*
 * Holds TerminalSession's command table and the dispatcher over it. Execute splits a line into its
 * first word and a trimmed rest: a bare integer opens that entry, and any other word picks a
 * member-function handler from kCommandWords by word or alias. Each handler returns whether the
 * session goes on; Quit returns false, and DownloadCommand passes on Download's answer. A command
 * that cannot be carried out throws a Mistake, and an unknown word throws one with a suggestion.
 * HelpText and CommandWords come from the same table, so help, completion and dispatch agree.
 */
#include <algorithm>
#include <array>

#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "tools/ddhost/session/terminal_session.hpp"

namespace veltra::ddhost::terminal {
namespace {

using T = TerminalSession;

// The session's command words: one table from which help, completion and
// dispatch come.
constexpr std::array kCommandWords = {
    CommandWord{"ls", "", "ls", "the menu again, recomputed", &T::List},
    CommandWord{"cd", "", "cd N|NAME|..|/",
                "into a submenu (or any menu by name);\n.. (or .. alone) up; / to the top", &T::Cd},
    CommandWord{"edit", "", "edit N|NAME [VALUE]",
                "change a variable: its choices and limits are shown and the value\n"
                "checked before it is sent (kept for download when offline)",
                &T::EditCommand},
    CommandWord{"run", "", "run N|NAME|LABEL", "run a method; at its prompts \"abort\" aborts it",
                &T::RunCommand},
    CommandWord{"show", "", "show N|NAME", "a variable's value, type, choices, limits and actions", &T::Show},
    CommandWord{"upload", "", "upload", "read every value from the device", &T::UploadCommand},
    CommandWord{"download", "", "download", "write the values edited offline to the device",
                &T::DownloadCommand},
    CommandWord{"status", "", "status", "the device's status byte and its own status texts",
                &T::StatusCommand},
    CommandWord{"save", "", "save [NAME]",
                "keep the values in the configuration store, under NAME if given\n"
                "(with --config: the configuration, back where it came from)",
                &T::SaveCommand},
    CommandWord{"connect", "", "connect",
                "open the link again and identify the device (after the link was lost)", &T::ConnectCommand},
    CommandWord{"lang", "", "lang en|de|fr|it", "the language of the texts", &T::Lang},
    CommandWord{"help", "?", "help", "this text", &T::Help},
    CommandWord{"quit", "exit", "quit", "end the session (so does the end of input)", &T::Quit},
};

// Help's usage column: two blanks, the usage, blanks to this width.
constexpr std::size_t kUsageWidth = 22;

std::string HelpText() {
    std::string text =
        "A number alone opens that entry: a menu is entered, a variable edited, a method run.\n";
    for (const auto& command : kCommandWords) {
        std::string usage(command.usage);
        // The usage is padded to 22 columns, or to one blank past its end if longer: "edit N|NAME
        // [VALUE]" (19 characters) gets 3 blanks, a 25-character usage gets 1.
        usage.resize(std::max(kUsageWidth, usage.size() + 1), ' ');
        text += "  " + usage;
        // The loop runs while at <= size so that the last piece is printed too: find gives npos
        // there and min turns it into size. Cd's help, with one '\n', gives two lines, the second
        // indented by 24 blanks to stand under the first; an empty help still gives one newline.
        for (std::size_t at = 0; at <= command.help.size();) {
            const std::size_t end = std::min(command.help.find('\n', at), command.help.size());
            if (at > 0) text += std::string(kUsageWidth + 2, ' ');
            text += std::string(command.help.substr(at, end - at)) + '\n';
            at = end + 1;
        }
    }
    return text;
}

}  // namespace

std::span<const CommandWord> CommandWords() { return kCommandWords; }

bool TerminalSession::Execute(const std::string& line) {
    if (line.empty()) return true;
    // ".." alone is taken before the split, since it is no command word.
    if (line == "..") return Cd(line);
    const auto space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trimmed(line.substr(space + 1));
    // A number with anything after it, such as "3 x", is not opened: it falls through to the table
    // and fails as an unknown command.
    if (device_service::IntText(word) && rest.empty()) {
        Open(word);
        return true;
    }
    for (const auto& command : kCommandWords) {
        // An empty alias is never matched, so a line starting with a blank, whose first word is
        // empty, is not taken for a command with no alias.
        if (word == command.word || (!command.alias.empty() && word == command.alias)) {
            return (this->*command.handler)(rest);
        }
    }
    std::vector<std::string> words;
    for (const auto& command : kCommandWords) words.emplace_back(command.word);
    // The suggestion is drawn from the command words only, not the aliases.
    throw Mistake{Word("unknown-command", lang_, {Shown(word)}) + Suggestion(word, words)};
}

bool TerminalSession::List(const std::string&) {
    ShowMenu();
    return true;
}

bool TerminalSession::Cd(const std::string& rest) {
    ChangeMenu(rest);
    return true;
}

bool TerminalSession::EditCommand(const std::string& rest) {
    const auto gap = rest.find(' ');
    const std::string target = rest.substr(0, gap);
    // The target ends at the first blank; whatever follows, trimmed, is the value, and with no
    // blank the value is asked for.
    if (target.empty()) throw Mistake{"edit what? give an entry number or a variable name"};
    Edit(VariableNamed(target),
         gap == std::string::npos ? std::nullopt : std::optional(Trimmed(rest.substr(gap + 1))));
    return true;
}

bool TerminalSession::RunCommand(const std::string& rest) {
    if (rest.empty()) throw Mistake{"run what? give an entry number, a method name or its label"};
    // The whole rest is the method's name or label, so a label with blanks in it is found.
    RunMethod(MethodNamed(rest));
    return true;
}

bool TerminalSession::Show(const std::string& rest) {
    if (rest.empty()) throw Mistake{"show what? give an entry number or a variable name"};
    ShowVariable(VariableNamed(rest));
    return true;
}

bool TerminalSession::UploadCommand(const std::string&) {
    // In a session on a stored configuration the command only says so; the session goes on.
    if (NoDevice("upload")) return true;
    Talking([&] { Upload(); });
    return true;
}

bool TerminalSession::DownloadCommand(const std::string&) {
    if (NoDevice("download")) return true;
    // Download's false, given when it was interrupted, ends the session.
    return Download();
}

bool TerminalSession::SaveCommand(const std::string& rest) {
    Save(rest);
    return true;
}

bool TerminalSession::StatusCommand(const std::string&) {
    Status();
    return true;
}

bool TerminalSession::Lang(const std::string& rest) {
    const auto& languages = device_service::kLanguages;
    // The word must be one of kLanguages exactly; otherwise the choices are joined with commas and
    // a last "or": for four languages a, b, c, d the text is "a, b, c or d".
    if (std::find(languages.begin(), languages.end(), rest) == languages.end()) {
        std::string choices;
        for (std::size_t at = 0; at < languages.size(); ++at) {
            choices += (at == 0                      ? ""
                        : at + 1 == languages.size() ? " or "
                                                     : ", ") +
                       std::string(languages[at]);
        }
        throw Mistake{"lang " + Shown(rest) + ": choose " + choices};
    }
    lang_ = rest;
    return true;
}

bool TerminalSession::Help(const std::string&) {
    out_ << HelpText();
    return true;
}

// The only handler that always ends the session.
bool TerminalSession::Quit(const std::string&) { return false; }

}  // namespace veltra::ddhost::terminal
