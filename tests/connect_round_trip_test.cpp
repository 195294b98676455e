// ddhost connect against the simulated Veltra 50 on each wire it speaks
// (HART-IP over TCP and UDP, a serial line on a pseudo-terminal): every
// parameter uploaded as the device holds it, and every variable a host may
// write at service access written, read back and found on the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ddhost/command_line.hpp"
#include "tools/ddhost/connect.hpp"
#include "entry/entry.hpp"
#include "link/hart_ip_server.hpp"
#include "link/serial_server.hpp"
#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/upload.hpp"
#include "device_service/device.hpp"
#include "device_service/secrets.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/units.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"
#include "device_service/values.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kWriteOperation = 1;
constexpr std::int32_t kHandlingRead = 1;
constexpr std::int32_t kHandlingWrite = 0;

namespace kind = refhost::kind;

// The code that opens the device for service, and the state of access it leads to.
constexpr std::string_view kAccessCode = "HMIACCESSCODE";
constexpr std::string_view kStateOfAccess = "HMISTATELOCKING";
constexpr std::int16_t kServiceAccess = 2;

// ---- values ---------------------------------------------------------------------------------

// The same value, a float as single precision (what the wire carries).
bool SameValue(const host::Variant& a, const host::Variant& b) {
    if (a.isNumeric() && b.isNumeric()) {
        const bool single = a.is(host::VarType::R4) || b.is(host::VarType::R4);
        const double x = single ? static_cast<float>(a.toDouble()) : a.toDouble();
        const double y = single ? static_cast<float>(b.toDouble()) : b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.is(host::VarType::Str) && b.is(host::VarType::Str)) return a.as<std::string>() == b.as<std::string>();
    return a.type() == b.type();
}

// A value of ddhost's JSON as the variant it stands for (floats as R4).
host::Variant FromJson(const nlohmann::json& value) {
    if (value.is_number_integer()) return host::Variant::R8(value.get<double>());
    if (value.is_number()) return host::Variant::R4(value.get<float>());
    if (value == "NaN") return host::Variant::R4(std::nanf(""));
    if (value.is_string()) return host::Variant::Str(value.get<std::string>());
    return host::Variant::Empty();
}

// ---- what the description lets a host write ---------------------------------------------------

struct WritableVariable {
    std::string name;
    std::int32_t command = 0;
    host::Variant value;  // new, valid for its type
};

struct Exclusion {
    std::string name;
    std::string why;
};

struct WritePlan {
    std::vector<WritableVariable> writes;
    std::vector<Exclusion> excluded;
    std::vector<std::string> unchanged;  // the type allows no other value
    std::size_t plannedUploadItems = 0;
    // The host's own addressing state, restored after each upload: not a value of the device.
    std::set<std::string> addressing;
};

const refhost::VariableState* ComputedAttributes(device_service::Device& session, const std::string& variable) {
    auto object = session.host().ComputedVariable(session.model(), variable);
    return object ? &object->state() : nullptr;
}

const refhost::VariableTypeState* TypeOf(const refhost::VariableState& variable) {
    auto type = std::dynamic_pointer_cast<refhost::VariableType>(variable.type.value_or(nullptr));
    return type ? &type->state() : nullptr;
}

// What the commands' requests carry: each variable a write command carries,
// with the first such command (in a fixed request, or as an element of the
// array a parameter address selects from), and the variables that only
// address a parameter (index, sub-index).
struct Carriage {
    std::map<std::string, std::int32_t> written;
    std::set<std::string> addressing;
};

