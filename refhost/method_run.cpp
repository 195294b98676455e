/*
 * Runs one method body against the host's data model with a value set of its own, and records what
 * happens as events, in order: assignments, commands sent, aborts found, prompts, status texts
 * shown and commits. Construction installs the run's values and a context source in the host, and
 * destruction removes them, so a MethodRun must outlive Execute and every context it hands out.
 * Each MethodContext the model asks for forwards its reads, writes, sends and prompts to the run,
 * each as a HostCall. Writes land in values_ and uncommitted_; reads look at values_ before the
 * host's store; SaveValues moves what is uncommitted into the store.
 */
#include "refhost/method_run.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "host/error.hpp"
#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"

namespace veltra::refhost {
namespace {

// What an automation host raises when a value does not convert.
constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x800A0006u);
constexpr std::int32_t kInvalidUseOfNull = static_cast<std::int32_t>(0x800A005Eu);

// The source named in errors, as in "IMethodContext.IntValue".
std::string Source(std::string_view member) { return "IMethodContext." + std::string(member); }

// A variable's value as a number, the way an automation host converts it:
// EMPTY is 0, NULL and text are errors.
double NumberOf(const host::Variant& value, std::string_view member, std::string_view variable) {
    // Null is checked first, so it reports as an invalid use of Null and not as a type mismatch.
    if (value.is(host::VarType::Null)) {
        throw host::Error(kInvalidUseOfNull, Source(member), "Invalid use of Null: " + std::string(variable));
    }
    if (!value.isNumeric() && !value.is(host::VarType::Empty)) {
        throw host::Error(host::hresult::kTypeMismatch, Source(member),
                          "Type mismatch: " + std::string(variable) + " holds no number");
    }
    return value.toDouble();
}

// Rounded to the nearest whole number, halves to even, as automation rounds.
template <class T>
T WholeNumber(double value, std::string_view member, std::string_view variable) {
    // nearbyint rounds in the current rounding mode, by default to nearest with halves to even:
    // 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Written as a negated conjunction, so NaN fails both comparisons and overflows too. For
    // std::int16_t, 32767.4 rounds to 32767 and passes, while 32767.5 rounds to 32768 and throws.
    if (!(rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max())) {
        throw host::Error(kOverflow, Source(member), "Overflow: " + std::string(variable));
    }
    return static_cast<T>(rounded);
}

template <class T>
bool Fits(double value) {
    // Only whole numbers in range fit: 300.0 does not fit std::uint8_t, and 2.5 fits no integer
    // type.
    return value == std::nearbyint(value) && value >= std::numeric_limits<T>::min() &&
           value <= std::numeric_limits<T>::max();
}

}  // namespace

// ---- the run ---------------------------------------------------------------------------------

MethodRun::MethodRun(Host& host, host::IDDDataModel& model, RunScript script)
    : host_(host), model_(model), script_(std::move(script)) {
    // Both hooks point at this run, so contexts made by the model all share its values and event
    // list.
    host_.SetRunValues(&values_);
    host_.componentModel().SetContextSource([this](std::string_view method) { return NewContext(method); });
}

MethodRun::~MethodRun() {
    host_.SetRunValues(nullptr);
    host_.componentModel().SetContextSource(nullptr);
}

void MethodRun::Execute(const std::string& method) {
    std::string name = method;
    host::Ptr<host::IDevItem> item = host_.items().Find(method, host::kKindMethod);
    bool inAbort = false;
    // The result is not returned; it shows in events_, values_ and what SaveValues committed.
    model_.ExecuteMethodBody(host_.Kernel(), host_.ComponentModel(), name, item, inAbort);
}

std::vector<std::string> MethodRun::abortMethodsRun() const {
    std::vector<std::string> names;
    for (const auto& event : events_) {
        if (const auto* started = std::get_if<AbortMethodStarted>(&event)) names.push_back(started->method);
    }
    return names;
}

host::Variant MethodRun::Value(std::string_view variable) const {
    auto it = values_.find(variable);
    // A value assigned in this run shadows the stored one even before SaveValues has committed it.
    return it != values_.end() ? it->second : host_.StoredValue(variable);
}

