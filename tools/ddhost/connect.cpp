#include "connect.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "frame/entry.hpp"
#include "link/address.hpp"
#include "link/hart_ip_client.hpp"
#include "link/serial_channel.hpp"
#include "multilingual.hpp"
#include "queries.hpp"
#include "refhost/codec.hpp"
#include "refhost/objects.hpp"
#include "refhost/profile.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/upload.hpp"
#include "session.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "variables/catalogue/manufacturers.hpp"

namespace veltra::ddhost {
namespace {

constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;

namespace kind = refhost::kind;

// ---- the way to the device ----------------------------------------------------------------

// A simulated Veltra 50 in this process, on the loop as the bus sees it.
class SimulatedChannel final : public link::Channel {
public:
    SimulatedChannel()
        : model_(CreateDDDataModel()),
          device_(*model_),
          bus_(device_),
          channel_([this](const hart::Frame& request) { return bus_.Answer(request); }, "sim:") {}

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
        return channel_.Exchange(request, timeout);
    }
    std::string Name() const override { return channel_.Name(); }

private:
    std::unique_ptr<host::IDDDataModel> model_;
    simulator::Veltra50 device_;
    simulator::BusDevice bus_;
    link::ResponderChannel channel_;
};

std::string HexNumber(std::uint32_t value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex;
    text.width(digits);
    text.fill('0');
    text << value;
    return text.str();
}

std::string Maker(std::uint8_t manufacturerId) {
    const auto& makers = variables::catalogue::kManufacturers;
    const auto maker = std::find_if(makers.begin(), makers.end(), [&](const auto& m) { return m.code == manufacturerId; });
    const std::string code = HexNumber(manufacturerId, 2);
    return maker == makers.end() ? "manufacturer " + code : std::string(maker->name) + " (" + code + ")";
}

std::uint8_t ProfileByte(const std::map<std::string, host::Variant, std::less<>>& profile, std::string_view name) {
    const auto value = profile.find(name);
    if (value == profile.end() || !value->second.isNumeric()) return 0;
    return static_cast<std::uint8_t>(value->second.toDouble());
}

// ---- what the description says about carrying a variable ------------------------------------

// A command's transaction that carries a variable; a parameter index goes
// into the index variable first when the transaction addresses a parameter.
struct Route {
    std::string command;
    std::int32_t number = 0;
    std::int32_t transaction = 0;
    std::string indexVariable;
    std::int32_t parameterIndex = 0;
};

// The first transaction of a command of this operation that carries the
// variable: in its request for a write, in its reply for a read (whose request
// carries no data or only a parameter address).
std::optional<Route> RouteFor(Session& session, const std::string& variable, std::int32_t operation) {
    auto& host = session.host();
    refhost::Codec codec(host, session.model());
    auto typeOf = [&codec](const std::string& name) { return codec.TypeOf(name); };
    for (const auto& reference : host.commandList().entries()) {
        const std::string name = refhost::NameOf(reference);
        const auto described = codec.DescribeCommand(name);
        const auto& state = described->state();
        if (state.operation.value_or(-1) != operation) continue;
        auto transactions = std::dynamic_pointer_cast<refhost::TransactionList>(state.transactions.value_or(nullptr));
        if (!transactions) continue;
        for (const auto& entry : transactions->entries()) {
            const auto& transaction = std::dynamic_pointer_cast<refhost::Transaction>(entry)->state();
            Route route{.command = name, .number = state.number.value_or(0), .transaction = transaction.number.value_or(0)};
            try {
                const auto request = refhost::LayoutOf(transaction.request.value_or(nullptr), typeOf);
                const auto& fields = request.fields;
                if (fields.size() >= 2 && fields[0].index && fields[1].encoding == refhost::Encoding::Constant) {
                    for (const auto& element : refhost::IndexedElements(host, session.model(), fields[0].variable)) {
                        if (element.variable != variable) continue;
                        route.indexVariable = fields[0].variable;
                        route.parameterIndex = element.index;
                        return route;
                    }
                    continue;
                }
                if (operation == kReadOperation && !fields.empty()) continue;
                const auto carrying =
                    operation == kReadOperation ? refhost::LayoutOf(transaction.reply.value_or(nullptr), typeOf) : request;
                const bool carries = std::any_of(carrying.fields.begin(), carrying.fields.end(), [&](const auto& f) {
                    return !f.info && f.variable == variable;
                });
                if (carries) return route;
            } catch (const refhost::FrameError&) {
                // A layout the wire cannot carry carries nothing.
            }
        }
    }
    return std::nullopt;
}

// The index variable set for the route for the length of a scope.
class RouteScope {
public:
    RouteScope(refhost::Host& host, const Route& route) : host_(host), variable_(route.indexVariable) {
        if (variable_.empty()) return;
        previous_ = host_.StoredValue(variable_);
        host_.SetValue(variable_, host::Variant::I4(route.parameterIndex));
    }
    ~RouteScope() {
        if (!variable_.empty()) host_.SetValue(variable_, previous_);
    }
    RouteScope(const RouteScope&) = delete;
    RouteScope& operator=(const RouteScope&) = delete;

private:
    refhost::Host& host_;
    std::string variable_;
    host::Variant previous_;
};

struct PlannedWrite {
    std::string text;  // as given, for messages
    Assignment value;
    Route write;
    std::optional<Route> readBack;
};

const refhost::VariableTypeState* ComputedType(Session& session, const std::string& variable) {
    auto object = session.host().ComputedVariable(session.model(), variable);
    auto type = object ? refhost::OwnOf<refhost::VariableType>(object->state().type.value_or(nullptr)) : nullptr;
    return type ? &type->state() : nullptr;
}

std::string Listed(const std::vector<double>& values) {
    std::string text;
    for (double value : values) text += (text.empty() ? "" : ", ") + ValueText(host::Variant::R8(value));
    return text;
}

// What is wrong with the value for the variable's type as computed for the
// uploaded values; nothing when it may be sent.
std::optional<std::string> TypeProblem(const refhost::VariableTypeState& type, const host::Variant& value) {
    const std::int32_t kind = type.kind.value_or(-1);
    const bool text = kind == kind::kAscii || kind == kind::kPackedAscii || kind == kind::kDate;
    if (text) return value.is(host::VarType::Str) ? std::nullopt : std::optional<std::string>("expects \"text\"");
    if (!value.isNumeric()) return "expects a number";
    const double number = value.toDouble();
    if (kind != kind::kFloat && number != std::nearbyint(number)) return "expects a whole number";
    if (kind == kind::kEnumerated && !type.enumValues.empty()) {
        std::vector<double> entries;
        for (const auto& [entry, unused] : type.enumValues) entries.push_back(entry);
        if (std::find(entries.begin(), entries.end(), number) == entries.end()) {
            return "is no entry of the enumeration (" + Listed(entries) + ")";
        }
    }
    if (kind == kind::kBitEnumerated && !type.bitEnumValues.empty()) {
        std::int64_t known = 0;
        for (const auto& [mask, unused] : type.bitEnumValues) known |= mask;
        if (number < 0 || (static_cast<std::int64_t>(number) & ~known) != 0) {
            return "sets bits outside the enumeration's (" + HexNumber(static_cast<std::uint32_t>(known), 2) + ")";
        }
    }
    if (kind == kind::kIndex) {
        auto list = std::dynamic_pointer_cast<refhost::ValueList>(type.indexValues.value_or(nullptr));
        std::vector<double> indices;
        if (list) {
            for (const auto& index : list->entries()) indices.push_back(index.toDouble());
        }
        if (std::find(indices.begin(), indices.end(), number) == indices.end()) return "is no index of its array";
    }
    // Within one of the ranges the type gives.
    const auto& mins = type.minValues;
    const auto& maxes = type.maxValues;
    if (mins.empty() && maxes.empty()) return std::nullopt;
    std::set<std::int32_t> ranges;
    for (const auto& [range, unused] : mins) ranges.insert(range);
    for (const auto& [range, unused] : maxes) ranges.insert(range);
    std::string limits;
    for (std::int32_t range : ranges) {
        const auto min = mins.find(range);
        const auto max = maxes.find(range);
        if ((min == mins.end() || number >= min->second.toDouble()) &&
            (max == maxes.end() || number <= max->second.toDouble())) {
            return std::nullopt;
        }
        limits += (limits.empty() ? "" : ", ") + (min == mins.end() ? std::string("...") : ValueText(min->second)) +
                  " to " + (max == maxes.end() ? std::string("...") : ValueText(max->second));
    }
    return "is outside the limits (" + limits + ")";
}

// Checks a planned write for the uploaded values: its type first, then whether
// the command's request can carry it (sizes, lengths, characters, dates).
void Validate(Session& session, const PlannedWrite& write) {
    auto& host = session.host();
    const auto& [name, value] = write.value;
    const auto* type = ComputedType(session, name);
    std::optional<std::string> problem = type ? TypeProblem(*type, value) : std::nullopt;
    if (!problem) {
        const auto previous = host.StoredValue(name);
        RouteScope scope(host, write.write);
        host.SetValue(name, value);
        try {
            refhost::Codec codec(host, session.model());
            codec.Frame(codec.Describe(write.write.command, write.write.transaction).request);
        } catch (const refhost::FrameError& error) {
            problem = error.message();
        }
        host.SetValue(name, previous);
    }
    if (problem) throw Refusal("--write " + Shown(write.text) + ": " + ShownLine(*problem));
}

std::vector<PlannedWrite> PlanWrites(Session& session, const std::vector<std::string>& texts) {
    std::vector<PlannedWrite> writes;
    for (const auto& text : texts) {
        auto value = ParseAssignment(text);
        if (!value) {
            throw Refusal("--write " + Shown(text) +
                          ": expected NAME=X with X an integer, a decimal number, null, empty or \"text\"");
        }
        RequireRegistered(session.host(), value->name, host::kKindVariable, "--write");
        auto write = RouteFor(session, value->name, kWriteOperation);
        if (!write) throw Refusal("--write " + Shown(text) + ": no command of the device writes " + Shown(value->name));
        writes.push_back({text, std::move(*value), std::move(*write), RouteFor(session, value->name, kReadOperation)});
    }
    return writes;
}

// ---- exchanges ------------------------------------------------------------------------------

struct Answer {
    refhost::DeviceReply reply;
    std::string responseText;  // the code's description, non-zero codes
};

// One exchange on a route, its reply's values stored; DeviceProblem when no
// answer came or it could not be read, and for a refusal (a code and no data).
Answer Transact(Session& session, link::Master& master, const Route& route, const std::string& lang,
                const std::string& purpose) {
    auto& host = session.host();
    refhost::Codec codec(host, session.model());
    RouteScope scope(host, route);
    const auto exchange = codec.Describe(route.command, route.transaction);
    const auto reply = master.Exchange(static_cast<std::uint8_t>(route.number), codec.Frame(exchange.request));
    if (!reply) throw DeviceProblem(purpose + ": no answer to command " + std::to_string(route.number));
    Answer answer{*reply, {}};
    if (reply->responseCode != 0) {
        const auto described = codec.DescribeCommand(route.command);
        auto list = std::dynamic_pointer_cast<refhost::ResponseCodeList>(described->state().responseCodes.value_or(nullptr));
        if (list) {
            for (const auto& entry : list->entries()) {
                const auto& code = std::dynamic_pointer_cast<refhost::ResponseCode>(entry)->state();
                if (code.code == reply->responseCode) answer.responseText = PickLanguage(code.description.value_or(""), lang);
            }
        }
        if (reply->data.empty()) {
            throw DeviceProblem(purpose + ": the device refused it: response code " + std::to_string(reply->responseCode) +
                                (answer.responseText.empty() ? "" : ", " + answer.responseText));
        }
    }
    try {
        codec.Assign(codec.Decode(exchange.reply, refhost::DataField(*reply)));
    } catch (const refhost::FrameError& error) {
        throw DeviceProblem(purpose + ": the reply to command " + std::to_string(route.number) +
                            " could not be read: " + error.what());
    }
    return answer;
}

struct WriteDone {
    std::string variable;
    host::Variant value;
    std::int32_t command = 0;
    std::uint8_t responseCode = 0;
    host::Variant readBack;
};

WriteDone Write(Session& session, link::Master& master, const PlannedWrite& write, const std::string& lang) {
    auto& host = session.host();
    const auto& [name, value] = write.value;
    const auto previous = host.StoredValue(name);
    host.SetValue(name, value);
    WriteDone done{.variable = name, .value = value, .command = write.write.number};
    try {
        done.responseCode = Transact(session, master, write.write, lang, "write " + write.text).reply.responseCode;
    } catch (...) {
        host.SetValue(name, previous);
        throw;
    }
    if (write.readBack) Transact(session, master, *write.readBack, lang, "read back " + name);
    done.readBack = host.StoredValue(name);
    return done;
}

// ---- output ---------------------------------------------------------------------------------

std::string_view OutcomeWord(refhost::UploadItem::Outcome outcome) {
    using Outcome = refhost::UploadItem::Outcome;
    switch (outcome) {
        case Outcome::Read: return "read";
        case Outcome::Refused: return "refused";
        case Outcome::Skipped: return "skipped";
        case Outcome::NoAnswer: return "no answer";
        case Outcome::Unreadable: return "unreadable";
    }
    return "";
}

// The uploaded values: each variable a reply assigned, as the store holds it now.
nlohmann::json UploadJson(const refhost::Upload& upload, const link::MasterCounts& counts, const refhost::Host& host,
                          const std::string& lang) {
    using Outcome = refhost::UploadItem::Outcome;
    nlohmann::json refused = nlohmann::json::array();
    nlohmann::json failed = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::object();
    std::size_t read = 0;
    std::size_t skipped = 0;
    for (const auto& item : upload.items()) {
        for (const auto& variable : item.assigned) values[variable] = ValueJson(host.StoredValue(variable));
        nlohmann::json entry{{"what", item.what}, {"command", item.command}, {"transaction", item.transaction}};
        if (item.parameterIndex) entry["parameterIndex"] = *item.parameterIndex;
        switch (item.outcome) {
            case Outcome::Read: ++read; break;
            case Outcome::Skipped: ++skipped; break;
            case Outcome::Refused:
                entry["responseCode"] = item.responseCode;
                entry["text"] = PickLanguage(item.responseText, lang);
                refused.push_back(std::move(entry));
                break;
            case Outcome::NoAnswer:
            case Outcome::Unreadable:
                entry["error"] = item.error.empty() ? std::string(OutcomeWord(item.outcome)) : item.error;
                failed.push_back(std::move(entry));
                break;
        }
    }
    return {{"frames", counts.frames},   {"retries", counts.retries}, {"busyResends", counts.busyResends},
            {"items", upload.items().size()}, {"read", read},       {"skipped", skipped},
            {"refused", refused},          {"failed", failed},       {"values", values}};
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

void PrintSummary(std::ostream& out, const link::Channel& channel, const link::Identity& identity,
                  const nlohmann::json& upload, const std::vector<WriteDone>& writes) {
    out << "connected over " << ShownLine(channel.Name()) << " to " << Maker(identity.manufacturerId)
        << ", device type " << HexNumber(identity.deviceType, 2) << ", device id " << HexNumber(identity.deviceId, 6)
        << '\n';
    out << "upload: " << upload["read"] << " of " << upload["items"] << " items read, " << upload["skipped"]
        << " skipped (invalid), " << upload["refused"].size() << " refused, " << upload["failed"].size()
        << " without a readable answer; " << upload["frames"] << " frames, " << upload["retries"] << " retries\n";
    for (const auto& item : upload["refused"]) {
        out << "  refused: " << item["what"].get<std::string>() << ", command " << item["command"]
            << ", response code " << item["responseCode"] << ": " << item["text"].get<std::string>() << '\n';
    }
    for (const auto& item : upload["failed"]) {
        out << "  failed: " << item["what"].get<std::string>() << ", command " << item["command"] << ": "
            << ShownLine(item["error"].get<std::string>()) << '\n';
    }
    for (const auto& write : writes) {
        out << "wrote " << write.variable << " = " << ValueText(write.value) << " with command " << write.command
            << "; read back " << ValueText(write.readBack) << '\n';
    }
}

// One line on stderr, redrawn: a bar, the count, the item.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
    ~ProgressBar() { Clear(); }

    void Draw(std::size_t done, std::size_t total, std::string_view what) {
        if (!shown_ || total == 0) return;
        constexpr std::size_t kWidth = 30;
        const std::size_t filled = done * kWidth / total;
        err_ << "\r\x1b[K[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << '/'
             << total << ' ' << ShownLine(what).substr(0, 40) << std::flush;
        drawn_ = true;
    }
    void Clear() {
        if (drawn_) err_ << "\r\x1b[K" << std::flush;
        drawn_ = false;
    }

private:
    std::ostream& err_;
    bool shown_;
    bool drawn_ = false;
};

}  // namespace