Carriage CarriedByCommands(device_service::Device& session) {
    auto& host = session.host();
    refhost::Codec codec(host, session.model());
    auto typeOf = [&codec](const std::string& name) { return codec.TypeOf(name); };
    Carriage carriage;
    for (const auto& reference : host.commandList().entries()) {
        const auto described = codec.DescribeCommand(refhost::NameOf(reference));
        const auto& state = described->state();
        auto transactions = std::dynamic_pointer_cast<refhost::TransactionList>(state.transactions.value_or(nullptr));
        if (!transactions) continue;
        const bool write = state.operation.value_or(-1) == kWriteOperation;
        const std::int32_t number = state.number.value_or(0);
        for (const auto& entry : transactions->entries()) {
            const auto& transaction = std::dynamic_pointer_cast<refhost::Transaction>(entry)->state();
            const auto fields = refhost::LayoutOf(transaction.request.value_or(nullptr), typeOf).fields;
            for (const auto& field : fields) {
                if (field.index || field.info) carriage.addressing.insert(field.variable);
            }
            if (!write) continue;
            if (fields.size() >= 2 && fields[0].index && fields[1].encoding == refhost::Encoding::Constant) {
                for (const auto& element : refhost::IndexedElements(host, session.model(), fields[0].variable)) {
                    carriage.written.emplace(element.variable, number);
                }
                continue;
            }
            for (const auto& field : fields) {
                if (!field.info && field.encoding != refhost::Encoding::Constant) {
                    carriage.written.emplace(field.variable, number);
                }
            }
        }
    }
    return carriage;
}

// The first range the type gives, either end open.
std::pair<std::optional<double>, std::optional<double>> FirstRange(const refhost::VariableTypeState& type) {
    std::optional<std::int32_t> range;
    if (!type.minValues.empty()) range = type.minValues.begin()->first;
    if (!type.maxValues.empty()) range = std::min(range.value_or(type.maxValues.begin()->first), type.maxValues.begin()->first);
    if (!range) return {};
    std::pair<std::optional<double>, std::optional<double>> limits;
    if (auto min = type.minValues.find(*range); min != type.minValues.end()) limits.first = min->second.toDouble();
    if (auto max = type.maxValues.find(*range); max != type.maxValues.end()) limits.second = max->second.toDouble();
    return limits;
}

// A number inside the type's limits (and its size), other than the current
// one: halfway between the limits, else a quarter of the way, else either
// limit; without limits the current value stepped up, else down. Floats are
// chosen in single precision, as the wire carries them.
host::Variant NewNumber(const refhost::VariableTypeState& type, const host::Variant& current) {
    const std::int32_t kind = type.kind.value_or(-1);
    const bool whole = kind == kind::kInteger || kind == kind::kUnsigned;
    const double now = current.isNumeric() ? current.toDouble() : 0.0;
    auto [low, high] = FirstRange(type);
    if (whole) {
        const int bits = 8 * std::clamp<int>(type.size.value_or(1), 1, 4);
        const double least = kind == kind::kUnsigned ? 0.0 : -std::ldexp(1.0, bits - 1);
        const double most = (kind == kind::kUnsigned ? std::ldexp(1.0, bits) : std::ldexp(1.0, bits - 1)) - 1;
        low = std::max(low.value_or(least), least);
        high = std::min(high.value_or(most), most);
    }
    auto shaped = [&](double number) { return whole ? std::floor(number) : static_cast<double>(static_cast<float>(number)); };
    std::vector<double> candidates;
    if (low && high) {
        candidates = {shaped(*low + (*high - *low) / 2), shaped(*low + (*high - *low) / 4), *low, *high};
    } else {
        candidates = {shaped(std::isnan(now) ? 1.5 : now + 1.5), shaped(std::isnan(now) ? 2.5 : now - 1.5)};
    }
    for (double candidate : candidates) {
        const bool inside = (!low || candidate >= *low) && (!high || candidate <= *high);
        if (inside && candidate != now) {
            return whole ? host::Variant::I4(static_cast<std::int32_t>(candidate))
                         : host::Variant::R4(static_cast<float>(candidate));
        }
    }
    return current;
}

