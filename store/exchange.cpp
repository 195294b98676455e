/*
 * Turns a configuration into the JSON exchange document and back, and reads and writes such
 * documents as files. ExportText writes the format, version, where the values came from, the
 * device's identity, the description's revision and every value that is not an access code, each
 * as its type name and its value. ImportText checks, in order, that the text is JSON, its format
 * and version, that the description is exactly this program's, that the device block names the
 * description's device, each value against the type it names, the identity variables against the
 * device block, and last each value against the type the description computes. Every refusal goes
 * through Reader, opened by the document's context, and WriteFile replaces its target through a
 * synced file beside it.
 */
#include "store/exchange.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/device.hpp"
#include "device_service/json.hpp"
#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "refhost/codec.hpp"
#include "store/variant_types.hpp"

namespace veltra::store {
namespace {

using device_service::Refusal;
using device_service::Shown;
using json = nlohmann::ordered_json;

// The variables that name the device, and the member of "device" each must agree with.
struct IdentityValue {
    std::string_view variable;
    std::string_view member;
};
// ImportText requires each of these variables among the values, equal as a number to the member on
// the same row.
constexpr IdentityValue kIdentityValues[] = {
    {"manufacturer_id", "manufacturerId"},
    {"device_type", "deviceType"},
    {"device_id", "deviceId"},
};

// Refusals of one document, each opened by what the document is.
class Reader {
public:
    // An empty context reads as "exchange file", so every refusal still opens with what was read.
    explicit Reader(std::string_view context) : context_(context.empty() ? "exchange file" : context) {}

    [[noreturn]] void Refuse(const std::string& why) const { throw Refusal(context_ + ": " + why); }

    // A missing key is refused with where it was looked for and the key in quotes.
    const json& Member(const json& object, std::string_view where, std::string_view key) const {
        const auto found = object.find(key);
        if (found == object.end()) Refuse(std::string(where) + " has no \"" + std::string(key) + "\"");
        return *found;
    }

    // Accepts only a JSON integer within T; e.g. a deviceRevision of 300 read as uint8_t is
    // refused as not a whole number from 0 to 255 (std::to_string widens the byte bounds to int,
    // so they print as numbers).
    template <class T>
    T Whole(const json& object, std::string_view where, std::string_view key) const {
        const auto& value = Member(object, where, key);
        if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<T>::min() ||
            value.get<std::int64_t>() > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            Refuse(std::string(where) + "." + std::string(key) + " is not a whole number from " +
                   std::to_string(std::numeric_limits<T>::min()) + " to " +
                   std::to_string(std::numeric_limits<T>::max()) + ": " + Shown(value.dump()));
        }
        return static_cast<T>(value.get<std::int64_t>());
    }

    std::string Text(const json& object, std::string_view where, std::string_view key) const {
        const auto& value = Member(object, where, key);
        if (!value.is_string()) Refuse(std::string(where) + "." + std::string(key) + " is not text");
        return value.get<std::string>();
    }

    const json& Object(const json& object, std::string_view where, std::string_view key) const {
        const auto& value = Member(object, where, key);
        if (!value.is_object()) Refuse(std::string(where) + "." + std::string(key) + " is not an object");
        return value;
    }

    const std::string& context() const { return context_; }

private:
    std::string context_;
};

// Revisions print as device.description, e.g. device revision 3 with description revision 1 gives
// "revision 3.1"; std::to_string widens the bytes, so they print as numbers.
std::string DescriptionText(const DescriptionId& id) {
    return "manufacturer " + device_service::HexNumber(id.manufacturerId, 2) + ", device type " +
           device_service::HexNumber(id.deviceType, 2) + ", revision " + std::to_string(id.deviceRevision) +
           "." + std::to_string(id.descriptionRevision);
}

// A float of the file: a number, or NaN and the infinities as ValueJson writes them.
std::optional<double> FloatOf(const json& value) {
    // Any JSON number, integers included, reads as a double; of text, only the three spellings
    // below are floats.
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text == "NaN") return std::nan("");
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

template <class T>
std::optional<T> IntegerOf(const json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    // Non-negative integers are checked as unsigned 64-bit against T's maximum, e.g. 256 for UI1
    // gives none.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(number);
    }
    const auto number = value.get<std::int64_t>();
    // Signed values are range-checked against T, e.g. -1 for UI1 is below 0 and gives none.
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(number);
}

