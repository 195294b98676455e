/*
 * Downloads a list of variables to the device. It runs the opening method, writes each variable on
 * its write carrier (skipping those an earlier write's request already sent), runs the closing
 * method, and reads the state of access. A per-device note on disk records the state of access
 * found before the download. It is written before opening, rewritten after opening with the backup
 * variable's value, and dropped once the device reads back at or below that state. FindLeftOpen
 * and LockAgain use the same note on a later connection to detect a device left open and close it
 * again.
 */
#include "device_service/download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <system_error>

#include "device_service/methods.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "link/address.hpp"
#include "refhost/codec.hpp"
#include "refhost/method_run.hpp"
#include "refhost/recorder.hpp"

namespace veltra::device_service {
namespace {

// The device's state-of-access variable, and the backup variable the closing method restores from.
constexpr std::string_view kStateOfAccess = "HMISTATELOCKING";
constexpr std::string_view kStateBackup = "HMISTATELOCKING_Backup";
// The methods run before and after the writes.
constexpr std::string_view kOpen = "__ZEMO__pre_download";
constexpr std::string_view kClose = "__ZEMO__post_download";

// What a note holds: the state of access found before, or "unknown".
constexpr std::string_view kNoteHead = "state of access before the download: ";

// The device's state of access, read from it now.
int ReadStateOfAccess(Device& device, link::Master& master, const std::string& lang) {
    const auto carrier = CarrierFor(device, std::string(kStateOfAccess), kReadOperation);
    if (!carrier) throw DeviceProblem("no command of the device reads its state of access");
    Transact(device, master, *carrier, lang, "read the device's state of access");
    const auto state = device.host().StoredValue(kStateOfAccess);
    // A non-numeric stored value reads as 0.
    return state.isNumeric() ? static_cast<int>(state.toDouble()) : 0;
}

bool RunMethod(Device& device, link::Master& master, const std::function<bool(const std::string&)>& run,
               std::string_view method) {
    // With no run callback, the method runs unattended on the master's link.
    return run ? run(std::string(method)) : RunUnattended(device, master, std::string(method));
}

// The variables a write's request sends besides |variable|.
std::vector<std::string> SentAlong(Device& device, const Carrier& write, const std::string& variable) {
    refhost::Codec codec(device.host(), device.model());
    // The scope sets the carrier's index variable so Describe sees the addressed parameter's
    // fields, and puts the previous value back when the function returns.
    CarrierScope scope(device.host(), write);
    std::vector<std::string> along;
    for (const auto& field : codec.Describe(write.command, write.transaction).request.fields) {
        if (field.encoding != refhost::Encoding::Constant && field.variable != variable)
            along.push_back(field.variable);
    }
    return along;
}

// |along|: the variables the request sent too, when it was accepted.
DownloadItem WriteOne(Device& device, link::Master& master, const std::string& variable,
                      const std::string& lang, std::string_view how, std::vector<std::string>& along) {
    // The value sent is whatever the store holds now; Download puts any given value in first.
    DownloadItem item{.variable = variable, .value = device.host().StoredValue(variable)};
    const auto write = CarrierFor(device, variable, kWriteOperation);
    // Having no write carrier makes the item NotSendable with that reason; ValueProblem leaves the
    // store as it was.
    const auto unfit = write ? ValueProblem(device, variable, item.value, *write)
                             : std::optional<std::string>("no command of the device writes it now");
    if (unfit) {
        item.outcome = DownloadItem::Outcome::NotSendable;
        item.why = *unfit;
        return item;
    }
    try {
        item.done =
            WriteVariable(device, master, variable, item.value, *write,
                          CarrierFor(device, variable, kReadOperation), lang, "write " + variable, how);
        // A non-zero code returned with a reply counts as Refused. A code with no data makes
        // Transact throw DeviceProblem, and that lands below as Failed.
        item.outcome =
            item.done->responseCode == 0 ? DownloadItem::Outcome::Written : DownloadItem::Outcome::Refused;
        // Only an accepted write marks other variables as carried, so after a refusal they are
        // still written on their own.
        if (item.outcome == DownloadItem::Outcome::Written) along = SentAlong(device, *write, variable);
        if (item.done->responseCode != 0) {
            // For example, "response code 7: " followed by the code's text when the command's list
            // has one.
            item.why = "response code " + std::to_string(item.done->responseCode) +
                       (item.done->responseText.empty() ? "" : ": " + item.done->responseText);
        }
    } catch (const DeviceProblem& problem) {
        item.outcome = DownloadItem::Outcome::Failed;
        item.why = problem.what();
    } catch (const link::LinkError& error) {
        item.outcome = DownloadItem::Outcome::Failed;
        item.why = error.what();
    }
    return item;
}

}  // namespace

// ---- the notes on disk ------------------------------------------------------------------------

std::optional<AccessBackups> AccessBackups::ForUser(const std::string& address) {
    try {
        // Simulated and unreadable addresses get no notes.
        if (link::ParseAddress(address).kind == link::AddressKind::Simulated) return std::nullopt;
    } catch (const link::AddressError&) {
        return std::nullopt;
    }
    // Only absolute directories are used; a relative or empty value falls through to the next
    // choice.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return AccessBackups(std::filesystem::path(state) / "ddhost");
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return AccessBackups(std::filesystem::path(home) / ".local" / "state" / "ddhost");
    return std::nullopt;
}

std::filesystem::path AccessBackups::PathOf(const link::Identity& device) const {
    // The name holds the identity's hex digits without the prefix, e.g. manufacturer 0x26, type
    // 0x10, id 0x123456 gives "download-open-26-10-123456".
    return directory_ /
           ("download-open-" + HexNumber(device.manufacturerId, 2).substr(2) + "-" +
            HexNumber(device.deviceType, 2).substr(2) + "-" + HexNumber(device.deviceId, 6).substr(2));
}

std::optional<AccessBackups::Entry> AccessBackups::Find(const link::Identity& device) const {
    std::ifstream file(PathOf(device));
    std::string line;
    // A missing file or empty file gives no entry. A first line without kNoteHead gives an entry
    // whose earlier state is unknown.
    if (!file || !std::getline(file, line)) return std::nullopt;
    Entry entry;
    if (line.starts_with(kNoteHead))
        entry.stateBefore = IntText(std::string_view(line).substr(kNoteHead.size()));
    return entry;
}

bool AccessBackups::Keep(const link::Identity& device, const Entry& entry) const {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) return false;
    // Only the user reads what state their devices were left in.
    ::chmod(directory_.c_str(), S_IRWXU);
    const auto path = PathOf(device);
    // The text goes to a ".new" file first and is renamed over the note only when fully written.
    const auto partial = path.string() + ".new";
    const std::string text =
        std::string(kNoteHead) +
        (entry.stateBefore ? std::to_string(*entry.stateBefore) : std::string("unknown")) + "\n";
    const int fd =
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // A short write counts as a failure and removes the partial file.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A note is replaced whole: a process killed while writing leaves the old one.
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

void AccessBackups::Drop(const link::Identity& device) const {
    std::error_code ignored;
    // Errors are ignored, so dropping a note that does not exist is not an error.
    std::filesystem::remove(PathOf(device), ignored);
}

// ---- the download ---------------------------------------------------------------------------

std::size_t DownloadResult::Count(DownloadItem::Outcome outcome) const {
    return static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [&](const DownloadItem& item) { return item.outcome == outcome; }));
}

