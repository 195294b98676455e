// A download: values written to the device between the two methods that open
// it for the download and lock it again as it was found
// (__ZEMO__pre_download, __ZEMO__post_download). The device's `download`
// uses it; so can anything else that writes a whole configuration.
//
//   AccessBackups backups("/home/me/.local/state/ddhost");
//   const auto done = Download(device, master, {.variables = names, .identity = &identity,
//                                               .backups = &backups, .stop = [&] { return note.Stop(); }});
//
// Stopping: |stop| is asked before each write (a write and its read back are
// one step, and so is each bracket method). Once it says yes no further value
// is sent, and the closing method runs all the same: a download cut short
// leaves the device as it found it, and says what reached the device and what
// did not. What the device's journal throws (it cannot keep a record) stops
// it the same way; the closing method then runs untold, and the error passes
// on to the caller.
//
// Where nothing can run (the process killed, the power gone) the device stays
// open. So while the bracket is open the state of access found before it is
// kept on disk for the device (AccessBackups); the next connection finds it
// (FindLeftOpen) and can lock the device again (LockAgain).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/device.hpp"
#include "link/master.hpp"

namespace veltra::device_service {

// Per device (manufacturer, type, id), the state of access a download found
// before it opened the device; a file each in one directory, kept only while
// that download's bracket is open.
class AccessBackups {
public:
    explicit AccessBackups(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // $XDG_STATE_HOME/ddhost, else ~/.local/state/ddhost; none without either,
    // and none for a device simulated in this process (nothing of it outlives
    // the process).
    static std::optional<AccessBackups> ForUser(const std::string& address);

    struct Entry {
        std::optional<int> stateBefore;  // none: the download ended before it read it
    };
    std::optional<Entry> Find(const link::Identity& device) const;
    // Written whole or not at all; false when it could not be written.
    bool Keep(const link::Identity& device, const Entry& entry) const;
    void Drop(const link::Identity& device) const;

private:
    std::filesystem::path PathOf(const link::Identity& device) const;

    std::filesystem::path directory_;
};

struct DownloadItem {
    enum class Outcome {
        Written,      // sent, accepted, read back
        Refused,      // sent; the device answered with a response code
        Failed,       // sent; the device refused it, or no readable answer came
        NotSendable,  // not sent: no command carries the value now, or it does not fit
        NotSent,      // not sent: the download was stopped, or the device not opened, before it
    };
    std::string variable;
    host::Variant value;
    Outcome outcome = Outcome::NotSent;
    std::string why;                // not written: one line
    std::optional<WriteDone> done;  // answered writes
    // Written: sent along with this variable, whose command carries both.
    std::string carriedBy;
};

struct DownloadCall {
    std::vector<std::string>
        variables;  // their values are the host's stored values, unless |values| has them
    // The value each of these variables is written with, stored just before
    // its write: a unit written earlier in the download has the device convert
    // the values in it, and the host reads them back so.
    const std::map<std::string, host::Variant>* values = nullptr;
    std::string lang = "en";
    std::string how = "download";              // as the device's journal is told the writes
    const link::Identity* identity = nullptr;  // with |backups|: where the bracket is noted
    const AccessBackups* backups = nullptr;
    // Whether to stop before the next step.
    std::function<bool()> stop;
    // Runs one of the two bracket methods; true when it ran to its end. By
    // default the method runs with nobody at its prompts (RunUnattended).
    std::function<bool(const std::string& method)> runMethod;
    // After each item, as it happens.
    std::function<void(const DownloadItem&)> itemDone;
};

struct DownloadResult {
    bool opened = false;              // __ZEMO__pre_download ran to its end
    bool stopped = false;             // |stop| said yes before every item was tried
    bool closed = false;              // __ZEMO__post_download ran to its end
    std::optional<int> stateAfter;    // the device's state of access, read after the closing method
    std::vector<DownloadItem> items;  // every variable asked for, in order
    std::size_t Count(DownloadItem::Outcome outcome) const;
};

DownloadResult Download(Device& device, link::Master& master, const DownloadCall& call);

// Runs the method with no one at its prompts (a prompt aborts it); true when
// it ran to its end without an abort or a failure.
bool RunUnattended(Device& device, link::Master& master, const std::string& method);

// "LOCKED", "ACCESS CUSTOMER", ...: the entry text of a state of access.
std::string StateOfAccessText(Device& device, int state, const std::string& lang);

// A device a download left open: noted in |backups|, and now at a higher state
// of access than it was found at (a state not known counts as locked).
struct LeftOpen {
    int stateNow = 0;
    std::optional<int> stateBefore;
};

// Reads the device's state of access when |backups| has a note for it: a note
// the device no longer needs (found locked, or no higher than before) is
// dropped. DeviceProblem or link::LinkError when it cannot be read.
std::optional<LeftOpen> FindLeftOpen(Device& device, link::Master& master, const AccessBackups& backups,
                                     const link::Identity& identity, const std::string& lang);

// Runs __ZEMO__post_download for the state found before (locked when not
// known) with |runMethod| (RunUnattended when empty), reads the state of
// access back and drops the note once it is no higher than that. The state
// read back.
int LockAgain(Device& device, link::Master& master, const AccessBackups& backups,
              const link::Identity& identity, const LeftOpen& found, const std::string& lang,
              const std::function<bool(const std::string&)>& runMethod = {});

// One line for the person: the state found, who left it so, what locks it.
std::string LeftOpenText(Device& device, const LeftOpen& found, const std::string& lang);

}  // namespace veltra::device_service
