// The variables whose values are secrets, the device's access codes and the
// copy a download keeps of one: never shown in the clear, and read without
// echo where a person types them at a terminal.
#pragma once

#include <string>
#include <string_view>

namespace veltra::device_service {

// What is shown in place of a secret's value.
inline constexpr std::string_view kSecretShown = "****";

bool IsSecret(std::string_view variable);

// |shown| (the variable's value as a line would show it), or kSecretShown for a secret.
std::string ShownValueOf(std::string_view variable, std::string_view shown);

}  // namespace veltra::device_service
