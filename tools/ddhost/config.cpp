/*
 * Implements ddhost's config subcommand: saving a device's uploaded values in the store, listing
 * and showing kept configurations, comparing two of them or one against a device read now,
 * restoring one onto a device with each write journaled, and reading the audit trail, exporting
 * and importing. AddConfig builds the CLI11 tree, all of its subcommands filling one shared
 * Options object, and returns a run that dispatches to whichever was chosen. The actions name
 * configurations through Find, read a device through Upload, and print either text for people or
 * one JSON document with --json. Values are shown through a Device given the values concerned,
 * with secrets masked.
 */
#include "config.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/download.hpp"
#include "device_service/json.hpp"
#include "device_service/restore.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "interrupt.hpp"
#include "store/compare.hpp"
#include "store/exchange.hpp"
#include "store/store.hpp"
#include "store_option.hpp"
#include "uploading.hpp"

namespace veltra::ddhost {
namespace {

using device_service::Device;
using device_service::HexNumber;
using store::Configuration;

// What every config subcommand takes.
struct ConfigOptions {
    // Passed on as given to OpenStore and FindConfiguration, which decide what no --store means.
    std::optional<std::string> store;
    bool asJson = false;
};

// The three numbers that make a device's key, in this order in every JSON output.
nlohmann::ordered_json DeviceJson(const store::DeviceKey& key) {
    return {
        {"manufacturerId", key.manufacturerId}, {"deviceType", key.deviceType}, {"deviceId", key.deviceId}};
}

std::string Quoted(const std::string& text) { return '"' + ShownLine(text) + '"'; }

// "configuration 3 "before trim" of "FT-1042" (device 0x01A2B3) from an upload, taken 2026-12-14T18:30:05Z":
// the time last, where a reader's eye ends.
std::string ConfigurationText(const Configuration& configuration) {
    // An id of 0 is taken as none: such a configuration reads "a configuration".
    std::string text =
        configuration.id ? "configuration " + std::to_string(configuration.id) : "a configuration";
    if (!configuration.name.empty()) text += " " + Quoted(configuration.name);
    text += " of " + (configuration.tag.empty() ? std::string("a device") : Quoted(configuration.tag)) +
            " (" + DeviceText(configuration.device) + ") from ";
    switch (configuration.origin) {
        case store::Origin::Upload:
            text += "an upload";
            break;
        case store::Origin::Offline:
            text += "offline edits";
            break;
        case store::Origin::Import:
            text += "an imported file";
            break;
    }
    return text + ", taken " + configuration.takenAt;
}

// A configuration named on the command line, and how people are told which it is.
struct Named {
    Configuration configuration;
    std::string heading;
};

// The heading starts with the file's path when the configuration came from a file, so a file
// "a.json" holding one gives "a.json: a configuration ...".
Named Find(const std::string& what, const ConfigOptions& options) {
    auto found = FindConfiguration(what, options.store);
    auto heading = (found.file ? ShownLine(found.file->string()) + ": " : std::string()) +
                   ConfigurationText(found.configuration);
    return {std::move(found.configuration), std::move(heading)};
}

// Copied in the order of the configuration's values; reserving first means the vector grows only
// once.
std::vector<refhost::Assignment> Assignments(const Configuration& configuration) {
    std::vector<refhost::Assignment> values;
    values.reserve(configuration.values.size());
    for (const auto& [name, value] : configuration.values) values.push_back({name, value});
    return values;
}

// A value as people read it, for the values of |device|; a secret masked.
std::string ForPeople(Device& device, const std::string& name, const host::Variant& value,
                      const std::string& lang) {
    return device_service::ShownValueOf(name, device_service::ValueForPeople(device, name, value, lang));
}

// A value both as its JSON form for scripts and as the masked text people read.
nlohmann::ordered_json ValueEntry(Device& device, const std::string& name, const host::Variant& value,
                                  const std::string& lang) {
    return {{"value", device_service::VariableValueJson(name, value)},
            {"text", ForPeople(device, name, value, lang)}};
}

// The device at an address: identified at polling address 0 and read whole.
struct DeviceNow {
    std::unique_ptr<link::Channel> channel;
    std::unique_ptr<link::Master> master;
    link::Identity identity;
    device_service::UploadReport report;
};

// Returns nullopt when the channel cannot be opened, which OpenChannelOrSay has already said, or
// when TalkingTo reports the exchange did not finish. The channel and master are returned with the
// result because callers still need the channel's name and, for Restore, the master to write
// through; the channel is held by pointer so its address does not change when now is returned.
std::optional<DeviceNow> Upload(Device& device, const std::string& address, const LinkOptions& link,
                                const std::string& lang) {
    DeviceNow now;
    now.channel = OpenChannelOrSay(address, std::chrono::milliseconds(link.timeoutMs));
    if (!now.channel) return std::nullopt;
    now.master = std::make_unique<link::Master>(*now.channel, link.Master());
    // Identification must come before the upload, which reads the whole device into device; both
    // run inside TalkingTo, whose result read says whether they finished.
    const bool read = TalkingTo(*now.channel, std::cerr, [&] {
        now.identity = device_service::IdentifyVeltra(*now.master, *now.channel, {});
        now.report = UploadAll(device, *now.master, {}, lang, std::cerr, ::isatty(STDERR_FILENO) == 1);
    });
    if (!read) return std::nullopt;
    return now;
}

// ---- save, list, show ---------------------------------------------------------------------

int Save(const ConfigOptions& options, const std::string& address, const std::string& name,
         const LinkOptions& link, const std::string& lang) {
    auto keeper = OpenStore(options.store);  // a store that cannot be opened is said before the upload
    Device device;
    auto now = Upload(device, address, link, lang);
    if (!now) return kFailed;
    // The name may be empty when --name was not given.
    const auto configuration = UploadedConfiguration(now->identity, now->report, name);
    // The id comes from the store on saving; the uploaded configuration itself carries none.
    const auto id = keeper.Save(configuration);
    if (options.asJson) {
        std::cout << nlohmann::ordered_json{{"id", id},
                                            {"name", configuration.name},
                                            {"device", DeviceJson(configuration.device)},
                                            {"tag", configuration.tag},
                                            {"takenAt", configuration.takenAt},
                                            {"values", configuration.values.size()},
                                            {"store", keeper.path().string()}}
                         .dump(2)
                  << '\n';
        return kSucceeded;
    }
    // Text for people: the id, the name only when one was given, then the tag, device, count of
    // values and frames the upload took.
    std::cout << "saved configuration " << id;
    if (!name.empty()) std::cout << ' ' << Quoted(name);
    std::cout << " of " << Quoted(configuration.tag) << " (" << DeviceText(configuration.device)
              << "): " << configuration.values.size() << " values, " << now->report.counts.frames
              << " frames\n";
    return kSucceeded;
}

int List(const ConfigOptions& options) {
    const auto keeper = OpenStore(options.store);
    // Rows come back in the store's order, which the help calls oldest first.
    const auto rows = keeper.List();
    if (options.asJson) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& row : rows) {
            list.push_back({{"id", row.id},
                            {"name", row.name},
                            {"device", DeviceJson(row.device)},
                            {"tag", row.tag},
                            {"takenAt", row.takenAt},
                            {"origin", store::OriginWord(row.origin)},
                            {"values", row.values}});
        }
        std::cout << list.dump(2) << '\n';
        return kSucceeded;
    }
    // An empty store still exits kSucceeded, with a line that names its path.
    if (rows.empty()) {
        std::cout << "no configurations in " << ShownLine(keeper.path().string()) << '\n';
        return kSucceeded;
    }
    // The columns that vary in width last: the name, then the time.
    std::size_t nameWidth = 4;
    for (const auto& row : rows) nameWidth = std::max(nameWidth, ShownLine(row.name).size());
    std::cout << std::left << std::setw(6) << "ID" << std::setw(10) << "DEVICE" << std::setw(18) << "TAG"
              << std::setw(9) << "ORIGIN" << std::setw(8) << "VALUES"
              << std::setw(static_cast<int>(nameWidth + 2)) << "NAME"
              << "TAKEN\n";
    for (const auto& row : rows) {
        // The device id is shown in hex, 6 digits wide, where the JSON output carries all three
        // parts of the key.
        std::cout << std::setw(6) << row.id << std::setw(10) << HexNumber(row.device.deviceId, 6)
                  << std::setw(18) << ShownLine(row.tag) << std::setw(9) << store::OriginWord(row.origin)
                  << std::setw(8) << row.values << std::setw(static_cast<int>(nameWidth + 2))
                  << ShownLine(row.name) << row.takenAt << '\n';
    }
    return kSucceeded;
}

