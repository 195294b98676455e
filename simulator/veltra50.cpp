#include "simulator/veltra50.hpp"

namespace veltra::simulator {

struct Veltra50::State {};

Veltra50::Veltra50(host::IDDDataModel&) : state_(std::make_unique<State>()) {}
Veltra50::~Veltra50() = default;

std::optional<refhost::DeviceReply> Veltra50::Answer(std::uint8_t, std::span<const std::uint8_t>) { return std::nullopt; }

host::Variant Veltra50::Value(std::string_view) const { return host::Variant::Empty(); }
void Veltra50::SetValue(std::string, host::Variant) {}

refhost::DeviceLink Veltra50::Link() {
    return [this](std::uint8_t command, std::span<const std::uint8_t> request) { return Answer(command, request); };
}

}  // namespace veltra::simulator
