#include "simulator/veltra50.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/value_check.hpp"
#include "refhost/whole_number.hpp"
#include "simulator/units.hpp"

namespace veltra::simulator {
namespace {

// Universal commands with a behaviour of their own; every other command is a
// plain read or write by its description, or a parameter access by address.
constexpr std::uint8_t kReadUniqueIdentifierWithTag = 11;
constexpr std::uint8_t kResetConfigurationChangeFlag = 38;

// HART's answer to a command number the device does not know.
constexpr std::uint8_t kCommandNotImplemented = 64;

// device_status bit: the configuration changed since command 38 last cleared it.
constexpr int kConfigurationChanged = 0x40;

constexpr std::int32_t kWriteOperation = 1;
constexpr std::int32_t kHandlingWrite = 0;
constexpr std::int32_t kDataEntryErrorType = 3;

// The device's store as the access logic reads and sets it.
constexpr std::string_view kDeviceStatus = "device_status";
constexpr std::string_view kSubIndexEcho = "varSubIdx";
constexpr std::string_view kAccessCode = "HMIACCESSCODE";
constexpr std::string_view kPrivateCode = "HMIPRIVATECODE";
constexpr std::string_view kStateOfAccess = "HMISTATELOCKING";

// States of access the access code leads to.
constexpr std::int16_t kLocked = 0;
constexpr std::int16_t kCustomerAccess = 1;
constexpr std::int16_t kServiceAccess = 2;

constexpr double kServiceAccessCode = VELTRA_SERVICE_ACCESS_CODE;

// What is wrong with a request; the response code comes from the command's list.
enum class Fault : std::uint8_t {
    TooFewBytes,
    InvalidSelection,
    TooHigh,
    TooLow,
    InvalidValue,
    WriteProtected,
    DeviceFailure
};

struct Choice {
    std::uint8_t code = 0;       // 0: no further choice
    bool dataEntryOnly = false;  // only where the command lists the code as a data entry error
};

struct FaultCodes {
    Fault fault;
    std::array<Choice, 3> choices;
};

// In order of preference: the first code the command lists is given, the
// first of the row where it lists none. Commands 174 and 175 list 6 as a data
// entry error ("INVALID VALUE SELECTION"), the others as a device error.
constexpr FaultCodes kFaultCodes[] = {
    {Fault::TooFewBytes, {{{5}}}},
    {Fault::InvalidSelection, {{{2}}}},
    {Fault::TooHigh, {{{3}, {2}}}},
    {Fault::TooLow, {{{4}, {2}}}},
    {Fault::InvalidValue, {{{6, true}, {2}, {6}}}},
    {Fault::WriteProtected, {{{7}}}},
    {Fault::DeviceFailure, {{{6}}}},
};

struct ListedCode {
    std::int32_t code = 0;
    std::int32_t type = 0;
};

// A transaction that carries a parameter address: an index variable, then the
// sub-index as a constant.
struct Address {
    std::uint8_t subIndex = 0;
    std::int32_t transaction = 0;
    std::string indexVariable;
    std::vector<std::int32_t> indices;  // the parameter indices it reaches, ascending
};

struct Command {
    std::uint8_t number = 0;
    std::string name;
    bool write = false;
    std::vector<ListedCode> responseCodes;
    std::vector<Address> addresses;
};

// The device's answer to a number that does not suit its variable's type. What
// arrived in the variable's bytes fits them, and a text kind holds no number
// the device checks.
std::optional<Fault> FaultOf(const refhost::TypeMismatch& mismatch) {
    using What = refhost::TypeMismatch::What;
    switch (mismatch.what) {
        case What::ExpectsText:
        case What::ExpectsNumber:
        case What::BeyondSize: return std::nullopt;
        case What::ExpectsWhole:
        case What::NoEntry:
        case What::BitsOutside:
        case What::NaNLimits: return Fault::InvalidValue;
        case What::NoIndex: return Fault::InvalidSelection;
        case What::BelowLimits: return Fault::TooLow;
        case What::AboveLimits: return Fault::TooHigh;
    }
    return std::nullopt;
}

}  // namespace

struct Veltra50::State {
    explicit State(host::IDDDataModel& dataModel) : model(dataModel), codec(store, dataModel) {
        store.Register(dataModel);
        DescribeVariables();
        for (const auto& reference : store.commandList().entries()) Learn(refhost::NameOf(reference));
    }

    host::IDDDataModel& model;
    refhost::Host store;
    refhost::Codec codec;
    std::vector<Command> commands;
    std::vector<std::string> withUnit;  // the variables the description gives a unit

    // ---- what the device knows of its commands, from their descriptions ----------------

