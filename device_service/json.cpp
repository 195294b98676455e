/*
 * Builds the JSON the device service reports for component info, menu trees, uploads, writes,
 * method runs and decoded replies. Most of it is built as nlohmann values, and an item's outcome
 * is written straight through a refhost JsonWriter. ValueJson maps each host variant onto what
 * JSON can hold, and VariableValueJson also shows a secret's value as kSecretShown. ordered_json
 * is used where member order matters, for example variables listed in the order a run first
 * assigned them.
 */
#include "device_service/json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "refhost/objects.hpp"
#include "refhost/recorder.hpp"

namespace veltra::device_service {
namespace {

using nlohmann::json;

// An absent text becomes JSON null rather than an empty string.
json Nullable(const host::NullableString& text) { return text ? json(*text) : json(nullptr); }

json PictureJson(const ComponentInfo::Picture& picture) {
    return {{"width", picture.width}, {"height", picture.height}, {"bitsPerPixel", picture.bitsPerPixel}};
}

// Each variable once, where it was first assigned, with its last value.
nlohmann::ordered_json AssignedJson(const std::vector<refhost::RunEvent>& events) {
    // ordered_json keeps a key where it was first inserted, so assigning the same variable again
    // replaces its value without moving it.
    nlohmann::ordered_json assigned = nlohmann::ordered_json::object();
    for (const auto& event : events) {
        if (const auto* value = std::get_if<refhost::Assigned>(&event)) {
            assigned[value->variable] = VariableValueJson(value->variable, value->value);
        }
    }
    return assigned;
}

nlohmann::ordered_json CommittedJson(const std::vector<refhost::RunEvent>& events) {
    // Values from every commit are merged in event order: a variable committed twice shows the
    // later value at its first place.
    nlohmann::ordered_json committed = nlohmann::ordered_json::object();
    for (const auto& event : events) {
        if (const auto* commit = std::get_if<refhost::Committed>(&event)) {
            for (const auto& [variable, value] : commit->values) {
                committed[variable] = VariableValueJson(variable, value);
            }
        }
    }
    return committed;
}

}  // namespace

void WriteOutcome(refhost::JsonWriter& writer, const Outcome& outcome,
                  std::span<const refhost::JsonMember> more) {
    using refhost::JsonMember, refhost::JsonWriter;
    // The caller's members and at most three of the run's, in order of their keys.
    constexpr std::size_t kOwnMembers = 3;
    // Eight slots: up to five members from the caller plus the run's three (errors, result,
    // error). A sixth caller member is rejected as a logic error before it could overrun
    // |members|.
    constexpr std::size_t kMostMembers = 8;
    if (more.size() > kMostMembers - kOwnMembers)
        throw std::logic_error("too many members for an item's JSON");
    std::array<JsonMember, kMostMembers> members{};
    std::size_t count = 0;
    // Insertion sort into the fixed array. The new member moves left past each member whose key
    // compares greater, so the members stay ordered by key, and equal keys keep the order they
    // were added in.
    auto add = [&](const JsonMember& member) {
        std::size_t at = count++;
        for (; at > 0 && member.key < members[at - 1].key; --at) members[at] = members[at - 1];
        members[at] = member;
    };
    for (const auto& member : more) add(member);
    // errors is always present, as an empty array when the run had none. Each writer is a
    // capture-free function handed &outcome as |self|, so these members point into |outcome| and
    // are written before this returns.
    add({"errors", &outcome, [](JsonWriter& w, const void* self) {
             w.BeginArray();
             for (const auto& text : static_cast<const Outcome*>(self)->run.errors) w.String(text);
             w.EndArray();
         }});
    if (outcome.result) {
        add({"result", &outcome,
             [](JsonWriter& w, const void* self) { w.Bool(*static_cast<const Outcome*>(self)->result); }});
    }
    if (outcome.run.error) {
        add({"error", &outcome, [](JsonWriter& w, const void* self) {
                 const host::Error& error = *static_cast<const Outcome*>(self)->run.error;
                 w.BeginObject();
                 w.Key("description");
                 w.String(error.description());
                 w.Key("number");
                 w.Integer(error.number());
                 w.Key("source");
                 w.String(error.source());
                 w.EndObject();
             }});
    }
    const std::span<const JsonMember> merged(members.data(), count);
    // An outcome with attributes is written as its item's JSON with these members merged in; one
    // without is a bare object holding only them.
    if (outcome.HasAttributes()) {
        refhost::WriteItemJson(writer, outcome.item, merged);
    } else {
        writer.BeginObject(merged);
        writer.EndObject();
    }
}

std::string OutcomeJson(const Outcome& outcome) {
    std::string text;
    refhost::JsonWriter writer(text);
    WriteOutcome(writer, outcome);
    return text;
}

json InfoJson(const ComponentInfo& info) {
    json places = json::object();
    // Each standard menu place is keyed by its index as decimal text ("0", "1", ...), with null
    // for a place that has no entry.
    for (std::size_t place = 0; place < info.stdMenuEntry.size(); ++place) {
        places[std::to_string(place)] = Nullable(info.stdMenuEntry[place]);
    }
    return {{"deviceName", info.deviceName},
            {"deviceDescription", info.deviceDescription},
            {"manufacturerName", info.manufacturerName},
            {"serverName", info.serverName},
            {"serverPath", info.serverPath},
            {"localVersion", info.localVersion},
            {"externalHelpFile", info.externalHelpFile},
            {"extMenuEntry", Nullable(info.extMenuEntry)},
            {"manufacturerIcon", PictureJson(info.manufacturerIcon)},
            {"deviceIcon", PictureJson(info.deviceIcon)},
            {"stdMenuEntry", places}};
}

// Nested objects: {"kind", "name", "label", "value"?, "readOnly"?, "hidden"?, "cycle"?, "items"?}.
nlohmann::json TreeJson(const TreeNode& node) {
    static constexpr const char* kKinds[] = {"menu", "variable", "method", "other", "unresolved"};
    // The kind's name is taken from kKinds at the kind's underlying value.
    nlohmann::json j = {{"kind", kKinds[static_cast<int>(node.kind)]}};
    if (!node.name.empty()) j["name"] = node.name;
    j["label"] = node.label;
    // Only a variable node carries value, readOnly and hidden; other kinds leave these out.
    if (node.kind == TreeNode::Kind::Variable) {
        j["value"] = node.value;
        j["readOnly"] = node.readOnly;
        j["hidden"] = node.hidden;
    }
    if (node.cycle) j["cycle"] = true;
    if (!node.failure.empty()) j["error"] = node.failure;
    // A menu marked as a cycle gets no items, so the recursion does not follow it back into
    // itself.
    if (node.kind == TreeNode::Kind::Menu && !node.cycle) {
        j["items"] = nlohmann::json::array();
        for (const auto& child : node.children) j["items"].push_back(TreeJson(child));
    }
    return j;
}

// JSON has no NaN or infinities: those are given as text. It carries UTF-8
// only: a text from the command line may hold other bytes, and each such byte
// is given as U+FFFD (dumping it as it is would throw).
nlohmann::ordered_json ValueJson(const host::Variant& value) {
    // The string is dumped with the replace handler, which turns each byte that is not valid UTF-8
    // into U+FFFD, and then parsed back, so the value returned holds only UTF-8.
    if (value.is(host::VarType::Str)) {
        const std::string replaced =
            nlohmann::ordered_json(value.as<std::string>())
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return nlohmann::ordered_json::parse(replaced);
    }
    if (value.is(host::VarType::R4) || value.is(host::VarType::R8)) {
        const double number = value.toDouble();
        if (std::isnan(number)) return "NaN";
        if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
        // Through the shortest text of a single-precision value: 9.8, not 9.800000190734863.
        if (!value.is(host::VarType::R4)) return number;
        const std::string text = refhost::ShortestForm(value.as<float>());
        double shortest = number;
        std::from_chars(text.data(), text.data() + text.size(), shortest);
        return shortest;
    }
    // Other numeric types pass through double and are truncated toward zero into a 64-bit integer;
    // anything not numeric becomes null.
    if (value.isNumeric()) return static_cast<std::int64_t>(value.toDouble());
    return nullptr;
}

nlohmann::ordered_json VariableValueJson(std::string_view variable, const host::Variant& value) {
    // A secret's value never reaches the JSON, whatever its type.
    if (IsSecret(variable)) return std::string(kSecretShown);
    return ValueJson(value);
}

nlohmann::json UploadJson(const UploadReport& report) {
    auto entry = [](const UploadReport::Trouble& trouble) {
        json item{{"what", trouble.what}, {"command", trouble.command}, {"transaction", trouble.transaction}};
        if (trouble.parameterIndex) item["parameterIndex"] = *trouble.parameterIndex;
        return item;
    };
    json refused = json::array();
    // A refused item carries the device's response code and its text; a failed one carries no
    // code, and its text goes under "error".
    for (const auto& trouble : report.refused) {
        json item = entry(trouble);
        item["responseCode"] = trouble.responseCode;
        item["text"] = trouble.text;
        refused.push_back(std::move(item));
    }
    json failed = json::array();
    for (const auto& trouble : report.failed) {
        json item = entry(trouble);
        item["error"] = trouble.text;
        failed.push_back(std::move(item));
    }
    json values = json::object();
    for (const auto& [variable, value] : report.values) values[variable] = VariableValueJson(variable, value);
    return {{"frames", report.counts.frames},
            {"retries", report.counts.retries},
            {"busyResends", report.counts.busyResends},
            {"items", report.items},
            {"read", report.read},
            {"skipped", report.skipped},
            {"refused", refused},
            {"failed", failed},
            {"values", values}};
}

nlohmann::json WritesJson(const std::vector<WriteDone>& writes) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& write : writes) {
        // Both the value sent and the value read back are masked for a secret.
        list.push_back({{"variable", write.variable},
                        {"value", VariableValueJson(write.variable, write.value)},
                        {"command", write.command},
                        {"responseCode", write.responseCode},
                        {"readBack", VariableValueJson(write.variable, write.readBack)}});
    }
    return list;
}

