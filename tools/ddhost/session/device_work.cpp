/*
 * Does the session's work on the device over master_ and channel_. Connect identifies the Veltra
 * 50, sets up the audit, uploads unless offline (saving at once if asked), recomputes, and offers
 * to lock again a device an earlier download left open. When the link is lost, linkLost_ is set
 * and Reconnect builds a new master, and a new channel when options_.reopen is given, accepting
 * only the same device id. Download sends the variables edited offline through
 * device_service::Download, removing each written one from pending_ as it goes, and its result
 * tells the command loop whether to go on. Upload replaces any pending edits with the device's
 * values.
 */
#include <unistd.h>

#include "device_service/carrying.hpp"
#include "device_service/connection.hpp"
#include "device_service/refusal.hpp"
#include "device_service/status.hpp"
#include "device_service/upload.hpp"
#include "device_service/values.hpp"
#include "refhost/upload.hpp"
#include "tools/ddhost/progress_bar.hpp"
#include "tools/ddhost/session/terminal_session.hpp"
#include "tools/ddhost/store_option.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;


void TerminalSession::Audit() {
    if (!options_.audit) return;
    // The trail is told the device each time, so after a reconnect it names the current identity;
    // the journal is made and given to the device only once.
    options_.audit->SetDevice(KeyOf(identity_));
    if (journal_) return;
    journal_ = std::make_unique<TrailKept>(*options_.audit);
    device_.SetJournal(journal_.get());
}

bool TerminalSession::Connect() {
    try {
        // identity_ changes only once identification has succeeded.
        const auto identity = IdentifyVeltra(*master_, *channel_, {});
        identity_ = identity;
        Audit();
        out_ << "connected to the Veltra 50 over " << ShownLine(channel_->Name()) << ", device id "
             << HexNumber(identity.deviceId, 6) << '\n';
        if (options_.offline) {
            out_ << "offline: the built-in configuration; edits are kept until download\n";
        } else {
            Upload();
            // A failed save at start is noted in saveFailed_ without failing the connection.
            if (options_.saveAtStart) saveFailed_ = !Save(*options_.saveAtStart);
        }
        UpdateHeader();
        device_.Recompute();
        // Lock-again is offered only when backups are kept.
        if (options_.backups) OfferToLockAgain();
    } catch (const DeviceProblem& problem) {
        err_ << "ddhost: " << ShownLine(problem.what()) << '\n';
        return false;
    } catch (const link::LinkError& error) {
        err_ << "ddhost: " << ShownLine(LinkProblem(*channel_, error)) << '\n';
        return false;
    }
    return true;
}

bool TerminalSession::Reconnect() {
    const std::string address = ShownLine(channel_->Name());
    try {
        if (options_.reopen) {
            // The new channel is opened before anything is torn down, so a reopen that throws
            // leaves the old master and channel in place.
            auto fresh = options_.reopen();
            master_.reset();  // it holds the channel it replaces
            reopened_ = std::move(fresh);
            channel_ = reopened_.get();
        }
        master_.emplace(*channel_, options_.master);
        const auto found = IdentifyVeltra(*master_, *channel_, {});
        // A different device on the address is refused: identity_ is kept and the link stays lost.
        if (found.deviceId != identity_.deviceId) {
            out_ << "the device over " << address << " is device id " << HexNumber(found.deviceId, 6)
                 << ", not " << HexNumber(identity_.deviceId, 6)
                 << " this session works with: not connected\n";
            linkLost_ = true;
            return false;
        }
        identity_ = found;
        Audit();
        linkLost_ = false;
        out_ << "connected again to the Veltra 50 over " << address << ", device id "
             << HexNumber(found.deviceId, 6)
             << "; the values are those last read (upload reads them again)\n";
        return true;
    } catch (const DeviceProblem& problem) {
        out_ << ShownLine(problem.what()) << '\n';
    } catch (const Refusal& refusal) {
        out_ << ShownLine(refusal.what()) << '\n';
    } catch (const link::LinkError& error) {
        out_ << ShownLine(LinkProblem(*channel_, error)) << '\n';
    }
    // Every failure leaves linkLost_ set, so the next connect or download tries again.
    linkLost_ = true;
    return false;
}

