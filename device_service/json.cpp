#include "device_service/json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "device_service/texts.hpp"
#include "refhost/recorder.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {
namespace {

using nlohmann::json;

json Nullable(const host::NullableString& text) { return text ? json(*text) : json(nullptr); }

json PictureJson(const ComponentInfo::Picture& picture) {
    return {{"width", picture.width}, {"height", picture.height}, {"bitsPerPixel", picture.bitsPerPixel}};
}

}  // namespace

void WriteOutcome(refhost::JsonWriter& writer, const Outcome& outcome, std::span<const refhost::JsonMember> more) {
    using refhost::JsonMember, refhost::JsonWriter;
    // The caller's members and at most three of the run's, in order of their keys.
    constexpr std::size_t kOwnMembers = 3;
    constexpr std::size_t kMostMembers = 8;
    if (more.size() > kMostMembers - kOwnMembers) throw std::logic_error("too many members for an item's JSON");
    std::array<JsonMember, kMostMembers> members{};
    std::size_t count = 0;
    auto add = [&](const JsonMember& member) {
        std::size_t at = count++;
        for (; at > 0 && member.key < members[at - 1].key; --at) members[at] = members[at - 1];
        members[at] = member;
    };
    for (const auto& member : more) add(member);
    add({"errors", &outcome, [](JsonWriter& w, const void* self) {
             w.BeginArray();
             for (const auto& text : static_cast<const Outcome*>(self)->run.errors) w.String(text);
             w.EndArray();
         }});
    if (outcome.result) {
        add({"result", &outcome, [](JsonWriter& w, const void* self) { w.Bool(*static_cast<const Outcome*>(self)->result); }});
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
    nlohmann::json j = {{"kind", kKinds[static_cast<int>(node.kind)]}};
    if (!node.name.empty()) j["name"] = node.name;
    j["label"] = node.label;
    if (node.kind == TreeNode::Kind::Variable) {
        j["value"] = node.value;
        j["readOnly"] = node.readOnly;
        j["hidden"] = node.hidden;
    }
    if (node.cycle) j["cycle"] = true;
    if (!node.failure.empty()) j["error"] = node.failure;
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
    if (value.is(host::VarType::Str)) {
        const std::string replaced = nlohmann::ordered_json(value.as<std::string>())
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
    if (value.isNumeric()) return static_cast<std::int64_t>(value.toDouble());
    return nullptr;
}

nlohmann::json UploadJson(const UploadReport& report) {
    auto entry = [](const UploadReport::Trouble& trouble) {
        json entry{{"what", trouble.what}, {"command", trouble.command}, {"transaction", trouble.transaction}};
        if (trouble.parameterIndex) entry["parameterIndex"] = *trouble.parameterIndex;
        return entry;
    };
    json refused = json::array();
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
    for (const auto& [variable, value] : report.values) values[variable] = ValueJson(value);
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
        list.push_back({{"variable", write.variable},
                        {"value", ValueJson(write.value)},
                        {"command", write.command},
                        {"responseCode", write.responseCode},
                        {"readBack", ValueJson(write.readBack)}});
    }
    return list;
}

}  // namespace veltra::device_service
