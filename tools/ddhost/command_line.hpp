// What every ddhost subcommand shares: exit codes, the way out that reports
// refusals, unwritable output and exhausted memory, the options for values and
// for the link to a device, and the channel an address opens.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device_service/refusal.hpp"
#include "device_service/texts.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"
#include "refhost/codec.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace veltra::ddhost {

using device_service::Refusal;
using device_service::Shown;
using device_service::ShownLine;

enum ExitCode : int {
    kSucceeded = 0,
    kFailed = 1,   // the operation failed, the output could not be written, or memory ran out
    kRefused = 2,  // a malformed command line or an unknown kind or name; nothing was printed
    kAborted = 3,  // a method run aborted as the user asked (run --abort-at)
};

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

// An option given once for each value (--set A=1 --set B=2), in order; what
// follows a value is the next argument (`tree --set A=1 MENU`).
CLI::Option* AddRepeatedOption(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                               const std::string& description);

// --set V=X, repeatable, on a subcommand; and the values it gave (a Refusal
// for a malformed one).
void AddSetOption(CLI::App& command, std::vector<std::string>& sets);
std::vector<refhost::Assignment> ParseAssignments(const std::vector<std::string>& texts);

// --timeout MS and --retries N, on a subcommand that talks to a device.
struct LinkOptions {
    std::int64_t timeoutMs = 1000;
    int retries = 3;
    // The master's options, its re-sends told on stderr (RetryLines).
    link::MasterOptions Master() const;
};
void AddLinkOptions(CLI::App& command, LinkOptions& options);

// The channel for the address; nothing after one line on stderr (the address
// named once) when it cannot be opened. A Refusal for an address that does not
// read as one.
std::unique_ptr<link::Channel> OpenChannelOrSay(const std::string& address,
                                                std::chrono::milliseconds timeout);

}  // namespace veltra::ddhost