// A text that fills the field with the variable's name, upper case and
// without blanks (packed ASCII carries upper case, and trailing blanks do not
// come back).
host::Variant NewText(const std::string& name, std::size_t characters, const host::Variant& current) {
    std::string text = "RT";
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    text.resize(std::min(text.size(), characters));
    if (current.is(host::VarType::Str) && current.as<std::string>() == text) text = text.substr(0, 1);
    return host::Variant::Str(text);
}

// A new value valid for the type as computed, another than the current one
// wherever the type allows one.
std::optional<host::Variant> NewValue(const std::string& name, const refhost::VariableTypeState& type,
                                      const host::Variant& current) {
    const std::int32_t kind = type.kind.value_or(-1);
    const double now = current.isNumeric() ? current.toDouble() : -1.0;
    switch (kind) {
        case kind::kEnumerated: {
            // Entry 0 is mostly "off" or "cancel": another one keeps more of what
            // depends on the variable valid, and so read by the next upload.
            std::optional<std::int32_t> other;
            for (const auto& [entry, unused] : type.enumValues) {
                if (entry != now && (!other || *other == 0)) other = entry;
            }
            return other ? host::Variant::I4(*other) : current;
        }
        case kind::kBitEnumerated: {
            if (type.bitEnumValues.empty()) return std::nullopt;
            const auto first = type.bitEnumValues.begin()->first;
            return host::Variant::I4(static_cast<std::int32_t>(static_cast<std::int64_t>(now < 0 ? 0 : now) ^ first));
        }
        case kind::kIndex: {
            auto list = std::dynamic_pointer_cast<refhost::ValueList>(type.indexValues.value_or(nullptr));
            if (!list) return std::nullopt;
            for (const auto& index : list->entries()) {
                if (index.toDouble() != now) return host::Variant::I4(static_cast<std::int32_t>(index.toDouble()));
            }
            return current;
        }
        case kind::kAscii:
        case kind::kPackedAscii:
            return NewText(name, static_cast<std::size_t>(type.size.value_or(0)), current);
        case kind::kDate: {
            const bool same = current.is(host::VarType::Str) && current.as<std::string>() == "13.12.2026";
            return host::Variant::Str(same ? "29.02.2024" : "13.12.2026");
        }
        case kind::kFloat:
        case kind::kInteger:
        case kind::kUnsigned:
            return NewNumber(type, current);
        default:
            return std::nullopt;
    }
}

// From the built-in profile at service access: each variable a write
// command carries and the description lets the host write, with a new value.
WritePlan PlanWrites() {
    const std::vector<refhost::Assignment> atService = {{std::string(kStateOfAccess), host::Variant::I2(kServiceAccess)}};
    device_service::Device session(atService);
    WritePlan plan;
    plan.plannedUploadItems = refhost::Upload(session.host(), session.model()).planned();
    auto carriage = CarriedByCommands(session);
    plan.addressing = std::move(carriage.addressing);
    for (const auto& [name, command] : carriage.written) {
        const auto* attributes = ComputedAttributes(session, name);
        if (!attributes) continue;
        const auto& handling = attributes->handling;
        auto granted = [&](std::int32_t code) {
            const auto flag = handling.find(code);
            return handling.empty() || (flag != handling.end() && flag->second);
        };
        if (!granted(kHandlingWrite)) continue;
        // The access code is entered first: writing another would lock the device.
        if (name == kAccessCode) {
            plan.excluded.push_back({name, "the access code, entered first to open the device for service"});
            continue;
        }
        // Write only (a reset, a trigger, the polling address): the host reads no value of it back.
        if (!granted(kHandlingRead)) {
            plan.excluded.push_back({name, "write only: the host reads it not back"});
            continue;
        }
        const auto* type = TypeOf(*attributes);
        const auto value = type ? NewValue(name, *type, session.host().StoredValue(name)) : std::nullopt;
        if (!value) {
            plan.excluded.push_back({name, "a type with no value to choose"});
            continue;
        }
        if (SameValue(*value, session.host().StoredValue(name))) plan.unchanged.push_back(name);
        plan.writes.push_back({name, command, *value});
    }
    // Units first: the device converts the values it holds in a unit when the unit changes.
    std::stable_partition(plan.writes.begin(), plan.writes.end(), [](const auto& write) {
        const auto& selectors = simulator::units::kUnitSelectors;
        return std::any_of(std::begin(selectors), std::end(selectors),
                           [&](const auto& selector) { return selector.variable == write.name; });
    });
    return plan;
}

