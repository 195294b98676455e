#include "device_service/restore.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/device_codes.hpp"
#include "device_service/carrying.hpp"
#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "refhost/type_kinds.hpp"

namespace veltra::device_service {
namespace {

// Values a configuration may hold that a restore never writes, with why.
struct NeverWritten {
    std::string_view variable;
    std::string_view why;
};

constexpr std::string_view kIdentity = "the device's own identity";
constexpr std::string_view kAccess = "opens or locks the device";
constexpr std::string_view kBracket = "the download bracket's own";
constexpr std::string_view kPolling = "the device's own polling address";

// The identity a replacement keeps as its own (command 0 and what names the
// device), and the keys: the access codes entered and sent, the state of
// access, and what the bracket keeps of them. The private code is
// configuration (the owner's choice, written at customer access) and is
// restored.
constexpr NeverWritten kNeverWritten[] = {
    {"manufacturer_id", kIdentity},
    {"device_type", kIdentity},
    {"universal_revision", kIdentity},
    {"transmitter_revision", kIdentity},
    {"software_revision", kIdentity},
    {"hardware_revision", kIdentity},
    {"physical_signaling_code", kIdentity},
    {"device_flags", kIdentity},
    {"device_id", kIdentity},
    {"private_label_distributor", kIdentity},
    {"final_assembly_number", kIdentity},
    {"COMMHARTMANUFACTID", kIdentity},
    {"COMMHARTDEVICEID", kIdentity},
    {"HMIACCESSCODE", kAccess},
    {"HMIACCESSCODE_LOCAL", kAccess},
    {"HMISTATELOCKING", kAccess},
    {"HMIPRIVATECODE_Backup", kBracket},
    {"HMISTATELOCKING_Backup", kBracket},
};

// Written only when asked for (RestoreOptions::pollingAddress).
constexpr std::string_view kPollingAddresses[] = {"polling_address", "COMMHARTBUSADDRESS"};

std::optional<std::string_view> NeverWrittenWhy(std::string_view variable, const RestoreOptions& options) {
    for (const auto& row : kNeverWritten) {
        if (row.variable == variable) return row.why;
    }
    const bool polling = std::find(std::begin(kPollingAddresses), std::end(kPollingAddresses), variable) !=
                         std::end(kPollingAddresses);
    if (polling && !options.pollingAddress) return kPolling;
    return std::nullopt;
}

// Numbers by value, a single-precision value equal to the double that rounds to it.
bool SameValue(const host::Variant& a, const host::Variant& b) {
    if (a.isNumeric() && b.isNumeric()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y || static_cast<float>(x) == static_cast<float>(y);
    }
    if (a.is(host::VarType::Str) && b.is(host::VarType::Str))
        return a.as<std::string>() == b.as<std::string>();
    return false;
}

bool InClass(const refhost::DevVariable& variable, std::int32_t code) {
    const auto& classes = variable.state().classes;
    if (!classes) return false;
    const auto at = classes->state().find(code);
    return at != classes->state().end() && at->second;
}

std::string UnitOf(Device& device, const std::string& variable) {
    const auto computed = device.host().ComputedVariable(device.model(), variable);
    return computed ? computed->state().unit.value_or("") : "";
}

// The host's values for a scope: the configuration's, at the state of access
// the download bracket opens the device to; as before afterwards.
class ValuesInEffect {
public:
    ValuesInEffect(Device& device, const std::map<std::string, host::Variant>& values) : device_(device) {
        for (const auto& [name, value] : values) Set(name, value);
        // The bracket opens the device with its private code.
        Set("HMISTATELOCKING", host::Variant::I2(codes::kCustomer));
        device_.Recompute();
    }
    ~ValuesInEffect() {
        for (auto& [name, value] : previous_) device_.host().SetValue(name, std::move(value));
        device_.Recompute();
    }
    ValuesInEffect(const ValuesInEffect&) = delete;
    ValuesInEffect& operator=(const ValuesInEffect&) = delete;

private:
    void Set(const std::string& name, const host::Variant& value) {
        previous_.try_emplace(name, device_.host().StoredValue(name));
        device_.host().SetValue(name, value);
    }

    Device& device_;
    std::map<std::string, host::Variant> previous_;
};

bool Enumerated(const refhost::VariableTypeState* type) {
    if (!type || !type->kind) return false;
    return *type->kind == refhost::kind::kEnumerated || *type->kind == refhost::kind::kBitEnumerated ||
           *type->kind == refhost::kind::kIndex;
}

// A Refusal listing every value that fails, a line each after the first.
void RefuseIfAny(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string text = "the configuration cannot be restored: " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " value fails its check" : " values fail their checks");
    for (const auto& problem : problems) text += "\n  " + problem;
    throw Refusal(text);
}

}  // namespace

