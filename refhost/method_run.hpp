// One run of a method in the reference host: the run's own value set over the
// host's stored values, the device the run talks to, the user's scripted
// answers, and what happened, in order.
//
//   refhost::MethodRun run(host, *model, {.answers = {R4(4.02)}, .device = device.Link()});
//   run.Execute("TrimmCurrOutp1");            // traced like any operation when traced
//   run.events();     // commands, prompts, assignments, commits, in order
//   run.committed();  // what SaveValues put into the host's store
//
// Every IComponentModel.GetMethodContext during the run gives a new context
// on the same run: an abort method's context shares the value set, the
// answers and the count of abort checks with the method it ends.
//
// Values: a read sees the run's value set first, then the host's store; an
// assignment (or a reply) goes into the value set, and only SaveValues
// commits the value set to the store. The component computes a command's
// description while the run's values are in effect, so a parameter index
// assigned and not committed still selects the element sent.
//
// Commands: described for the run's values, framed with the codec, answered
// through the device link, the reply decoded into the value set (nothing is
// assigned from a reply with a non-zero response code, an unreadable one, or
// none). SendCommand and its kin return the response code; -1 when no answer
// came or the reply could not be read.
//
// Aborts: Aborted is True on the context whose abort check was the script's
// abortAt-th of the run (counted from 1 over every context), or the first
// after the person at a prompt asked for an abort, and from then on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hart/device_link.hpp"
#include "host/comps.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {

class Host;

struct Prompt;

// A person's reply to a prompt: a value for a value prompt (none for an
// acknowledgement), or the run aborted, which its next abort check finds.
struct PromptReply {
    std::optional<host::Variant> value;
    bool abort = false;
};

struct RunScript {
    std::vector<host::Variant> answers;    // for the value prompts, in order
    std::optional<std::int32_t> abortAt;   // the abort check that finds the run aborted, from 1
    hart::DeviceLink device;               // none: no send gets an answer
    // DictionaryString: the section of a multilingual text the user reads;
    // none: the text as it is.
    std::function<std::string(std::string_view)> translate;
    // The person at the prompts, when there is one: asked at every
    // acknowledgement, and at every value prompt once the answers are used up.
    std::function<PromptReply(const Prompt&)> ask;
    // Whether the person asked for an abort since the last check (a button
    // pressed while the run talks to the device): the next abort check finds
    // the run aborted.
    std::function<bool()> abortAsked;
};

// ---- what a run did ------------------------------------------------------------------

struct SentCommand {
    std::int32_t number = 0;
    std::int32_t transaction = 0;
    std::vector<std::uint8_t> request;
    std::optional<hart::DeviceReply> reply;  // none: no answer came, or the request could not be framed
    std::string error;                       // why the request or reply could not be carried; "" when it could
};

struct Prompt {
    enum class Kind { Acknowledge, Value };
    Kind kind = Kind::Acknowledge;
    std::string text;
    std::string variable;                // value prompts
    std::optional<host::Variant> answer;  // value prompts
};

struct Assigned {
    std::string variable;
    host::Variant value;
};

struct Committed {
    std::vector<Assigned> values;  // the value set committed, by name
};

struct ShownStatus {  // DisplayResponseStatus
    std::int32_t command = 0;
    std::int32_t code = 0;
    std::string text;  // the code's description from the command's list; "" when it has none
};

struct AbortFound {  // the abort check that found the run aborted
    std::int32_t check = 0;
};

struct AbortMethodStarted {  // a method run as an abort method
    std::string method;
};

using RunEvent = std::variant<SentCommand, Prompt, Assigned, Committed, ShownStatus, AbortFound, AbortMethodStarted>;

// A value prompt with no scripted answer left; ends the run.
class OutOfAnswers : public std::runtime_error {
public:
    explicit OutOfAnswers(const std::string& message) : std::runtime_error(message) {}
};

class MethodRun;

// One context of a run, as GetMethodContext hands it to a method body.
class MethodContext final : public Object<host::IMethodContext>, public host::IMethodContext2 {
public:
    explicit MethodContext(MethodRun& run) : run_(run) {}