// The value in the type the file names; none when it is not one of that type.
std::optional<host::Variant> VariantOf(host::VarType type, const json& value) {
    using host::Variant, host::VarType;
    switch (type) {
        case VarType::Empty:
            // Empty and Null both travel as JSON null; only the type name tells them apart.
            return value.is_null() ? std::optional(Variant::Empty()) : std::nullopt;
        case VarType::Null:
            return value.is_null() ? std::optional(Variant::Null()) : std::nullopt;
        case VarType::I2:
            if (const auto n = IntegerOf<std::int16_t>(value)) return Variant::I2(*n);
            return std::nullopt;
        case VarType::I4:
            if (const auto n = IntegerOf<std::int32_t>(value)) return Variant::I4(*n);
            return std::nullopt;
        case VarType::UI1:
            if (const auto n = IntegerOf<std::uint8_t>(value)) return Variant::UI1(*n);
            return std::nullopt;
        case VarType::R4: {
            const auto n = FloatOf(value);
            // A finite number beyond float's range, e.g. 1e39, is refused rather than becoming an
            // infinity; NaN and the infinities themselves pass, and the cast rounds to the nearest
            // float.
            if (!n || (std::isfinite(*n) && std::abs(*n) > std::numeric_limits<float>::max()))
                return std::nullopt;
            return Variant::R4(static_cast<float>(*n));
        }
        case VarType::R8:
            if (const auto n = FloatOf(value)) return Variant::R8(*n);
            return std::nullopt;
        case VarType::Bool:
            return value.is_boolean() ? std::optional(Variant::Bool(value.get<bool>())) : std::nullopt;
        case VarType::Str:
            return value.is_string() ? std::optional(Variant::Str(value.get<std::string>())) : std::nullopt;
        // Any other type, Object among them, has no form in the file.
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string ExportText(const Configuration& configuration) {
    // The VariantTypes names each value's type with the word ImportText maps back through Named.
    const VariantTypes types;
    const auto& device = configuration.device;
    const auto& description = configuration.description;
    json values = json::object();
    for (const auto& [variable, value] : configuration.values) {
        // Access codes stay with the device they open.
        if (device_service::IsSecret(variable)) continue;
        values[variable] = {{"type", types.NameOf(value)}, {"value", device_service::ValueJson(value)}};
    }
    // The device block repeats the identity that ImportText later checks the identity variables
    // against.
    const json document = {
        {"format", kExchangeFormat},
        {"version", kExchangeVersion},
        {"name", configuration.name},
        {"takenAt", configuration.takenAt},
        {"origin", OriginWord(configuration.origin)},
        {"device",
         {{"manufacturerId", device.manufacturerId},
          {"deviceType", device.deviceType},
          {"deviceId", device.deviceId},
          {"tag", configuration.tag}}},
        {"description",
         {{"manufacturerId", description.manufacturerId},
          {"deviceType", description.deviceType},
          {"deviceRevision", description.deviceRevision},
          {"descriptionRevision", description.descriptionRevision}}},
        {"values", std::move(values)},
    };
    // Text that is not UTF-8 is written with U+FFFD in its place, as ValueJson does.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

Configuration ImportText(std::string_view text, std::string_view context) {
    const Reader read(context);
    json document;
    try {
        // A parse error is refused with its byte position; the exception does not escape.
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        read.Refuse("not JSON (at byte " + std::to_string(error.byte) + ")");
    }
    if (!document.is_object()) read.Refuse("not a configuration: the document is not a JSON object");
    const auto format = document.find("format");
    // The format must be present, text and exactly kExchangeFormat; anything else is not taken as
    // a configuration at all.
    if (format == document.end() || !format->is_string() || format->get<std::string>() != kExchangeFormat) {
        read.Refuse("not a configuration: \"format\" is not " + Shown(kExchangeFormat));
    }
    // Versions 1 to kExchangeVersion are read; a newer one is refused as written for a later
    // program, zero or below as impossible.
    const auto version = read.Whole<std::int32_t>(document, "the document", "version");
    if (version > kExchangeVersion) {
        read.Refuse("a configuration of version " + std::to_string(version) +
                    "; this program reads version " + std::to_string(kExchangeVersion) + " and older");
    }
    if (version < 1)
        read.Refuse("a configuration of version " + std::to_string(version) + ", which there is not");

    // Origin starts as Import and stays so unless the file names one this version knows.
    Configuration configuration{.origin = Origin::Import};
    const auto& description = read.Object(document, "the document", "description");
    configuration.description = {
        .manufacturerId = read.Whole<std::uint16_t>(description, "description", "manufacturerId"),
        .deviceType = read.Whole<std::uint16_t>(description, "description", "deviceType"),
        .deviceRevision = read.Whole<std::uint8_t>(description, "description", "deviceRevision"),
        .descriptionRevision = read.Whole<std::uint8_t>(description, "description", "descriptionRevision")};
    // The description must match this program's in all four numbers; a differing manufacturer or
    // device type is named another device type, a differing revision only another description.
    if (configuration.description != ThisDescription()) {
        const auto ours = ThisDescription();
        const bool otherDevice = configuration.description.manufacturerId != ours.manufacturerId ||
                                 configuration.description.deviceType != ours.deviceType;
        read.Refuse(std::string(otherDevice ? "a configuration of another device type"
                                            : "a configuration of another description") +
                    " (" + DescriptionText(configuration.description) + "; this program has " +
                    DescriptionText(ours) + ")");
    }
    const auto& device = read.Object(document, "the document", "device");
    configuration.device = {.manufacturerId = read.Whole<std::uint16_t>(device, "device", "manufacturerId"),
                            .deviceType = read.Whole<std::uint16_t>(device, "device", "deviceType"),
                            .deviceId = read.Whole<std::uint32_t>(device, "device", "deviceId")};
    // The device's manufacturer and type must be the description's; its deviceId is checked later
    // against the device_id value.
    if (configuration.device.manufacturerId != configuration.description.manufacturerId ||
        configuration.device.deviceType != configuration.description.deviceType) {
        read.Refuse(
            "the device (" +
            DescriptionText({configuration.device.manufacturerId, configuration.device.deviceType, 0, 0}) +
            ") is not the description's");
    }
    configuration.tag = read.Text(device, "device", "tag");
    // Name and taking time are optional, but when present must be text.
    if (document.contains("name")) configuration.name = read.Text(document, "the document", "name");
    if (document.contains("takenAt")) configuration.takenAt = read.Text(document, "the document", "takenAt");
    // Where the values came from, as the file says; a word this version does not know reads as an import.
    if (document.contains("origin")) {
        configuration.origin =
            OriginNamed(read.Text(document, "the document", "origin")).value_or(Origin::Import);
    }

    const VariantTypes types;
    std::vector<refhost::Assignment> assignments;
    // Each entry must be an object holding a known type name and a value of that type; the first
    // bad entry refuses the whole document.
    for (const auto& [variable, entry] : read.Object(document, "the document", "values").items()) {
        const std::string where = "values." + variable;
        if (!entry.is_object()) read.Refuse(where + " is not an object of \"type\" and \"value\"");
        const auto typeName = read.Text(entry, where, "type");
        const auto type = types.Named(typeName);
        // An unknown type name is refused, and so is Object, which has no form in the file.
        if (!type || *type == host::VarType::Object)
            read.Refuse(where + ".type " + Shown(typeName) + " is no type a value travels in");
        // Member refuses a missing value before any parsing.
        const auto value = VariantOf(*type, read.Member(entry, where, "value"));
        if (!value) {
            read.Refuse(where + ".value " + Shown(entry["value"].dump()) + " is not a value of type " +
                        typeName);
        }
        assignments.push_back({variable, *value});
    }
    // The description's own names, with a near one suggested.
    device_service::Device holder(assignments, read.context());
    // Each identity variable must be present and equal, as a double, to its device member, e.g.
    // device_id I4 1234 against deviceId 1234 passes; a non-numeric value becomes NaN, which
    // equals nothing, so it is refused.
    for (const auto& [variable, member] : kIdentityValues) {
        const auto found = std::find_if(assignments.begin(), assignments.end(),
                                        [&](const auto& assigned) { return assigned.variable == variable; });
        if (found == assignments.end())
            read.Refuse("\"values\" has no " + std::string(variable) + ", which names the device");
        const double named = found->value.isNumeric() ? found->value.toDouble() : std::nan("");
        // The member was read by Whole above, so find cannot miss.
        const auto block = device.find(member)->get<double>();
        if (named != block) {
            read.Refuse("values." + std::string(variable) + " (" + device_service::ValueText(found->value) +
                        ") disagrees with device." + std::string(member) + " (" + device[member].dump() +
                        ")");
        }
    }
    // Each value checked against its type as the description computes it for the file's values.
    for (const auto& [variable, value] : assignments) {
        const auto* type = device_service::ComputedType(holder, variable);
        // A variable the description computes no type for is left out of the configuration without
        // a refusal.
        if (!type) continue;
        if (const auto problem = device_service::TypeProblem(*type, value)) {
            read.Refuse("values." + variable + " (" + device_service::ValueText(value) + ") " + *problem);
        }
        // Only values that passed their check reach the configuration.
        configuration.values.emplace(variable, value);
    }
    return configuration;
}

Configuration ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // The whole file is read at once; a file that cannot be opened or read is refused with the
    // system's error text.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        throw Refusal("cannot read " + Shown(path.string()) + ": " + std::strerror(errno));
    }
    // The shown path becomes the context, so each refusal names the file.
    return ImportText(text.str(), Shown(path.string()));
}

void WriteFile(const std::filesystem::path& path, const Configuration& configuration) {
    // The text is made before any file is touched, so a failing export leaves nothing behind.
    const auto text = ExportText(configuration);
    const auto fail = [&](const char* what) {
        throw StoreError("cannot write " + Shown(path.string()) + ": " + what + ": " + std::strerror(errno));
    };
    // Beside the target, so that the rename replaces it in one step.
    std::string temporary = path.string() + ".XXXXXX";
    // mkstemp replaces the six X's to make a new, unused name and opens that file exclusively.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) fail("cannot make a file beside it");
    // errno is saved because close and unlink may change it, and restored so the message reports
    // the original failure.
    const auto abandon = [&](const char* what) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        fail(what);
    };
    // write may take only part of the text or be interrupted; the loop resumes where it stopped,
    // e.g. after 4096 of 10000 bytes it writes the remaining 5904.
    for (std::size_t written = 0; written < text.size();) {
        const auto n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("writing");
        }
        written += static_cast<std::size_t>(n);
    }
    // Synced before the rename so the name never points at content not yet on disk.
    if (fsync(fd) != 0) abandon("writing");
    // After a failed close the descriptor is released anyway, so the file is only removed, not
    // closed again.
    if (close(fd) != 0) {
        unlink(temporary.c_str());
        fail("writing");
    }
    // rename replaces the target in one step; on failure the temporary is removed and errno kept
    // for the message.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        fail("replacing it");
    }
}

}  // namespace veltra::store
