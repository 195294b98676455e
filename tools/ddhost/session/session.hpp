// ddhost session: the device as a person works with it in a terminal, like a
// handheld communicator or a device manager: the menu tree from root_menu (or
// offline_root_menu), each entry with its value, unit and enumeration text and
// marked read-only or invalid, shown again when a command changed it; variables edited
// with their choices and limits shown, checked before anything is sent, their
// pre- and post-edit actions run; any method run with its prompts answered
// here; upload and download; the device's status.
//
//   ddhost session [ADDRESS | --device ADDRESS] [--offline] [--lang L] [--plain] [--verbose]
//
// Online, an edit is sent with the command that carries it and read back.
// Offline (--offline) the offline menus are shown, nothing is read at the
// start and edits are kept until `download` writes them. Without --device
// the device is a simulated Veltra 50 in this process.
//
// On a terminal lines are edited with libedit (a history of the command
// lines, Tab completes command words and names); an access code asked for is
// read with the echo off. Otherwise lines are read plainly from stdin and each
// is echoed after its prompt, so a script's transcript reads like the screen.
// The access codes are shown as **** wherever the session prints them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "device_service/download.hpp"
#include "link/master.hpp"
#include "tools/ddhost/command_line.hpp"
#include "tools/ddhost/session/line_input.hpp"

namespace veltra::ddhost {

struct SessionOptions {
    bool offline = false;
    std::string lang = "en";
    link::MasterOptions master;
    // Where a download notes the device's state of access while it is open,
    // and where the start of the session looks for a device left open; none:
    // nothing is noted or looked for.
    const device_service::AccessBackups* backups = nullptr;
    // Opens the channel to the device's address again after the link was lost;
    // none: the channel the session was given is tried again.
    std::function<std::unique_ptr<link::Channel>()> reopen;
    // What a method saved is listed whole, the methods' own index and status
    // variables too.
    bool verbose = false;
};

// Runs a session with the Veltra 50 on the channel (polling address 0), lines
// from |in|, until `quit` or the end of input. Exit code 0, or 1 when the
// device cannot be reached or identified at the start, when the link was lost
// and not restored by the end, or when SIGINT or SIGTERM ended the session.
//
// A lost link is shown in the header; the session keeps its values and its
// place, and the next command that needs the device (or `connect`) opens the
// channel again and identifies the device: another device there is refused.
//
// Signals: SIGTERM, and SIGINT but at a terminal's prompt, end the session
// once the work in hand is done; a download stops before its next write and
// locks the device again first. At a terminal's prompt Ctrl-C drops the line
// typed, and at a method's prompt it aborts the method. A second SIGINT or
// SIGTERM while the first is dealt with ends the process at once.
int RunSession(const SessionOptions& options, link::Channel& channel, LineInput& in, std::ostream& out,
               std::ostream& err);

Subcommand AddSession(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
