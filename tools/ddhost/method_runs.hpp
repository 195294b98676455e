// ddhost run: one method of the description run by the reference host against
// the simulated Veltra 50, prompts answered from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "values.hpp"

namespace veltra::ddhost {

struct RunCall {
    std::string method;
    std::vector<Assignment> values;       // set in the host's store and the device's alike
    std::vector<host::Variant> answers;   // the value prompts' answers, in order
    std::optional<std::int32_t> abortAt;  // the abort check that finds the run aborted
};

enum class RunOutput { People, Json, Trace };

// Runs the method and prints what it did. An unknown method, or a prompt left
// without an answer: a Refusal. A host failure: one line, exit code 1.
int RunMethod(const RunCall& call, RunOutput output, const std::string& lang);

Subcommand AddRun(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