std::unique_ptr<link::Channel> OpenChannel(const std::string& text, std::chrono::milliseconds timeout) {
    link::DeviceAddress address;
    try {
        address = link::ParseAddress(text);
    } catch (const link::AddressError& error) {
        throw Refusal("address " + Shown(text) + ": " + error.what());
    }
    switch (address.kind) {
        case link::AddressKind::HartIp: return link::OpenHartIp(address.ip, {.connectTimeout = timeout});
        case link::AddressKind::Serial: return link::OpenSerial(address.path, {});
        case link::AddressKind::Simulated: break;
    }
    return std::make_unique<SimulatedChannel>();
}

link::Identity IdentifyVeltra(link::Master& master, const link::Channel& channel, const Identification& how) {
    std::optional<link::Identity> identity;
    if (how.tag) {
        try {
            identity = master.IdentifyByTag(*how.tag);
        } catch (const std::invalid_argument& error) {
            throw Refusal("--tag " + Shown(*how.tag) + ": " + error.what());
        }
        if (!identity) {
            throw DeviceProblem("no device with the tag " + Shown(*how.tag) + " answered command 11 over " +
                                ShownLine(channel.Name()));
        }
    } else {
        identity = master.IdentifyByPollingAddress(how.pollingAddress);
        if (!identity) {
            throw DeviceProblem("no device answered command 0 at polling address " +
                                std::to_string(how.pollingAddress) + " over " + ShownLine(channel.Name()));
        }
    }
    const auto profile = refhost::DeviceProfile();
    const std::uint8_t manufacturer = ProfileByte(profile, "manufacturer_id");
    const std::uint8_t deviceType = ProfileByte(profile, "device_type");
    if (identity->manufacturerId != manufacturer || identity->deviceType != deviceType) {
        throw DeviceProblem("the device over " + ShownLine(channel.Name()) + " is not a Veltra 50 (" +
                            Maker(manufacturer) + ", device type " + HexNumber(deviceType, 2) + "): it is device type " +
                            HexNumber(identity->deviceType, 2) + " of " + Maker(identity->manufacturerId));
    }
    return *identity;
}