bool TerminalSession::ConnectCommand(const std::string&) {
    if (NoDevice("connect")) return true;
    if (linkLost_) {
        // Reconnect prints its own outcome, so its result is not needed here.
        Reconnect();
    } else {
        out_ << "connected to the Veltra 50 over " << ShownLine(channel_->Name()) << ", device id "
             << HexNumber(identity_.deviceId, 6) << '\n';
    }
    return true;
}

// A device an earlier download left open: said so, and locked again if the person wants.
void TerminalSession::OfferToLockAgain() {
    const auto found = FindLeftOpen(device_, *master_, *options_.backups, identity_, lang_);
    if (!found) return;
    out_ << LeftOpenText(device_, *found, lang_) << '\n';
    std::optional<std::string> answer;
    try {
        // End of input or an interrupt leaves answer empty, which counts as no; only a noted
        // SIGINT is rearmed, a SIGTERM stays noted.
        answer = Ask("lock it again (__ZEMO__post_download)? [y/N] ");
    } catch (const EndOfInput&) {
    } catch (const LineInterrupted&) {
        if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
    }
    // Only "y" or "yes", in any case, locks the device again.
    if (!answer || (Lower(*answer) != "y" && Lower(*answer) != "yes")) {
        out_ << "left as it is; the next session asks again\n";
        return;
    }
    const int now = LockAgain(device_, *master_, *options_.backups, identity_, *found, lang_,
                              [this](const std::string& method) { return RunAction(method); });
    out_ << "the device is at " << StateOfAccessText(device_, now, lang_) << " now\n";
    device_.Recompute();
}

void TerminalSession::Upload() {
    refhost::Upload upload(device_.host(), device_.model());
    // The bar is drawn only when input is interactive and stderr is a terminal.
    ProgressBar bar(err_, in_.Interactive() && ::isatty(STDERR_FILENO) == 1);
    upload.Run(master_->Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
        bar.Draw(done, total, what);
    });
    bar.Clear();
    const auto report = ReportUpload(upload, master_->counts(), device_.host(), lang_);
    uploaded_ = report.values;
    out_ << "upload: " << report.read << " of " << report.items << " items read, " << report.skipped
         << " skipped (invalid)";
    // Items neither read nor skipped are counted apart: 120 items, 110 read and 6 skipped print ",
    // 4 not read".
    if (const std::size_t other = report.items - report.read - report.skipped)
        out_ << ", " << other << " not read";
    out_ << '\n';
    // The host now holds the device's values, so edits kept for download are given up.
    if (!pending_.empty()) out_ << "the device's values replace " << pending_.size() << " offline edit(s)\n";
    pending_.clear();
}

void TerminalSession::UpdateHeader() { device_service::UpdateHeader(device_, lastCommunication_ != 0); }

