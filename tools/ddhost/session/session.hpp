// ddhost session: the device as a person works with it in a terminal, like a
// handheld communicator or a device manager: the menu tree from root_menu (or
// offline_root_menu), each entry with its value, unit and enumeration text and
// marked read-only or invalid, shown again when a command changed it; variables edited
// with their choices and limits shown, checked before anything is sent, their
// pre- and post-edit actions run; any method run with its prompts answered
// here; upload and download; the device's status; configurations kept in
// the configuration store, and every write kept in its audit trail.
//
//   ddhost session [ADDRESS | --device ADDRESS] [--offline] [--lang L] [--plain] [--verbose]
//                  [--store PATH] [--save [--name N]]
//   ddhost session --offline --config FILE|ID [--store PATH]
//
// Online, an edit is sent with the command that carries it and read back.
// Offline (--offline) the offline menus are shown, nothing is read at the
// start and edits are kept until `download` writes them. Without --device
// the device is a simulated Veltra 50 in this process. With --config there is
// no device: the offline menus show a stored configuration, and `save` keeps
// the edits, into the store as a new configuration or back into its file.
//
// On a terminal lines are edited with libedit (a history of the command
// lines, Tab completes command words and names); an access code asked for is
// read with the echo off. Otherwise lines are read plainly from stdin and each
// is echoed after its prompt, so a script's transcript reads like the screen.
// The access codes are shown as **** wherever the session prints them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "device_service/download.hpp"
#include "link/master.hpp"
#include "store/store.hpp"
#include "tools/ddhost/command_line.hpp"
#include "tools/ddhost/session/line_input.hpp"
#include "tools/ddhost/store_option.hpp"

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
    // Every write to the device goes into this audit trail, told the device
    // once it is identified; none: writes are not recorded.
    AuditOnWrite* audit = nullptr;
    // The configuration store `save` keeps configurations in (--store); none:
    // the user's own. Opened at the first save.
    std::optional<std::string> store;
    // The values the upload at the start read are stored at once, under this
    // name ("": an automatic snapshot); none: not (--save, --name).
    std::optional<std::string> saveAtStart;
};

// A configuration a session edits without a device (FindConfiguration finds
// it): `save` writes it back to its file, or keeps it in the store as a new one.
using OfflineConfiguration = NamedConfiguration;

// Runs a session with the Veltra 50 on the channel (polling address 0), lines
// from |in|, until `quit` or the end of input. Exit code 0, or 1 when the
// device cannot be reached or identified at the start, when the link was lost
// and not restored by the end, when SIGINT or SIGTERM ended the session, or
// when the configuration saveAtStart asked for could not be stored (and no
// `save` stored one later).
//
// The device gets options.audit as its write journal: a write the audit trail
// cannot keep is not sent, said in one line as a failed write is.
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

// A session over |configuration| with no device: the offline menus over its
// values (at service access: no device guards a stored configuration), edits
// kept until `save` stores them: into the store as a new configuration of
// origin offline, with the same name and device, or back into its file.
// Methods that talk to the device fail; upload, download and connect say there
// is none. Exit code 0, or 1 when SIGINT or SIGTERM ended the session.
int RunSession(const SessionOptions& options, OfflineConfiguration configuration, LineInput& in,
               std::ostream& out, std::ostream& err);

Subcommand AddSession(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