RestorePlan PlanRestore(Device& device, const std::map<std::string, host::Variant>& values,
                        const RestoreOptions& options) {
    auto& host = device.host();
    std::vector<std::string> problems;
    for (const auto& [name, value] : values) {
        if (!host.items().Find(name, host::kKindVariable))
            problems.push_back(Shown(name) + ": the description has no such variable");
    }
    RefuseIfAny(problems);

    const auto names = device.Names(host::kKindVariable);
    // Units as the device has them now: a value in a unit the restore changes
    // is written even where its number is the device's.
    std::map<std::string, std::string> unitsNow;
    for (const auto& name : names) {
        if (values.contains(name)) unitsNow.emplace(name, UnitOf(device, name));
    }

    RestorePlan plan;
    std::vector<RestorePlan::Write> deciding;  // enumerations: written first
    std::vector<RestorePlan::Write> others;
    std::map<std::string, std::string> unitsThen;  // with the configuration's values
    {
        ValuesInEffect inEffect(device, values);
        for (const auto& name : names) {
            const auto value = values.find(name);
            if (value == values.end()) continue;
            auto skip = [&](std::string why) { plan.skipped.push_back({name, std::move(why)}); };
            if (const auto why = NeverWrittenWhy(name, options)) {
                skip(std::string(*why));
                continue;
            }
            const auto computed = host.ComputedVariable(device.model(), name);
            if (!computed) continue;
            const auto& state = computed->state();
            if (InClass(*computed, codes::kClassLocal)) {
                skip("kept in the host only");
                continue;
            }
            if (InClass(*computed, codes::kClassDynamic)) {
                skip("measured by the device");
                continue;
            }
            if (!state.validity.value_or(true)) {
                skip("not valid with the configuration's values");
                continue;
            }
            const auto write = state.handling.find(0);
            if (write != state.handling.end() && !write->second) {
                skip("read-only");
                continue;
            }
            const auto carrier = CarrierFor(device, name, kWriteOperation);
            if (!carrier) {
                skip("no command of the device writes it");
                continue;
            }
            unitsThen.emplace(name, std::string(state.unit.value_or("")));
            const bool decides = Enumerated(ComputedType(device, name));
            auto problem = ValueProblem(device, name, value->second, *carrier);
            if (problem) {
                const auto& given = value->second;
                const std::string shown =
                    given.is(host::VarType::Str) ? Shown(given.as<std::string>()) : ValueText(given);
                problems.push_back(name + " = " + ShownValueOf(name, shown) + " " + *problem);
                continue;
            }
            (decides ? deciding : others).push_back({.variable = name, .value = value->second});
        }
    }
    RefuseIfAny(problems);
    // The device's values, now the configuration's are out of effect again.
    auto alreadySo = [&](RestorePlan::Write& write) {
        write.before = host.StoredValue(write.variable);
        return SameValue(write.before, write.value) && unitsNow[write.variable] == unitsThen[write.variable];
    };
    for (auto* list : {&deciding, &others}) {
        for (auto& write : *list) {
            if (alreadySo(write)) {
                plan.skipped.push_back({write.variable, "already so"});
            } else {
                plan.writes.push_back(std::move(write));
            }
        }
    }
    // Skips in registration order.
    std::map<std::string_view, std::size_t> position;
    for (std::size_t i = 0; i < names.size(); ++i) position.emplace(names[i], i);
    std::stable_sort(plan.skipped.begin(), plan.skipped.end(), [&](const auto& a, const auto& b) {
        return position[a.variable] < position[b.variable];
    });
    return plan;
}

DownloadResult Restore(Device& device, link::Master& master, const RestorePlan& plan, DownloadCall call) {
    std::map<std::string, host::Variant> values;
    call.variables.clear();
    for (const auto& write : plan.writes) {
        call.variables.push_back(write.variable);
        values.emplace(write.variable, write.value);
        // Every value in place before the first write: a command that carries
        // several (the tag with the descriptor) sends the configuration's.
        device.host().SetValue(write.variable, write.value);
    }
    call.values = &values;
    call.how = "restore";
    // What an edit of the value would run after it, as a session runs it.
    call.itemDone = [&device, &master, runMethod = call.runMethod, itemDone = std::move(call.itemDone),
                     lang = call.lang](const DownloadItem& item) {
        if (itemDone) itemDone(item);
        if (item.outcome != DownloadItem::Outcome::Written) return;
        ItemViews views(device, lang);
        for (const auto& action : views.Detail(item.variable).postEdit)
            runMethod ? runMethod(action) : RunUnattended(device, master, action);
        device.Recompute();
    };
    return Download(device, master, call);
}

}  // namespace veltra::device_service