// ---- the wires ------------------------------------------------------------------------------

// A simulated Veltra 50 starting from the profile.
struct SimulatedDevice {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    link::FrameResponder responder() {
        return [this](const hart::Frame& request) { return bus.Answer(request); };
    }
};

enum class Wire { Tcp, Udp, PseudoTerminal };

std::string WireName(const ::testing::TestParamInfo<Wire>& info) {
    switch (info.param) {
        case Wire::Tcp: return "Tcp";
        case Wire::Udp: return "Udp";
        case Wire::PseudoTerminal: return "PseudoTerminal";
    }
    return "";
}

// The device behind the wire, served from this process: a HART-IP server, or
// a serial server on its own thread at the master side of a pseudo-terminal.
class ServedDevice {
public:
    // |values| over the profile, set as ddhost serve --set sets them.
    explicit ServedDevice(Wire wire, const std::vector<refhost::Assignment>& values = {}) {
        for (const auto& [name, value] : values) simulated_.device.SetValue(name, value);
        if (wire == Wire::PseudoTerminal) {
            line_.emplace();
            serial_.emplace(line_->MasterDescriptor(), simulated_.responder());
            thread_ = std::thread([this] { serial_->Run(); });
            address_ = "serial:" + line_->SubordinatePath();
        } else {
            hartIp_.emplace(simulated_.responder(), link::HartIpServerOptions{.port = 0});
            address_ = (wire == Wire::Tcp ? "hart-ip://127.0.0.1:" : "udp://127.0.0.1:") + std::to_string(hartIp_->port());
        }
    }
    ~ServedDevice() {
        if (serial_) serial_->Stop();
        if (thread_.joinable()) thread_.join();
    }
    ServedDevice(const ServedDevice&) = delete;
    ServedDevice& operator=(const ServedDevice&) = delete;

    const std::string& address() const { return address_; }
    // Read between sessions, while the server waits for the next request.
    host::Variant Value(const std::string& variable) const { return simulated_.device.Value(variable); }

private:
    SimulatedDevice simulated_;
    std::optional<link::HartIpServer> hartIp_;
    std::optional<link::PseudoTerminal> line_;
    std::optional<link::SerialServer> serial_;
    std::thread thread_;
    std::string address_;
};

// ---- the sessions -----------------------------------------------------------------------------

// ddhost connect --json over a channel opened for the address.
nlohmann::json ConnectTo(const std::string& address, const std::vector<std::string>& writes) {
    auto channel = device_service::OpenChannel(address, 2000ms);
    ddhost::ConnectCall call{.asJson = true, .writes = writes};
    std::ostringstream out;
    std::ostringstream err;
    const int code = ddhost::Connect(call, *channel, "en", out, err);
    EXPECT_EQ(code, 0) << err.str();
    if (code != 0) return {};
    return nlohmann::json::parse(out.str());
}

class ConnectRoundTripTest : public ::testing::TestWithParam<Wire> {
protected:
    static void SetUpTestSuite() { plan_ = std::make_unique<WritePlan>(PlanWrites()); }
    static void TearDownTestSuite() { plan_.reset(); }

    nlohmann::json Connect(const std::vector<std::string>& writes) { return ConnectTo(device_.address(), writes); }