// A context asked for once the run is aborted belongs to an abort method.
host::Ptr<host::IObject> MethodRun::NewContext(std::string_view method) {
    // Each request makes a fresh context with its own aborted flag and abort list.
    if (aborted()) events_.push_back(AbortMethodStarted{std::string(method)});
    return std::make_shared<MethodContext>(*this);
}

void MethodRun::Assign(std::string_view variable, host::Variant value) {
    // The event is recorded before the value, and both maps get it. uncommitted_ holds only what
    // came since the last SaveValues, values_ everything of the run.
    events_.push_back(Assigned{std::string(variable), value});
    values_.insert_or_assign(std::string(variable), value);
    uncommitted_.insert_or_assign(std::string(variable), std::move(value));
}

// A number stored with the subtype the variable's value has, so the value set
// keeps each variable's type (a float variable stays single precision).
host::Variant MethodRun::TypedLike(std::string_view variable, double value, host::VarType fallback) const {
    host::VarType type = Value(variable).type();
    if (type != host::VarType::I2 && type != host::VarType::I4 && type != host::VarType::UI1 &&
        type != host::VarType::R4 && type != host::VarType::R8) {
        type = fallback;
    }
    // Widening only ever goes upward. A UI1 variable given 300 becomes I2, an I2 given 70000
    // becomes I4, and an I4 given 2.5 becomes R8 2.5, while an R4 stays single precision whatever
    // the value.
    if (type == host::VarType::UI1 && !Fits<std::uint8_t>(value)) type = host::VarType::I2;
    if (type == host::VarType::I2 && !Fits<std::int16_t>(value)) type = host::VarType::I4;
    if (type == host::VarType::I4 && !Fits<std::int32_t>(value)) type = host::VarType::R8;
    switch (type) {
        case host::VarType::UI1: return host::Variant::UI1(static_cast<std::uint8_t>(value));
        case host::VarType::I2: return host::Variant::I2(static_cast<std::int16_t>(value));
        case host::VarType::I4: return host::Variant::I4(static_cast<std::int32_t>(value));
        case host::VarType::R4: return host::Variant::R4(static_cast<float>(value));
        default: return host::Variant::R8(value);
    }
}

// One abort check: the script's abortAt-th check of the run finds it aborted,
// as does every later check on a context that is aborted.
bool MethodRun::Check(bool& aborted) {
    ++checks_;
    // checks_ counts the checks of every context of the run and is incremented first, so abortAt 1
    // means the first check.
    if (script_.abortAt && *script_.abortAt == checks_) aborted = true;
    if (abortAsked_ || (script_.abortAsked && script_.abortAsked())) aborted = true;
    // An abort asked for at a prompt is used up by this one check; the context's own flag keeps it
    // aborted from then on.
    abortAsked_ = false;
    // Only the first abort of the run is recorded, with the number of the check that found it.
    if (aborted && !abortedCheck_) {
        abortedCheck_ = checks_;
        events_.push_back(AbortFound{checks_});
    }
    return aborted;
}

// Describe, frame, exchange, decode. A command the run cannot carry or the
// device does not answer aborts the context: no failure passes as success.
std::int32_t MethodRun::Exchange(MethodContext& context, std::int32_t command,
                                 std::optional<std::int32_t> transaction) {
    // The transaction is 0 until Describe returns the one the exchange actually uses.
    SentCommand sent{.number = command, .transaction = transaction.value_or(0)};
    Codec codec(host_, model_);
    std::vector<Assignment> values;
    try {
        auto exchange = codec.Describe(std::to_string(command), transaction);
        sent.transaction = exchange.transaction;
        sent.request = codec.Frame(exchange.request);
        // Without a device in the script no reply comes, and the exchange counts as unanswered.
        if (script_.device) sent.reply = script_.device(static_cast<std::uint8_t>(command), sent.request);
        if (!sent.reply) {
            sent.error = "no answer";
        } else if (sent.reply->responseCode == 0 || !sent.reply->data.empty()) {
            values = codec.Decode(exchange.reply, hart::DataField(*sent.reply));
        }
    } catch (const FrameError& error) {
        // Only framing and argument errors are turned into the event's error; any other exception
        // leaves the exchange unrecorded and propagates.
        sent.error = error.what();
    } catch (const std::invalid_argument& error) {
        sent.error = error.what();
    }
    const bool answered = sent.error.empty();
    // A reply that fails to decode also counts as unanswered: the code is -1 and the context is
    // aborted.
    const std::int32_t code = answered ? sent.reply->responseCode : -1;
    events_.push_back(std::move(sent));
    // The decoded values are assigned after the command's event, so they follow it in the event
    // order.
    for (auto& [variable, value] : values) Assign(variable, std::move(value));
    if (!answered) context.aborted_ = true;
    return code;
}