    // Every variable once, in registration order, as a host has them before it
    // frames anything: a variable that copies its entries from a code table
    // finds the table described.
    void DescribeVariables() {
        store.Untraced([&] {
            for (const auto& item : store.items().items()) {
                auto generic = std::dynamic_pointer_cast<refhost::DevItem>(item);
                auto variable = generic ? generic->As<host::IDevVariable>() : nullptr;
                if (!variable) continue;
                std::string name = refhost::NameOf(generic->reference());
                model.ComputeVarAttrs(store.Kernel(), store.ComponentModel(), name, variable);
                if (generic->As<refhost::DevVariable>()->state().unit) withUnit.push_back(name);
            }
        });
    }

    void Learn(const std::string& name) {
        auto described = codec.DescribeCommand(name);
        const auto& state = described->state();
        Command command;
        command.number = static_cast<std::uint8_t>(state.number.value_or(0));
        command.name = name;
        command.write = state.operation == kWriteOperation;
        if (auto list =
                std::dynamic_pointer_cast<refhost::ResponseCodeList>(state.responseCodes.value_or(nullptr))) {
            for (const auto& entry : list->entries()) {
                const auto& code = std::dynamic_pointer_cast<refhost::ResponseCode>(entry)->state();
                command.responseCodes.push_back({code.code.value_or(0), code.type.value_or(0)});
            }
        }
        if (auto list =
                std::dynamic_pointer_cast<refhost::TransactionList>(state.transactions.value_or(nullptr))) {
            for (const auto& entry : list->entries()) {
                const auto& transaction = std::dynamic_pointer_cast<refhost::Transaction>(entry)->state();
                auto request =
                    refhost::LayoutOf(transaction.request.value_or(nullptr),
                                      [this](const std::string& variable) { return codec.TypeOf(variable); });
                const auto& fields = request.fields;
                if (fields.size() >= 2 && fields[0].index &&
                    fields[1].encoding == refhost::Encoding::Constant) {
                    command.addresses.push_back({fields[1].constant, transaction.number.value_or(0),
                                                 fields[0].variable, IndicesOf(fields[0].variable)});
                }
            }
        }
        commands.push_back(std::move(command));
    }

    // The variable's attributes as the data model gives them for the store's
    // current values, on an object of its own: entries offered earlier do not linger.
    host::Ptr<refhost::DevVariable> Described(const std::string& name) {
        return store.Untraced([&] {
            auto variable = std::make_shared<refhost::DevVariable>();
            auto reference = std::make_shared<refhost::ItemReference>();
            reference->Init(name, host::kKindVariable);
            variable->Reference(reference);
            host::Ptr<host::IDevVariable> obj = variable;
            std::string argument = name;
            model.ComputeVarAttrs(store.Kernel(), store.ComponentModel(), argument, obj);
            return std::dynamic_pointer_cast<refhost::DevVariable>(obj);
        });
    }

    static const refhost::VariableTypeState* TypeOf(const refhost::DevVariable& variable) {
        auto type = std::dynamic_pointer_cast<refhost::VariableType>(variable.state().type.value_or(nullptr));
        return type ? &type->state() : nullptr;
    }

    std::vector<std::int32_t> IndicesOf(const std::string& indexVariable) {
        std::vector<std::int32_t> indices;
        const auto variable = Described(indexVariable);
        const auto* type = variable ? TypeOf(*variable) : nullptr;
        auto values = type
                          ? std::dynamic_pointer_cast<refhost::ValueList>(type->indexValues.value_or(nullptr))
                          : nullptr;
        if (values) {
            for (const auto& value : values->entries())
                indices.push_back(static_cast<std::int32_t>(value.toDouble()));
        }
        std::sort(indices.begin(), indices.end());
        return indices;
    }

    const Command* Find(std::uint8_t number) const {
        auto it = std::find_if(commands.begin(), commands.end(),
                               [&](const Command& c) { return c.number == number; });
        return it == commands.end() ? nullptr : &*it;
    }

    // ---- values as the device holds them ------------------------------------------------

    // The device holds bytes: a whole number a signed integer's bytes carry only
    // as their unsigned reading (255 for one byte, the code of an empty module
    // slot) is held as the signed reading of the same bytes (-1), which the wire
    // gives a host. Anything else is held as it comes.
    host::Variant AsHeld(const std::string& variable, host::Variant value) {
        if (!value.isNumeric()) return value;
        const auto type = codec.TypeOf(variable);
        if (!type || type->kind != refhost::kind::kInteger || type->size < 1 || type->size > 4) return value;
        const double number = value.toDouble();
        const double readings = std::ldexp(1.0, 8 * type->size);
        const bool unsignedOnly = number >= readings / 2 && number < readings && std::floor(number) == number;
        return unsignedOnly ? refhost::WholeNumber(static_cast<std::int32_t>(number - readings)) : value;
    }

    // ---- the store's status ------------------------------------------------------------

