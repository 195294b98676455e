// Compile-time look-ups of the registered names the variable rows and the
// evaluator refer to.
#pragma once

#include <algorithm>
#include <string_view>

#include "common/conditions.hpp"
#include "registration/item_names.hpp"

namespace veltra::variables {

consteval bool IsRegisteredVariable(std::string_view name) {
    return std::find(registration::kVariableNames.begin(), registration::kVariableNames.end(), name) !=
           registration::kVariableNames.end();
}

consteval bool IsRegisteredMethod(std::string_view name) {
    return std::find(registration::kMethodNames.begin(), registration::kMethodNames.end(), name) !=
           registration::kMethodNames.end();
}

// Every variable the condition tests is registered.
consteval bool NamesRegisteredVariables(cond::Condition condition) {
    for (const auto& node : condition.nodes()) {
        if (!node.variable.empty() && !IsRegisteredVariable(node.variable)) return false;
    }
    return true;
}

}  // namespace veltra::variables
