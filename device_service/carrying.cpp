/*
 * Finds which command and transaction carry a variable on the wire, checks a value against its
 * type and its framing, and sends reads and writes through the link master. CarrierFor searches
 * the host's command list. CarrierScope sets an index variable for as long as an indexed command
 * is framed or exchanged. ValueProblem and WriteVariable both place the value in the host before
 * framing, and put the old value back afterwards. Transact sends a command and assigns the decoded
 * reply into the host. TypeRows and TypeProblem render a variable type and its mismatches as text.
 */
#include "device_service/carrying.hpp"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "device_service/journaling.hpp"
#include "device_service/texts.hpp"
#include "device_service/units.hpp"
#include "device_service/values.hpp"
#include "refhost/codec.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/upload.hpp"
#include "refhost/value_check.hpp"

namespace veltra::device_service {
namespace {

// The type's ranges of limits, in the order of their indices: "min to max", "..." where one is not given.
std::string LimitsText(const refhost::VariableTypeState& type) {
    // Range indices come from both maps, so a range with only a minimum or only a maximum still
    // gets a "..." side. For example, mins {0} and maxes {0, 1} give two ranges, and the second
    // one starts with "... to".
    const auto& mins = type.minValues;
    const auto& maxes = type.maxValues;
    // A std::set lists each index once and in ascending order.
    std::set<std::int32_t> ranges;
    for (const auto& [range, unused] : mins) ranges.insert(range);
    for (const auto& [range, unused] : maxes) ranges.insert(range);
    std::string limits;
    for (std::int32_t range : ranges) {
        const auto min = mins.find(range);
        const auto max = maxes.find(range);
        limits += (limits.empty() ? "" : ", ") +
                  (min == mins.end() ? std::string("...") : ValueText(min->second)) + " to " +
                  (max == maxes.end() ? std::string("...") : ValueText(max->second));
    }
    return limits;
}

std::string Listed(const std::vector<double>& values) {
    std::string text;
    // Each value is wrapped as an R8 variant, so ValueText formats it the same way as other
    // values.
    for (double value : values) text += (text.empty() ? "" : ", ") + ValueText(host::Variant::R8(value));
    return text;
}

std::string_view KindName(std::int32_t kind) {
    switch (kind) {
        case refhost::kind::kFloat:
            return "float";
        case refhost::kind::kInteger:
            return "integer";
        case refhost::kind::kUnsigned:
            return "unsigned integer";
        case refhost::kind::kEnumerated:
            return "enumeration";
        case refhost::kind::kBitEnumerated:
            return "bit enumeration";
        case refhost::kind::kIndex:
            return "index";
        case refhost::kind::kAscii:
            return "text";
        case refhost::kind::kPackedAscii:
            return "packed ASCII text";
        case refhost::kind::kDate:
            return "date";
        // Unknown kind codes read "kind"; TypeRows still appends the numeric code after the name.
        default:
            return "kind";
    }
}

}  // namespace

// Only the properties that are present produce rows, in a fixed order: type, scaling, display,
// edit and limits, then one row per enumeration entry and per bit.
std::vector<TypeRow> TypeRows(const refhost::VariableTypeState& type, std::string_view lang) {
    std::vector<TypeRow> rows;
    if (type.kind) {
        std::string text(KindName(*type.kind));
        text += " (" + std::to_string(*type.kind) + ")";
        if (type.size) text += ", " + std::to_string(*type.size) + (*type.size == 1 ? " byte" : " bytes");
        rows.push_back({"type", std::move(text)});
    }
    if (type.scalingFactor) rows.push_back({"scaling", ValueText(*type.scalingFactor)});
    if (type.displayFormat) rows.push_back({"display", *type.displayFormat});
    if (type.editFormat) rows.push_back({"edit", *type.editFormat});
    if (!type.minValues.empty() || !type.maxValues.empty()) rows.push_back({"limits", LimitsText(type)});
    for (const auto& [value, entry] : type.enumValues) {
        // An entry that is not an own EnumValue still gets a row, with empty text after its value.
        auto own = refhost::OwnOf<refhost::EnumValue>(entry);
        const std::string text =
            own ? std::string(PickLanguage(own->state().description.value_or(""), lang)) : "";
        rows.push_back({"entry", std::to_string(value) + "  " + text});
    }
    for (const auto& [mask, entry] : type.bitEnumValues) {
        auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
        const std::string text =
            own ? std::string(PickLanguage(own->state().description.value_or(""), lang)) : "";
        rows.push_back({"bit", HexNumber(static_cast<std::uint32_t>(mask), 2) + "  " + text});
    }
    return rows;
}

// Commands are taken in command-list order, and only those whose operation matches; the first
// matching transaction wins. An indexed request is a leading index field followed by a constant
// field, and it matches by the elements listed under its index variable. Any other transaction
// matches by its fields: the reply for reads and the request for writes. Info fields never count.
std::optional<Carrier> CarrierFor(Device& device, const std::string& variable, std::int32_t operation) {
    auto& host = device.host();
    refhost::Codec codec(host, device.model());
    auto typeOf = [&codec](const std::string& name) { return codec.TypeOf(name); };
    for (const auto& reference : host.commandList().entries()) {
        const std::string name = refhost::NameOf(reference);
        const auto described = codec.DescribeCommand(name);
        const auto& state = described->state();
        // A command without an operation compares as -1.
        if (state.operation.value_or(-1) != operation) continue;
        auto transactions =
            std::dynamic_pointer_cast<refhost::TransactionList>(state.transactions.value_or(nullptr));
        if (!transactions) continue;
        for (const auto& entry : transactions->entries()) {
            const auto& transaction = std::dynamic_pointer_cast<refhost::Transaction>(entry)->state();
            Carrier carrier{.command = name,
                            .number = state.number.value_or(0),
                            .transaction = transaction.number.value_or(0)};
            try {
                const auto request = refhost::LayoutOf(transaction.request.value_or(nullptr), typeOf);
                const auto& fields = request.fields;
                if (fields.size() >= 2 && fields[0].index &&
                    fields[1].encoding == refhost::Encoding::Constant) {
                    for (const auto& element :
                         refhost::IndexedElements(host, device.model(), fields[0].variable)) {
                        // A match records the index variable and the element's index, so that
                        // CarrierScope can select this element later.
                        if (element.variable != variable) continue;
                        carrier.indexVariable = fields[0].variable;
                        carrier.parameterIndex = element.index;
                        return carrier;
                    }
                    // An indexed transaction that does not list the variable is skipped; its
                    // fields are not searched as a plain layout.
                    continue;
                }
                // Read transactions that need request fields are not used for reading.
                if (operation == kReadOperation && !fields.empty()) continue;
                const auto carrying = operation == kReadOperation
                                          ? refhost::LayoutOf(transaction.reply.value_or(nullptr), typeOf)
                                          : request;
                const bool carries =
                    std::any_of(carrying.fields.begin(), carrying.fields.end(),
                                [&](const auto& f) { return !f.info && f.variable == variable; });
                if (carries) return carrier;
            } catch (const refhost::FrameError&) {
                // A layout the wire cannot carry carries nothing.
            }
        }
    }
    return std::nullopt;
}

// Does nothing when the carrier has no index variable. Otherwise it saves that variable's stored
// value and sets it to the element's index until destruction, so the scope must stay open while
// framing or exchanging.
CarrierScope::CarrierScope(refhost::Host& host, const Carrier& carrier)
    : host_(host), variable_(carrier.indexVariable) {
    if (variable_.empty()) return;
    previous_ = host_.StoredValue(variable_);
    host_.SetValue(variable_, host::Variant::I4(carrier.parameterIndex));
}

CarrierScope::~CarrierScope() {
    // The saved value is put back, so the index variable ends as it was before the scope.
    if (!variable_.empty()) host_.SetValue(variable_, previous_);
}

// Returns null when the host has no such computed variable or when its type is not an own
// VariableType.
const refhost::VariableTypeState* ComputedType(Device& device, const std::string& variable) {
    auto object = device.host().ComputedVariable(device.model(), variable);
    auto type =
        object ? refhost::OwnOf<refhost::VariableType>(object->state().type.value_or(nullptr)) : nullptr;
    return type ? &type->state() : nullptr;
}

// Returns the rest of a sentence about the value, or nullopt when CheckAgainstType finds nothing.
std::optional<std::string> TypeProblem(const refhost::VariableTypeState& type, const host::Variant& value) {
    const auto mismatch = refhost::CheckAgainstType(type, value);
    if (!mismatch) return std::nullopt;
    using What = refhost::TypeMismatch::What;
    switch (mismatch->what) {
        case What::ExpectsText:
            return "expects \"text\"";
        case What::ExpectsNumber:
            return "expects a number";
        case What::ExpectsWhole:
            return "expects a whole number";
        case What::NoEntry: {
            std::vector<double> entries;
            for (const auto& [entry, unused] : type.enumValues) entries.push_back(entry);
            return "is no entry of the enumeration (" + Listed(entries) + ")";
        }
        case What::BitsOutside:
            return "sets bits outside the enumeration's (" +
                   HexNumber(static_cast<std::uint32_t>(mismatch->knownBits), 2) + ")";
        case What::NoIndex:
            return "is no index of its array";
        case What::BelowLimits:
        case What::AboveLimits:
        // All three limit failures share one text that lists every range of the type.
        case What::NaNLimits:
            return "is outside the limits (" + LimitsText(type) + ")";
        case What::BeyondSize: {
            // What its size holds, whatever the limits say: a value beyond it is cut short on its way.
            const std::int16_t size = type.size.value_or(0);
            return "does not fit its " + std::to_string(size) + (size == 1 ? " byte (" : " bytes (") +
                   ValueText(mismatch->lowest) + " to " + ValueText(mismatch->highest) + ")";
        }
    }
    return std::nullopt;
}

// First checks the value against the type, if there is one. It then frames the write request with
// the value stored and the index set, without sending it, so that encoding failures show up as
// text.
std::optional<std::string> ValueProblem(Device& device, const std::string& variable,
                                        const host::Variant& value, const Carrier& write) {
    auto& host = device.host();
    const auto* type = ComputedType(device, variable);
    std::optional<std::string> problem = type ? TypeProblem(*type, value) : std::nullopt;
    if (problem) return problem;
    const auto previous = host.StoredValue(variable);
    {
        CarrierScope scope(host, write);
        host.SetValue(variable, value);
        try {
            refhost::Codec codec(host, device.model());
            codec.Frame(codec.Describe(write.command, write.transaction).request);
        } catch (const refhost::FrameError& error) {
            problem = error.message();
        }
    }
    // Runs after the scope has closed, so the index variable is restored first and the tested
    // variable second. The variable is restored both on success and after a FrameError.
    host.SetValue(variable, previous);
    return problem;
}

Answer Transact(Device& device, link::Master& master, const Carrier& carrier, const std::string& lang,
                const std::string& purpose) {
    auto& host = device.host();
    refhost::Codec codec(host, device.model());
    // The scope covers both framing the request and decoding the reply, so both see the selected
    // element.
    CarrierScope scope(host, carrier);
    const auto exchange = codec.Describe(carrier.command, carrier.transaction);
    const auto reply =
        master.Exchange(static_cast<std::uint8_t>(carrier.number), codec.Frame(exchange.request));
    // A missing reply becomes a DeviceProblem naming the command number.
    if (!reply) throw DeviceProblem(purpose + ": no answer to command " + std::to_string(carrier.number));
    Answer answer{*reply, {}};
    // A nonzero response code only throws when the reply has no data. If data came with the code,
    // the reply is still decoded, and the answer carries the code and its meaning.
    if (reply->responseCode != 0) {
        answer.responseText = MeaningOf(device, carrier.command, reply->responseCode, lang).text;
        if (reply->data.empty()) {
            throw DeviceRefusal(purpose + ": the device refused it: response code " +
                                    std::to_string(reply->responseCode) +
                                    (answer.responseText.empty() ? "" : ", " + answer.responseText),
                                carrier.number, reply->responseCode, answer.responseText);
        }
    }
    try {
        // The decoded reply fields are written into the host's stored values.
        codec.Assign(codec.Decode(exchange.reply, hart::DataField(*reply)));
    } catch (const refhost::FrameError& error) {
        throw DeviceProblem(purpose + ": the reply to command " + std::to_string(carrier.number) +
                            " could not be read: " + error.what());
    }
    return answer;
}

WriteDone WriteVariable(Device& device, link::Master& master, const std::string& variable,
                        const host::Variant& value, const Carrier& write,
                        const std::optional<Carrier>& readBack, const std::string& lang,
                        const std::string& purpose, std::string_view how) {
    auto& host = device.host();
    // Captured before the new value is stored, so that the units in effect before the write can be
    // compared afterwards.
    const UnitsBefore units(device, variable);
    const auto previous = host.StoredValue(variable);
    // The value must be in the host before journaling and framing, because both read stored
    // values.
    host.SetValue(variable, value);
    WriteDone done{.variable = variable, .value = value, .command = write.number};
    std::optional<JournaledWrite> told;
    try {
        if (auto* journal = device.journal()) {
            std::vector<WriteRecord> records;
            {
                CarrierScope scope(host, write);
                refhost::Codec codec(host, device.model());
                records = RecordsOf(device, codec.Describe(write.command, write.transaction), how);
            }
            for (auto& record : records) {
                // The host already holds the new value, so the "before" of the written variable
                // comes from the saved previous value.
                if (record.variable == variable) record.before = ToldValue(variable, previous);
            }
            told.emplace(*journal, std::move(records));
        }
        const Answer answer = Transact(device, master, write, lang, purpose);
        done.responseCode = answer.reply.responseCode;
        done.responseText = answer.responseText;
        if (told)
            told->Answered(done.responseCode,
                           MeaningOf(device, write.command, done.responseCode, lang).error);
    } catch (const DeviceRefusal& refusal) {
        host.SetValue(variable, previous);
        if (told) told->Answered(refusal.responseCode, true);
        throw;
    } catch (...) {
        host.SetValue(variable, previous);
        throw;
    }
    // Failures from here on propagate without rolling back, so the host keeps the written value.
    if (readBack) Transact(device, master, *readBack, lang, "read back " + variable);
    units.ReadChanged(device, master, lang);
    // Reads the host after any read back, so the result reflects what the device reported, not
    // only what was sent.
    done.readBack = host.StoredValue(variable);
    if (told) told->Finish([&](const std::string& name) { return std::optional(host.StoredValue(name)); });
    return done;
}

}  // namespace veltra::device_service