    int Status() const {
        const auto value = store.Value(kDeviceStatus);
        return value.isNumeric() ? static_cast<int>(value.toDouble()) & 0xFF : 0;
    }
    void SetStatus(int status) {
        store.SetValue(std::string(kDeviceStatus),
                       host::Variant::I2(static_cast<std::int16_t>(status & 0xFF)));
    }
    bool Locked() const {
        const auto value = store.Value(kStateOfAccess);
        return !value.isNumeric() || value.toDouble() == kLocked;
    }

    // ---- replies ---------------------------------------------------------------------

    hart::DeviceReply Refused(const Command& command, Fault fault) const {
        const auto& choices =
            std::find_if(std::begin(kFaultCodes), std::end(kFaultCodes), [&](const FaultCodes& row) {
                return row.fault == fault;
            })->choices;
        std::uint8_t code = choices[0].code;
        for (const auto& choice : choices) {
            if (choice.code == 0) break;
            const bool listed = std::any_of(
                command.responseCodes.begin(), command.responseCodes.end(), [&](const ListedCode& c) {
                    return c.code == choice.code && (!choice.dataEntryOnly || c.type == kDataEntryErrorType);
                });
            if (listed) {
                code = choice.code;
                break;
            }
        }
        return {code, static_cast<std::uint8_t>(Status()), {}};
    }

    // The reply layout framed from the store; the status bytes are the device's own.
    hart::DeviceReply Replied(const refhost::Layout& reply) const {
        constexpr std::size_t kStatusBytes = 2;
        auto data = codec.Frame(reply);
        data.erase(data.begin(),
                   data.begin() + static_cast<std::ptrdiff_t>(std::min(kStatusBytes, data.size())));
        return {0, static_cast<std::uint8_t>(Status()), std::move(data)};
    }

    // ---- writes ----------------------------------------------------------------------

    // A written value against the variable's description for the store's values:
    // writable at the present state of access, within its limits, an entry.
    std::optional<Fault> Check(const refhost::Assignment& written, bool accessCode) {
        const auto variable = Described(written.variable);
        if (!variable) return Fault::DeviceFailure;
        const auto& handling = variable->state().handling;
        const auto write = handling.find(kHandlingWrite);
        if (!accessCode && !handling.empty() && (write == handling.end() || !write->second))
            return Fault::WriteProtected;
        const auto* type = TypeOf(*variable);
        if (!type || !written.value.isNumeric()) return std::nullopt;
        const auto mismatch = refhost::CheckAgainstType(*type, written.value);
        return mismatch ? FaultOf(*mismatch) : std::nullopt;
    }

    // Reads the request's values with the codec and stores them, all or none.
    std::optional<Fault> Write(const refhost::Layout& request, std::span<const std::uint8_t> data) {
        if (data.size() < request.size) return Fault::TooFewBytes;
        std::vector<refhost::Assignment> values;
        try {
            values = codec.Decode(request, data.first(request.size));
        } catch (const refhost::FrameError&) {
            return Fault::InvalidValue;
        }
        // Index, sub-index and unit byte only address the value.
        std::erase_if(values, [&](const refhost::Assignment& value) {
            return std::any_of(request.fields.begin(), request.fields.end(), [&](const refhost::Field& f) {
                return f.info && f.variable == value.variable;
            });
        });
        const bool accessCode = values.size() == 1 && values[0].variable == kAccessCode;
        if (!accessCode && Locked()) return Fault::WriteProtected;
        for (const auto& value : values) {
            if (auto fault = Check(value, accessCode)) return fault;
        }
        for (const auto& value : values) FollowUnit(value);
        codec.Assign(values);
        if (accessCode) {
            EnterAccessCode(values[0].value.toDouble());
        } else {
            SetStatus(Status() | kConfigurationChanged);
        }
        return std::nullopt;
    }

    // ---- units ---------------------------------------------------------------------------

    // Each variable's unit text as the description gives it for the store's values now.
    std::vector<std::string> UnitsNow() {
        std::vector<std::string> texts;
        for (const auto& name : withUnit) {
            const auto variable = Described(name);
            texts.push_back(variable ? variable->state().unit.value_or("") : "");
        }
        return texts;
    }

