// A HART-IP client channel: one session with a server, over TCP or UDP.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "hart/hart_ip.hpp"
#include "link/channel.hpp"

namespace veltra::link {

enum class IpTransport : std::uint8_t { Tcp, Udp };

struct HartIpEndpoint {
    std::string host = "127.0.0.1";
    std::uint16_t port = hart::ip::kDefaultPort;
    IpTransport transport = IpTransport::Tcp;

    bool operator==(const HartIpEndpoint&) const = default;
};

struct HartIpOptions {
    std::chrono::milliseconds connectTimeout{2000};
    // Asked of the server in the session initiate.
    std::uint32_t inactivityCloseTimeMs = 60000;
};

// Connects and initiates the session (the server's terms are kept). LinkError
// when the server cannot be reached or refuses the session.
std::unique_ptr<Channel> OpenHartIp(const HartIpEndpoint& endpoint, const HartIpOptions& options);

}  // namespace veltra::link