// ---- the context -----------------------------------------------------------------------------

bool MethodContext::Aborted() {
    auto call = HostCall::Get(*this, kName, "Aborted");
    // Every call is a check, counted toward the script's abortAt.
    return call.Returns(run_.Check(aborted_));
}

host::Ptr<host::IItemRefList> MethodContext::AbortMethods() {
    return Fetch(*this, "AbortMethods", host::Ptr<host::IItemRefList>(abortMethods_));
}

bool MethodContext::AddAbortMethod(std::string_view methodName) {
    auto call = HostCall::Query(*this, kName, "AddAbortMethod", methodName);
    // A name that is not a registered method adds nothing and returns false.
    if (!run_.host_.items().Find(methodName, host::kKindMethod)) return call.Returns(false);
    auto reference = std::make_shared<ItemReference>();
    reference->Init(methodName, host::kKindMethod);
    abortMethods_->Add(reference, 0, 0);
    return call.Returns(true);
}

namespace {

// The named variable must be registered.
void RequireVariable(Host& host, std::string_view member, std::string_view variable) {
    // An unregistered name fails with an invalid argument before any conversion is tried.
    if (!host.items().Find(variable, host::kKindVariable)) {
        throw host::Error(host::hresult::kInvalidArg, Source(member), "No variable \"" + std::string(variable) + "\"");
    }
}

}  // namespace

// The reads: a registered variable's value in the run's set or the store,
// converted as automation converts it.
template <class T>
T MethodContext::Read(std::string_view member, std::string_view variable) {
    auto call = HostCall::Query(*this, kName, member, variable);
    RequireVariable(run_.host_, member, variable);
    // For example, a variable holding R8 2.5 reads as 2 through IntValue. 40000 overflows for
    // IntValue but not for LongValue, and FloatValue returns the value unrounded.
    const double value = NumberOf(run_.Value(variable), member, variable);
    if constexpr (std::is_integral_v<T>) {
        return call.Returns(WholeNumber<T>(value, member, variable));
    } else {
        return call.Returns(value);
    }
}

std::int16_t MethodContext::IntValue(std::string_view variable) { return Read<std::int16_t>("IntValue", variable); }

std::int16_t MethodContext::IntegerValue(std::string_view variable) {
    return Read<std::int16_t>("IntegerValue", variable);
}

std::int32_t MethodContext::LongValue(std::string_view variable) { return Read<std::int32_t>("LongValue", variable); }

double MethodContext::FloatValue(std::string_view variable) { return Read<double>("FloatValue", variable); }

// The assignments: into the run's value set, with the subtype the variable's
// value has (a value of none gets |fallback|).
template <class T>
bool MethodContext::Write(std::string_view member, std::string_view variable, T value, host::VarType fallback) {
    auto call = HostCall::Query(*this, kName, member, variable, value);
    RequireVariable(run_.host_, member, variable);
    // The value passes through double, so the variable's current type wins: AssignInt of 3 to a
    // variable holding R4 stores R4 3.0.
    run_.Assign(variable, run_.TypedLike(variable, static_cast<double>(value), fallback));
    return call.Returns(true);
}

