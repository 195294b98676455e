// ddhost frame and ddhost decode: the request data field of a command from the
// current values, and the values a reply data field assigns, through the
// reference host's codec.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "refhost/codec.hpp"

namespace veltra::ddhost {

struct FrameCall {
    std::string command;  // a command's name, or its number in decimal
    std::optional<std::int32_t> transaction;
    std::vector<refhost::Assignment> values;
};

// Prints the request data field as lower-case hex without blanks. A command or
// transaction that does not exist: a Refusal. A value its field
// cannot carry: one line on stderr naming the offset, exit code 1.
int PrintRequest(const FrameCall& call);

// Prints the values a reply data field assigns, in wire order; with asJson
// {"assigned": {...}}. Malformed hex: a Refusal. A reply the
// codec refuses: exit code 1 and, with asJson, {"error": ..., "offset": n}.
int PrintReply(const FrameCall& call, const std::string& hex, bool asJson);

// The two subcommands, for main.
Subcommand AddFrame(CLI::App& app);
Subcommand AddDecode(CLI::App& app);

}  // namespace veltra::ddhost
