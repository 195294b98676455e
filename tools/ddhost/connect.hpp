// ddhost connect: a session with a Veltra 50 on a wire (or simulated in this
// process): identify it, upload its values, write what --write asks for, and
// describe the device as read.
//
//   ddhost connect ADDRESS [--tag T] [--polling-address N] [--json] [--write VAR=X]...
//                  [--timeout MS] [--retries N]
//
// The parts ddhost run --device shares are here too: the channel an address
// opens and the identification that refuses another device.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "carrying.hpp"
#include "command_line.hpp"
#include "download.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"

namespace veltra::ddhost {

// The way to a device: a channel opened for an address. sim: is a simulated
// Veltra 50 in this process, starting from the device profile.
// A Refusal for an address ParseAddress does not read; LinkError when the
// channel cannot be opened.
std::unique_ptr<link::Channel> OpenChannel(const std::string& address, std::chrono::milliseconds timeout);

// How to find the device on the channel.
struct Identification {
    std::optional<std::string> tag;   // command 11 at the broadcast address
    std::uint8_t pollingAddress = 0;  // else command 0 at this address
};

// Identifies the device and checks it is the device this description is for
// (the profile's manufacturer_id and device_type). DeviceProblem otherwise.
link::Identity IdentifyVeltra(link::Master& master, const link::Channel& channel, const Identification& how);

// The channel for the address; nothing after one line on stderr (the address
// named once) when it cannot be opened. A Refusal for an address ParseAddress
// does not read.
std::unique_ptr<link::Channel> OpenChannelOrSay(const std::string& address, std::chrono::milliseconds timeout);

// A failed channel's error as a line says it, the channel named once.
std::string LinkProblem(const link::Channel& channel, const link::LinkError& error);

// Master options from --timeout and --retries (a Refusal for values out of range).
link::MasterOptions MasterOptionsFrom(std::int64_t timeoutMs, int retries);

// --timeout MS and --retries N, on a subcommand that talks to a device.
void AddLinkOptions(CLI::App& command, std::int64_t& timeoutMs, int& retries);

struct ConnectCall {
    Identification identification;
    bool asJson = false;
    std::vector<std::string> writes;  // VAR=X, in order
    link::MasterOptions master;
    bool progressBar = false;  // redrawn on stderr
    // Where a download notes a device it opened: one left open is reported on
    // |err|. None: not looked for.
    const AccessBackups* backups = nullptr;
};

// The whole session over an open channel; the result on |out|, a failure as
// one line on |err|. A Refusal for a malformed or invalid --write (nothing is
// written then).
int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err);

Subcommand AddConnect(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
