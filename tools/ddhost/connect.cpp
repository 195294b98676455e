#include "connect.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/upload.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "progress_bar.hpp"
#include "queries.hpp"
#include "refhost/upload.hpp"

namespace veltra::ddhost {
namespace {

using device_service::Carrier, device_service::Device, device_service::WriteDone;

struct PlannedWrite {
    std::string text;  // as given, for messages
    refhost::Assignment value;
    Carrier write;
    std::optional<Carrier> readBack;
};

// Checks a planned write for the uploaded values: its type first, then whether
// the command's request can carry it.
void Validate(Device& device, const PlannedWrite& write) {
    if (auto problem =
            device_service::ValueProblem(device, write.value.variable, write.value.value, write.write)) {
        throw Refusal("--write " + Shown(write.text) + ": " + ShownLine(*problem));
    }
}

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

WriteDone Write(Device& device, link::Master& master, const PlannedWrite& write, const std::string& lang) {
    return device_service::WriteVariable(device, master, write.value.variable, write.value.value, write.write,
                                         write.readBack, lang, "write " + write.text);
}

void PrintSummary(std::ostream& out, const link::Channel& channel, const link::Identity& identity,
                  const device_service::UploadReport& upload, const std::vector<WriteDone>& writes,
                  Device& device, const std::string& lang) {
    using device_service::HexNumber, device_service::ValueForPeople;
    out << "connected over " << ShownLine(channel.Name()) << " to "
        << device_service::Maker(identity.manufacturerId) << ", device type "
        << HexNumber(identity.deviceType, 2) << ", device id " << HexNumber(identity.deviceId, 6) << '\n';
    out << "upload: " << upload.read << " of " << upload.items << " items read, " << upload.skipped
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
    for (const auto& write : writes) {
        out << "wrote " << write.variable << " = "
            << ValueForPeople(device, write.variable, write.value, lang) << " with command " << write.command
            << "; read back " << ValueForPeople(device, write.variable, write.readBack, lang) << '\n';
    }
}

}  // namespace

int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err) {
    Device device;
    // Everything the command line can get wrong is refused before a frame is sent.
    const auto writes = PlanWrites(device, call.writes);
    link::Master master(channel, call.master);
    refhost::Upload upload(device.host(), device.model());
    link::Identity identity;
    std::vector<WriteDone> written;
    try {
        identity = device_service::IdentifyVeltra(master, channel, call.identification);
        {
            ProgressBar bar(err, call.progressBar);
            try {
                upload.Run(master.Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
                    bar.Draw(done, total, what);
                });
            } catch (const link::LinkError& error) {
                bar.Clear();
                throw link::LinkError(std::string(error.what()) + " (after " +
                                      std::to_string(upload.items().size()) + " of " +
                                      std::to_string(upload.planned()) + " items)");
            }
        }
        if (call.backups) {
            if (const auto found =
                    device_service::FindLeftOpen(device, master, *call.backups, identity, lang)) {
                err << "ddhost: " << device_service::LeftOpenText(device, *found, lang)
                    << "; ddhost session --device " << ShownLine(channel.Name())
                    << " offers to lock it again\n";
            }
        }
        for (const auto& write : writes) Validate(device, write);
        for (const auto& write : writes) written.push_back(Write(device, master, write, lang));
    } catch (const device_service::DeviceProblem& problem) {
        err << "ddhost: " << ShownLine(problem.what()) << '\n';
        return kFailed;
    } catch (const link::LinkError& error) {
        err << "ddhost: " << ShownLine(device_service::LinkProblem(channel, error)) << '\n';
        return kFailed;
    }

    const auto report = device_service::ReportUpload(upload, master.counts(), device.host(), lang);
    if (call.asJson) {
        const nlohmann::json more{{"upload", device_service::UploadJson(report)},
                                  {"writes", device_service::WritesJson(written)}};
        return DescribeDevice(device, true, lang, out, &more);
    }
    PrintSummary(out, channel, identity, report, written, device, lang);
    out << '\n';
    return DescribeDevice(device, false, lang, out);
}

Subcommand AddConnect(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::string address;
        std::optional<std::string> tag;
        int pollingAddress = 0;
        bool asJson = false;
        std::vector<std::string> writes;
        LinkOptions link;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("connect", "identify a Veltra 50, upload its values and describe it");
    command
        ->add_option("ADDRESS", options->address,
                     "hart-ip://HOST[:PORT], udp://HOST[:PORT], serial:PATH or sim:")
        ->required();
    auto* tag = command->add_option("--tag", options->tag, "find the device by its tag (command 11)");
    command
        ->add_option("--polling-address", options->pollingAddress,
                     "find the device at this polling address (command 0)")
        ->check(CLI::Range(0, 15))
        ->excludes(tag);
    command->add_flag("--json", options->asJson, "the describe document with an \"upload\" object");
    command->add_option("--write", options->writes, "after the upload, write a variable: VAR=X")->take_all();
    AddLinkOptions(*command, options->link);
    return {command, [options, &common] {
                auto channel =
                    OpenChannelOrSay(options->address, std::chrono::milliseconds(options->link.timeoutMs));
                if (!channel) return static_cast<int>(kFailed);
                const auto backups = device_service::AccessBackups::ForUser(options->address);
                ConnectCall call{
                    .identification = {options->tag, static_cast<std::uint8_t>(options->pollingAddress)},
                    .asJson = options->asJson,
                    .writes = options->writes,
                    .master = options->link.Master(),
                    .progressBar = ::isatty(STDERR_FILENO) == 1,
                    .backups = backups ? &*backups : nullptr};
                return Connect(call, *channel, common.lang, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