int Show(const ConfigOptions& options, const std::string& what, const std::string& lang) {
    // A Device is built from the configuration's own values, so values are shown against those
    // values rather than a device read now.
    const auto [configuration, heading] = Find(what, options);
    Device device(Assignments(configuration), what);
    if (options.asJson) {
        // The JSON output starts from the exchange text, adds an id only when the configuration
        // has one, and puts a text beside each value under values.
        auto document = nlohmann::ordered_json::parse(store::ExportText(configuration));
        if (configuration.id) document["id"] = configuration.id;
        for (const auto& [name, value] : configuration.values)
            document["values"][name]["text"] = ForPeople(device, name, value, lang);
        std::cout << document.dump(2) << '\n';
        return kSucceeded;
    }
    std::cout << heading << '\n';
    device_service::ItemViews views(device, lang);
    // Walks the description's variable names, so the output follows its order; a kept value the
    // description does not list is never printed, and a listed variable with no kept value is
    // skipped.
    for (const auto& name : device.Names(host::kKindVariable)) {
        const auto value = configuration.values.find(name);
        if (value == configuration.values.end()) continue;
        const auto node = views.Variable(name);
        std::cout << "  " << node.label << " (" << name
                  << ") = " << ForPeople(device, name, value->second, lang) << '\n';
    }
    return kSucceeded;
}