std::string LinkProblem(const link::Channel& channel, const link::LinkError& error) {
    const std::string what = error.what();
    return what.starts_with(channel.Name()) ? what : channel.Name() + ": " + what;
}

link::MasterOptions MasterOptionsFrom(std::int64_t timeoutMs, int retries) {
    link::MasterOptions options;
    options.timeout = std::chrono::milliseconds(timeoutMs);
    options.retries = retries;
    return options;
}

int Connect(const ConnectCall& call, link::Channel& channel, const std::string& lang, std::ostream& out,
            std::ostream& err) {
    Session session({});
    // Everything the command line can get wrong is refused before a frame is sent.
    const auto writes = PlanWrites(session, call.writes);
    link::Master master(channel, call.master);
    refhost::Upload upload(session.host(), session.model());
    link::Identity identity;
    std::vector<WriteDone> written;
    try {
        identity = IdentifyVeltra(master, channel, call.identification);
        {
            ProgressBar bar(err, call.progressBar);
            try {
                upload.Run(master.Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
                    bar.Draw(done, total, what);
                });
            } catch (const link::LinkError& error) {
                bar.Clear();
                throw link::LinkError(std::string(error.what()) + " (after " + std::to_string(upload.items().size()) +
                                      " of " + std::to_string(upload.planned()) + " items)");
            }
        }
        for (const auto& write : writes) Validate(session, write);
        for (const auto& write : writes) written.push_back(Write(session, master, write, lang));
    } catch (const DeviceProblem& problem) {
        err << "ddhost: " << ShownLine(problem.what()) << '\n';
        return kFailed;
    } catch (const link::LinkError& error) {
        err << "ddhost: " << ShownLine(LinkProblem(channel, error)) << '\n';
        return kFailed;
    }

    const auto uploadJson = UploadJson(upload, master.counts(), session.host(), lang);
    if (call.asJson) {
        const nlohmann::json more{{"upload", uploadJson}, {"writes", WritesJson(written)}};
        return DescribeSession(session, true, lang, out, &more);
    }
    PrintSummary(out, channel, identity, uploadJson, written);
    out << '\n';
    return DescribeSession(session, false, lang, out);
}

