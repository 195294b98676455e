// A method's row: what its attribute procedure sets. One engine
// (attributes.cpp) walks a row and makes the host calls in order: label, help,
// then the class set cleared and the row's one class set.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/host_context.hpp"
#include "host/types.hpp"

namespace veltra::methods {

// What a row leaves out is not touched.
struct MethodRow {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::optional<std::string_view> help = std::nullopt;
    std::optional<std::int8_t> methodClass = std::nullopt;  // the one class code set, 0 to 10
    bool helpBeforeLabel = false;                           // give_update_notice
};

host::Ptr<host::IDevMethod> ComputeMethod(const MethodRow& row, const HostContext& context,
                                          host::Ptr<host::IDevMethod>& Obj);

// Every method's validity procedure: the host's own flag stands, Obj comes back untouched.
host::Ptr<host::IDevMethod> KeepMethodValidity(const HostContext& context, host::Ptr<host::IDevMethod>& Obj);

}  // namespace veltra::methods