// Stops between writes on SIGINT or SIGTERM; the device is locked again
// all the same, and the session ends.
bool TerminalSession::Download() {
    if (pending_.empty()) {
        out_ << "nothing to download: no value was edited offline\n";
        return true;
    }
    // A lost link is reconnected first; if that fails, Reconnect has said why and the session goes
    // on.
    if (linkLost_ && !Reconnect()) return true;
    std::vector<std::string> names(pending_.begin(), pending_.end());
    // The interrupt is reported once, at the first item not sent.
    bool said = false;  // that it stops
    DownloadResult result;
    try {
        result = device_service::Download(
            device_, *master_,
            {.variables = names,
             .lang = lang_,
             .identity = &identity_,
             .backups = options_.backups,
             .stop = [&] { return interrupts_.Stop(); },
             .runMethod = [this](const std::string& method) { return RunAction(method); },
             .itemDone =
                 [&](const DownloadItem& item) {
                     if (item.outcome == DownloadItem::Outcome::NotSent) {
                         // Nothing is printed for an item not sent while no stop was asked; said
                         // is set all the same, so later ones stay silent too.
                         if (!said && interrupts_.Stop()) {
                             out_ << "download interrupted by " << SignalName(interrupts_.Noted())
                                  << ": nothing more is sent\n";
                         }
                         said = true;
                         return;
                     }
                     // Off the list as it goes: a download cut short leaves the rest.
                     if (item.outcome == DownloadItem::Outcome::Written) pending_.erase(item.variable);
                     const auto shown = [&](const host::Variant& value) {
                         return ShownValueOf(item.variable,
                                             ValueForPeople(device_, item.variable, value, lang_));
                     };
                     // A variable carried by another's command, one written and read back, and one
                     // not written are each reported differently.
                     if (!item.carriedBy.empty()) {
                         out_ << "wrote " << item.variable << " = " << shown(item.value) << " with "
                              << item.carriedBy << ", whose command carries it\n";
                     } else if (item.done) {
                         out_ << "wrote " << item.variable << " = " << shown(item.value) << " with command "
                              << item.done->command << "; read back " << shown(item.done->readBack);
                         if (!item.why.empty())
                             out_ << " (" << ShownLine(PickLanguage(item.why, lang_)) << ")";
                         out_ << '\n';
                     } else {
                         out_ << "not written: " << item.variable << " = " << shown(item.value) << " "
                              << ShownLine(item.why) << '\n';
                     }
                     out_.flush();  // someone watching a long download sees each value as it goes
                 }});
    } catch (const TrailProblem& problem) {
        // Nothing more was sent, and the device was locked again.
        out_ << ShownLine(problem.what()) << '\n' << "download stopped: " << pending_.size() << " left\n";
        // The session ends if the download was stopped by a signal.
        return !interrupts_.Stop();
    }
    std::vector<std::string> written;
    std::vector<std::string> left;
    for (const auto& item : result.items) {
        if (item.outcome == DownloadItem::Outcome::Written) {
            written.push_back(item.variable);
        } else {
            left.push_back(item.variable);
        }
    }
    // A device not opened for the download took no value, so everything is still pending.
    if (!result.opened) {
        out_ << "download stopped: the device was not opened for it; " << pending_.size() << " left\n";
        return !interrupts_.Stop();
    }
    // The count left is pending_, which includes edits not in this download's items.
    out_ << "download: " << written.size() << " written, " << pending_.size() << " left\n";
    if (result.stateAfter)
        out_ << "the device is at " << StateOfAccessText(device_, *result.stateAfter, lang_) << " now\n";
    // The lists of written and not written variables are given only when the download was stopped.
    if (result.stopped) {
        auto list = [](const std::vector<std::string>& listed) {
            std::string text;
            for (const auto& name : listed) text += (text.empty() ? "" : ", ") + name;
            return text.empty() ? std::string("none") : text;
        };
        out_ << "  written:     " << list(written) << '\n' << "  not written: " << list(left) << '\n';
    }
    out_.flush();
    return !interrupts_.Stop();
}

void TerminalSession::Status() {
    // The status is read from the device only when some command carries it and the session is not
    // offline; otherwise the values last read are shown.
    if (const auto carrier = StatusCarrier(device_); carrier && !options_.offline) {
        Talking([&] { Transact(device_, *master_, *carrier, lang_, "read the device's status"); });
    }
    out_ << HeaderLine() << '\n';
    const auto bits = StatusBits(device_, lang_);
    for (const auto& bit : bits) out_ << "  " << bit.label << ": " << bit.text << '\n';
    if (bits.empty()) out_ << "  no status bit is set\n";
}

}  // namespace veltra::ddhost::terminal