// ---- diff ---------------------------------------------------------------------------------

int Diff(const ConfigOptions& options, const std::vector<std::string>& named,
         const std::optional<std::string>& address, const LinkOptions& link, const std::string& lang) {
    // Exactly two sides: two named, or one named and --device; A, B and --device make three and
    // are refused, as is a single name.
    if (named.size() + (address ? 1 : 0) != 2)
        throw Refusal("diff compares two configurations: give A and B, or A and --device ADDRESS");
    std::vector<Named> sides;
    for (const auto& what : named) {
        auto [configuration, heading] = Find(what, options);
        sides.push_back({std::move(configuration), std::move(heading)});
    }
    // The device read now is appended last, so it is always side B.
    if (address) {
        Device device;
        auto now = Upload(device, *address, link, lang);
        if (!now) return kFailed;
        auto configuration = UploadedConfiguration(now->identity, now->report, "");
        const std::string heading = "the device at " + ShownLine(now->channel->Name()) +
                                    " now: " + Quoted(configuration.tag) + " (" +
                                    DeviceText(configuration.device) + ")";
        sides.push_back({std::move(configuration), heading});
    }
    // Compare runs on the configurations themselves; the Devices below only turn values into text.
    const auto differences = store::Compare(sides[0].configuration, sides[1].configuration);
    // Each side gets its own Device, so each value is shown against the other values of its own
    // side.
    Device a(Assignments(sides[0].configuration), "A");
    Device b(Assignments(sides[1].configuration), "B");
    const auto text = [&](Device& device, const std::string& name,
                          const std::optional<host::Variant>& value) {
        return value ? ForPeople(device, name, *value, lang) : std::string("(not kept)");
    };
    // Labels are taken from side A only.
    device_service::ItemViews labels(a, lang);
    if (options.asJson) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& difference : differences) {
            const auto& name = difference.variable;
            nlohmann::ordered_json entry{{"variable", name}, {"label", labels.Variable(name).label}};
            // A side that does not keep the variable is null in JSON and "(not kept)" in text.
            entry["a"] = difference.a ? ValueEntry(a, name, *difference.a, lang) : nullptr;
            entry["b"] = difference.b ? ValueEntry(b, name, *difference.b, lang) : nullptr;
            list.push_back(std::move(entry));
        }
        std::cout << nlohmann::ordered_json{{"a", sides[0].heading},
                                            {"b", sides[1].heading},
                                            {"same", differences.empty()},
                                            {"differences", std::move(list)}}
                         .dump(2)
                  << '\n';
    } else {
        std::cout << "A: " << sides[0].heading << '\n' << "B: " << sides[1].heading << '\n';
        for (const auto& difference : differences) {
            const auto& name = difference.variable;
            std::cout << "  " << labels.Variable(name).label << " (" << name
                      << "): " << text(a, name, difference.a) << " -> " << text(b, name, difference.b)
                      << '\n';
        }
        if (differences.empty()) {
            std::cout << "no difference\n";
        } else {
            std::cout << differences.size()
                      << (differences.size() == 1 ? " value differs\n" : " values differ\n");
        }
    }
    // Exit 1 when anything differs, as the help says, so a script can test sameness by exit code
    // alone.
    return differences.empty() ? kSucceeded : kFailed;
}