    bool Aborted() override;
    host::Ptr<host::IItemRefList> AbortMethods() override;
    bool AddAbortMethod(std::string_view methodName) override;

    std::int16_t IntValue(std::string_view variable) override;
    std::int16_t IntegerValue(std::string_view variable) override;
    std::int32_t LongValue(std::string_view variable) override;
    double FloatValue(std::string_view variable) override;
    bool AssignInt(std::string_view variable, std::int16_t value) override;
    bool AssignLong(std::string_view variable, std::int32_t value) override;
    bool AssignFloat(std::string_view variable, double value) override;
    bool PutIntValue(std::string_view variable, std::int16_t value) override;
    bool AssignVariable(std::string_view target, std::string_view source) override;
    void SaveValues() override;

    std::int32_t SendCommand(std::int32_t command) override;
    std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction) override;
    std::int32_t Send(std::int32_t command, const host::Ptr<host::IMethodString>& status) override;
    void DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) override;
    std::int32_t Acknowledge(std::string_view prompt, std::int16_t flags) override;
    std::int32_t GetDeviceVariableValue(std::string_view prompt, std::int16_t flags,
                                        std::string_view variable) override;
    std::string DictionaryString(std::string_view text) override;
    void SetLocals(const host::Ptr<host::ICollection>& locals) override;

    void SetReplyAction(std::int32_t action) override;
    void SetReplyAction2(std::int32_t action) override;
    void SetMaskedReplyAction(std::int32_t mask, std::int32_t action) override;
    void SetMaskedReplyAction2(std::int32_t mask, std::int32_t action) override;

private:
    friend class MethodRun;

    template <class T>
    T Read(std::string_view member, std::string_view variable);
    template <class T>
    bool Write(std::string_view member, std::string_view variable, T value, host::VarType fallback);

    MethodRun& run_;
    bool aborted_ = false;
    host::Ptr<ItemRefList> abortMethods_ = std::make_shared<ItemRefList>();
    host::Ptr<host::ICollection> locals_;
};

class MethodRun {
public:
    // For the run's length the host answers GetMethodContext with this run's
    // contexts and reads values through its value set.
    MethodRun(Host& host, host::IDDDataModel& model, RunScript script);
    ~MethodRun();
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    // Starts the registered method as the host does (InAbort False). A host
    // failure propagates as host::Error; OutOfAnswers when a prompt finds no
    // answer left.
    void Execute(const std::string& method);

    const std::vector<RunEvent>& events() const { return events_; }
    // The run's value set: the last value of each variable assigned, by name.
    const std::map<std::string, host::Variant, std::less<>>& assigned() const { return values_; }
    // Everything SaveValues committed, the last value of each, by name.
    const std::map<std::string, host::Variant, std::less<>>& committed() const { return committed_; }
    // The methods that ran as abort methods, in order.
    std::vector<std::string> abortMethodsRun() const;
    bool aborted() const { return abortedCheck_.has_value(); }

    // A value as the run sees it.
    host::Variant Value(std::string_view variable) const;

private:
    friend class MethodContext;

    host::Ptr<host::IObject> NewContext(std::string_view method);
    void Assign(std::string_view variable, host::Variant value);
    host::Variant TypedLike(std::string_view variable, double value, host::VarType fallback) const;
    std::int32_t Exchange(MethodContext& context, std::int32_t command, std::optional<std::int32_t> transaction);
    bool Check(bool& aborted);

    Host& host_;
    host::IDDDataModel& model_;
    RunScript script_;
    std::size_t answersUsed_ = 0;
    std::int32_t checks_ = 0;
    bool abortAsked_ = false;  // by the person at a prompt; the next check finds it
    std::optional<std::int32_t> abortedCheck_;
    std::map<std::string, host::Variant, std::less<>> values_;
    std::map<std::string, host::Variant, std::less<>> uncommitted_;
    std::map<std::string, host::Variant, std::less<>> committed_;
    std::vector<RunEvent> events_;
};

}  // namespace veltra::refhost