bool MethodContext::AssignInt(std::string_view variable, std::int16_t value) {
    return Write("AssignInt", variable, value, host::VarType::I2);
}

bool MethodContext::AssignLong(std::string_view variable, std::int32_t value) {
    return Write("AssignLong", variable, value, host::VarType::I4);
}

bool MethodContext::AssignFloat(std::string_view variable, double value) {
    return Write("AssignFloat", variable, value, host::VarType::R8);
}

bool MethodContext::PutIntValue(std::string_view variable, std::int16_t value) {
    return Write("PutIntValue", variable, value, host::VarType::I2);
}

bool MethodContext::AssignVariable(std::string_view target, std::string_view source) {
    auto call = HostCall::Query(*this, kName, "AssignVariable", target, source);
    RequireVariable(run_.host_, "AssignVariable", target);
    RequireVariable(run_.host_, "AssignVariable", source);
    host::Variant value = run_.Value(source);
    // Non-numeric values, text for one, are copied unchanged. A number takes the target's type and
    // falls back to its own type when the target holds no number.
    if (value.isNumeric()) value = run_.TypedLike(target, value.toDouble(), value.type());
    run_.Assign(target, std::move(value));
    return call.Returns(true);
}

void MethodContext::SaveValues() {
    auto call = HostCall::Invoke(*this, kName, "SaveValues");
    Committed committed;
    // Each uncommitted value is written to the host's store and noted in committed_, and all of
    // them go into one event. A call with nothing pending still records an empty one.
    for (auto& [variable, value] : run_.uncommitted_) {
        run_.host_.SetValue(variable, value);
        run_.committed_.insert_or_assign(variable, value);
        committed.values.push_back({variable, value});
    }
    run_.uncommitted_.clear();
    run_.events_.push_back(std::move(committed));
}

std::int32_t MethodContext::SendCommand(std::int32_t command) {
    auto call = HostCall::Query(*this, kName, "SendCommand", command);
    return call.Returns(run_.Exchange(*this, command, std::nullopt));
}

std::int32_t MethodContext::SendCommandTrans(std::int32_t command, std::int32_t transaction) {
    auto call = HostCall::Query(*this, kName, "SendCommandTrans", command, transaction);
    return call.Returns(run_.Exchange(*this, command, transaction));
}

// Byte 0 of the status string receives the response code (0xFF when no answer came).
std::int32_t MethodContext::Send(std::int32_t command, const host::Ptr<host::IMethodString>& status) {
    auto call = HostCall::Query(*this, kName, "Send", command, status);
    const std::int32_t code = run_.Exchange(*this, command, std::nullopt);
    // Only this host's own string type is written to, and only when it has a first byte; a
    // response code of -1 becomes 0xFF.
    if (auto buffer = std::dynamic_pointer_cast<MethodString>(status); buffer && !buffer->state().bytes.empty()) {
        buffer->state().bytes[0] = static_cast<std::uint8_t>(code < 0 ? 0xFF : code);
    }
    return call.Returns(code);
}

void MethodContext::DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) {
    auto call = HostCall::Invoke(*this, kName, "DisplayResponseStatus", command, responseCode);
    ShownStatus shown{.command = command, .code = responseCode};
    try {
        auto described = Codec(run_.host_, run_.model_).DescribeCommand(std::to_string(command));
        auto codes = std::dynamic_pointer_cast<ResponseCodeList>(described->state().responseCodes.value_or(nullptr));
        // A command without response codes, or a code it does not list, leaves the text empty.
        for (const auto& entry : codes ? codes->entries() : std::vector<host::Ptr<host::IResponseCode>>{}) {
            const auto& state = std::dynamic_pointer_cast<ResponseCode>(entry)->state();
            if (state.code == responseCode) {
                shown.text = state.description.value_or("");
                break;
            }
        }
    } catch (const std::invalid_argument&) {
        // A command the description lacks has no texts to show.
    }
    // Translation is applied to the text found, empty or not.
    if (run_.script_.translate) shown.text = run_.script_.translate(shown.text);
    run_.events_.push_back(std::move(shown));
}

