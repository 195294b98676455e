// What every ddhost subcommand shares: exit codes, the one-line refusal of a
// command line, arguments shown safely in messages, the check that a name is
// registered, and the way out that reports unwritable output and exhausted
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "refhost/host.hpp"
#include "values.hpp"

namespace CLI {
class App;
}

namespace veltra::ddhost {

enum ExitCode : int {
    kSucceeded = 0,
    kFailed = 1,   // the operation failed, the output could not be written, or memory ran out
    kRefused = 2,  // a malformed command line or an unknown kind or name; nothing was printed
};

// A command line ddhost will not run: one line on stderr, exit code 2. The
// text shows arguments only through Shown().
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An argument as a message quotes it: in double quotes, with control
// characters, quotes, backslashes, C1 controls and bytes that are not UTF-8
// escaped (\n, \", \\, \xNN), and cut after about 60 bytes, its length added.
std::string Shown(std::string_view argument);
// A whole message from elsewhere (the argument parser's), escaped the same way
// and cut to one sane line.
std::string ShownLine(std::string_view message);

// The candidate a person most likely meant by |word|: one that differs only in
// case, else the nearest by edits of one character (insertion, deletion,
// substitution, swapping neighbours), if few enough to be a typo. Candidates
// are considered in order; the first of equally near ones wins.
class NearestWord {
public:
    explicit NearestWord(std::string_view word);
    void Consider(std::string_view candidate);
    const std::optional<std::string>& Best() const { return best_; }

private:
    std::string folded_;
    std::size_t limit_;
    std::size_t bestDistance_;
    std::optional<std::string> best_;
};

// "variable", "command", ... for messages.
std::string_view KindNoun(std::int32_t kind);

// Refuses a name the host has not registered under |kind|: says so, with the
// kind it is registered under instead or a near name of the kind. |context|
// (an option, say) opens the message.
void RequireRegistered(const refhost::Host& host, std::string_view name, std::int32_t kind,
                       std::string_view context = {});

// --set V=X, repeatable, on a subcommand; and the values it gave (a Refusal
// for a malformed one).
void AddSetOption(CLI::App& command, std::vector<std::string>& sets);
std::vector<Assignment> ParseAssignments(const std::vector<std::string>& texts);

// Options given before or after any subcommand.
struct CommonOptions {
    std::string lang = "en";  // of texts for people
};

// One subcommand: CLI11 fills what |run| captured, and |run| is called when
// the subcommand was chosen.
struct Subcommand {
    CLI::App* command;
    std::function<int()> run;
};

// Runs a chosen subcommand and flushes its output. A Refusal gives its line
// and exit code 2; output that could not be written and exhausted memory give
// one line and exit code 1.
int RunToCompletion(const std::function<int()>& run);

}  // namespace veltra::ddhost
