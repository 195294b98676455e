// ddhost run: one method of the description run by the reference host against
// the simulated Veltra 50, or a Veltra 50 on a wire (--device ADDRESS), prompts
// answered from the command line.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"
#include "refhost/codec.hpp"
#include "store_option.hpp"

namespace veltra::ddhost {

struct RunCall {
    std::string method;
    std::vector<refhost::Assignment> values;  // set in the host's store and the device's alike
    std::vector<host::Variant> answers;       // the value prompts' answers, in order
    std::optional<std::int32_t> abortAt;      // the abort check that finds the run aborted
    link::MasterOptions master;               // with a device channel
    // With a device channel: told of every write the run makes (the audit trail).
    AuditOnWrite* journal = nullptr;
};

enum class RunOutput { People, Json, Trace };

// Runs the method and prints what it did on |out|. Without a device channel
// the run talks to a simulated Veltra 50 that starts from the host's values;
// with one, to the Veltra 50 identified on it (polling address 0). An unknown
// method, an answer its prompt's variable cannot take (checked as the session
// checks a typed one), a prompt left without an answer, or an answer left over
// by a run that was not aborted: a Refusal. A host failure, no Veltra 50 on
// the channel, or a channel that fails: one line, exit code 1. A command the
// device refused (a response code its list gives as an error) or left
// unanswered fails the run: the transcript ends "failed: ...", one line on
// stderr, exit code 1. A run aborted as --abort-at asked: kAborted.
int RunMethod(const RunCall& call, RunOutput output, const std::string& lang,
              link::Channel* channel = nullptr, std::ostream& out = std::cout);

Subcommand AddRun(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
