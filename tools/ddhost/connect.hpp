// ddhost connect: a session with a Veltra 50 on a wire (or simulated in this
// process): identify it, upload its values, write what --write asks for, and
// describe the device as read.
//
//   ddhost connect ADDRESS [--tag T] [--polling-address N] [--json] [--write VAR=X]...
//                  [--save [--name N]] [--store PATH] [--timeout MS] [--retries N]
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "device_service/connection.hpp"
#include "device_service/download.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"

namespace veltra::ddhost {

struct ConnectCall {
    device_service::Identification identification;
    bool asJson = false;
    std::vector<std::string> writes;  // VAR=X, in order
    link::MasterOptions master;
    bool progressBar = false;  // redrawn on stderr
    // Where a download notes a device it opened: one left open is reported on
    // |err|. None: not looked for.
    const device_service::AccessBackups* backups = nullptr;
    // The configuration store: every write goes into its audit trail (the
    // store opened at the first write), and with |save| the upload is kept
    // there. None: neither (a test's own device).
    struct Keeping {
        std::optional<std::string> path;  // none: the user's store
        bool save = false;
        std::string name;
    };
    std::optional<Keeping> store;
};

// The whole exchange over an open channel; the result on |out|, a failure as
// one line on |err|. A Refusal for a malformed or invalid --write (nothing is
// written then). After writes the device is read again, and the description
// is of what it holds then. A write the device refuses or leaves unanswered
// ends the writes with exit code 1: people get the one line; --json gets the
// document all the same, the failure last in "writes".
int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err);

Subcommand AddConnect(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
