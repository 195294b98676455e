// The data model's operations on a prepared reference host, over any names
// and any current values of the variables they read.
//
// Input, one item per line:
//   <kind word> <item name>          as for `ddhost compute` (any bytes as name)
//   <variable> <type> [<value>]      type I2, I4, R4, R8, STR, NULL or EMPTY;
//                                    numbers as C++ reads them (nan, inf, 1e300)
// A host::Error is a result; any other exception, a crash or a sanitizer
// report is a finding.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "refhost/objects.hpp"
#include "device_service/operations.hpp"
#include "device_service/json.hpp"
#include "device_service/device.hpp"

namespace {

using veltra::host::Variant;
namespace device_service = veltra::device_service;
namespace refhost = veltra::refhost;

// Errors the host keeps between inputs; past this many a fresh host takes over.
constexpr std::size_t kMaxKeptErrors = 10000;

std::string_view NextLine(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

std::string_view NextWord(std::string_view& line) {
    const auto end = line.find(' ');
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return word;
}

template <class Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<Variant> ValueOf(std::string_view type, std::string_view text) {
    if (type == "NULL") return Variant::Null();
    if (type == "EMPTY") return Variant::Empty();
    if (type == "STR") return Variant::Str(std::string(text));
    if (type == "I2") {
        if (auto number = NumberOf<std::int16_t>(text)) return Variant::I2(*number);
    } else if (type == "I4") {
        if (auto number = NumberOf<std::int32_t>(text)) return Variant::I4(*number);
    } else if (type == "R4") {
        if (auto number = NumberOf<float>(text)) return Variant::R4(*number);
    } else if (type == "R8") {
        if (auto number = NumberOf<double>(text)) return Variant::R8(*number);
    }
    return std::nullopt;
}

// Back to the state registration left, so each input computes the item afresh
// and the next one does not see what this one computed.
template <class... Typed>
void ResetItem(veltra::host::IObject& item) {
    ((dynamic_cast<Typed*>(&item) ? void(dynamic_cast<Typed&>(item).state() = Typed().state()) : void()), ...);
}

// Items the session computed before any operation (arrays, collections, the
// code tables other variables copy from): others read them, so they are
// computed again for the device profile after an input changed them.
bool Prepared(const veltra::host::Ptr<veltra::host::IObject>& item) {
    if (std::dynamic_pointer_cast<refhost::DevArray>(item) || std::dynamic_pointer_cast<refhost::DevCollection>(item)) {
        return true;
    }
    const auto variable = std::dynamic_pointer_cast<refhost::DevVariable>(item);
    return variable && variable->state().label.has_value();
}

class Fixture {
public:
    void Run(const device_service::Operation& operation, const std::string& name,
             std::string_view values) {
        auto& host = device_->host();
        host.ResetValues();
        while (!values.empty()) {
            std::string_view line = NextLine(values);
            const std::string_view variable = NextWord(line);
            const std::string_view type = NextWord(line);
            if (auto value = ValueOf(type, line)) host.SetValue(std::string(variable), std::move(*value));
        }
        auto item = host.items().Find(name, operation.itemKind);
        auto typed = item ? std::dynamic_pointer_cast<refhost::DevItem>(item)->typed() : nullptr;
        const bool prepared = typed && Prepared(typed);

        const device_service::Outcome outcome = operation.run(*device_, name);
        (void)device_service::OutcomeJson(outcome);

        host.ResetValues();
        ResetItem<refhost::DevVariable, refhost::DevCommand, refhost::DevMenu, refhost::DevMethod, refhost::DevArray,
                  refhost::DevCollection, refhost::RefreshRelation>(*outcome.item);
        if (prepared) device_service::AttributesOperation(operation.itemKind)->run(*device_, name);
        if (host.errors().texts().size() > kMaxKeptErrors) device_.emplace();
    }

private:
    std::optional<device_service::Device> device_{std::in_place};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view first = NextLine(text);
    const device_service::Operation* operation = device_service::FindOperation(NextWord(first));
    if (!operation) return 0;
    static Fixture fixture;  // registering and preparing costs far more than one operation
    fixture.Run(*operation, std::string(first), text);
    return 0;
}
