// The serial channel is not in this build yet.
#include "link/serial_channel.hpp"

namespace veltra::link {

std::unique_ptr<Channel> OpenSerial(const std::string&, const SerialOptions&) {
    throw LinkError("the serial channel is not built in");
}

}  // namespace veltra::link
