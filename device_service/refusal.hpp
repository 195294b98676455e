// A request the service will not carry out, refused before anything is done:
// an unknown name, a malformed or unfit value. Front ends show its one line
// (ddhost with exit code 2).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace veltra::refhost {
class Host;
}

namespace veltra::device_service {

// Its text shows the request's arguments only through Shown().
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "variable", "command", ... for messages.
std::string_view KindNoun(std::int32_t kind);

// Refuses a name the host has not registered under |kind|: says so, with the
// kind it is registered under instead or a near name of the kind. |context|
// (an option, say) opens the message.
void RequireRegistered(const refhost::Host& host, std::string_view name, std::int32_t kind,
                       std::string_view context = {});

}  // namespace veltra::device_service
