// The runtime every method body runs on. A body is a row: its name, the locals
// it declares and its statements. The one engine (RunMethodBody) creates the
// character arrays, obtains the run's method context, and runs the statements
// on a MethodRuntime.
//
// In the statements, `m->Builtin(...)` calls a builtin of the context as it is;
// `m.Builtin(...)` calls one that can end in an abort and then runs the abort
// check. When the check finds the run aborted (and the body is not itself an
// abort method) the run calls the registered abort methods and ends the body.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/host_context.hpp"
#include "host/comps.hpp"

namespace veltra::methods {

// A local the body declares: a character array of a capacity (the host's
// IMethodString) or an integer with its initial value.
struct Local {
    enum class Kind : std::uint8_t { Characters, Integer };
    std::string_view name;
    Kind kind = Kind::Characters;
    std::int32_t value = 0;  // the capacity of an array, the initial value of an integer
};

constexpr Local Characters(std::string_view name, std::int32_t capacity) {
    return {name, Local::Kind::Characters, capacity};
}
constexpr Local Integer(std::string_view name, std::int32_t initial) { return {name, Local::Kind::Integer, initial}; }

inline constexpr std::size_t kMaxLocals = 5;

class MethodRuntime;

struct MethodBodyRow {
    std::string_view name;
    std::span<const Local> locals = {};
    void (*statements)(MethodRuntime&) = nullptr;
};

class MethodRuntime {
public:
    MethodRuntime(const HostContext& context, std::string& Name, host::Ptr<host::IDevItem>& Obj, bool& InAbort,
                  std::span<const Local> locals);

    // Builtins without an abort check.
    host::IMethodContext* operator->() const { return context_.get(); }

    // Builtins followed by the abort check.
    std::int32_t SendCommand(std::int32_t command);
    std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction);
    // The response code lands in byte 0 of the local `status`.
    std::int32_t Send(std::int32_t command);
    void DisplayResponseStatus(std::int32_t command, std::int32_t responseCode);

    // The prompts: the text in the user's language goes into disp_string1, the
    // locals are handed over, the user acknowledges it (Show) or edits the
    // variable (Ask); then the abort check.
    void Show(std::string_view multilingualText);
    void Ask(std::string_view multilingualText, std::string_view variable);

    // A character array the body declared.
    host::IMethodString& String(std::string_view name) const;

private:
    host::Ptr<host::IMethodString> StringObject(std::string_view name) const;
    void PromptLocals(std::string_view multilingualText);
    void CheckAbort();
    void RunAbortMethods();

    const HostContext& host_;
    host::Ptr<host::IDevItem>& Obj_;
    bool& InAbort_;
    std::span<const Local> locals_;
    std::array<host::Ptr<host::IMethodString>, kMaxLocals> strings_{};  // by the local's position
    std::array<std::int32_t, kMaxLocals> integers_{};                     // by the local's position
    host::Ptr<host::IMethodContext> context_;
    host::Ptr<host::IMethodContext2> context2_;  // the second view; nothing is called on it
};

// One run of a body: the locals, the context, the statements; an abort
// found by a check ends the statements here.
void RunMethodBody(const MethodBodyRow& row, const HostContext& context, std::string& Name,
                   host::Ptr<host::IDevItem>& Obj, bool& InAbort);

// A body by its exact name, as the host's ExecuteMethodBody reaches it; a name
// that is no method's does nothing.
void ExecuteMethodByName(const HostContext& context, std::string& Name, host::Ptr<host::IDevItem>& Obj,
                         bool& InAbort);

}  // namespace veltra::methods
