// The HART-IP and serial channels are not in this build yet.
#include "link/hart_ip_client.hpp"
#include "link/serial_channel.hpp"

namespace veltra::link {

std::unique_ptr<Channel> OpenHartIp(const HartIpEndpoint&, const HartIpOptions&) {
    throw LinkError("HART-IP is not built in");
}

std::unique_ptr<Channel> OpenSerial(const std::string&, const SerialOptions&) {
    throw LinkError("the serial channel is not built in");
}

}  // namespace veltra::link
