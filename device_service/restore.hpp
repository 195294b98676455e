// A whole configuration written to a device the way a download writes it:
// inside the download bracket, every value checked against the type the
// description computes for the configuration's values before the first
// write, nothing written when any value fails, each write read back, the
// post-edit actions run.
//
//   auto plan = PlanRestore(device, values, {});      // after an upload of the device
//   if (dryRun) show(plan.writes); else Restore(device, master, plan, call);
#pragma once

#include <map>
#include <string>
#include <vector>

#include "device_service/device.hpp"
#include "device_service/download.hpp"
#include "host/variant.hpp"
#include "link/master.hpp"

namespace veltra::device_service {

struct RestoreOptions {
    bool pollingAddress = false;  // write the polling address too (a device keeps its own otherwise)
    std::string lang = "en";
};

struct RestorePlan {
    struct Write {
        std::string variable;
        host::Variant value;   // the configuration's
        host::Variant before;  // the device's, as uploaded
    };
    struct Skip {
        std::string variable;
        std::string why;  // "the device's own identity", "read-only", "not valid now", "already so", ...
    };
    std::vector<Write> writes;  // in the order they are written
    std::vector<Skip> skipped;  // in registration order
};

// Which of the values to write to the device |device| holds now (uploaded),
// and in what order. Each value is checked against the type the description
// computes with the configuration's values in effect and the device open at
// customer access (as the bracket opens it with its private code); a Refusal
// naming every value that fails (each on a line of its own after the first)
// when any does: nothing is to be written. The host's values are as before
// afterwards.
//
// Never written: the device's own identity (command 0's, device_id, the final
// assembly number, ...), its polling address unless asked, what opens and
// locks it (the access codes entered and sent, the state of access, the
// bracket's backups; the private code is configuration and is written),
// values kept in the host only or measured by the device, variables read-only
// or not valid with the configuration's values, those no command writes, and
// values the device already holds in the same unit ("already so").
//
// Order: enumerations first (units, assignments, modes: what decides which
// variables are valid, their units and limits, and what the device converts
// when it changes), then the other values; each in registration order.
RestorePlan PlanRestore(Device& device, const std::map<std::string, host::Variant>& values,
                        const RestoreOptions& options);

// The plan's writes, as Download writes them, told to the device's journal as
// "restore" (|call|'s variables, values and how are the plan's; its stop,
// identity, backups, runMethod and itemDone are used). After each value
// written, the actions the description runs after an edit of it run too
// (with |runMethod|, else unattended).
DownloadResult Restore(Device& device, link::Master& master, const RestorePlan& plan, DownloadCall call);

}  // namespace veltra::device_service
