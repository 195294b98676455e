#include "methods/runtime.hpp"

#include <algorithm>

#include "common/objects.hpp"
#include "methods/bodies.hpp"

namespace veltra::methods {
namespace {

// Thrown by an abort check once the abort methods ran; caught where the body
// began, so the statements after the check do not run.
struct BodyEnded {};

}  // namespace

MethodRuntime::MethodRuntime(const HostContext& context, std::string& Name, host::Ptr<host::IDevItem>& Obj,
                             bool& InAbort, std::span<const Local> locals)
    : host_(context), Obj_(Obj), InAbort_(InAbort), locals_(locals) {
    for (std::size_t i = 0; i < locals_.size(); ++i) {
        if (locals_[i].kind != Local::Kind::Characters) continue;
        strings_[i] = host::New<host::IMethodString>();
        strings_[i]->Size(locals_[i].value);
    }
    const host::Ptr<host::IObject> runContext = context.model().GetMethodContext(Obj, Name);
    context_ = As<host::IMethodContext>(runContext);
    context2_ = As<host::IMethodContext2>(runContext);
    for (std::size_t i = 0; i < locals_.size(); ++i) {
        if (locals_[i].kind == Local::Kind::Integer) integers_[i] = locals_[i].value;
    }
}

std::int32_t MethodRuntime::SendCommand(std::int32_t command) {
    const auto code = context_->SendCommand(command);
    CheckAbort();
    return code;
}

std::int32_t MethodRuntime::SendCommandTrans(std::int32_t command, std::int32_t transaction) {
    const auto code = context_->SendCommandTrans(command, transaction);
    CheckAbort();
    return code;
}

std::int32_t MethodRuntime::Send(std::int32_t command) {
    const auto code = context_->Send(command, StringObject("status"));
    CheckAbort();
    return code;
}

void MethodRuntime::DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) {
    context_->DisplayResponseStatus(command, responseCode);
    CheckAbort();
}

void MethodRuntime::Show(std::string_view multilingualText) {
    PromptLocals(multilingualText);
    context_->Acknowledge(String("disp_string1").Value(), 0);
    CheckAbort();
}

void MethodRuntime::Ask(std::string_view multilingualText, std::string_view variable) {
    PromptLocals(multilingualText);
    context_->GetDeviceVariableValue(String("disp_string1").Value(), 0, variable);
    CheckAbort();
}

host::IMethodString& MethodRuntime::String(std::string_view name) const { return Deref(StringObject(name)); }

// Nothing when the body declared no such array.
host::Ptr<host::IMethodString> MethodRuntime::StringObject(std::string_view name) const {
    for (std::size_t i = 0; i < locals_.size(); ++i) {
        if (locals_[i].name == name && locals_[i].kind == Local::Kind::Characters) return strings_[i];
    }
    return nullptr;
}

// The prompt's text in disp_string1, and every local handed over in
// declaration order, keyed by its name: the arrays as themselves, an integer
// as a variant holding its value.
void MethodRuntime::PromptLocals(std::string_view multilingualText) {
    String("disp_string1").Value(context_->DictionaryString(multilingualText));
    const auto locals = host::New<host::ICollection>();
    for (std::size_t i = 0; i < locals_.size(); ++i) {
        locals->Add(locals_[i].kind == Local::Kind::Characters ? host::Variant::Obj(strings_[i])
                                                               : host::Variant::I4(integers_[i]),
                    locals_[i].name);
    }
    context_->SetLocals(locals);
}

void MethodRuntime::CheckAbort() {
    if (context_->Aborted() && !InAbort_) {
        RunAbortMethods();
        throw BodyEnded{};
    }
}

// Each registered abort method runs on the aborted method's Obj, as an abort
// method; then the kernel is asked for each of them. Neither look-up's result
// is used further.
void MethodRuntime::RunAbortMethods() {
    {
        auto& abortMethods = Deref(context_->AbortMethods());
        const std::int32_t count = abortMethods.Count();
        for (std::int32_t i = 1; i <= count; ++i) {
            const auto reference = abortMethods.Item(i);
            Deref(Deref(host_.model().Items()).Item(reference)).Method();
            std::string name = Deref(reference).Name();
            bool inAbort = true;
            ExecuteMethodByName(host_, name, Obj_, inAbort);
        }
    }
    auto& abortMethods = Deref(context_->AbortMethods());
    const std::int32_t count = abortMethods.Count();
    for (std::int32_t i = 1; i <= count; ++i) host_.kernel().GetMethod(abortMethods.Item(i));
}

void RunMethodBody(const MethodBodyRow& row, const HostContext& context, std::string& Name,
                   host::Ptr<host::IDevItem>& Obj, bool& InAbort) {
    MethodRuntime run(context, Name, Obj, InAbort, row.locals);
    try {
        row.statements(run);
    } catch (const BodyEnded&) {
    }
}

void ExecuteMethodByName(const HostContext& context, std::string& Name, host::Ptr<host::IDevItem>& Obj,
                         bool& InAbort) {
    const auto body = std::find_if(kMethodBodies.begin(), kMethodBodies.end(),
                                   [&](const MethodBodyRow& row) { return row.name == Name; });
    if (body != kMethodBodies.end()) RunMethodBody(*body, context, Name, Obj, InAbort);
}

}  // namespace veltra::methods
