/*
 * Turns a computed item and the host's current values into text for people in one language, and
 * gathers the KernelInformation answers into one JSON object. PrintItem starts from the Outcome's
 * JSON: it prints the name and label, then, by the item's runtime type, either the variable rows,
 * whose value ValueForPeople reads from the session's host, or a row per entry, element, member,
 * side reference and command number. PrintInfo reads everything through InfoJson, so the printed
 * table and the JSON form hold the same answers.
 */
#include "people.hpp"

#include <cstdint>
#include <iomanip>

#include "multilingual.hpp"
#include "refhost/json.hpp"
#include "refhost/recorder.hpp"

namespace veltra::ddhost {
namespace {

using nlohmann::json;

// The standard places the host asks about, and a few it never fills.
constexpr std::int32_t kFirstPlace = 0;
constexpr std::int32_t kLastPlace = 13;

// A missing text becomes JSON null, so an absent answer stays apart from an empty string.
json Nullable(const host::NullableString& text) { return text ? json(*text) : json(nullptr); }

// Only the picture's size and depth are kept, not its pixels; the pointer is dereferenced, so it
// must not be null.
json PictureJson(const host::Ptr<host::IPicture>& picture) {
    return {{"width", picture->Width()}, {"height", picture->Height()}, {"bitsPerPixel", picture->BitsPerPixel()}};
}

// Anything but a JSON string, such as null or an object, gives empty text; a string is narrowed to
// the part PickLanguage chooses for lang and copied into a new string.
std::string Text(const json& value, std::string_view lang) {
    return value.is_string() ? std::string(PickLanguage(value.get_ref<const std::string&>(), lang)) : std::string();
}

// A reference that is not an object prints as (none), while an object without a name prints as
// empty text, so the two cases differ on screen.
std::string ReferenceName(const json& reference) {
    return reference.is_object() ? reference.value("name", std::string()) : std::string("(none)");
}

// Keys are left-aligned in a 10-column field after two spaces; a longer key, such as a long member
// name, is not cut and pushes its value right. std::left stays set on the stream afterwards, while
// setw covers the key only.
void Row(std::ostream& out, std::string_view key, const std::string& value) {
    out << "  " << std::left << std::setw(10) << key << ' ' << value << '\n';
}

// The value row always comes first; validity and writability follow only where the item's JSON has
// those members.
void PrintVariable(std::ostream& out, Session& session, const std::string& name, const json& item,
                   std::string_view lang) {
    Row(out, "value", ValueForPeople(session, name, item, lang));
    if (item.contains("validity")) Row(out, "valid", item["validity"].get<bool>() ? "yes" : "no");
    if (item.contains("handling")) {
        // A handling object with no write member counts as not writable.
        Row(out, "writable", item["handling"].value("write", false) ? "yes" : "no");
    }
}

// Each group prints only if present, in this order: entry references, indexed elements with their
// description, named members, left then right references, and a command number.
void PrintEntries(std::ostream& out, const json& item, std::string_view lang) {
    for (const auto& entry : item.value("items", json::array())) {
        Row(out, "entry", ReferenceName(entry["ref"]));
    }
    for (const auto& element : item.value("elements", json::array())) {
        std::string index = "[";  // appended: GCC 12 warns falsely on "[" + ... (-Wrestrict)
        // An element without an index prints as [0].
        index += std::to_string(element.value("index", 0)) + "]";
        Row(out, index,
            ReferenceName(element.value("ref", json())) + "  " + Text(element.value("description", json()), lang));
    }
    for (const auto& member : item.value("members", json::array())) {
        Row(out, member.value("name", std::string()), ReferenceName(member.value("ref", json())));
    }
    for (const auto& side : {"left", "right"}) {
        for (const auto& reference : item.value(side, json::array())) Row(out, side, ReferenceName(reference));
    }
    if (item.contains("number")) Row(out, "command", std::to_string(item["number"].get<std::int64_t>()));
}

}  // namespace

// Starts from ValueText of the host's current value, then scales, adds the unit and appends
// enumeration texts in that order. For example 25 with a factor of 0.1, unit degC and an entry for
// 25 described as warm gives the ShortestForm text of 2.5, then degC, then (warm); the enum
// compares the unscaled 25.
std::string ValueForPeople(Session& session, const std::string& name, const json& item, std::string_view lang) {
    const host::Variant value = session.host().Value(name);
    std::string shown = ValueText(value);
    // A value the device counts in other steps is shown as the host scales it.
    if (value.isNumeric() && item.contains("type") && item["type"].contains("scalingFactor")) {
        const json& factor = item["type"]["scalingFactor"];
        // Only the first member of scalingFactor is read, whatever its key.
        const double scale = factor.begin().value().get<double>();
        // A factor of exactly 1.0 keeps ValueText's own form instead of reformatting the number.
        if (scale != 1.0) shown = refhost::ShortestForm(value.toDouble() * scale);
    }
    // The unit is added only when its text in lang is non-empty, after one space.
    if (item.contains("unit") && !Text(item["unit"], lang).empty()) shown += ' ' + Text(item["unit"], lang);
    if (value.isNumeric() && item.contains("type") && item["type"].contains("enum")) {
        // Compared as numbers: a value of any size (1e300, say) matches no entry.
        for (const auto& entry : item["type"]["enum"]) {
            const auto& entryValue = entry.value("value", json());
            // Entries whose value is not a number are skipped; if several entries share the value,
            // each description is appended in list order.
            if (entryValue.is_number() && entryValue.get<double>() == value.toDouble()) {
                shown += " (" + Text(entry["description"], lang) + ")";
            }
        }
    }
    return shown;
}

json InfoJson(host::IKernelInformation& information) {
    json places = json::object();
    // Asks every place from kFirstPlace to kLastPlace inclusive, 14 in all, keyed by the decimal
    // string of the place; a plain json object sorts keys as strings, so a dump lists 10 before 2.
    for (std::int32_t place = kFirstPlace; place <= kLastPlace; ++place) {
        places[std::to_string(place)] = Nullable(information.StdMenuEntry(place));
    }
    return {{"deviceName", information.DeviceName()},
            {"deviceDescription", information.DeviceDescription()},
            {"manufacturerName", information.ManufacturerName()},
            {"serverName", information.ServerName()},
            {"serverPath", information.ServerPath()},
            {"localVersion", information.GetLocalVersion()},
            {"externalHelpFile", information.ExternalHelpFile()},
            {"extMenuEntry", Nullable(information.ExtMenuEntry(0))},
            {"manufacturerIcon", PictureJson(information.ManufacturerIcon())},
            {"deviceIcon", PictureJson(information.DeviceIcon())},
            {"stdMenuEntry", places}};
}

void PrintInfo(std::ostream& out, host::IKernelInformation& information) {
    const json info = InfoJson(information);
    // Keys are left-aligned in a 20-column field, wide enough for StdMenuEntry(13).
    auto line = [&](std::string_view key, const std::string& value) {
        out << std::left << std::setw(20) << key << ' ' << value << '\n';
    };
    // A null answer prints as the bare word null, a string as refhost::Quote gives it.
    auto quoted = [](const json& text) { return text.is_null() ? std::string("null") : refhost::Quote(text.get<std::string>()); };
    auto picture = [](const json& p) {
        return std::to_string(p["width"].get<int>()) + " x " + std::to_string(p["height"].get<int>()) + " pixels, " +
               std::to_string(p["bitsPerPixel"].get<int>()) + " bits per pixel";
    };
    line("DeviceName", quoted(info["deviceName"]));
    line("DeviceDescription", quoted(info["deviceDescription"]));
    line("ManufacturerName", quoted(info["manufacturerName"]));
    line("ServerName", quoted(info["serverName"]));
    line("ServerPath", quoted(info["serverPath"]));
    line("GetLocalVersion", quoted(info["localVersion"]));
    line("ExternalHelpFile", quoted(info["externalHelpFile"]));
    line("ManufacturerIcon", picture(info["manufacturerIcon"]));
    line("DeviceIcon", picture(info["deviceIcon"]));
    // Printed in numeric order, unlike the string-sorted keys of the JSON object.
    for (std::int32_t place = kFirstPlace; place <= kLastPlace; ++place) {
        line("StdMenuEntry(" + std::to_string(place) + ")", quoted(info["stdMenuEntry"][std::to_string(place)]));
    }
}

void PrintItem(std::ostream& out, Session& session, const std::string& name, const Outcome& outcome,
               std::string_view lang) {
    const json item = outcome.Json();
    out << name;
    if (item.contains("label")) out << " - " << Text(item["label"], lang);
    out << '\n';
    // The rows follow the runtime type of outcome.item, not anything in the JSON.
    if (std::dynamic_pointer_cast<host::IDevVariable>(outcome.item)) {
        PrintVariable(out, session, name, item, lang);
    } else {
        PrintEntries(out, item, lang);
    }
    if (outcome.result) Row(out, "result", *outcome.result ? "True" : "False");
    for (const auto& text : outcome.run.errors) Row(out, "error", text);
    if (outcome.run.error) Row(out, "failed", refhost::ErrorLine(*outcome.run.error));
}

}  // namespace veltra::ddhost
