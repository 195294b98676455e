#include "connect.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "entry/entry.hpp"
#include "hart/manufacturers.hpp"
#include "progress_bar.hpp"
#include "link/address.hpp"
#include "link/hart_ip_client.hpp"
#include "link/serial_channel.hpp"
#include "multilingual.hpp"
#include "queries.hpp"
#include "refhost/codec.hpp"
#include "refhost/objects.hpp"
#include "refhost/profile.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/upload.hpp"
#include "session.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"

namespace veltra::ddhost {
namespace {

// ---- the way to the device ----------------------------------------------------------------

// A simulated Veltra 50 in this process, on the loop as the bus sees it.
class SimulatedChannel final : public link::Channel {
public:
    SimulatedChannel()
        : model_(CreateDDDataModel()),
          device_(*model_),
          bus_(device_),
          channel_([this](const hart::Frame& request) { return bus_.Answer(request); }, "sim:") {}

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
        return channel_.Exchange(request, timeout);
    }
    std::string Name() const override { return channel_.Name(); }

private:
    std::unique_ptr<host::IDDDataModel> model_;
    simulator::Veltra50 device_;
    simulator::BusDevice bus_;
    link::ResponderChannel channel_;
};

// "manufacturer 0x26 Rosemount": the maker from the manufacturer table where
// it names the code.
std::string Maker(std::uint16_t manufacturerId) {
    const auto name = hart::ManufacturerName(manufacturerId);
    const std::string code = HexNumber(manufacturerId, manufacturerId > 0xFF ? 4 : 2);
    return "manufacturer " + code + (name.empty() ? "" : " " + std::string(name));
}

std::uint8_t ProfileByte(const std::map<std::string, host::Variant, std::less<>>& profile, std::string_view name) {
    const auto value = profile.find(name);
    if (value == profile.end() || !value->second.isNumeric()) return 0;
    return static_cast<std::uint8_t>(value->second.toDouble());
}

struct PlannedWrite {
    std::string text;  // as given, for messages
    Assignment value;
    Route write;
    std::optional<Route> readBack;
};

// Checks a planned write for the uploaded values: its type first, then whether
// the command's request can carry it.
void Validate(Session& session, const PlannedWrite& write) {
    if (auto problem = ValueProblem(session, write.value.name, write.value.value, write.write)) {
        throw Refusal("--write " + Shown(write.text) + ": " + ShownLine(*problem));
    }
}

std::vector<PlannedWrite> PlanWrites(Session& session, const std::vector<std::string>& texts) {
    std::vector<PlannedWrite> writes;
    for (const auto& text : texts) {
        auto value = ParseAssignment(text);
        if (!value) {
            throw Refusal("--write " + Shown(text) + ": " + WhyNoAssignment(text));
        }
        RequireRegistered(session.host(), value->name, host::kKindVariable, "--write");
        auto write = RouteFor(session, value->name, kWriteOperation);
        if (!write) throw Refusal("--write " + Shown(text) + ": no command of the device writes " + Shown(value->name));
        writes.push_back({text, std::move(*value), std::move(*write), RouteFor(session, value->name, kReadOperation)});
    }
    return writes;
}

// ---- exchanges ------------------------------------------------------------------------------

WriteDone Write(Session& session, link::Master& master, const PlannedWrite& write, const std::string& lang) {
    return WriteVariable(session, master, write.value.name, write.value.value, write.write, write.readBack, lang,
                         "write " + write.text);
}

// ---- output ---------------------------------------------------------------------------------

std::string_view OutcomeWord(refhost::UploadItem::Outcome outcome) {
    using Outcome = refhost::UploadItem::Outcome;
    switch (outcome) {
        case Outcome::Read: return "read";
        case Outcome::Refused: return "refused";
        case Outcome::Skipped: return "skipped";
        case Outcome::NoAnswer: return "no answer";
        case Outcome::Unreadable: return "unreadable";
    }
    return "";
}

// The uploaded values: each variable a reply assigned, as the store holds it now.
nlohmann::json UploadJson(const refhost::Upload& upload, const link::MasterCounts& counts, const refhost::Host& host,
                          const std::string& lang) {
    using Outcome = refhost::UploadItem::Outcome;
    nlohmann::json refused = nlohmann::json::array();
    nlohmann::json failed = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::object();
    std::size_t read = 0;
    std::size_t skipped = 0;
    for (const auto& item : upload.items()) {
        for (const auto& variable : item.assigned) values[variable] = ValueJson(host.StoredValue(variable));
        nlohmann::json entry{{"what", item.what}, {"command", item.command}, {"transaction", item.transaction}};
        if (item.parameterIndex) entry["parameterIndex"] = *item.parameterIndex;
        switch (item.outcome) {
            case Outcome::Read: ++read; break;
            case Outcome::Skipped: ++skipped; break;
            case Outcome::Refused:
                entry["responseCode"] = item.responseCode;
                entry["text"] = PickLanguage(item.responseText, lang);
                refused.push_back(std::move(entry));
                break;
            case Outcome::NoAnswer:
            case Outcome::Unreadable:
                entry["error"] = item.error.empty() ? std::string(OutcomeWord(item.outcome)) : item.error;
                failed.push_back(std::move(entry));
                break;
        }
    }
    return {{"frames", counts.frames},   {"retries", counts.retries}, {"busyResends", counts.busyResends},
            {"items", upload.items().size()}, {"read", read},       {"skipped", skipped},
            {"refused", refused},          {"failed", failed},       {"values", values}};
}

nlohmann::json WritesJson(const std::vector<WriteDone>& writes) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& write : writes) {
        list.push_back({{"variable", write.variable},
                        {"value", ValueJson(write.value)},
                        {"command", write.command},
                        {"responseCode", write.responseCode},
                        {"readBack", ValueJson(write.readBack)}});
    }
    return list;
}

