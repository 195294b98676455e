#include "device_service/secrets.hpp"

#include <algorithm>
#include <array>

namespace veltra::device_service {
namespace {

// The access codes, and the backup __ZEMO__pre_download keeps of the private code.
constexpr std::array<std::string_view, 4> kSecrets = {
    "HMIACCESSCODE",
    "HMIACCESSCODE_LOCAL",
    "HMIPRIVATECODE",
    "HMIPRIVATECODE_Backup",
};

}  // namespace

bool IsSecret(std::string_view variable) {
    return std::find(kSecrets.begin(), kSecrets.end(), variable) != kSecrets.end();
}

std::string ShownValueOf(std::string_view variable, std::string_view shown) {
    return std::string(IsSecret(variable) ? kSecretShown : shown);
}

}  // namespace veltra::device_service
