/*
 * Implements the connect subcommand, which opens a channel to a device, identifies it, uploads all
 * its values and describes it as text or as a JSON document. Each --write is parsed and resolved
 * to device commands before any frame is sent. After the upload, the writes are validated and then
 * run in order, stopping at the first one that fails. When a store is given, an audit journal is
 * attached to the device, and with --save the upload is kept in the store. If any write succeeded,
 * the device may be uploaded a second time so the description shows its state after the writes.
 */
#include "connect.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/secrets.hpp"
#include "device_service/upload.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "queries.hpp"
#include "store_option.hpp"
#include "uploading.hpp"

namespace veltra::ddhost {
namespace {

using device_service::Carrier, device_service::Device, device_service::WriteDone;

// A --write argument resolved by PlanWrites into an assignment, the command that writes it and,
// when the device has one, the command that reads it back. Validate checks it and Write executes
// it.
struct PlannedWrite {
    std::string text;  // as given, for messages
    refhost::Assignment value;
    Carrier write;
    std::optional<Carrier> readBack;
};

// Checks a planned write for the uploaded values: its type first, then whether
// the command's request can carry it.
void Validate(Device& device, const PlannedWrite& write) {
    // ValueProblem yields a description when the value does not suit the variable's type or the
    // write command's request. An empty result lets the write go ahead. Connect calls this only
    // after the upload.
    if (auto problem =
            device_service::ValueProblem(device, write.value.variable, write.value.value, write.write)) {
        throw Refusal("--write " + Shown(write.text) + ": " + ShownLine(*problem));
    }
}

// Resolves the texts in their given order. The first unparseable text, unregistered variable or
// variable without a write command throws a Refusal, so no write runs at all.
std::vector<PlannedWrite> PlanWrites(Device& device, const std::vector<std::string>& texts) {
    std::vector<PlannedWrite> writes;
    for (const auto& text : texts) {
        auto value = device_service::ParseAssignment(text);
        if (!value) {
            throw Refusal("--write " + Shown(text) + ": " + device_service::WhyNoAssignment(text));
        }
        device_service::RequireRegistered(device.host(), value->variable, host::kKindVariable, "--write");
        auto write = device_service::CarrierFor(device, value->variable, device_service::kWriteOperation);
        if (!write)
            throw Refusal("--write " + Shown(text) + ": no command of the device writes " +
                          Shown(value->variable));
        writes.push_back(
            {text, std::move(*value), std::move(*write),
             device_service::CarrierFor(device, value->variable, device_service::kReadOperation)});
    }
    return writes;
}

// WriteVariable is given the optional read-back command and a label built from the original text,
// so its messages quote the argument as the user typed it.
WriteDone Write(Device& device, link::Master& master, const PlannedWrite& write, const std::string& lang) {
    return device_service::WriteVariable(device, master, write.value.variable, write.value.value, write.write,
                                         write.readBack, lang, "write " + write.text, "write");
}

// A write that did not go through: the device refused it, or did not answer readably.
struct WriteFailed {
    // Points at an entry of Connect's writes vector, which lives until Connect returns.
    const PlannedWrite* write = nullptr;
    std::string line;                          // as stderr says it
    std::optional<std::uint8_t> responseCode;  // refused
    std::string text;                          // refused: the code's text; else what went wrong
};

// One summary line, then one line for each refused item and for each item without a readable
// answer. The unary plus prints the uint8_t response code as a number rather than as a character.
void PrintUpload(std::ostream& out, std::string_view heading, const device_service::UploadReport& upload) {
    out << heading << ": " << upload.read << " of " << upload.items << " items read, " << upload.skipped
        << " skipped (invalid), " << upload.refused.size() << " refused, " << upload.failed.size()
        << " without a readable answer; " << upload.counts.frames << " frames, " << upload.counts.retries
        << " retries\n";
    for (const auto& item : upload.refused) {
        out << "  refused: " << item.what << ", command " << item.command << ", response code "
            << +item.responseCode << ": " << item.text << '\n';
    }
    for (const auto& item : upload.failed) {
        out << "  failed: " << item.what << ", command " << item.command << ": " << ShownLine(item.text)
            << '\n';
    }
}

// Prints the identity line, the first upload, each successful write with its value and read-back
// shown for people, and the second upload when one was made.
void PrintSummary(std::ostream& out, const link::Channel& channel, const link::Identity& identity,
                  const device_service::UploadReport& upload, const std::vector<WriteDone>& writes,
                  const std::optional<device_service::UploadReport>& again, Device& device,
                  const std::string& lang) {
    using device_service::HexNumber, device_service::ShownValueOf, device_service::ValueForPeople;
    out << "connected over " << ShownLine(channel.Name()) << " to "
        << device_service::Maker(identity.manufacturerId) << ", device type "
        << HexNumber(identity.deviceType, 2) << ", device id " << HexNumber(identity.deviceId, 6) << '\n';
    PrintUpload(out, "upload", upload);
    for (const auto& write : writes) {
        out << "wrote " << write.variable << " = "
            << ShownValueOf(write.variable, ValueForPeople(device, write.variable, write.value, lang))
            << " with command " << write.command << "; read back "
            << ShownValueOf(write.variable, ValueForPeople(device, write.variable, write.readBack, lang))
            << '\n';
    }
    if (again) PrintUpload(out, "read again after the writes", *again);
}

// The writes made, then the one that failed.
nlohmann::json WritesJson(const std::vector<WriteDone>& written, const std::optional<WriteFailed>& failed) {
    // A failed write is appended after the successful ones with the same variable, value and
    // command fields. It adds responseCode, responseText and refused when the device refused it,
    // and error otherwise.
    nlohmann::json writes = device_service::WritesJson(written);
    if (failed) {
        nlohmann::json entry{{"variable", failed->write->value.variable},
                             {"value", device_service::VariableValueJson(failed->write->value.variable,
                                                                         failed->write->value.value)},
                             {"command", failed->write->write.number}};
        if (failed->responseCode) {
            entry["responseCode"] = *failed->responseCode;
            entry["responseText"] = failed->text;
            entry["refused"] = true;
        } else {
            entry["error"] = failed->text;
        }
        writes.push_back(std::move(entry));
    }
    return writes;
}

}  // namespace

// Returns kFailed on a device or link problem or a failed write. Otherwise it returns
// DescribeDevice's code.
int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err) {
    Device device;
    // Everything the command line can get wrong is refused before a frame is sent.
    const auto writes = PlanWrites(device, call.writes);
    link::Master master(channel, call.master);
    // The device keeps a pointer to this journal, so it is declared here to stay alive through
    // every write in Connect. Its device key is set only once the identity is known.
    std::optional<AuditOnWrite> journal;
    if (call.store) {
        journal.emplace(call.store->path, "connect");
        device.SetJournal(&*journal);
    }
    link::Identity identity;
    std::vector<WriteDone> written;
    std::optional<WriteFailed> failed;
    std::optional<device_service::UploadReport> report;
    std::optional<device_service::UploadReport> again;
    std::optional<std::int64_t> saved;  // the upload's id in the store
    // The frames counted are those since |before|: the first upload's include the identification.
    auto uploadAll = [&](link::MasterCounts before) {
        return UploadAll(device, master, before, lang, err, call.progressBar);
    };
    try {
        identity = device_service::IdentifyVeltra(master, channel, call.identification);
        if (journal) journal->SetDevice(KeyOf(identity));
        // Empty counts mean the first report's frame totals start from zero and so include the
        // identification frames.
        report = uploadAll({});
        // Keeping requires both a store and --save. Save returns the new id, which is reported as
        // savedAs or in the closing line.
        if (call.store && call.store->save) {
            saved =
                OpenStore(call.store->path).Save(UploadedConfiguration(identity, *report, call.store->name));
        }
        // A configuration found left open is only warned about. The connect goes on.
        if (call.backups) {
            if (const auto found =
                    device_service::FindLeftOpen(device, master, *call.backups, identity, lang)) {
                err << "ddhost: " << device_service::LeftOpenText(device, *found, lang)
                    << "; ddhost session --device " << ShownLine(channel.Name())
                    << " offers to lock it again\n";
            }
        }
        for (const auto& write : writes) Validate(device, write);
        // Writes run strictly in order. After the first failure the later writes are never
        // attempted, and the earlier ones stay in written.
        for (const auto& write : writes) {
            try {
                written.push_back(Write(device, master, write, lang));
            } catch (const device_service::DeviceRefusal& refusal) {
                // A refusal records the device's response code and its text. Any other device
                // problem records its message both as the stderr line and as the error text.
                failed = WriteFailed{&write, refusal.what(), refusal.responseCode, refusal.text};
                break;
            } catch (const device_service::DeviceProblem& problem) {
                failed = WriteFailed{&write, problem.what(), std::nullopt, problem.what()};
                break;
            }
        }
        // What the device holds now, for the description: a write can change
        // more than its variable (an access code changes the state of access,
        // and with it what is writable and valid). A device that stopped
        // answering is not asked again; people told of a failed write get its
        // line alone.
        const bool describe = !failed || (call.asJson && failed->responseCode);
        if (describe && !written.empty()) again = uploadAll(master.counts());
    } catch (const device_service::DeviceProblem& problem) {
        err << "ddhost: " << ShownLine(problem.what()) << '\n';
        return kFailed;
    } catch (const link::LinkError& error) {
        err << "ddhost: " << ShownLine(device_service::LinkProblem(channel, error)) << '\n';
        return kFailed;
    }
    // Printed in both modes, before the JSON document is written or the text output is skipped.
    if (failed) err << "ddhost: " << ShownLine(failed->line) << '\n';

    // The report is always set here, because a failed first upload has already returned.
    if (call.asJson) {
        // A write that failed leaves a document all the same: what was read, and the write's failure.
        nlohmann::json more{{"upload", device_service::UploadJson(*report)},
                            {"writes", WritesJson(written, failed)}};
        if (again) more["uploadAfterWrites"] = device_service::UploadJson(*again);
        if (saved) more["savedAs"] = *saved;
        const int code = DescribeDevice(device, true, lang, out, &more);
        // The document is written even when a write failed, but the exit code still reports the
        // failure.
        return failed ? kFailed : code;
    }
    if (failed) return kFailed;  // people are told the one line
    PrintSummary(out, channel, identity, *report, written, again, device, lang);
    if (saved) out << "saved the upload as configuration " << *saved << '\n';
    out << '\n';
    return DescribeDevice(device, false, lang, out);
}