DownloadResult Download(Device& device, link::Master& master, const DownloadCall& call) {
    DownloadResult result;
    // Notes are kept only when both a place for them and the device's identity are given.
    const bool noted = call.backups && call.identity;
    auto stop = [&] { return call.stop && call.stop(); };
    // Noted before the device is opened: a kill during the opening leaves a note.
    if (noted) call.backups->Keep(*call.identity, {});
    result.opened = RunMethod(device, master, call.runMethod, kOpen);
    // When opening fails, every variable is reported NotSent with its stored value, and the
    // closing method is not run.
    if (!result.opened) {
        // Not opened as far as the run knows; the note stays for a device found open later.
        for (const auto& variable : call.variables) {
            result.items.push_back({.variable = variable,
                                    .value = device.host().StoredValue(variable),
                                    .outcome = DownloadItem::Outcome::NotSent,
                                    .why = "the device was not opened for the download"});
        }
        return result;
    }
    if (noted) {
        // After opening, the backup variable holds the state the note records; a non-numeric value
        // leaves the "unknown" note.
        const auto before = device.host().StoredValue(kStateBackup);
        if (before.isNumeric()) call.backups->Keep(*call.identity, {static_cast<int>(before.toDouble())});
    }
    // Values an earlier write's command carried with its own (command 18: tag,
    // descriptor and date), by the variable whose write carried them.
    std::map<std::string, std::string, std::less<>> carried;
    // What the device's journal (or |itemDone|) threw: nothing more is sent,
    // the device is locked again, and it passes on.
    std::exception_ptr broken;
    for (const auto& variable : call.variables) {
        DownloadItem item;
        // A carried variable is reported Written without a frame of its own; carriedBy names the
        // variable whose write sent it.
        if (const auto by = carried.find(variable); by != carried.end()) {
            item = {.variable = variable,
                    .value = device.host().StoredValue(variable),
                    .outcome = DownloadItem::Outcome::Written,
                    .carriedBy = by->second};
        } else if (broken || result.stopped || stop()) {
            result.stopped = true;
            item = {.variable = variable,
                    .value = device.host().StoredValue(variable),
                    .outcome = DownloadItem::Outcome::NotSent,
                    .why = "the download was stopped before it"};
        } else {
            std::vector<std::string> along;
            // A given value replaces the stored one only for the variable about to be written.
            if (call.values) {
                if (const auto value = call.values->find(variable); value != call.values->end())
                    device.host().SetValue(variable, value->second);
            }
            try {
                item = WriteOne(device, master, variable, call.lang, call.how, along);
            } catch (const std::exception& error) {
                broken = std::current_exception();
                // Before its frame or after its answer: what the device holds is not known.
                item = {.variable = variable,
                        .value = device.host().StoredValue(variable),
                        .outcome = DownloadItem::Outcome::Failed,
                        .why = std::string("the write journal failed: ") + error.what()};
            }
            // Only variables in the download list are recorded. emplace keeps the first writer
            // when two writes carry the same variable.
            for (const auto& other : along) {
                if (std::find(call.variables.begin(), call.variables.end(), other) != call.variables.end())
                    carried.emplace(other, variable);
            }
        }
        try {
            if (call.itemDone) call.itemDone(item);
        } catch (...) {
            // An itemDone failure also stops the download, but the first failure recorded is the
            // one rethrown.
            if (!broken) broken = std::current_exception();
        }
        result.items.push_back(std::move(item));
    }
    if (broken) {
        // A journal that cannot keep records would keep the device open: the
        // closing method's writes go untold.
        WriteJournal* const journal = device.journal();
        // The journal is detached while the closing method runs and reattached on both paths
        // before the first failure is rethrown; result is not returned then.
        device.SetJournal(nullptr);
        try {
            result.closed = RunMethod(device, master, call.runMethod, kClose);
        } catch (...) {
            device.SetJournal(journal);
            throw;
        }
        device.SetJournal(journal);
        std::rethrow_exception(broken);
    }
    result.closed = RunMethod(device, master, call.runMethod, kClose);
    try {
        // A failed read leaves stateAfter empty, so the note stays.
        result.stateAfter = ReadStateOfAccess(device, master, call.lang);
    } catch (const DeviceProblem&) {
    } catch (const link::LinkError&) {
    }
    // The note goes once the device says it is back where it was.
    if (noted && result.closed && result.stateAfter) {
        const auto before = call.backups->Find(*call.identity);
        // An unknown earlier state counts as 0. For example, after 0 the note goes, while after 2
        // against a noted 1 it stays.
        if (!before || *result.stateAfter <= before->stateBefore.value_or(0))
            call.backups->Drop(*call.identity);
    }
    return result;
}

