#include "device_service/methods.hpp"

#include "device_service/texts.hpp"

namespace veltra::device_service {

MethodResult RunMethod(Device& device, const MethodCall& call) {
    auto& host = device.host();
    MethodResult result;
    refhost::RunScript script{.abortAt = call.abortAt,
                              .device = call.device,
                              .translate = [lang = call.lang](std::string_view text) {
                                  return std::string(PickLanguage(text, lang));
                              }};
    script.ask = [&result, &call](const refhost::Prompt& prompt) {
        return call.ask ? call.ask(prompt, *result.run) : refhost::PromptReply{.abort = true};
    };
    result.run = std::make_unique<refhost::MethodRun>(host, device.model(), std::move(script));
    auto execute = [&] { result.run->Execute(call.method); };
    if (call.traced) {
        auto item = host.items().Find(call.method, host::kKindMethod);
        result.trace = host.RunTraced({host.Kernel(), host.ComponentModel(), item}, execute);
    } else {
        result.trace = host.RunUntraced(execute);
    }
    return result;
}

}  // namespace veltra::device_service