void PrintSummary(std::ostream& out, const link::Channel& channel, const link::Identity& identity,
                  const nlohmann::json& upload, const std::vector<WriteDone>& writes) {
    out << "connected over " << ShownLine(channel.Name()) << " to " << Maker(identity.manufacturerId)
        << ", device type " << HexNumber(identity.deviceType, 2) << ", device id " << HexNumber(identity.deviceId, 6)
        << '\n';
    out << "upload: " << upload["read"] << " of " << upload["items"] << " items read, " << upload["skipped"]
        << " skipped (invalid), " << upload["refused"].size() << " refused, " << upload["failed"].size()
        << " without a readable answer; " << upload["frames"] << " frames, " << upload["retries"] << " retries\n";
    for (const auto& item : upload["refused"]) {
        out << "  refused: " << item["what"].get<std::string>() << ", command " << item["command"]
            << ", response code " << item["responseCode"] << ": " << item["text"].get<std::string>() << '\n';
    }
    for (const auto& item : upload["failed"]) {
        out << "  failed: " << item["what"].get<std::string>() << ", command " << item["command"] << ": "
            << ShownLine(item["error"].get<std::string>()) << '\n';
    }
    for (const auto& write : writes) {
        out << "wrote " << write.variable << " = " << ValueText(write.value) << " with command " << write.command
            << "; read back " << ValueText(write.readBack) << '\n';
    }
}

}  // namespace

std::unique_ptr<link::Channel> OpenChannel(const std::string& text, std::chrono::milliseconds timeout) {
    link::DeviceAddress address;
    try {
        address = link::ParseAddress(text);
    } catch (const link::AddressError& error) {
        throw Refusal("address " + Shown(text) + ": " + error.what());
    }
    switch (address.kind) {
        case link::AddressKind::HartIp: return link::OpenHartIp(address.ip, {.connectTimeout = timeout});
        case link::AddressKind::Serial: return link::OpenSerial(address.path, {});
        case link::AddressKind::Simulated: break;
    }
    return std::make_unique<SimulatedChannel>();
}

link::Identity IdentifyVeltra(link::Master& master, const link::Channel& channel, const Identification& how) {
    std::optional<link::Identity> identity;
    if (how.tag) {
        try {
            identity = master.IdentifyByTag(*how.tag);
        } catch (const std::invalid_argument& error) {
            throw Refusal("--tag " + Shown(*how.tag) + ": " + ShownLine(error.what()));
        }
        if (!identity) {
            throw DeviceProblem("no device with the tag " + Shown(*how.tag) + " answered command 11 over " +
                                ShownLine(channel.Name()));
        }
    } else {
        identity = master.IdentifyByPollingAddress(how.pollingAddress);
        if (!identity) {
            throw DeviceProblem("no device answered command 0 at polling address " +
                                std::to_string(how.pollingAddress) + " over " + ShownLine(channel.Name()));
        }
    }
    const auto profile = refhost::DeviceProfile();
    const std::uint8_t manufacturer = ProfileByte(profile, "manufacturer_id");
    const std::uint8_t deviceType = ProfileByte(profile, "device_type");
    if (identity->manufacturerId != manufacturer || identity->deviceType != deviceType) {
        // From universal revision 7 on the device type is the expanded one, of two bytes.
        const int typeDigits = identity->universalRevision >= 7 ? 4 : 2;
        throw DeviceProblem("the device over " + ShownLine(channel.Name()) + " (" + Maker(identity->manufacturerId) +
                            ", device type " + HexNumber(identity->deviceType, typeDigits) +
                            ") is not a Veltra 50 (" + Maker(manufacturer) + ", device type " +
                            HexNumber(deviceType, 2) + ")");
    }
    return *identity;
}

