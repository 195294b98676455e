// Device addresses as people write them on the command line.
#include <gtest/gtest.h>

#include <string>

#include "link/address.hpp"

namespace veltra::link {
namespace {

TEST(DeviceAddressTest, ReadsEachScheme) {
    struct Case {
        std::string text;
        std::string normalised;
    };
    const Case cases[] = {
        {"hart-ip://127.0.0.1", "hart-ip://127.0.0.1:5094"},
        {"hart-ip://flowmeter.plant.example:20004", "hart-ip://flowmeter.plant.example:20004"},
        {"udp://10.0.0.7", "udp://10.0.0.7:5094"},
        {"udp://[::1]:5095", "udp://[::1]:5095"},
        {"hart-ip://[fe80::1]", "hart-ip://[fe80::1]:5094"},
        {"serial:/dev/ttyUSB0", "serial:/dev/ttyUSB0"},
        {"sim:", "sim:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = ParseAddress(c.text);
        EXPECT_EQ(ToString(address), c.normalised);
        // Parsing the printed text again must give an equal address, which catches a ToString that
        // drops or alters a field the parser reads.
        EXPECT_EQ(ParseAddress(ToString(address)), address);
    }
    // The scheme picks the transport: udp gives Udp and hart-ip gives Tcp, even for a bare host
    // such as "h".
    EXPECT_EQ(ParseAddress("udp://h:1").ip.transport, IpTransport::Udp);
    EXPECT_EQ(ParseAddress("hart-ip://h").ip.transport, IpTransport::Tcp);
}

// Each text must throw AddressError; ADD_FAILURE is reached only if the text was accepted. The
// reason is matched as a substring of what(), so the wording around it may change. Ports 0 and
// 65536 are both refused, as is a port with a sign or a letter.
TEST(DeviceAddressTest, RefusesWhatNamesNoDevice) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"", "an address begins with"},
        {"127.0.0.1", "an address begins with"},
        {"tcp://127.0.0.1", "an address begins with"},
        {"hart-ip://", "the host is missing"},
        {"hart-ip://:5094", "the host is missing"},
        {"hart-ip://host:", "the port must be"},
        {"hart-ip://host:0", "the port must be"},
        {"hart-ip://host:65536", "the port must be"},
        {"hart-ip://host:50x", "the port must be"},
        {"hart-ip://host:-1", "the port must be"},
        {"udp://::1", "write an IPv6 address in brackets"},
        {"udp://[::1", "closing ']'"},
        {"udp://[::1]x", "only ':PORT'"},
        {"hart-ip://host/path", "without '/'"},
        {"hart-ip://user@host", "without '/', '?', '#', '@'"},
        {"serial:ttyUSB0", "absolute path"},
        {"serial:", "absolute path"},
        {"sim:x", "takes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseAddress(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const AddressError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace veltra::link
