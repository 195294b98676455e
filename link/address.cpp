#include "link/address.hpp"

#include <charconv>

namespace veltra::link {
namespace {

constexpr std::string_view kTcpScheme = "hart-ip://";
constexpr std::string_view kUdpScheme = "udp://";
constexpr std::string_view kSerialScheme = "serial:";
constexpr std::string_view kSimulatedScheme = "sim:";

// The prefix is removed only on a match, so ParseAddress can try each scheme in turn on the same
// text.
bool Eat(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Refuses empty text, trailing characters, 0 and values above 65535: "5094x" stops early and
// "70000" is out of range. A sign is refused too, since the target is unsigned.
std::uint16_t ReadPort(std::string_view digits) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port == 0 ||
        port > 65535) {
        throw AddressError("the port must be a number from 1 to 65535");
    }
    return static_cast<std::uint16_t>(port);
}

// HOST[:PORT] with HOST a name, an IPv4 address or [IPv6].
HartIpEndpoint ReadEndpoint(std::string_view text, IpTransport transport) {
    HartIpEndpoint endpoint{.transport = transport};
    std::string_view host = text;
    std::string_view port;
    // "[::1]:5094" gives host "::1" and port "5094", and "[::1]" gives no port. An empty "[]" is
    // caught by the host check below.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) throw AddressError("an IPv6 address needs its closing ']'");
        host = text.substr(1, close - 1);
        const auto rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) throw AddressError("only ':PORT' may follow ']'");
            port = rest.substr(1);
            if (port.empty()) throw AddressError("the port must be a number from 1 to 65535");
        }
    } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            throw AddressError("write an IPv6 address in brackets: [::1]:5094");
        }
        // A trailing colon with no digits after it, as in "plc:", is refused here rather than read
        // as no port.
        if (port.empty()) throw AddressError("the port must be a number from 1 to 65535");
    }
    // This catches ":5094" and "[]".
    if (host.empty()) throw AddressError("the host is missing");
    if (host.find_first_of("/?#@ ") != std::string_view::npos) {
        throw AddressError("a host is a name or an address, without '/', '?', '#', '@' or blanks");
    }
    endpoint.host = std::string(host);
    if (!port.empty()) endpoint.port = ReadPort(port);
    return endpoint;
}

}  // namespace

DeviceAddress ParseAddress(std::string_view text) {
    DeviceAddress address;
    if (Eat(text, kTcpScheme)) {
        address.kind = AddressKind::HartIp;
        address.ip = ReadEndpoint(text, IpTransport::Tcp);
    } else if (Eat(text, kUdpScheme)) {
        address.kind = AddressKind::HartIp;
        address.ip = ReadEndpoint(text, IpTransport::Udp);
    } else if (Eat(text, kSerialScheme)) {
        // Everything after "serial:" is kept unchanged, as long as it begins with '/'.
        if (!text.starts_with('/')) throw AddressError("a serial line is a device file's absolute path: serial:/dev/ttyUSB0");
        address.kind = AddressKind::Serial;
        address.path = std::string(text);
    } else if (Eat(text, kSimulatedScheme)) {
        if (!text.empty()) throw AddressError("'sim:' takes nothing after it");
        address.kind = AddressKind::Simulated;
    } else {
        throw AddressError("an address begins with hart-ip://, udp://, serial: or sim:");
    }
    return address;
}

std::string ToString(const DeviceAddress& address) {
    switch (address.kind) {
        case AddressKind::HartIp: {
            // A colon in the host can only be IPv6, so it is put back in brackets. ParseAddress
            // reads that form.
            const bool v6 = address.ip.host.find(':') != std::string::npos;
            std::string text(address.ip.transport == IpTransport::Tcp ? kTcpScheme : kUdpScheme);
            text += v6 ? "[" + address.ip.host + "]" : address.ip.host;
            return text + ":" + std::to_string(address.ip.port);
        }
        case AddressKind::Serial: return std::string(kSerialScheme) + address.path;
        // Simulated falls through to the return below, which answers any other kind value as well.
        case AddressKind::Simulated: break;
    }
    return std::string(kSimulatedScheme);
}

}  // namespace veltra::link