std::unique_ptr<link::Channel> OpenChannelOrSay(const std::string& address, std::chrono::milliseconds timeout) {
    try {
        return OpenChannel(address, timeout);
    } catch (const link::LinkError& error) {
        const std::string what = error.what();
        std::cerr << "ddhost: " << ShownLine(what.find(address) != std::string::npos ? what : address + ": " + what)
                  << '\n';
        return nullptr;
    }
}

std::string LinkProblem(const link::Channel& channel, const link::LinkError& error) {
    const std::string what = error.what();
    return what.starts_with(channel.Name()) ? what : channel.Name() + ": " + what;
}

void AddLinkOptions(CLI::App& command, std::int64_t& timeoutMs, int& retries) {
    command.add_option("--timeout", timeoutMs, "milliseconds to wait for each reply")->check(CLI::Range(1, 600000));
    command.add_option("--retries", retries, "re-sends after no or an unreadable answer")->check(CLI::Range(0, 20));
}

link::MasterOptions MasterOptionsFrom(std::int64_t timeoutMs, int retries) {
    link::MasterOptions options;
    options.timeout = std::chrono::milliseconds(timeoutMs);
    options.retries = retries;
    return options;
}

int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err) {
    Session session({});
    // Everything the command line can get wrong is refused before a frame is sent.
    const auto writes = PlanWrites(session, call.writes);
    link::Master master(channel, call.master);
    refhost::Upload upload(session.host(), session.model());
    link::Identity identity;
    std::vector<WriteDone> written;
    try {
        identity = IdentifyVeltra(master, channel, call.identification);
        {
            ProgressBar bar(err, call.progressBar);
            try {
                upload.Run(master.Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
                    bar.Draw(done, total, what);
                });
            } catch (const link::LinkError& error) {
                bar.Clear();
                throw link::LinkError(std::string(error.what()) + " (after " + std::to_string(upload.items().size()) +
                                      " of " + std::to_string(upload.planned()) + " items)");
            }
        }
        if (call.backups) {
            if (const auto found = FindLeftOpen(session, master, *call.backups, identity, lang)) {
                err << "ddhost: " << LeftOpenText(session, *found, lang) << "; ddhost session --device "
                    << ShownLine(channel.Name()) << " offers to lock it again\n";
            }
        }
        for (const auto& write : writes) Validate(session, write);
        for (const auto& write : writes) written.push_back(Write(session, master, write, lang));
    } catch (const DeviceProblem& problem) {
        err << "ddhost: " << ShownLine(problem.what()) << '\n';
        return kFailed;
    } catch (const link::LinkError& error) {
        err << "ddhost: " << ShownLine(LinkProblem(channel, error)) << '\n';
        return kFailed;
    }

    const auto uploadJson = UploadJson(upload, master.counts(), session.host(), lang);
    if (call.asJson) {
        const nlohmann::json more{{"upload", uploadJson}, {"writes", WritesJson(written)}};
        return DescribeSession(session, true, lang, out, &more);
    }
    PrintSummary(out, channel, identity, uploadJson, written);
    out << '\n';
    return DescribeSession(session, false, lang, out);
}

Subcommand AddConnect(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::string address;
        std::optional<std::string> tag;
        int pollingAddress = 0;
        bool asJson = false;
        std::vector<std::string> writes;
        std::int64_t timeoutMs = 1000;
        int retries = 3;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("connect", "identify a Veltra 50, upload its values and describe it");
    command->add_option("ADDRESS", options->address, "hart-ip://HOST[:PORT], udp://HOST[:PORT], serial:PATH or sim:")
        ->required();
    auto* tag = command->add_option("--tag", options->tag, "find the device by its tag (command 11)");
    command->add_option("--polling-address", options->pollingAddress, "find the device at this polling address (command 0)")
        ->check(CLI::Range(0, 15))
        ->excludes(tag);
    command->add_flag("--json", options->asJson, "the describe document with an \"upload\" object");
    command->add_option("--write", options->writes, "after the upload, write a variable: VAR=X")->take_all();
    AddLinkOptions(*command, options->timeoutMs, options->retries);
    return {command, [options, &common] {
                auto channel = OpenChannelOrSay(options->address, std::chrono::milliseconds(options->timeoutMs));
                if (!channel) return static_cast<int>(kFailed);
                const auto backups = AccessBackups::ForUser(options->address);
                ConnectCall call{.identification = {options->tag, static_cast<std::uint8_t>(options->pollingAddress)},
                                 .asJson = options->asJson,
                                 .writes = options->writes,
                                 .master = MasterOptionsFrom(options->timeoutMs, options->retries),
                                 .progressBar = ::isatty(STDERR_FILENO) == 1,
                                 .backups = backups ? &*backups : nullptr};
                return Connect(call, *channel, common.lang, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
