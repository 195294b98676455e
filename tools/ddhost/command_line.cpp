/*
 * Holds the helpers every ddhost subcommand shares: repeated options, --set texts parsed into
 * assignments, the wrapper that runs a chosen subcommand and turns its exceptions into exit codes,
 * the link options and the master options built from them, and opening a channel with any failure
 * said once on stderr. A subcommand's run goes through RunToCompletion, which maps a Refusal to
 * kRefused and a store error or exhausted memory to kFailed, then flushes standard output.
 * Exceptions of other types are not caught here and pass to its caller.
 */
#include "command_line.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <string>

#include "device_service/connection.hpp"
#include "device_service/values.hpp"
#include "progress_bar.hpp"
#include "store/store.hpp"

namespace veltra::ddhost {

// take_all keeps the value of every occurrence rather than only the last, so --set A=1 --set B=2
// gives both, in order.
CLI::Option* AddRepeatedOption(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                               const std::string& description) {
    // One value an occurrence: a value after it is the next argument, not one more of its values.
    return command.add_option(name, values, description)->take_all()->allow_extra_args(false);
}

void AddSetOption(CLI::App& command, std::vector<std::string>& sets) {
    AddRepeatedOption(command, "--set", sets, "current value of a variable, V=X (repeatable)");
}

// Parses in order and stops at the first malformed text with a Refusal that shows the text and why
// it failed, so a bad entry anywhere returns no assignments at all; an empty list gives an empty
// result.
std::vector<refhost::Assignment> ParseAssignments(const std::vector<std::string>& texts) {
    std::vector<refhost::Assignment> values;
    for (const auto& text : texts) {
        auto assignment = device_service::ParseAssignment(text);
        if (!assignment) {
            throw Refusal("--set " + Shown(text) + ": " + device_service::WhyNoAssignment(text));
        }
        values.push_back(std::move(*assignment));
    }
    return values;
}

// run's code is returned only when the flush succeeds: a failed flush turns even kSucceeded into
// kFailed.
int RunToCompletion(const std::function<int()>& run) {
    int code = kFailed;
    try {
        code = run();
    } catch (const Refusal& refusal) {
        std::cerr << "ddhost: " << refusal.what() << '\n';
        return kRefused;
    } catch (const store::StoreError& error) {
        std::cerr << "ddhost: " << ShownLine(error.what()) << '\n';
        return kFailed;
    } catch (const std::bad_alloc&) {
        std::cerr << "ddhost: out of memory\n";  // a literal: writing it allocates nothing
        return kFailed;
    }
    // Output still buffered fails only here: a full disk, a reader that went away.
    if (!std::cout.flush()) {
        std::cerr << "ddhost: the output could not be written\n";
        return kFailed;
    }
    return code;
}

link::MasterOptions LinkOptions::Master() const {
    link::MasterOptions options;
    options.timeout = std::chrono::milliseconds(timeoutMs);
    options.retries = retries;
    // Re-sends are told on stderr, with RetryLines told whether stderr is a terminal so it can
    // choose how to show them.
    options.retrying = RetryLines(std::cerr, ::isatty(STDERR_FILENO) == 1);
    return options;
}

void AddLinkOptions(CLI::App& command, LinkOptions& options) {
    // The range checks refuse a timeout outside 1 ms to 600000 ms (ten minutes) and more than 20
    // re-sends before the subcommand ever runs.
    command.add_option("--timeout", options.timeoutMs, "milliseconds to wait for each reply")
        ->check(CLI::Range(1, 600000));
    command.add_option("--retries", options.retries, "re-sends after no or an unreadable answer")
        ->check(CLI::Range(0, 20));
}

std::unique_ptr<link::Channel> OpenChannelOrSay(const std::string& address,
                                                std::chrono::milliseconds timeout) {
    try {
        return device_service::OpenChannel(address, timeout);
    } catch (const link::LinkError& error) {
        // The address is put in front only when the error text does not already contain it, so it
        // appears once: for address A and the error text "no reply" the line is "ddhost: A: no
        // reply".
        const std::string what = error.what();
        std::cerr << "ddhost: "
                  << ShownLine(what.find(address) != std::string::npos ? what : address + ": " + what)
                  << '\n';
        return nullptr;
    }
}

}  // namespace veltra::ddhost