nlohmann::ordered_json MethodRunJson(const refhost::MethodRun& run) {
    nlohmann::ordered_json commands = nlohmann::ordered_json::array();
    nlohmann::ordered_json prompts = nlohmann::ordered_json::array();
    for (const auto& event : run.events()) {
        if (const auto* sent = std::get_if<refhost::SentCommand>(&event)) {
            // responseCode and reply start as null and are filled only when a reply came, so a
            // command with no answer still shows its request. error appears only when the run
            // noted one.
            nlohmann::ordered_json command{{"number", sent->number},
                                           {"transaction", sent->transaction},
                                           {"request", refhost::Hex(sent->request)},
                                           {"responseCode", nullptr},
                                           {"reply", nullptr}};
            if (sent->reply) {
                command["responseCode"] = sent->reply->responseCode;
                command["reply"] = refhost::Hex(hart::DataField(*sent->reply));
            }
            if (!sent->error.empty()) command["error"] = sent->error;
            commands.push_back(std::move(command));
        } else if (const auto* prompt = std::get_if<refhost::Prompt>(&event)) {
            // A value prompt also records its variable and its answer, masked for a secret; an
            // unanswered prompt is given as the empty variant. An acknowledge prompt has only its
            // text.
            const bool isValue = prompt->kind == refhost::Prompt::Kind::Value;
            nlohmann::ordered_json entry{{"kind", isValue ? "value" : "acknowledge"}, {"text", prompt->text}};
            if (isValue) {
                entry["variable"] = prompt->variable;
                entry["answer"] =
                    VariableValueJson(prompt->variable, prompt->answer.value_or(host::Variant::Empty()));
            }
            prompts.push_back(std::move(entry));
        }
    }
    // assigned and committed both come from the same event list, each keeping variables in the
    // order they first appeared.
    return {{"commands", commands},
            {"prompts", prompts},
            {"assigned", AssignedJson(run.events())},
            {"committed", CommittedJson(run.events())},
            {"abortMethods", run.abortMethodsRun()},
            {"aborted", run.aborted()}};
}

nlohmann::ordered_json DecodedJson(const std::vector<refhost::Assignment>& values) {
    nlohmann::ordered_json assigned = nlohmann::ordered_json::object();
    for (const auto& [variable, value] : values) assigned[variable] = ValueJson(value);
    return {{"assigned", assigned}};
}

nlohmann::ordered_json FrameErrorJson(const refhost::FrameError& error) {
    return {{"error", error.message()}, {"offset", error.offset()}};
}

}  // namespace veltra::device_service
