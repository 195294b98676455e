// ddhost serve: the simulated Veltra 50 behind a HART-IP server, or on a
// pseudo-terminal as if on a serial line, until SIGINT or SIGTERM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "refhost/codec.hpp"

namespace veltra::ddhost {

struct ServeCall {
    std::uint16_t port;  // 0: a free one
    std::string bindAddress;
    std::size_t maxSessions;
    bool pseudoTerminal = false;              // on a pseudo-terminal instead of HART-IP
    std::vector<refhost::Assignment> values;  // the device's parameter store, over the profile
};

// Prints "serving the simulated Veltra 50 on hart-ip://ADDRESS:PORT (TCP and
// UDP)" with the port bound (or "... on serial:/dev/pts/N (a pseudo-terminal)"),
// then serves until SIGINT or SIGTERM: exit code 0.
// A bind address that is no numeric address: a Refusal. One that cannot be
// bound (the port in use): one line on stderr, exit code 1.
int Serve(const ServeCall& call);

// The subcommand, for main.
Subcommand AddServe(CLI::App& app);

}  // namespace veltra::ddhost
