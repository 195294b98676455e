// Where a device is, as a person writes it on the command line:
//
//   hart-ip://HOST[:PORT]   HART-IP over TCP (port 5094 unless given)
//   udp://HOST[:PORT]       HART-IP over UDP
//   serial:/dev/ttyX        a HART modem on a serial line
//   sim:                    the simulated Veltra 50 in this process
//
// HOST is a name, an IPv4 address or an IPv6 address in brackets ([::1]).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/hart_ip_client.hpp"

namespace veltra::link {

enum class AddressKind : std::uint8_t { HartIp, Serial, Simulated };

struct DeviceAddress {
    AddressKind kind = AddressKind::Simulated;
    HartIpEndpoint ip;  // HartIp
    std::string path;   // Serial

    bool operator==(const DeviceAddress&) const = default;
};

// The text names no device address; what() says what is wrong in words a
// person reads, without repeating the text itself (the caller quotes it).
class AddressError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

DeviceAddress ParseAddress(std::string_view text);

// The address as ParseAddress reads it back (the port always written).
std::string ToString(const DeviceAddress& address);

}  // namespace veltra::link