    // A unit selector's new code: the values the device keeps in the old unit,
    // those whose unit text follows the selector, are converted to the new one.
    // A code without a factor converts nothing.
    void FollowUnit(const refhost::Assignment& written) {
        const auto* selector =
            std::find_if(std::begin(units::kUnitSelectors), std::end(units::kUnitSelectors),
                         [&](const units::UnitSelector& s) { return s.variable == written.variable; });
        const auto old = store.Value(written.variable);
        if (selector == std::end(units::kUnitSelectors) || !old.isNumeric() || !written.value.isNumeric())
            return;
        const auto from = static_cast<std::int32_t>(old.toDouble());
        const auto to = static_cast<std::int32_t>(written.value.toDouble());
        const auto factor = units::ConversionFactor(selector->units, from, to);
        if (from == to || !factor) return;
        const auto before = UnitsNow();
        store.SetValue(written.variable, written.value);
        const auto after = UnitsNow();
        for (std::size_t i = 0; i < withUnit.size(); ++i) {
            if (before[i] == after[i]) continue;
            const auto held = store.Value(withUnit[i]);
            const double converted = held.toDouble() * *factor;
            if (held.type() == host::VarType::R4) {
                store.SetValue(withUnit[i], host::Variant::R4(static_cast<float>(converted)));
            } else if (held.type() == host::VarType::R8) {
                store.SetValue(withUnit[i], host::Variant::R8(converted));
            }
        }
    }

    // The state of access an entered code leads to; a code changes no configuration.
    void EnterAccessCode(double code) {
        const auto privateCode = store.Value(kPrivateCode);
        std::int16_t state = kLocked;
        if (code == kServiceAccessCode) {
            state = kServiceAccess;
        } else if (privateCode.isNumeric() && code == privateCode.toDouble()) {
            state = kCustomerAccess;
        }
        store.SetValue(std::string(kStateOfAccess), host::Variant::I2(state));
    }

    // ---- answers ---------------------------------------------------------------------

    std::optional<hart::DeviceReply> AnswerFixed(const Command& command,
                                                 std::span<const std::uint8_t> request) {
        const auto exchange = codec.Describe(command.name, std::nullopt);
        if (request.size() < exchange.request.size) return Refused(command, Fault::TooFewBytes);
        if (command.number == kReadUniqueIdentifierWithTag) {
            const auto own = codec.Frame(exchange.request);
            if (!std::equal(own.begin(), own.end(), request.begin())) return std::nullopt;
        } else if (command.write) {
            if (auto fault = Write(exchange.request, request)) return Refused(command, *fault);
        }
        if (command.number == kResetConfigurationChangeFlag) SetStatus(Status() & ~kConfigurationChanged);
        return Replied(exchange.reply);
    }

    // Index (2 bytes), sub-index, and for a write the rest of the request.
    std::optional<hart::DeviceReply> AnswerAddressed(const Command& command,
                                                     std::span<const std::uint8_t> request) {
        constexpr std::size_t kAddressBytes = 3;
        if (request.size() < kAddressBytes) return Refused(command, Fault::TooFewBytes);
        const std::int32_t index = request[0] << 8 | request[1];
        const std::uint8_t subIndex = request[2];
        const auto address = std::find_if(command.addresses.begin(), command.addresses.end(),
                                          [&](const Address& a) { return a.subIndex == subIndex; });
        if (address == command.addresses.end() ||
            !std::binary_search(address->indices.begin(), address->indices.end(), index)) {
            return Refused(command, Fault::InvalidSelection);
        }
        store.SetValue(address->indexVariable, refhost::WholeNumber(index));
        store.SetValue(std::string(kSubIndexEcho), host::Variant::I2(subIndex));
        const auto exchange = codec.Describe(command.name, address->transaction);
        if (command.write) {
            if (auto fault = Write(exchange.request, request)) return Refused(command, *fault);
        }
        return Replied(exchange.reply);
    }

    std::optional<hart::DeviceReply> Answer(std::uint8_t number, std::span<const std::uint8_t> request) {
        // What the data model listed belongs to one answer: kept, a client asking
        // in a loop would grow the list without end.
        store.errors().Clear();
        const auto* command = Find(number);
        if (!command)
            return hart::DeviceReply{kCommandNotImplemented, static_cast<std::uint8_t>(Status()), {}};
        try {
            return command->addresses.empty() ? AnswerFixed(*command, request)
                                              : AnswerAddressed(*command, request);
        } catch (const refhost::FrameError&) {
            // A stored value its field cannot carry.
            return Refused(*command, Fault::DeviceFailure);
        }
    }
};

Veltra50::Veltra50(host::IDDDataModel& model) : state_(std::make_unique<State>(model)) {}
Veltra50::~Veltra50() = default;

std::optional<hart::DeviceReply> Veltra50::Answer(std::uint8_t command,
                                                  std::span<const std::uint8_t> request) {
    return state_->Answer(command, request);
}

host::Variant Veltra50::Value(std::string_view variable) const { return state_->store.Value(variable); }
void Veltra50::SetValue(std::string variable, host::Variant value) {
    auto held = state_->AsHeld(variable, std::move(value));
    state_->store.SetValue(std::move(variable), std::move(held));
}

const std::vector<std::string>& Veltra50::Errors() const { return state_->store.errors().texts(); }

hart::DeviceLink Veltra50::Link() {
    return [this](std::uint8_t command, std::span<const std::uint8_t> request) {
        return Answer(command, request);
    };
}

}  // namespace veltra::simulator