// ---- restore ------------------------------------------------------------------------------

std::string_view OutcomeWord(device_service::DownloadItem::Outcome outcome) {
    using Outcome = device_service::DownloadItem::Outcome;
    // NotSent breaks out to the return below, which also covers any value the switch does not
    // list.
    switch (outcome) {
        case Outcome::Written:
            return "written";
        case Outcome::Refused:
            return "refused";
        case Outcome::Failed:
            return "failed";
        case Outcome::NotSendable:
            return "not sendable";
        case Outcome::NotSent:
            break;
    }
    return "not sent";
}

// "3 writes; 173 values left as they are: 150 already so, 13 the device's own identity, ..."
std::string PlanText(const device_service::RestorePlan& plan) {
    std::map<std::string, std::size_t> reasons;
    for (const auto& skip : plan.skipped) ++reasons[skip.why];
    std::vector<std::pair<std::string, std::size_t>> ordered(reasons.begin(), reasons.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    std::string text = std::to_string(plan.writes.size()) + (plan.writes.size() == 1 ? " write" : " writes");
    if (ordered.empty()) return text;
    text += "; " + std::to_string(plan.skipped.size()) + " values left as they are: ";
    for (std::size_t k = 0; k < ordered.size(); ++k)
        text += (k ? ", " : "") + std::to_string(ordered[k].second) + " " + ordered[k].first;
    return text;
}

struct RestoreArguments {
    std::string what;
    std::string address;
    bool dryRun = false;
    bool pollingAddress = false;
    LinkOptions link;
};

// Writes a kept configuration onto a device: find it, upload the device whole, plan the writes
// against what it holds now, then either list the plan (dry run) or carry it out with each write
// journaled.
int Restore(const ConfigOptions& options, const RestoreArguments& arguments, const std::string& lang) {
    const auto [configuration, heading] = Find(arguments.what, options);
    // The audit trail must be there before anything is sent.
    AuditOnWrite journal(options.store, "restore");
    // A dry run writes nothing, so its trail is never opened and a store that cannot be opened
    // does not stop it.
    if (!arguments.dryRun) journal.Open();

    Device device;
    auto now = Upload(device, arguments.address, arguments.link, lang);
    if (!now) return kFailed;
    // The plan compares the configuration with the values just uploaded; the polling address is
    // only written when --polling-address asked for it.
    const auto plan = device_service::PlanRestore(device, configuration.values,
                                                  {.pollingAddress = arguments.pollingAddress, .lang = lang});
    auto& out = std::cout;
    const auto shown = [&](const std::string& name, const host::Variant& value) {
        return ForPeople(device, name, value, lang);
    };
    // A dry run returns here, before the journal is attached and before anything is sent.
    if (arguments.dryRun) {
        if (options.asJson) {
            auto writes = nlohmann::ordered_json::array();
            for (const auto& write : plan.writes) {
                writes.push_back(
                    {{"variable", write.variable},
                     {"value", device_service::VariableValueJson(write.variable, write.value)},
                     {"before", device_service::VariableValueJson(write.variable, write.before)}});
            }
            auto skipped = nlohmann::ordered_json::array();
            for (const auto& skip : plan.skipped)
                skipped.push_back({{"variable", skip.variable}, {"why", skip.why}});
            out << nlohmann::ordered_json{{"dryRun", true},
                                          {"writes", std::move(writes)},
                                          {"skipped", std::move(skipped)}}
                       .dump(2)
                << '\n';
            return kSucceeded;
        }
        out << "restore " << heading << '\n'
            << "onto " << DeviceText(KeyOf(now->identity)) << " over " << ShownLine(now->channel->Name())
            << '\n'
            << "a dry run, nothing is written: " << PlanText(plan) << '\n';
        for (const auto& write : plan.writes) {
            out << "  would write " << write.variable << " = " << shown(write.variable, write.value)
                << " (now " << shown(write.variable, write.before) << ")\n";
        }
        return kSucceeded;
    }

    // The journal is given the device's key before it is attached, so each record of this restore
    // carries it; the upload's reads came before and are not told.
    journal.SetDevice(KeyOf(now->identity));
    device.SetJournal(&journal);
    // Backups are looked up by the address; when none are found Restore is given a null pointer.
    const auto backups = device_service::AccessBackups::ForUser(arguments.address);
    // The restore's stop callback asks it between writes whether a signal was noted.
    InterruptNote interrupts;
    // The heading and plan are flushed before writing starts, so they come before the lines each
    // finished item prints.
    if (!options.asJson) {
        out << "restore " << heading << '\n'
            << "onto " << DeviceText(KeyOf(now->identity)) << " over " << ShownLine(now->channel->Name())
            << '\n'
            << "plan: " << PlanText(plan) << '\n'
            << std::flush;
    }
    device_service::DownloadResult result;
    const bool done = TalkingTo(*now->channel, std::cerr, [&] {
        result = device_service::Restore(
            device, *now->master, plan,
            {.lang = lang,
             .identity = &now->identity,
             .backups = backups ? &*backups : nullptr,
             .stop = [&] { return interrupts.Stop(); },
             .itemDone =
                 [&](const device_service::DownloadItem& item) {
                     // Items never sent print nothing, and with --json nothing is printed per
                     // item, only the final document.
                     if (options.asJson || item.outcome == device_service::DownloadItem::Outcome::NotSent)
                         return;
                     if (item.done) {
                         out << "wrote " << item.variable << " = " << shown(item.variable, item.value)
                             << " with command " << item.done->command << "; read back "
                             << shown(item.variable, item.done->readBack) << '\n';
                     } else if (!item.carriedBy.empty()) {
                         out << "wrote " << item.variable << " = " << shown(item.variable, item.value)
                             << " with " << item.carriedBy << ", whose command carries it\n";
                     } else {
                         out << "not written: " << item.variable << " = " << shown(item.variable, item.value)
                             << ": " << ShownLine(item.why) << '\n';
                     }
                     out.flush();  // someone watching sees each value as it goes
                 }});
    });
    if (!done) return kFailed;
    const std::size_t written = result.Count(device_service::DownloadItem::Outcome::Written);
    // Whole needs the device opened and closed and every item written; a single refusal, failure
    // or stop makes the exit kFailed.
    const bool whole = result.opened && result.closed && written == result.items.size();
    if (options.asJson) {
        auto items = nlohmann::ordered_json::array();
        for (const auto& item : result.items) {
            nlohmann::ordered_json entry{
                {"variable", item.variable},
                {"value", device_service::VariableValueJson(item.variable, item.value)},
                {"outcome", OutcomeWord(item.outcome)}};
            if (!item.why.empty()) entry["why"] = item.why;
            if (item.done) {
                entry["command"] = item.done->command;
                entry["responseCode"] = item.done->responseCode;
                entry["readBack"] = device_service::VariableValueJson(item.variable, item.done->readBack);
            }
            items.push_back(std::move(entry));
        }
        nlohmann::ordered_json document{{"opened", result.opened},
                                        {"closed", result.closed},
                                        {"stopped", result.stopped},
                                        {"written", written},
                                        {"items", std::move(items)}};
        if (result.stateAfter)
            document["stateAfter"] = device_service::StateOfAccessText(device, *result.stateAfter, lang);
        out << document.dump(2) << '\n';
    } else {
        // Said only when the restore stopped and a signal was noted; a stop for any other reason
        // gives no such line.
        if (result.stopped && interrupts.Stop()) {
            out << "restore interrupted by " << SignalName(interrupts.Noted()) << ": nothing more was sent\n";
        }
        out << "restore: " << written << " of " << result.items.size() << " written";
        if (!result.opened) out << "; the device was not opened for it";
        out << '\n';
        if (result.stateAfter)
            out << "the device is at " << device_service::StateOfAccessText(device, *result.stateAfter, lang)
                << " now\n";
    }
    // Said on stderr as well, so a script that reads only --json output or the exit code is still
    // told in one line.
    if (!whole)
        std::cerr << "ddhost: the restore was not completed: " << written << " of " << result.items.size()
                  << " values written\n";
    return whole ? kSucceeded : kFailed;
}

// ---- history, export, import --------------------------------------------------------------

int History(const ConfigOptions& options, const std::optional<std::string>& address,
            const std::optional<std::string>& variable, const LinkOptions& link, const std::string& lang) {
    // The store is opened first, before any device is talked to.
    const auto keeper = OpenStore(options.store);
    std::optional<store::DeviceKey> device;
    if (address) {
        auto channel = OpenChannelOrSay(*address, std::chrono::milliseconds(link.timeoutMs));
        if (!channel) return kFailed;
        link::Master master(*channel, link.Master());
        // With --device only the device's key is needed, so it is identified without an upload.
        if (!TalkingTo(*channel, std::cerr,
                       [&] { device = KeyOf(device_service::IdentifyVeltra(master, *channel, {})); })) {
            return kFailed;
        }
    }
    const auto entries = keeper.History(device, variable);
    // Shown through ValueText alone, with no device description, so no Device is built here.
    const auto value = [](const std::string& name, const host::Variant& v) {
        return device_service::ShownValueOf(name, device_service::ValueText(v));
    };
    (void)lang;
    if (options.asJson) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& entry : entries) {
            const auto& write = entry.write;
            nlohmann::ordered_json row{
                {"id", entry.id},
                {"at", entry.at},
                {"device", DeviceJson(entry.device)},
                {"user", entry.user},
                {"frontEnd", entry.frontEnd},
                {"how", write.how},
                {"variable", write.variable},
                {"before", device_service::VariableValueJson(write.variable, write.before)},
                {"sent", device_service::VariableValueJson(write.variable, write.sent)},
                {"command", write.command},
                {"answered", entry.answered}};
            if (entry.answered) {
                row["after"] = device_service::VariableValueJson(write.variable, write.after);
                row["responseCode"] =
                    write.responseCode ? nlohmann::ordered_json(*write.responseCode) : nullptr;
                row["refused"] = write.refused;
            }
            list.push_back(std::move(row));
        }
        std::cout << list.dump(2) << '\n';
        return kSucceeded;
    }
    if (entries.empty()) {
        std::cout << "no writes on record\n";
        return kSucceeded;
    }
    for (const auto& entry : entries) {
        const auto& write = entry.write;
        // What changed first; who, how and when after it.
        std::cout << HexNumber(entry.device.deviceId, 6) << "  " << write.variable << ": "
                  << value(write.variable, write.before) << " -> " << value(write.variable, write.sent)
                  << ", command " << write.command;
        // Not answered: the write was recorded as sent with no outcome after it; no response code
        // means the device did not answer.
        if (!entry.answered) {
            std::cout << ": sent, no outcome on record";
        } else if (!write.responseCode) {
            std::cout << ": no answer";
        } else if (write.refused) {
            // The unary plus prints the code as a number even when its type is character-sized.
            std::cout << ": refused, response code " << +*write.responseCode;
        } else {
            std::cout << ": read back " << value(write.variable, write.after);
        }
        std::cout << "  (" << ShownLine(entry.frontEnd) << ' ' << ShownLine(write.how) << ", "
                  << ShownLine(entry.user.empty() ? "?" : entry.user) << ", " << entry.at << ")\n";
    }
    return kSucceeded;
}