    // A whole upload: nothing failed or refused, every planned item read or
    // skipped as invalid, and every value read the device's own.
    void ExpectCompleteUpload(const nlohmann::json& upload) {
        EXPECT_EQ(upload["failed"], nlohmann::json::array());
        EXPECT_EQ(upload["refused"], nlohmann::json::array());
        EXPECT_EQ(upload["items"], plan_->plannedUploadItems);
        EXPECT_EQ(upload["read"].get<std::size_t>() + upload["skipped"].get<std::size_t>(), plan_->plannedUploadItems);
        EXPECT_GT(upload["values"].size(), 100u);
        for (const auto& [variable, value] : upload["values"].items()) {
            if (plan_->addressing.contains(variable)) continue;
            if (device_service::IsSecret(variable)) {
                EXPECT_EQ(value, "****") << variable << ": an access code in the clear";
                continue;
            }
            EXPECT_TRUE(SameValue(FromJson(value), device_.Value(variable)))
                << variable << ": read " << value << ", the device holds " << device_service::ValueText(device_.Value(variable));
        }
    }

    static std::unique_ptr<WritePlan> plan_;
    ServedDevice device_{GetParam()};
};

std::unique_ptr<WritePlan> ConnectRoundTripTest::plan_;

TEST_P(ConnectRoundTripTest, UploadsEveryParameterAsTheDeviceHoldsIt) {
    const auto document = Connect({});
    ASSERT_TRUE(document.contains("upload"));
    ExpectCompleteUpload(document["upload"]);
}

TEST_P(ConnectRoundTripTest, WritesEveryWritableVariableAndReadsItBack) {
    const auto& plan = *plan_;
    std::cout << "[ round trip ] " << plan.writes.size() << " variables written, " << plan.excluded.size()
              << " excluded:";
    for (const auto& exclusion : plan.excluded) std::cout << ' ' << exclusion.name << " (" << exclusion.why << ')';
    std::cout << '\n';
    ASSERT_FALSE(plan.writes.empty());

    // The access code stays entered between sessions; the next upload reads the
    // state of access, and the writes are checked for it.
    ASSERT_TRUE(Connect({std::string(kAccessCode) + "=" + std::to_string(VELTRA_SERVICE_ACCESS_CODE)}).contains("writes"));
    ASSERT_EQ(device_.Value(std::string(kStateOfAccess)).toDouble(), kServiceAccess);

    std::vector<std::string> writes;
    for (const auto& write : plan.writes) writes.push_back(write.name + "=" + device_service::ValueText(write.value));
    const auto document = Connect(writes);
    ASSERT_TRUE(document.contains("writes"));
    const auto& done = document["writes"];
    ASSERT_EQ(done.size(), writes.size());
    for (std::size_t i = 0; i < plan.writes.size(); ++i) {
        const auto& write = plan.writes[i];
        const auto& reported = done[i];
        SCOPED_TRACE(write.name + " = " + device_service::ValueText(write.value));
        EXPECT_EQ(reported["variable"], write.name);
        EXPECT_EQ(reported["command"], write.command);
        EXPECT_EQ(reported["responseCode"], 0);
        EXPECT_TRUE(SameValue(FromJson(reported["readBack"]), write.value)) << "read back " << reported["readBack"];
        EXPECT_TRUE(SameValue(device_.Value(write.name), write.value))
            << "the device holds " << device_service::ValueText(device_.Value(write.name));
    }

    // A fresh session reads every written value back from the device.
    const auto again = Connect({});
    ASSERT_TRUE(again.contains("upload"));
    ExpectCompleteUpload(again["upload"]);
    const auto& values = again["upload"]["values"];
    std::vector<std::string> notUploaded;
    for (const auto& write : plan.writes) {
        SCOPED_TRACE(write.name);
        if (!values.contains(write.name)) {
            notUploaded.push_back(write.name);  // invalid now: the upload skips it
            continue;
        }
        EXPECT_TRUE(SameValue(FromJson(values[write.name]), write.value)) << "uploaded " << values[write.name];
    }
    std::cout << "[ round trip ] " << plan.unchanged.size() << " written with their own value (no other allowed),"
              << " not uploaded again (invalid after the writes): " << notUploaded.size() << '\n';
}

