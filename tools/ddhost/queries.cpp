#include "queries.hpp"

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "entry/entry.hpp"
#include "operations.hpp"
#include "people.hpp"
#include "refhost/json.hpp"
#include "session.hpp"

namespace veltra::ddhost {
namespace {

const Operation& OperationFor(const std::string& kindWord) {
    if (const Operation* operation = FindOperation(kindWord)) return *operation;
    NearestWord nearest(kindWord);
    for (const auto& operation : Operations()) nearest.Consider(operation.kindWord);
    std::string message = "unknown kind " + Shown(kindWord);
    message += nearest.Best() ? "; did you mean " + Shown(*nearest.Best()) + "?" : "; one of " + KindWords();
    throw Refusal(message);
}

int Info(bool asJson) {
    auto information = CreateKernelInformation();
    if (asJson) {
        std::cout << InfoJson(*information).dump(2) << '\n';
    } else {
        PrintInfo(std::cout, *information);
    }
    return kSucceeded;
}

int Items(const std::optional<std::string>& kindWord, bool asJson) {
    // --kind '' is a kind word like any other: refused, not taken for no filter.
    const Operation* filter = kindWord ? &OperationFor(*kindWord) : nullptr;
    Session session({});
    if (asJson) {
        std::cout << refhost::RegistrationJson(session.host()).dump(2) << '\n';
        return kSucceeded;
    }
    for (const auto& item : session.host().items().items()) {
        const auto reference = refhost::ReferenceOf(item);
        const auto kind = refhost::KindOf(reference);
        if (filter && filter->itemKind != kind) continue;
        std::cout << kind << '\t' << refhost::NameOf(reference) << '\n';
    }
    return kSucceeded;
}

struct ComputeOptions {
    std::string kindWord;
    std::string name;
    std::vector<std::string> sets;
    bool asJson = false;
    bool asTrace = false;
    bool unregistered = false;
};

int Compute(const ComputeOptions& options, const std::string& lang) {
    const Operation& operation = OperationFor(options.kindWord);
    Session session(ParseAssignments(options.sets));
    if (!options.unregistered) RequireRegistered(session.host(), options.name, operation.itemKind);
    const Outcome outcome = operation.run(session, options.name);
    if (options.asTrace) {
        std::cout << outcome.run.Text();
    } else if (options.asJson) {
        std::cout << outcome.Json().dump(2) << '\n';
    } else {
        PrintItem(std::cout, session, options.name, outcome, lang);
    }
    return outcome.run.error ? kFailed : kSucceeded;
}

int Describe(const std::vector<std::string>& sets, bool asJson, const std::string& lang) {
    Session session(ParseAssignments(sets));
    return DescribeSession(session, asJson, lang, std::cout);
}

}  // namespace

// Every registered item computed once, untraced: nothing here shows a trace.
// The JSON document is written as the items are computed, and goes out in parts;
// what was computed for an item is let go once it is shown.
int DescribeSession(Session& session, bool asJson, const std::string& lang, std::ostream& out,
                    const nlohmann::json* more) {
    auto information = CreateKernelInformation();
    // Computing never registers; read by position all the same, as the list is the host's own.
    const auto& registered = session.host().items().items();
    const std::size_t itemCount = registered.size();
    // The document goes out in parts of this much: a quarter of a pipe's
    // usual 64 KiB, so the next items are computed while the reader takes the
    // last part.
    constexpr std::size_t kPart = 16 * 1024;
    std::string json;
    refhost::JsonWriter writer(json);
    if (asJson) {
        writer.SendInParts(out, kPart);
        writer.BeginObject();
        writer.Key("info");
        writer.Value(InfoJson(*information));
        writer.Key("items");
        writer.BeginArray();
    } else {
        PrintInfo(out, *information);
    }
    bool failed = false;
    std::string name;
    for (std::size_t at = 0; at < itemCount; ++at) {
        if (!out) return kFailed;  // nobody reads the rest
        const auto reference = refhost::ReferenceOf(registered[at]);
        std::string fetched;
        name = refhost::NameOf(reference, fetched);
        const Operation* operation = AttributesOperation(refhost::KindOf(reference));
        if (!operation) continue;
        const Outcome outcome = operation->run(session, name, Tracing::Off);
        failed = failed || outcome.run.error.has_value();
        if (asJson) {
            using refhost::JsonMember, refhost::JsonWriter;
            const std::array<JsonMember, 2> identity = {{
                {"kind", operation, [](JsonWriter& w, const void* op) { w.Integer(static_cast<const Operation*>(op)->itemKind); }},
                {"name", &name, [](JsonWriter& w, const void* text) { w.String(*static_cast<const std::string*>(text)); }},
            }};
            outcome.WriteJson(writer, identity);
        } else {
            out << '\n';
            PrintItem(out, session, name, outcome, lang);
        }
        session.Release(registered[at]);  // shown: kept on only where other items read it
    }
    if (asJson) {
        writer.EndArray();
        if (more) {
            for (const auto& [key, value] : more->items()) {
                writer.Key(key);
                writer.Value(value);
            }
        }
        writer.EndObject();
        json += '\n';
        out.write(json.data(), static_cast<std::streamsize>(json.size()));
    } else {
        out << '\n' << itemCount << " items\n";
    }
    return failed ? kFailed : kSucceeded;
}

Subcommand AddInfo(CLI::App& app) {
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
    command->add_option("K", options->kindWord, "kind: " + KindWords())->required();
    command->add_option("NAME", options->name, "item name")->required();
    AddSetOption(*command, options->sets);
    auto* json = command->add_flag("--json", options->asJson, "the item as the host holds it afterwards");
    command->add_flag("--trace", options->asTrace, "the host calls the component made")->excludes(json);
    command->add_flag("--unregistered", options->unregistered,
                      "ask the component even for a name not registered under the kind");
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
