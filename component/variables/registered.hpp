// Compile-time look-ups of the registered names the variable rows and the
// evaluator refer to.
#pragma once

#include <string_view>

#include "common/conditions.hpp"
#include "registration/item_names.hpp"

namespace veltra::variables {

consteval bool IsRegisteredVariable(std::string_view name) {
    return registration::Lists(registration::kVariablesByName, name);
}

consteval bool IsRegisteredMethod(std::string_view name) {
    return registration::Lists(registration::kMethodsByName, name);
}

// Every variable the condition tests is registered.
consteval bool NamesRegisteredVariables(cond::Condition condition) {
    for (const auto& node : condition.nodes()) {
        if (!node.variable.empty() && !IsRegisteredVariable(node.variable)) return false;
    }
    return true;
}

}  // namespace veltra::variables