Subcommand AddConnect(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::string address;
        std::optional<std::string> tag;
        int pollingAddress = 0;
        bool asJson = false;
        std::vector<std::string> writes;
        std::int64_t timeoutMs = 1000;
        int retries = 3;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("connect", "identify a Veltra 50, upload its values and describe it");
    command->add_option("ADDRESS", options->address, "hart-ip://HOST[:PORT], udp://HOST[:PORT], serial:PATH or sim:")
        ->required();
    auto* tag = command->add_option("--tag", options->tag, "find the device by its tag (command 11)");
    command->add_option("--polling-address", options->pollingAddress, "find the device at this polling address (command 0)")
        ->check(CLI::Range(0, 15))
        ->excludes(tag);
    command->add_flag("--json", options->asJson, "the describe document with an \"upload\" object");
    command->add_option("--write", options->writes, "after the upload, write a variable: VAR=X")->take_all();
    command->add_option("--timeout", options->timeoutMs, "milliseconds to wait for each reply")
        ->check(CLI::Range(1, 600000));
    command->add_option("--retries", options->retries, "re-sends after no or an unreadable answer")
        ->check(CLI::Range(0, 20));
    return {command, [options, &common] {
                std::unique_ptr<link::Channel> channel;
                try {
                    channel = OpenChannel(options->address, std::chrono::milliseconds(options->timeoutMs));
                } catch (const link::LinkError& error) {
                    std::cerr << "ddhost: " << ShownLine(options->address + ": " + error.what()) << '\n';
                    return static_cast<int>(kFailed);
                }
                ConnectCall call{.identification = {options->tag, static_cast<std::uint8_t>(options->pollingAddress)},
                                 .asJson = options->asJson,
                                 .writes = options->writes,
                                 .master = MasterOptionsFrom(options->timeoutMs, options->retries),
                                 .progressBar = ::isatty(STDERR_FILENO) == 1};
                return Connect(call, *channel, common.lang, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
