/*
 * Implements the info, items, compute and describe subcommands, each reporting as text or JSON.
 * Each AddX function registers its options into a shared options object and returns the command
 * with a callback holding that object, so parsed values outlive the registering function and are
 * read only when the callback runs. Compute turns a kind word into an Operation, builds a Device
 * from the --set assignments, runs it and picks one of four outputs; DescribeDevice runs every
 * registered item once and streams the JSON document. Callbacks return kSucceeded or kFailed, and
 * bad input is refused by throwing Refusal.
 */
#include "queries.hpp"

#include <array>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/json.hpp"
#include "device_service/operations.hpp"
#include "device_service/texts.hpp"
#include "device_service/views.hpp"
#include "entry/entry.hpp"
#include "refhost/json_view.hpp"
#include "refhost/recorder.hpp"

namespace veltra::ddhost {
namespace {

using device_service::Device, device_service::Operation, device_service::Outcome;

// Keys padded to 10 columns after two spaces, the layout of every item row here.
void Row(std::ostream& out, std::string_view key, const std::string& value) {
    out << "  " << std::left << std::setw(10) << key << ' ' << value << '\n';
}

// Lines follow a fixed order; there are as many StdMenuEntry lines as info holds places, in index
// order.
void PrintInfo(std::ostream& out, const device_service::ComponentInfo& info) {
    auto line = [&](std::string_view key, const std::string& value) {
        out << std::left << std::setw(20) << key << ' ' << value << '\n';
    };
    // An unset answer prints as null, a set one quoted.
    auto quoted = [](const host::NullableString& text) {
        return text ? refhost::Quote(*text) : std::string("null");
    };
    auto picture = [](const device_service::ComponentInfo::Picture& p) {
        return std::to_string(p.width) + " x " + std::to_string(p.height) + " pixels, " +
               std::to_string(p.bitsPerPixel) + " bits per pixel";
    };
    line("DeviceName", quoted(info.deviceName));
    line("DeviceDescription", quoted(info.deviceDescription));
    line("ManufacturerName", quoted(info.manufacturerName));
    line("ServerName", quoted(info.serverName));
    line("ServerPath", quoted(info.serverPath));
    line("GetLocalVersion", quoted(info.localVersion));
    line("ExternalHelpFile", quoted(info.externalHelpFile));
    line("ManufacturerIcon", picture(info.manufacturerIcon));
    line("DeviceIcon", picture(info.deviceIcon));
    for (std::size_t place = 0; place < info.stdMenuEntry.size(); ++place) {
        line("StdMenuEntry(" + std::to_string(place) + ")", quoted(info.stdMenuEntry[place]));
    }
}

// One computed item: its label, and what a person wants to see of its kind.
void PrintItem(std::ostream& out, Device& device, const std::string& name, const Outcome& outcome,
               std::string_view lang) {
    // Label and rows come from Summarize; the result, errors and failure rows follow them in that
    // order.
    const auto summary = device_service::Summarize(device.host(), name, outcome, lang);
    out << name;
    if (summary.label) out << " - " << *summary.label;
    out << '\n';
    for (const auto& [key, text] : summary.rows) Row(out, key, text);
    if (outcome.result) Row(out, "result", *outcome.result ? "True" : "False");
    for (const auto& text : outcome.run.errors) Row(out, "error", text);
    if (outcome.run.error) Row(out, "failed", refhost::ErrorLine(*outcome.run.error));
}

// An exact kind word returns its operation; anything else throws Refusal, so only a known
// operation is ever returned. The message suggests the nearest kind word when NearestWord finds
// one, and otherwise lists all kind words.
const Operation& OperationFor(const std::string& kindWord) {
    if (const Operation* operation = device_service::FindOperation(kindWord)) return *operation;
    device_service::NearestWord nearest(kindWord);
    for (const auto& operation : device_service::Operations()) nearest.Consider(operation.kindWord);
    std::string message = "unknown kind " + Shown(kindWord);
    message += nearest.Best() ? "; did you mean " + Shown(*nearest.Best()) + "?"
                              : "; one of " + device_service::KindWords();
    throw Refusal(message);
}

// Creates its own KernelInformation and reads its answers once, then prints them as indented JSON
// or as the aligned table.
int Info(bool asJson) {
    auto information = CreateKernelInformation();
    const auto info = device_service::ReadComponentInfo(*information);
    if (asJson) {
        std::cout << device_service::InfoJson(info).dump(2) << '\n';
    } else {
        PrintInfo(std::cout, info);
    }
    return kSucceeded;
}

int Items(const std::optional<std::string>& kindWord, bool asJson) {
    // --kind '' is a kind word like any other: refused, not taken for no filter.
    const Operation* filter = kindWord ? &OperationFor(*kindWord) : nullptr;
    Device device;
    if (asJson) {
        nlohmann::json registration = refhost::RegistrationJson(device.host());
        // Without a filter the registration goes out whole.
        if (filter) {
            // Each list keeps the references of the kind asked for, in order.
            for (auto& [list, references] : registration.items()) {
                nlohmann::json kept = nlohmann::json::array();
                for (auto& reference : references) {
                    // Under a filter, entries that are not objects are dropped, and a reference
                    // without a kind reads as -1.
                    if (reference.is_object() && reference.value("kind", -1) == filter->itemKind)
                        kept.push_back(std::move(reference));
                }
                // Each list is replaced in place, so its key stays and a list emptied by the
                // filter prints as [].
                references = std::move(kept);
            }
        }
        std::cout << registration.dump(2) << '\n';
        return kSucceeded;
    }
    // One line per registered item in host order: the kind code, a tab and the name.
    for (const auto& item : device.host().items().items()) {
        const auto reference = refhost::ReferenceOf(item);
        const auto kind = refhost::KindOf(reference);
        if (filter && filter->itemKind != kind) continue;
        std::cout << kind << '\t' << refhost::NameOf(reference) << '\n';
    }
    return kSucceeded;
}

// Filled by the compute subcommand's options before Compute runs.
struct ComputeOptions {
    std::string kindWord;
    std::string name;
    std::vector<std::string> sets;
    bool asJson = false;
    bool asTrace = false;
    bool unregistered = false;
};

// The component answers a variable's type only by computing the whole
// variable: compute var-type shows the type, and says so.
constexpr std::string_view kVariableType = "var-type";

void PrintVariableType(std::ostream& out, const std::string& name, const Outcome& outcome,
                       std::string_view lang) {
    // An outcome whose item is not a DevVariable prints only its name, errors and failure.
    auto variable = std::dynamic_pointer_cast<refhost::DevVariable>(outcome.item);
    // No type rows are printed unless the state holds a type and OwnOf yields a VariableType from
    // it.
    auto type =
        variable ? refhost::OwnOf<refhost::VariableType>(variable->state().type.value_or(nullptr)) : nullptr;
    out << name;
    if (variable && variable->state().label)
        out << " - " << device_service::PickLanguage(*variable->state().label, lang);
    out << '\n';
    if (type) {
        for (const auto& [key, text] : device_service::TypeRows(type->state(), lang)) Row(out, key, text);
    }
    // Said where the component set more than the type, as it does for every registered variable.
    const auto* state = variable ? &variable->state() : nullptr;
    // Any of label, help, unit or handling being set means the component filled more than the
    // type, so the note is added.
    if (state && (state->label || state->help || state->unit || !state->handling.empty())) {
        Row(out, "note",
            "the component computes a type only with the whole variable; compute var shows the rest");
    }
    for (const auto& text : outcome.run.errors) Row(out, "error", text);
    if (outcome.run.error) Row(out, "failed", refhost::ErrorLine(*outcome.run.error));
}

// The kind is resolved first, so an unknown kind is refused before any Device is built.
int Compute(const ComputeOptions& options, const std::string& lang) {
    const Operation& operation = OperationFor(options.kindWord);
    Device device(ParseAssignments(options.sets), "--set");
    if (!options.unregistered)
        device_service::RequireRegistered(device.host(), options.name, operation.itemKind);
    const Outcome outcome = operation.run(device, options.name);
    // Output precedence: trace, then JSON, then the var-type table, then the people form.
    if (options.asTrace) {
        std::cout << outcome.run.Text();
    } else if (options.asJson) {
        std::cout << device_service::OutcomeJson(outcome) << '\n';
    } else if (operation.kindWord == kVariableType) {
        PrintVariableType(std::cout, options.name, outcome, lang);
    } else {
        PrintItem(std::cout, device, options.name, outcome, lang);
    }
    // The exit code reflects a run error even after the output was written.
    return outcome.run.error ? kFailed : kSucceeded;
}

int Describe(const std::vector<std::string>& sets, bool asJson, const std::string& lang) {
    Device device(ParseAssignments(sets), "--set");
    return DescribeDevice(device, asJson, lang, std::cout);
}

}  // namespace

// Every registered item computed once, untraced: nothing here shows a trace.
// The JSON document is written as the items are computed, and goes out in parts;
// what was computed for an item is let go once it is shown.
int DescribeDevice(Device& device, bool asJson, const std::string& lang, std::ostream& out,
                   const nlohmann::json* more) {
    // Read once, for the info part only.
    auto information = CreateKernelInformation();
    // Computing never registers; read by position all the same, as the list is the host's own.
    const auto& registered = device.host().items().items();
    const std::size_t itemCount = registered.size();
    // The document goes out in parts of this much: a quarter of a pipe's
    // usual 64 KiB, so the next items are computed while the reader takes the
    // last part.
    constexpr std::size_t kPart = 16 * 1024;
    std::string json;
    // The writer appends into json; after SendInParts, parts of it go to out while later items are
    // still computed, and the rest is written at the end.
    refhost::JsonWriter writer(json);
    if (asJson) {
        writer.SendInParts(out, kPart);
        writer.BeginObject();
        writer.Key("info");
        // info comes first, then items as an array filled one outcome at a time.
        writer.Value(device_service::InfoJson(device_service::ReadComponentInfo(*information)));
        writer.Key("items");
        writer.BeginArray();
    } else {
        PrintInfo(out, device_service::ReadComponentInfo(*information));
    }
    bool failed = false;
    std::string name;
    for (std::size_t at = 0; at < itemCount; ++at) {
        // A failed stream ends the loop at once with kFailed, leaving the JSON document unclosed.
        if (!out) return kFailed;  // nobody reads the rest
        const auto reference = refhost::ReferenceOf(registered[at]);
        std::string fetched;
        name = refhost::NameOf(reference, fetched);
        // Items of a kind with no attributes operation are skipped, yet still counted in the
        // closing total.
        const Operation* operation = device_service::AttributesOperation(refhost::KindOf(reference));
        if (!operation) continue;
        const Outcome outcome = operation->run(device, name, device_service::Tracing::Off);
        // One failed item marks the whole result failed, but the loop goes on to the other items.
        failed = failed || outcome.run.error.has_value();
        if (asJson) {
            using refhost::JsonMember, refhost::JsonWriter;
            // kind and name are written with each outcome through captureless lambdas given the
            // member's address as const void*, so operation and name must stay alive until
            // WriteOutcome returns.
            const std::array<JsonMember, 2> identity = {{
                {"kind", operation,
                 [](JsonWriter& w, const void* op) {
                     w.Integer(static_cast<const Operation*>(op)->itemKind);
                 }},
                {"name", &name,
                 [](JsonWriter& w, const void* text) { w.String(*static_cast<const std::string*>(text)); }},
            }};
            device_service::WriteOutcome(writer, outcome, identity);
        } else {
            out << '\n';
            PrintItem(out, device, name, outcome, lang);
        }
        device.Release(registered[at]);  // shown: kept on only where other items read it
    }
    if (asJson) {
        writer.EndArray();
        // The members of more follow items in their iteration order, in the JSON form only.
        if (more) {
            for (const auto& [key, value] : more->items()) {
                writer.Key(key);
                writer.Value(value);
            }
        }
        writer.EndObject();
        // The trailing newline and whatever has not yet been sent go out in one write.
        json += '\n';
        out.write(json.data(), static_cast<std::streamsize>(json.size()));
    } else {
        // The total counts every registered item, including any skipped for lacking an operation.
        out << '\n' << itemCount << " items\n";
    }
    return failed ? kFailed : kSucceeded;
}

Subcommand AddInfo(CLI::App& app) {
    // The flag lands in a shared bool that the callback reads after CLI11 has parsed.
    auto asJson = std::make_shared<bool>(false);
    auto* command = app.add_subcommand("info", "identity answers of KernelInformation");
    command->add_flag("--json", *asJson, "as JSON");
    return {command, [asJson] { return Info(*asJson); }};
}

Subcommand AddItems(CLI::App& app) {
    struct Options {
        std::optional<std::string> kindWord;
        bool asJson = false;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("items", "registration: kind codes and names, in order");
    command->add_option("--kind", options->kindWord, "only items of this kind");
    command->add_flag("--json", options->asJson, "as JSON");
    return {command, [options] { return Items(options->kindWord, options->asJson); }};
}

Subcommand AddCompute(CLI::App& app, const CommonOptions& common) {
    auto options = std::make_shared<ComputeOptions>();
    auto* command = app.add_subcommand("compute", "compute one item");
    // K and NAME are both required positionals, in that order.
    command->add_option("K", options->kindWord, "kind: " + device_service::KindWords())->required();
    command->add_option("NAME", options->name, "item name")->required();
    AddSetOption(*command, options->sets);
    auto* json = command->add_flag("--json", options->asJson, "the item as the host holds it afterwards");
    // --trace cannot be given together with --json.
    command->add_flag("--trace", options->asTrace, "the host calls the component made")->excludes(json);
    command->add_flag("--unregistered", options->unregistered,
                      "ask the component even for a name not registered under the kind");
    // common is captured by reference, so it must outlive the callback.
    return {command, [options, &common] { return Compute(*options, common.lang); }};
}

Subcommand AddDescribe(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::vector<std::string> sets;
        bool asJson = false;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("describe", "every item computed once");
    AddSetOption(*command, options->sets);
    command->add_flag("--json", options->asJson, "one JSON document");
    return {command, [options, &common] { return Describe(options->sets, options->asJson, common.lang); }};
}

}  // namespace veltra::ddhost
