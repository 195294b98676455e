/*
 * Implements the frame and decode subcommands. Each builds a device from the --set assignments,
 * puts the reference host's codec over its host and model, and resolves the command and
 * transaction through Described before it frames a request or decodes a reply. Bad input, such as
 * malformed hex or a number or transaction the codec does not know, is thrown to the caller as a
 * Refusal. A codec FrameError or a host::Error returns kFailed after one line. CLI11 fills a
 * shared FrameOptions during parsing, and the run callback reads it afterwards.
 */
#include "data_field.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "command_line.hpp"
#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/values.hpp"
#include "host/error.hpp"
#include "refhost/codec.hpp"

namespace veltra::ddhost {
namespace {

// A host call that failed while the description was computed.
int HostFailed(const host::Error& error) {
    std::cerr << "ddhost: " << error.source() << ": " << error.description() << '\n';
    return kFailed;
}

// The description the call names: a command's name must be registered as a
// command; a number, or a transaction the command lacks, the codec refuses.
refhost::Exchange Described(device_service::Device& device, refhost::Codec& codec, const FrameCall& call) {
    // A command counts as a number only when it is non-empty and all decimal digits: "12" goes to
    // the codec as is, while "12a" and "" are checked as names.
    const bool byNumber =
        !call.command.empty() && call.command.find_first_not_of("0123456789") == std::string::npos;
    // Only names are checked against the host's registry, as commands; numbers are left to the
    // codec.
    if (!byNumber) device_service::RequireRegistered(device.host(), call.command, host::kKindCommand);
    try {
        return codec.Describe(call.command, call.transaction);
    } catch (const std::invalid_argument& error) {
        // The codec's invalid_argument, for a number or transaction it does not know, becomes a
        // Refusal whose message passes through ShownLine.
        throw Refusal(ShownLine(error.what()));
    }
}

}  // namespace

int PrintRequest(const FrameCall& call) {
    device_service::Device device(call.values, "--set");
    refhost::Codec codec(device.host(), device.model());
    try {
        const auto exchange = Described(device, codec, call);
        // Framing sits inside the try, so a value its field cannot carry comes out as a FrameError
        // and gives kFailed.
        std::cout << refhost::Hex(codec.Frame(exchange.request)) << '\n';
    } catch (const refhost::FrameError& error) {
        std::cerr << "ddhost: " << error.what() << '\n';
        return kFailed;
    } catch (const host::Error& error) {
        return HostFailed(error);
    }
    return kSucceeded;
}

int PrintReply(const FrameCall& call, const std::string& hex, bool asJson) {
    // The hex is parsed before any device is built, so malformed input is refused without touching
    // the host.
    const auto bytes = refhost::ParseHex(hex);
    if (!bytes) throw Refusal("HEX " + Shown(hex) + ": expected pairs of hexadecimal digits");
    device_service::Device device(call.values, "--set");
    refhost::Codec codec(device.host(), device.model());
    try {
        const auto exchange = Described(device, codec, call);
        // The reply side of the same exchange that frame would use.
        const auto values = codec.Decode(exchange.reply, *bytes);
        if (asJson) {
            std::cout << device_service::DecodedJson(values).dump(2) << '\n';
        } else {
            for (const auto& [variable, value] : values)
                std::cout << variable << " = " << device_service::ValueText(value) << '\n';
        }
    } catch (const refhost::FrameError& error) {
        // With --json a frame error still goes to stdout as a document, so a script reading stdout
        // sees it; the exit code is kFailed either way.
        if (asJson) {
            std::cout << device_service::FrameErrorJson(error).dump(2) << '\n';
        } else {
            std::cerr << "ddhost: " << error.what() << '\n';
        }
        return kFailed;
    } catch (const host::Error& error) {
        return HostFailed(error);
    }
    return kSucceeded;
}

namespace {

// frame and decode take the same command, transaction and values.
struct FrameOptions {
    std::string command;
    std::optional<std::int32_t> transaction;
    std::vector<std::string> sets;
    std::string hex;
    bool asJson = false;

    // The --set strings are parsed only when the subcommand runs, after CLI11 has filled the
    // fields.
    FrameCall Call() const { return {command, transaction, ParseAssignments(sets)}; }
};

std::shared_ptr<FrameOptions> AddFrameOptions(CLI::App& command) {
    // CLI11 binds to these fields beyond this call; the callback's copy of the shared pointer
    // keeps them alive.
    auto options = std::make_shared<FrameOptions>();
    command.add_option("CMD", options->command, "command name or number")->required();
    command.add_option("--trans", options->transaction, "transaction number");
    AddSetOption(command, options->sets);
    return options;
}

}  // namespace

Subcommand AddFrame(CLI::App& app) {
    auto* command = app.add_subcommand("frame", "request data field of a command, as hex");
    auto options = AddFrameOptions(*command);
    return {command, [options] { return PrintRequest(options->Call()); }};
}

Subcommand AddDecode(CLI::App& app) {
    auto* command = app.add_subcommand("decode", "the values a reply data field assigns");
    auto options = AddFrameOptions(*command);
    // Only decode adds HEX and --json, so frame leaves those two fields unused.
    command->add_option("HEX", options->hex, "reply data field, status bytes first")->required();
    command->add_flag("--json", options->asJson, "as JSON");
    return {command, [options] { return PrintReply(options->Call(), options->hex, options->asJson); }};
}

}  // namespace veltra::ddhost