bool RunUnattended(Device& device, link::Master& master, const std::string& method) {
    // This calls the method-run overload, not the local helper, and reports whether the run
    // completed.
    return RunMethod(device, {.method = method, .device = master.Link()}).Completed();
}

std::string StateOfAccessText(Device& device, int state, const std::string& lang) {
    // The state's enumeration description in the asked language is used; without a match the text
    // is "state of access 3" for state 3.
    if (const auto* type = ComputedType(device, std::string(kStateOfAccess))) {
        for (const auto& [value, entry] : type->enumValues) {
            auto own = refhost::OwnOf<refhost::EnumValue>(entry);
            if (value == state && own)
                return std::string(PickLanguage(own->state().description.value_or(""), lang));
        }
    }
    return "state of access " + std::to_string(state);
}

// ---- a device left open -----------------------------------------------------------------------

std::optional<LeftOpen> FindLeftOpen(Device& device, link::Master& master, const AccessBackups& backups,
                                     const link::Identity& identity, const std::string& lang) {
    const auto note = backups.Find(identity);
    if (!note) return std::nullopt;
    // A failed read throws out of here and leaves the note in place.
    const LeftOpen found{.stateNow = ReadStateOfAccess(device, master, lang),
                         .stateBefore = note->stateBefore};
    // For example, now 1 with an unknown earlier state is above 0, so the device is reported open;
    // now 0 drops the note.
    if (found.stateNow <= found.stateBefore.value_or(0)) {
        backups.Drop(identity);
        return std::nullopt;
    }
    return found;
}

int LockAgain(Device& device, link::Master& master, const AccessBackups& backups,
              const link::Identity& identity, const LeftOpen& found, const std::string& lang,
              const std::function<bool(const std::string&)>& runMethod) {
    // The closing method restores what its backup says was found.
    device.host().SetValue(std::string(kStateBackup),
                           host::Variant::I2(static_cast<std::int16_t>(found.stateBefore.value_or(0))));
    RunMethod(device, master, runMethod, kClose);
    const int now = ReadStateOfAccess(device, master, lang);
    // The note stays while the device still reads above the earlier state, so the next connection
    // finds it again.
    if (now <= found.stateBefore.value_or(0)) backups.Drop(identity);
    return now;
}

std::string LeftOpenText(Device& device, const LeftOpen& found, const std::string& lang) {
    // The message reads like "the device is at <state>: a download did not end and left it so (it
    // found the device at <state>)".
    return "the device is at " + StateOfAccessText(device, found.stateNow, lang) +
           ": a download did not end and left it so (" +
           (found.stateBefore
                ? "it found the device at " + StateOfAccessText(device, *found.stateBefore, lang)
                : std::string("the state it found is not known")) +
           ")";
}

}  // namespace veltra::device_service