std::int32_t MethodContext::Acknowledge(std::string_view prompt, std::int16_t flags) {
    auto call = HostCall::Query(*this, kName, "Acknowledge", prompt, flags);
    Prompt shown{.kind = Prompt::Kind::Acknowledge, .text = std::string(prompt)};
    // The abort takes effect only at the next Aborted call; Acknowledge itself always returns 0.
    if (run_.script_.ask && run_.script_.ask(shown).abort) run_.abortAsked_ = true;
    run_.events_.push_back(std::move(shown));
    return call.Returns(std::int32_t{0});
}

std::int32_t MethodContext::GetDeviceVariableValue(std::string_view prompt, std::int16_t flags,
                                                   std::string_view variable) {
    auto call = HostCall::Query(*this, kName, "GetDeviceVariableValue", prompt, flags, variable);
    RequireVariable(run_.host_, "GetDeviceVariableValue", variable);
    // Scripted answers are used first, and the script's ask callback only once they are all used.
    if (run_.answersUsed_ >= run_.script_.answers.size() && run_.script_.ask) {
        Prompt asked{.kind = Prompt::Kind::Value, .text = std::string(prompt), .variable = std::string(variable)};
        PromptReply reply = run_.script_.ask(asked);
        // An abort, or a reply without a value, leaves the variable unchanged and records the
        // prompt with no answer.
        if (reply.abort || !reply.value) {
            run_.abortAsked_ = true;
            run_.events_.push_back(std::move(asked));
            return call.Returns(std::int32_t{0});
        }
        // A reply given is appended to the answers and consumed below, just as a scripted one
        // would be.
        run_.script_.answers.push_back(std::move(*reply.value));
    }
    // With answers used up and no ask callback, the run stops with OutOfAnswers rather than
    // inventing a value.
    if (run_.answersUsed_ >= run_.script_.answers.size()) {
        throw OutOfAnswers("the method asks for " + std::string(variable) + " and no answer is left (" +
                           std::to_string(run_.script_.answers.size()) + " given)");
    }
    host::Variant answer = run_.script_.answers[run_.answersUsed_++];
    run_.events_.push_back(Prompt{.kind = Prompt::Kind::Value,
                                  .text = std::string(prompt),
                                  .variable = std::string(variable),
                                  .answer = answer});
    // The event keeps the answer as given; the assignment takes the variable's type, so I2 5 into
    // an R4 variable is stored as R4 5.0.
    if (answer.isNumeric()) answer = run_.TypedLike(variable, answer.toDouble(), answer.type());
    run_.Assign(variable, std::move(answer));
    return call.Returns(std::int32_t{0});
}

std::string MethodContext::DictionaryString(std::string_view text) {
    auto call = HostCall::Query(*this, kName, "DictionaryString", text);
    // Without a translate callback the text comes back as it was given.
    return call.Returns(run_.script_.translate ? run_.script_.translate(text) : std::string(text));
}

void MethodContext::SetLocals(const host::Ptr<host::ICollection>& locals) {
    auto call = HostCall::Invoke(*this, kName, "SetLocals", locals);
    // The collection is kept on this context only, replacing any set before.
    locals_ = locals;
}

// The reply handling settings are taken and kept; this host aborts a run only
// when the script says so or an exchange fails, whatever they say.
void MethodContext::SetReplyAction(std::int32_t action) {
    auto call = HostCall::Invoke(*this, kName, "SetReplyAction", action);
}

void MethodContext::SetReplyAction2(std::int32_t action) {
    auto call = HostCall::Invoke(*this, kName, "SetReplyAction2", action);
}

void MethodContext::SetMaskedReplyAction(std::int32_t mask, std::int32_t action) {
    auto call = HostCall::Invoke(*this, kName, "SetMaskedReplyAction", mask, action);
}

void MethodContext::SetMaskedReplyAction2(std::int32_t mask, std::int32_t action) {
    auto call = HostCall::Invoke(*this, kName, "SetMaskedReplyAction2", mask, action);
}

}  // namespace veltra::refhost