int Export(const ConfigOptions& options, const std::string& what, const std::optional<std::string>& file) {
    // Unlike Find, only the store is searched here, so an exchange file cannot be named.
    const auto found = OpenStore(options.store).Find(what);
    if (!found) throw Refusal("no configuration " + Shown(what) + " in the store");
    if (!file) {
        std::cout << store::ExportText(*found);
        return kSucceeded;
    }
    store::WriteFile(*file, *found);
    // The confirmation goes to stderr, so standard output stays empty when a file is written.
    std::cerr << "ddhost: wrote " << ShownLine(*file) << ": " << ConfigurationText(*found) << '\n';
    return kSucceeded;
}

// The file's configuration is kept with origin Import, under --name when given, and gets a new id
// from the store.
int Import(const ConfigOptions& options, const std::string& file, const std::optional<std::string>& name) {
    auto configuration = store::ReadFile(file);  // refuses another description's
    if (name) configuration.name = *name;
    configuration.origin = store::Origin::Import;
    auto keeper = OpenStore(options.store);
    configuration.id = keeper.Save(configuration);
    if (options.asJson) {
        std::cout << nlohmann::ordered_json{{"id", configuration.id}, {"name", configuration.name}}.dump(2)
                  << '\n';
    } else {
        std::cout << "imported as " << ConfigurationText(configuration) << '\n';
    }
    return kSucceeded;
}

}  // namespace