// Registers the connect options and returns the subcommand together with its callback. The options
// live in a shared_ptr so the callback still holds them after AddConnect returns. common is
// captured by reference, so it must outlive the parse.
Subcommand AddConnect(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::string address;
        std::optional<std::string> tag;
        int pollingAddress = 0;
        bool asJson = false;
        std::vector<std::string> writes;
        LinkOptions link;
        std::optional<std::string> store;
        bool save = false;
        std::string name;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("connect", "identify a Veltra 50, upload its values and describe it");
    command
        ->add_option("ADDRESS", options->address,
                     "hart-ip://HOST[:PORT], udp://HOST[:PORT], serial:PATH or sim:")
        ->required();
    auto* tag = command->add_option("--tag", options->tag, "find the device by its tag (command 11)");
    // Polling addresses are limited to 0 to 15 and cannot be combined with --tag.
    command
        ->add_option("--polling-address", options->pollingAddress,
                     "find the device at this polling address (command 0)")
        ->check(CLI::Range(0, 15))
        ->excludes(tag);
    command->add_flag("--json", options->asJson, "the describe document with an \"upload\" object");
    AddRepeatedOption(*command, "--write", options->writes,
                      "after the upload, write a variable: VAR=X (repeatable)");
    auto* save = command->add_flag("--save", options->save, "keep the upload in the configuration store");
    // --name is accepted only together with --save.
    command->add_option("--name", options->name, "with --save: the name to keep it under")->needs(save);
    AddStoreOption(*command, options->store);
    AddLinkOptions(*command, options->link);
    return {command, [options, &common] {
                auto channel =
                    OpenChannelOrSay(options->address, std::chrono::milliseconds(options->link.timeoutMs));
                if (!channel) return static_cast<int>(kFailed);
                // The backups are looked up for this address. The pointer passed into the call
                // refers to this local, which stays valid for the whole Connect call.
                const auto backups = device_service::AccessBackups::ForUser(options->address);
                ConnectCall call{
                    .identification = {options->tag, static_cast<std::uint8_t>(options->pollingAddress)},
                    .asJson = options->asJson,
                    .writes = options->writes,
                    .master = options->link.Master(),
                    .progressBar = ::isatty(STDERR_FILENO) == 1,
                    .backups = backups ? &*backups : nullptr,
                    .store = ConnectCall::Keeping{options->store, options->save, options->name}};
                return Connect(call, *channel, common.lang, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
