// A method of the description run by the host against the device, texts in
// one language, the prompts answered by whoever the caller puts there.
//
//   auto done = RunMethod(device, {.method = "set_locking_state", .device = master.Link(),
//                                  .ask = [&](const refhost::Prompt& p, const refhost::MethodRun& run)
//                                  {...}});
//   done.run->aborted();  done.trace.error;  done.run->events();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device_service/device.hpp"
#include "refhost/method_run.hpp"

namespace veltra::device_service {

struct MethodCall {
    std::string method;
    hart::DeviceLink device;  // none: no send gets an answer
    std::string lang = "en";
    // The person at the prompts, shown the run so far; none: a prompt aborts the run.
    std::function<refhost::PromptReply(const refhost::Prompt&, const refhost::MethodRun&)> ask;
    std::optional<std::int32_t> abortAt;  // the abort check that finds the run aborted, from 1
    bool traced = false;                  // record the host calls the component makes
};

struct MethodResult {
    std::unique_ptr<refhost::MethodRun> run;  // what it did: its events, whether it was aborted
    refhost::TracedRun trace;                 // the host error that ended it; traced: the host calls
    // It ran to its end: no abort, no failure.
    bool Completed() const { return !trace.error && !run->aborted(); }
};

// A device's link failing (link::LinkError) ends the run and reaches the caller.
MethodResult RunMethod(Device& device, const MethodCall& call);

}  // namespace veltra::device_service