// ---- a device without a module ----------------------------------------------------------------

// The names a described menu's entries refer to, in order; "" for an entry
// without a reference.
std::vector<std::string> MenuEntries(const nlohmann::json& described, const std::string& menu) {
    constexpr int kMenuKind = 2;
    std::vector<std::string> names;
    for (const auto& item : described["items"]) {
        if (item["kind"] != kMenuKind || item["name"] != menu) continue;
        for (const auto& entry : item.value("items", nlohmann::json::array())) {
            names.push_back(entry["ref"].is_object() ? entry["ref"]["name"].get<std::string>() : "");
        }
    }
    return names;
}

// A device without its status output reports the slot as the byte 0xFF, the
// module code 255 of its description, given as serve --set gives it. The host
// reads -1 for the slot's signed byte and offers no parameter menus.
TEST(ConnectModulesTest, AnEmptyModuleSlotWithholdsTheParameterMenusOverHartIp) {
    for (const Wire wire : {Wire::Tcp, Wire::Udp}) {
        SCOPED_TRACE(wire == Wire::Tcp ? "TCP" : "UDP");
        ServedDevice device(wire, ddhost::ParseAssignments({"HWBLOCKTABLEENTRY3=255"}));
        const auto document = ConnectTo(device.address(), {});
        ASSERT_TRUE(document.contains("upload"));
        EXPECT_EQ(document["upload"]["failed"], nlohmann::json::array());
        EXPECT_EQ(document["upload"]["refused"], nlohmann::json::array());
        const auto& values = document["upload"]["values"];
        EXPECT_EQ(values["HWBLOCKTABLEENTRY2"], 68);
        EXPECT_EQ(values["HWBLOCKTABLEENTRY3"], -1);
        EXPECT_EQ(values["HWBLOCKTABLEENTRY4"], 76);

        const std::vector<std::string> root = {"DeviceData_Menu", "flow_root_hart", "MEASVARVOLFLOW", "TOTSUM1",
                                               "CURROUTPNOMINALCURR", "FREQOUTPNOMINALVAL"};
        EXPECT_EQ(MenuEntries(document, "root_menu"), root);
        EXPECT_EQ(MenuEntries(document, "offline_root_menu"), root);
        EXPECT_EQ(MenuEntries(document, "MainMenuVeltra50_Menu"), std::vector<std::string>{"DeviceData_Menu"});
    }
}

// ---- ddhost serve --pty and ddhost connect as processes ------------------------------------

TEST(ConnectRoundTripProcessTest, ConnectUploadsFromServeOnAPseudoTerminalWhichEndsOnSigterm) {
    test_support::DdhostProcess server({"serve", "--pty"});
    ASSERT_TRUE(server.started());
    std::smatch path;
    const bool named = std::regex_search(server.firstLine(), path, std::regex(R"(serial:(/dev/pts/\d+))"));
    EXPECT_TRUE(named) << server.firstLine();

    if (named) {
        const auto client = test_support::RunDdhost("connect serial:" + path[1].str() + " --json");
        EXPECT_EQ(client.exitCode, 0) << client.err;
        const auto document = nlohmann::json::parse(client.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << client.out.substr(0, 200);
        const auto& upload = document["upload"];
        EXPECT_EQ(upload["failed"], nlohmann::json::array());
        EXPECT_EQ(upload["refused"], nlohmann::json::array());
        EXPECT_EQ(upload["read"].get<int>() + upload["skipped"].get<int>(), upload["items"].get<int>());
        EXPECT_EQ(upload["values"]["tag"], "FT-1042");
    }

    EXPECT_EQ(server.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Wires, ConnectRoundTripTest,
                         ::testing::Values(Wire::Tcp, Wire::Udp, Wire::PseudoTerminal), WireName);

}  // namespace
}  // namespace veltra