// Options live in a shared_ptr so the returned run, which copies it, keeps them alive after
// AddConfig returns while CLI11 fills them through the references given to it; common is captured
// by reference, so the caller must keep it alive until run is called.
Subcommand AddConfig(CLI::App& app, const CommonOptions& common) {
    struct Options {
        ConfigOptions config;
        std::string subcommand;
        std::optional<std::string> address;
        std::string name;
        std::optional<std::string> newName;
        std::vector<std::string> named;
        std::optional<std::string> variable;
        std::optional<std::string> output;
        RestoreArguments restore;
        LinkOptions link;
    };
    auto options = std::make_shared<Options>();
    auto* config =
        app.add_subcommand("config", "configurations kept in the store: save, compare, restore, audit");
    // Exactly one of the config subcommands must be chosen, which the dispatch below relies on.
    config->require_subcommand(1);
    const auto common_options = [&](CLI::App& command) {
        AddStoreOption(command, options->config.store);
        command.add_flag("--json", options->config.asJson, "one JSON document for scripts");
    };

    auto* save = config->add_subcommand("save", "upload the device's values and keep them in the store");
    save->add_option("address,--device", options->address,
                     "where the device is, as connect takes it (default sim:, a simulated Veltra 50)");
    save->add_option("--name", options->name, "a name to find it by (the newest of a name wins)");
    common_options(*save);
    AddLinkOptions(*save, options->link);

    auto* list = config->add_subcommand("list", "the configurations in the store, oldest first");
    common_options(*list);

    auto* show = config->add_subcommand("show", "one configuration's values as people read them");
    // Show, restore, export and import all use restore.what for their configuration argument; only
    // one subcommand runs, so they never clash.
    show->add_option("CONFIGURATION", options->restore.what, "an id, a name or an exchange file")->required();
    common_options(*show);

    auto* diff = config->add_subcommand("diff", "the values that differ (exit 0 the same, 1 they differ)");
    // Up to two positionals; Diff itself checks there are two sides in all.
    diff->add_option("A B", options->named, "ids, names or exchange files")->expected(0, 2);
    diff->add_option("--device", options->address, "compare with the device at this address, read now");
    common_options(*diff);
    AddLinkOptions(*diff, options->link);

    auto* restore =
        config->add_subcommand("restore", "write a configuration to a device, as a download does");
    restore->add_option("CONFIGURATION", options->restore.what, "an id, a name or an exchange file")
        ->required();
    restore->add_option("--device", options->restore.address, "the device to write to")->required();
    restore->add_flag("--dry-run", options->restore.dryRun, "list the writes it would make, and make none");
    restore->add_flag("--polling-address", options->restore.pollingAddress,
                      "write the polling address too (the device keeps its own otherwise)");
    common_options(*restore);
    // Restore keeps its link options in restore.link, apart from the other subcommands' link.
    AddLinkOptions(*restore, options->restore.link);

    auto* history = config->add_subcommand("history", "the audit trail: every write made through ddhost");
    history->add_option("--device", options->address, "only the device at this address");
    history->add_option("--variable", options->variable, "only this variable");
    common_options(*history);
    AddLinkOptions(*history, options->link);

    auto* exported = config->add_subcommand("export", "a configuration as an exchange file (JSON)");
    exported->add_option("CONFIGURATION", options->restore.what, "an id or a name")->required();
    exported->add_option("-o,--output", options->output, "the file to write (default: standard output)");
    AddStoreOption(*exported, options->config.store);

    auto* imported = config->add_subcommand("import", "keep an exchange file's configuration in the store");
    imported->add_option("FILE", options->restore.what, "the exchange file")->required();
    imported->add_option("--name", options->newName, "the name to keep it under (default: the file's)");
    common_options(*imported);

    // Tested in the order added; import is the fallback, reached only when it was the one chosen,
    // since exactly one subcommand is required.
    return {config, [=, &common] {
                const auto& o = *options;
                const std::string& lang = common.lang;
                // Without an address save reads the simulated device at "sim:".
                if (*save) return Save(o.config, o.address.value_or("sim:"), o.name, o.link, lang);
                if (*list) return List(o.config);
                if (*show) return Show(o.config, o.restore.what, lang);
                if (*diff) return Diff(o.config, o.named, o.address, o.link, lang);
                if (*restore) return Restore(o.config, o.restore, lang);
                if (*history) return History(o.config, o.address, o.variable, o.link, lang);
                if (*exported) return Export(o.config, o.restore.what, o.output);
                return Import(o.config, o.restore.what, o.newName);
            }};
}

}  // namespace veltra::ddhost
