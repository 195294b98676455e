/*
 * Frames a command's request and decodes a reply over a Session, handing the command and
 * transaction straight to codec.Describe. For JSON, values are rendered by PlainJson, and for
 * people by PeopleText. Both keep single-precision floats at their shortest text and give NaN and
 * infinities as text. Every path that printed ends in Written, so a stdout that cannot be flushed
 * turns into exit code 1.
 */
#include "frames.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/error.hpp"
#include "refhost/codec.hpp"
#include "session.hpp"

namespace veltra::ddhost {
namespace {

constexpr int kOperationFailed = 1;

// An argument as a message quotes it: control characters escaped, cut to a sane length.
std::string QuotedArgument(const std::string& text) {
    // Only the first 40 bytes are shown: a 50-byte argument gives 40 characters and then "...".
    constexpr std::size_t kShown = 40;
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control bytes and DEL become \x and two lower-case hex digits (a tab gives \x09), so the
        // message stays on one line.
        if (c < 0x20 || c == 0x7F) {
            constexpr std::string_view digits = "0123456789abcdef";
            quoted += "\\x";
            quoted += digits[c >> 4];
            quoted += digits[c & 0x0F];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    if (text.size() > kShown) quoted += "...";
    return quoted + "'";
}

// A float as short as reads back to the same single-precision value.
std::string FloatText(float value) {
    char buffer[32];
    // std::to_chars without a format gives the shortest text that reads back to the same float; 32
    // bytes hold any such text.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// JSON has no NaN or infinities: those are given as text.
nlohmann::ordered_json PlainJson(const host::Variant& value) {
    if (value.is(host::VarType::Str)) return value.as<std::string>();
    if (value.is(host::VarType::R4) || value.is(host::VarType::R8)) {
        const double number = value.toDouble();
        if (std::isnan(number)) return "NaN";
        if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
        // Through the shortest text of a single-precision value: 9.8, not 9.800000190734863.
        if (!value.is(host::VarType::R4)) return number;
        // The float's shortest text, such as "9.8", is read back as a double, so the JSON shows
        // 9.8; if reading fails, shortest keeps the widened number.
        const std::string text = FloatText(value.as<float>());
        double shortest = number;
        std::from_chars(text.data(), text.data() + text.size(), shortest);
        return shortest;
    }
    // Other numeric variants go through double to a 64-bit integer, dropping any fraction;
    // anything else becomes null.
    if (value.isNumeric()) return static_cast<std::int64_t>(value.toDouble());
    return nullptr;
}

std::string PeopleText(const host::Variant& value) {
    // A NaN for people reads "NaN" with quotes, because PlainJson gives it as a JSON string and
    // dump quotes it.
    if (value.is(host::VarType::Str)) return "\"" + value.as<std::string>() + "\"";
    if (value.is(host::VarType::R4)) return FloatText(value.as<float>());
    return PlainJson(value).dump();
}

// A flush that fails, such as into a closed pipe while SIGPIPE is ignored, sets the stream's
// failure state and gives exit code 1.
int Written() { return std::cout.flush() ? 0 : kOperationFailed; }

// A host call that failed while the description was computed.
int HostFailed(const host::Error& error) {
    std::cerr << "ddhost: " << error.source() << ": " << error.description() << '\n';
    return kOperationFailed;
}

}  // namespace

int PrintRequest(const FrameCall& call) {
    Session session(call.values);
    refhost::Codec codec(session.host(), session.model());
    try {
        const auto exchange = codec.Describe(call.command, call.transaction);
        std::cout << refhost::Hex(codec.Frame(exchange.request)) << '\n';
    } catch (const refhost::FrameError& error) {
        std::cerr << "ddhost: " << error.what() << '\n';
        return kOperationFailed;
    } catch (const host::Error& error) {
        return HostFailed(error);
    }
    return Written();
}

int PrintReply(const FrameCall& call, const std::string& hex, bool asJson) {
    const auto bytes = refhost::ParseHex(hex);
    if (!bytes) throw std::invalid_argument("HEX " + QuotedArgument(hex) + ": expected pairs of hexadecimal digits");
    Session session(call.values);
    refhost::Codec codec(session.host(), session.model());
    try {
        const auto exchange = codec.Describe(call.command, call.transaction);
        const auto values = codec.Decode(exchange.reply, *bytes);
        if (asJson) {
            nlohmann::ordered_json assigned = nlohmann::ordered_json::object();
            for (const auto& [variable, value] : values) assigned[variable] = PlainJson(value);
            std::cout << nlohmann::ordered_json{{"assigned", assigned}}.dump(2) << '\n';
        } else {
            for (const auto& [variable, value] : values) std::cout << variable << " = " << PeopleText(value) << '\n';
        }
    } catch (const refhost::FrameError& error) {
        if (asJson) {
            std::cout << nlohmann::ordered_json{{"error", error.message()}, {"offset", error.offset()}}.dump(2) << '\n';
        } else {
            std::cerr << "ddhost: " << error.what() << '\n';
        }
        // The failure output is flushed too, but its result is ignored because the exit code is 1
        // already.
        Written();
        return kOperationFailed;
    } catch (const host::Error& error) {
        return HostFailed(error);
    }
    return Written();
}

}  // namespace veltra::ddhost
