// ddhost: the component driven by the reference host, from the command line.
//
//   ddhost info [--json]
//   ddhost items [--kind K] [--json]
//   ddhost compute K NAME [--set V=X]... [--json|--trace]
//   ddhost describe [--set V=X]... [--json]
//   ddhost frame CMD [--trans N] [--set V=X]...
//   ddhost decode CMD HEX [--trans N] [--set V=X]... [--json]
//   ddhost tree [MENU] [--offline] [--set V=X]... [--json]
//
// Errors in the command line (unknown kinds, malformed values, unknown
// variables in --set) end with one line on stderr and exit code 2.

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "frame/entry.hpp"
#include "frames.hpp"
#include "operations.hpp"
#include "people.hpp"
#include "refhost/json.hpp"
#include "session.hpp"
#include "tree.hpp"
#include "values.hpp"

namespace veltra::ddhost {
namespace {

constexpr int kUsageError = 2;
constexpr int kOperationFailed = 1;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<Assignment> ParseAssignments(const std::vector<std::string>& texts) {
    std::vector<Assignment> values;
    for (const auto& text : texts) {
        auto assignment = ParseAssignment(text);
        if (!assignment) {
            throw UsageError("--set " + text +
                             ": expected NAME=X with X an integer, a decimal number, null, empty or \"text\"");
        }
        values.push_back(std::move(*assignment));
    }
    return values;
}

const Operation& OperationFor(const std::string& kindWord) {
    const Operation* operation = FindOperation(kindWord);
    if (!operation) throw UsageError("unknown kind '" + kindWord + "' (one of " + KindWords() + ")");
    return *operation;
}

int Info(bool asJson) {
    auto information = CreateKernelInformation();
    if (asJson) {
        std::cout << InfoJson(*information).dump(2) << '\n';
    } else {
        PrintInfo(std::cout, *information);
    }
    return 0;
}

int Items(const std::string& kindWord, bool asJson) {
    Session session({});
    const Operation* filter = kindWord.empty() ? nullptr : &OperationFor(kindWord);
    if (asJson) {
        std::cout << refhost::RegistrationJson(session.host()).dump(2) << '\n';
        return 0;
    }
    for (const auto& item : session.host().items().items()) {
        const auto reference = item->Reference();
        const auto kind = refhost::KindOf(reference);
        if (filter && filter->itemKind != kind) continue;
        std::cout << kind << '\t' << refhost::NameOf(reference) << '\n';
    }
    return 0;
}

int Compute(const std::string& kindWord, const std::string& name, const std::vector<std::string>& sets,
            bool asJson, bool asTrace, const std::string& lang) {
    const Operation& operation = OperationFor(kindWord);
    Session session(ParseAssignments(sets));
    const Outcome outcome = operation.run(session, name);
    if (asTrace) {
        std::cout << outcome.run.Text();
    } else if (asJson) {
        std::cout << outcome.Json().dump(2) << '\n';
    } else {
        PrintItem(std::cout, session, name, outcome, lang);
    }
    return outcome.run.error ? kOperationFailed : 0;
}

int Describe(const std::vector<std::string>& sets, bool asJson, const std::string& lang) {
    Session session(ParseAssignments(sets));
    auto information = CreateKernelInformation();
    nlohmann::json items = nlohmann::json::array();
    if (!asJson) PrintInfo(std::cout, *information);
    bool failed = false;
    // A copy: computing never registers, but the list is the host's own.
    const auto registered = session.host().items().items();
    for (const auto& item : registered) {
        const auto reference = item->Reference();
        const std::string name = refhost::NameOf(reference);
        const Operation* operation = AttributesOperation(refhost::KindOf(reference));
        if (!operation) continue;
        const Outcome outcome = operation->run(session, name);
        failed = failed || outcome.run.error.has_value();
        if (asJson) {
            nlohmann::json entry = outcome.Json();
            entry["name"] = name;
            entry["kind"] = operation->itemKind;
            items.push_back(std::move(entry));
        } else {
            std::cout << '\n';
            PrintItem(std::cout, session, name, outcome, lang);
        }
    }
    if (asJson) {
        std::cout << nlohmann::json{{"info", InfoJson(*information)}, {"items", items}}.dump(2) << '\n';
    } else {
        std::cout << '\n' << registered.size() << " items\n";
    }
    return failed ? kOperationFailed : 0;
}

int Main(int argc, char** argv) {
    CLI::App app{"The Veltra 50 device description, driven by the reference host"};
    app.require_subcommand(1);
    app.fallthrough();  // --lang may follow the subcommand
    std::string lang = "en";
    app.add_option("--lang", lang, "language of texts for people")
        ->check(CLI::IsMember({"en", "de", "fr", "it"}));

    bool asJson = false;
    bool asTrace = false;
    std::string kindWord;
    std::string name;
    std::vector<std::string> sets;

    auto* info = app.add_subcommand("info", "identity answers of KernelInformation");
    info->add_flag("--json", asJson, "as JSON");

    auto* items = app.add_subcommand("items", "registration: kind codes and names, in order");
    items->add_option("--kind", kindWord, "only items of this kind");
    items->add_flag("--json", asJson, "as JSON");

    auto* compute = app.add_subcommand("compute", "compute one item");
    compute->add_option("K", kindWord, "kind: " + KindWords())->required();
    compute->add_option("NAME", name, "item name")->required();
    compute->add_option("--set", sets, "current value of a variable, V=X")->take_all();
    auto* jsonFlag = compute->add_flag("--json", asJson, "the item as the host holds it afterwards");
    compute->add_flag("--trace", asTrace, "the host calls the component made")->excludes(jsonFlag);

    auto* describe = app.add_subcommand("describe", "every item computed once");
    describe->add_option("--set", sets, "current value of a variable, V=X")->take_all();
    describe->add_flag("--json", asJson, "one JSON document");

    std::string command;
    std::string hex;
    std::int32_t transaction = 0;
    auto* frame = app.add_subcommand("frame", "request data field of a command, as hex");
    frame->add_option("CMD", command, "command name or number")->required();
    frame->add_option("--trans", transaction, "transaction number");
    frame->add_option("--set", sets, "current value of a variable, V=X")->take_all();

    auto* decode = app.add_subcommand("decode", "the values a reply data field assigns");
    decode->add_option("CMD", command, "command name or number")->required();
    decode->add_option("HEX", hex, "reply data field, status bytes first")->required();
    decode->add_option("--trans", transaction, "transaction number");
    decode->add_option("--set", sets, "current value of a variable, V=X")->take_all();
    decode->add_flag("--json", asJson, "as JSON");
    TreeCommand treeCommand;
    auto* tree = app.add_subcommand("tree", "the navigation tree a person sees, from a menu down");
    tree->add_option("MENU", treeCommand.menu, "the menu at the top (default root_menu)");
    tree->add_flag("--offline", treeCommand.offline, "from offline_root_menu");
    tree->add_option("--set", sets, "current value of a variable, V=X")->take_all();
    tree->add_flag("--json", asJson, "nested objects");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "ddhost: " << error.what() << '\n';
        return kUsageError;
    }

    try {
        if (*info) return Info(asJson);
        if (*items) return Items(kindWord, asJson);
        if (*compute) return Compute(kindWord, name, sets, asJson, asTrace, lang);
        if (*frame || *decode) {
            auto* used = *frame ? frame : decode;
            FrameCall call{command, std::nullopt, ParseAssignments(sets)};
            if (used->count("--trans") > 0) call.transaction = transaction;
            return *frame ? PrintRequest(call) : PrintReply(call, hex, asJson);
        }
        if (*tree) {
            treeCommand.values = ParseAssignments(sets);
            treeCommand.lang = lang;
            treeCommand.asJson = asJson;
            return RunTree(treeCommand, std::cout);
        }
        return Describe(sets, asJson, lang);
    } catch (const UsageError& error) {
        std::cerr << "ddhost: " << error.what() << '\n';
        return kUsageError;
    } catch (const std::invalid_argument& error) {
        std::cerr << "ddhost: " << error.what() << '\n';
        return kUsageError;
    }
}

}  // namespace
}  // namespace veltra::ddhost

int main(int argc, char** argv) { return veltra::ddhost::Main(argc, argv); }
