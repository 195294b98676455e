// HART-IP over loopback: the client channel against the server in front of the
// simulated Veltra 50, raw bytes against the server where a client would never
// send them, the client against a scripted server where a server would never
// answer so, and `ddhost serve` as a process.
//
// Message bytes are written out by hand: version 1, message type, message id,
// status, sequence number (2 bytes), byte count of the whole message (2 bytes).
// At the built-in profile the device's long address is A1 3A 01 A2 B3 and its
// tag "FT-1042" (packed: 19 4B 71 C3 4C A0).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "hart/hart_ip.hpp"
#include "link/hart_ip_client.hpp"
#include "link/hart_ip_server.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"
#include "support/hex_bytes.hpp"
#include "support/raw_socket.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;
using link::IpTransport;
using test_support::Hex;
using test_support::RawSocket;
using test_support::ScriptedPeer;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kExchangeTimeout = 1000ms;
// How long a test waits for something that must not come.
constexpr auto kSilence = 50ms;

IpTransport Other(IpTransport transport) {
    return transport == IpTransport::Tcp ? IpTransport::Udp : IpTransport::Tcp;
}

int SocketType(IpTransport transport) { return transport == IpTransport::Tcp ? SOCK_STREAM : SOCK_DGRAM; }

std::string TransportName(const ::testing::TestParamInfo<IpTransport>& info) {
    return info.param == IpTransport::Tcp ? "Tcp" : "Udp";
}

class LinkTest : public ::testing::Test {
protected:
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    std::optional<link::HartIpServer> server;

    void Serve(link::HartIpServerOptions options = {}) {
        options.port = 0;
        server.emplace([this](const hart::Frame& request) { return bus.Answer(request); }, options);
    }

    std::unique_ptr<link::Channel> Open(IpTransport transport, link::HartIpOptions options = {}) {
        options.connectTimeout = 500ms;
        return link::OpenHartIp({.host = "127.0.0.1", .port = server->port(), .transport = transport}, options);
    }
};

class TransportTest : public LinkTest, public ::testing::WithParamInterface<IpTransport> {};

INSTANTIATE_TEST_SUITE_P(Both, TransportTest, ::testing::Values(IpTransport::Tcp, IpTransport::Udp), TransportName);

TEST_P(TransportTest, ReadsIdentityAndTagThroughTheServer) {
    Serve();
    EXPECT_EQ(server->Name(), "hart-ip://127.0.0.1:" + std::to_string(server->port()));
    auto channel = Open(GetParam());

    const auto identity = channel->Exchange(hart::Command0Request(0), kExchangeTimeout);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->ResponseCode(), 0);
    const auto longAddress = hart::UniqueAddress(identity->Payload());
    EXPECT_EQ(longAddress, hart::Address::Unique(0xE1, 0x3A, 0x01A2B3));

    // Command 13: tag, descriptor, date; the tag packed first.
    const auto tag = channel->Exchange(hart::Frame::Request(longAddress, 13), kExchangeTimeout);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->command, 13);
    ASSERT_GE(tag->Payload().size(), 6U);
    EXPECT_EQ(Bytes(tag->Payload().begin(), tag->Payload().begin() + 6), Hex("19 4b 71 c3 4c a0"));

    // A request to another device: the server stays silent as the device does.
    EXPECT_FALSE(channel->Exchange(hart::Command0Request(7), 100ms));
}

TEST_P(TransportTest, ResponsesCarryTheSequenceNumberOfTheirRequest) {
    Serve();
    auto raw = RawSocket::Connected(SocketType(GetParam()), server->port());
    // Session initiate, number 0x0107, primary master, 60000 ms (EA 60); the
    // server answers with the same terms.
    raw.Send(Hex("01 00 00 00 01 07 00 0d 01 00 00 ea 60"));
    EXPECT_EQ(raw.ReceiveMessage(), Hex("01 01 00 00 01 07 00 0d 01 00 00 ea 60"));
    // Keep alive, number 0xbeef.
    raw.Send(Hex("01 00 02 00 be ef 00 08"));
    EXPECT_EQ(raw.ReceiveMessage(), Hex("01 01 02 00 be ef 00 08"));
    // Command 0 to polling address 0 (02 80 00 00 82), number 0xfffe.
    raw.Send(Hex("01 00 03 00 ff fe 00 0d 02 80 00 00 82"));
    const auto response = raw.ReceiveMessage();
    ASSERT_GE(response.size(), 8U);
    EXPECT_EQ(Bytes(response.begin(), response.begin() + 6), Hex("01 01 03 00 ff fe"));
    EXPECT_EQ(response[8], 0x06);  // a short-frame reply
}

TEST_P(TransportTest, RefusesASessionBeyondTheBound) {
    Serve({.maxSessions = 1});
    auto first = Open(GetParam());
    // Either transport: the bound is over both together.
    for (const auto other : {IpTransport::Tcp, IpTransport::Udp}) {
        try {
            Open(other);
            ADD_FAILURE() << "a second session was granted";
        } catch (const link::LinkError& error) {
            EXPECT_NE(std::string(error.what()).find("refused the session (status 15, all sessions in use)"),
                      std::string::npos)
                << error.what();
        }
    }
    // The first closes its session on the way out; the place is free again.
    first.reset();
    auto next = Open(Other(GetParam()));
    EXPECT_TRUE(next->Exchange(hart::Command0Request(0), kExchangeTimeout));
}

TEST_P(TransportTest, ClosesAnIdleSessionAndFreesItsPlace) {
    Serve({.maxSessions = 1});
    auto idle = Open(GetParam(), {.inactivityCloseTimeMs = 40});
    ASSERT_TRUE(idle->Exchange(hart::Command0Request(0), kExchangeTimeout));
    std::this_thread::sleep_for(150ms);
    // The place is free: another client gets it.
    auto next = Open(GetParam());
    EXPECT_TRUE(next->Exchange(hart::Command0Request(0), kExchangeTimeout));
    // The idle client learns that its session is gone (before its next frame).
    EXPECT_THROW(idle->Exchange(hart::Command0Request(0), kExchangeTimeout), link::LinkError);
}

TEST_P(TransportTest, ClientFailsWhenTheServerStopsMidSession) {
    Serve();
    auto channel = Open(GetParam());
    ASSERT_TRUE(channel->Exchange(hart::Command0Request(0), kExchangeTimeout));
    server->Stop();
    EXPECT_THROW(channel->Exchange(hart::Command0Request(0), kExchangeTimeout), link::LinkError);
    // And again, without waiting: the channel stays closed.
    EXPECT_THROW(channel->Exchange(hart::Command0Request(0), kExchangeTimeout), link::LinkError);
}

TEST_P(TransportTest, ClientFailsWhenNothingListens) {
    Serve();
    const auto port = server->port();
    server.reset();
    try {
        link::OpenHartIp({.host = "127.0.0.1", .port = port, .transport = GetParam()}, {.connectTimeout = 500ms});
        ADD_FAILURE() << "a session with nobody";
    } catch (const link::LinkError& error) {
        const std::string scheme = GetParam() == IpTransport::Tcp ? "hart-ip://" : "udp://";
        EXPECT_NE(std::string(error.what()).find(scheme + "127.0.0.1:" + std::to_string(port)), std::string::npos)
            << error.what();
    }
}

// What the server answers, message by message, over either transport; over
// TCP the connection is closed afterwards or kept, as the row says (over UDP
// nothing closes). An answer left empty: none comes.
struct Exchange {
    const char* sent;
    const char* answer;
};

struct Rule {
    const char* what;
    std::vector<Exchange> exchanges;
    bool closed = false;
};

// Session initiate number 9 asking for 1000 ms (00 00 03 e8), and its grant.
const Exchange kInitiate = {"01 00 00 00 00 09 00 0d 01 00 00 03 e8", "01 01 00 00 00 09 00 0d 01 00 00 03 e8"};

const Rule kRules[] = {
    // Header faults that leave the stream in step: an error message (type 3,
    // id and number echoed, status 2), and a session may follow.
    {"UnknownMessageId", {{"01 00 09 00 01 02 00 08", "01 03 09 02 01 02 00 08"}, kInitiate}},
    // An initiate without all five bytes of its terms: a response, status 5.
    {"SessionInitiateWithoutTerms", {{"01 00 00 00 00 03 00 08", "01 01 00 05 00 03 00 08"}, kInitiate}},
    {"SessionInitiateShortOfItsTerms", {{"01 00 00 00 00 04 00 0c 01 00 00 ea", "01 01 00 05 00 04 00 08"}, kInitiate}},
    // An inactivity time the server cannot grant: the nearest it can (1 ms,
    // 10 minutes = 00 09 27 c0) with status 8, and the session open on it.
    {"InactivityTimeZero", {{"01 00 00 00 00 0a 00 0d 01 00 00 00 00", "01 01 00 08 00 0a 00 0d 01 00 00 00 01"}}, true},
    {"InactivityTimeBeyondTheLongest",
     {{"01 00 00 00 00 0a 00 0d 01 ff ff ff ff", "01 01 00 08 00 0a 00 0d 01 00 09 27 c0"},
      {"01 00 02 00 00 0b 00 08", "01 01 02 00 00 0b 00 08"}}},
    // A second initiate: status 16 with the terms it asked for (2000 ms,
    // 00 00 07 d0); the session stays on its first terms.
    {"SessionAlreadyOpen",
     {kInitiate, {"01 00 00 00 00 0a 00 0d 01 00 00 07 d0", "01 01 00 10 00 0a 00 0d 01 00 00 07 d0"}}},
    {"MasterTypeNeitherPrimaryNorSecondary", {{"01 00 00 00 00 0c 00 0d 02 00 00 03 e8", "01 01 00 02 00 0c 00 08"}, kInitiate}},
    // Command 0 to the long address A1 3A 01 A2 B4, one device id past the
    // one served (check byte 0e): silence, as on the loop; the session goes on.
    {"PduToAnotherLongAddress",
     {kInitiate,
      {"01 00 03 00 00 0c 00 11 82 a1 3a 01 a2 b4 00 00 0e", ""},
      {"01 00 02 00 00 0d 00 08", "01 01 02 00 00 0d 00 08"}}},
    // Without a session: refused (status 17) as a response, in step.
    {"PduBeforeSessionInitiate", {{"01 00 03 00 00 01 00 0d 02 80 00 00 82", "01 01 03 11 00 01 00 08"}, kInitiate}},
    // A client of version 2 hears status 14 in its own version and tries 1.
    {"AnotherVersionThenVersion1",
     {{"02 00 00 00 00 05 00 0d 01 00 00 ea 60", "02 01 00 0e 00 05 00 08"}, kInitiate}},
    // No trusting the byte count: over TCP the stream is lost from here.
    {"HugeByteCount", {{"01 00 03 00 00 06 ff ff", "01 03 03 02 00 06 00 08"}}, true},
    {"ByteCountBelowTheHeader", {{"01 00 02 00 00 07 00 04", "01 03 02 02 00 07 00 08"}}, true},
};

class ServerRuleTest : public LinkTest, public ::testing::WithParamInterface<std::tuple<IpTransport, Rule>> {};

INSTANTIATE_TEST_SUITE_P(
    Rules, ServerRuleTest, ::testing::Combine(::testing::Values(IpTransport::Tcp, IpTransport::Udp), ::testing::ValuesIn(kRules)),
    [](const ::testing::TestParamInfo<std::tuple<IpTransport, Rule>>& rule) {
        return std::string(std::get<1>(rule.param).what) +
               (std::get<0>(rule.param) == IpTransport::Tcp ? "OverTcp" : "OverUdp");
    });

TEST_P(ServerRuleTest, AnswersAsTheRulesSay) {
    const auto& [transport, rule] = GetParam();
    Serve();
    auto raw = RawSocket::Connected(SocketType(transport), server->port());
    for (const auto& exchange : rule.exchanges) {
        SCOPED_TRACE(exchange.sent);
        raw.Send(Hex(exchange.sent));
        const std::string answer = exchange.answer;
        if (answer.empty()) {
            EXPECT_EQ(raw.ReceiveMessage(200ms), Bytes{});
        } else {
            EXPECT_EQ(raw.ReceiveMessage(), Hex(answer));
        }
    }
    if (transport == IpTransport::Tcp) {
        EXPECT_EQ(raw.PeerClosed(rule.closed ? kExchangeTimeout : kSilence), rule.closed);
    }
}

TEST_F(LinkTest, GarbageDoesNotHurtTheServer) {
    Serve({.maxSessions = 1});
    {
        // A megabyte of noise over TCP: the first eight bytes are no header.
        auto raw = RawSocket::Connected(SOCK_STREAM, server->port());
        Bytes noise(1 << 20);
        for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 131 + 7);
        raw.Send(noise);  // the server may close before it has taken them all
        EXPECT_TRUE(raw.PeerClosed());
    }
    {
        auto raw = RawSocket::Connected(SOCK_DGRAM, server->port());
        // Too short for a header, and a datagram longer than any message:
        // dropped or answered, never taken as a request.
        raw.Send(Hex("01 00 02"));
        EXPECT_TRUE(raw.Receive(64, kSilence).empty());
        raw.Send(Bytes(4000, 0x01));  // its header says "response": not answered
        EXPECT_TRUE(raw.Receive(64, kSilence).empty());
        // A header that reads but does not decode (keep alive with a body) is
        // answered with an error.
        raw.Send(Hex("01 00 02 00 00 04 00 09 00"));
        EXPECT_EQ(raw.ReceiveMessage(), Hex("01 03 02 02 00 04 00 08"));
        // Without a session nothing reaches the device.
        raw.Send(Hex("01 00 03 00 00 05 00 0d 02 80 00 00 82"));
        EXPECT_EQ(raw.ReceiveMessage(), Hex("01 01 03 11 00 05 00 08"));
    }
    // The next client is served, over either transport.
    for (const auto transport : {IpTransport::Tcp, IpTransport::Udp}) {
        auto channel = Open(transport);
        EXPECT_TRUE(channel->Exchange(hart::Command0Request(0), kExchangeTimeout));
    }
}

// A server that answers as the real one would not: responses numbered for
// another request, refusals, frames that do not decode.
TEST(HartIpClientTest, PassesOverOtherResponsesAndGivesNothingForFailedOnes) {
    auto listener = RawSocket::Listening();
    const auto port = listener.Port();
    const auto command0 = hart::Command0Request(0);
    const auto Reply = [](std::uint8_t responseCode) {
        return hart::Encode(hart::Frame::Reply(hart::Address::Polling(0), 0, responseCode, 0), 0);
    };
    const auto Response = [](const std::string& head, const Bytes& body) {
        auto bytes = Hex(head);
        bytes.push_back(0);
        bytes.push_back(static_cast<std::uint8_t>(8 + body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };

    std::vector<Bytes> heard;
    std::thread script([&] {
        auto peer = listener.Accept(kExchangeTimeout);
        if (!peer) return;
        heard.push_back(peer->ReceiveMessage());
        // Granted: a 1 s inactivity time (00 00 03 e8).
        peer->Send(Hex("01 01 00 00 00 00 00 0d 01 00 00 03 e8"));
        // Request 1: first the response to some other request (number 9),
        // with response code 5, then its own.
        heard.push_back(peer->ReceiveMessage());
        peer->Send(Response("01 01 03 00 00 09", Reply(5)));
        peer->Send(Response("01 01 03 00 00 01", Reply(0)));
        // Request 2: refused with a status other than success.
        heard.push_back(peer->ReceiveMessage());
        peer->Send(Response("01 01 03 08 00 02", Reply(0)));
        // Request 3: a reply frame with a wrong check byte.
        heard.push_back(peer->ReceiveMessage());
        auto broken = Reply(0);
        broken.back() ^= 0xFF;
        peer->Send(Response("01 01 03 00 00 03", broken));
        // The channel's session close, answered.
        heard.push_back(peer->ReceiveMessage());
        peer->Send(Hex("01 01 01 00 00 04 00 08"));
    });

    {
        auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = port}, {.connectTimeout = 500ms});
        const auto first = channel->Exchange(command0, kExchangeTimeout);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ResponseCode(), 0);
        EXPECT_FALSE(channel->Exchange(command0, kExchangeTimeout));
        EXPECT_FALSE(channel->Exchange(command0, kExchangeTimeout));
    }
    script.join();
    const std::vector<Bytes> expected = {
        Hex("01 00 00 00 00 00 00 0d 01 00 00 ea 60"),  // initiate, number 0: primary master, 60000 ms
        Hex("01 00 03 00 00 01 00 0d 02 80 00 00 82"),
        Hex("01 00 03 00 00 02 00 0d 02 80 00 00 82"),
        Hex("01 00 03 00 00 03 00 0d 02 80 00 00 82"),
        Hex("01 00 01 00 00 04 00 08"),  // session close
    };
    EXPECT_EQ(heard, expected);
}

// Status 8 on the initiate: the server granted another inactivity time (here
// 100 ms, 00 00 00 64, for the 60000 asked). The session is open, and a pause
// longer than half the time granted gets a keep alive before the next PDU.
TEST(HartIpClientTest, TakesStatus8AsASessionOnTheTimeGranted) {
    for (const auto transport : {IpTransport::Tcp, IpTransport::Udp}) {
        SCOPED_TRACE(transport == IpTransport::Tcp ? "TCP" : "UDP");
        // Command 0's reply from polling address 0, status bytes only: 06 80 00 02 00 00, check 84.
        ScriptedPeer peer(SocketType(transport), {
                                                     Hex("01 01 00 08 00 00 00 0d 01 00 00 00 64"),
                                                     Hex("01 01 03 00 00 01 00 0f 06 80 00 02 00 00 84"),
                                                     Hex("01 01 02 00 00 02 00 08"),
                                                     Hex("01 01 03 00 00 03 00 0f 06 80 00 02 00 00 84"),
                                                     Hex("01 01 01 00 00 04 00 08"),
                                                 });
        {
            auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = peer.Port(), .transport = transport},
                                            {.connectTimeout = 500ms});
            EXPECT_TRUE(channel->Exchange(hart::Command0Request(0), kExchangeTimeout));
            std::this_thread::sleep_for(80ms);
            EXPECT_TRUE(channel->Exchange(hart::Command0Request(0), kExchangeTimeout));
        }
        const std::vector<Bytes> expected = {
            Hex("01 00 00 00 00 00 00 0d 01 00 00 ea 60"),
            Hex("01 00 03 00 00 01 00 0d 02 80 00 00 82"),
            Hex("01 00 02 00 00 02 00 08"),  // keep alive
            Hex("01 00 03 00 00 03 00 0d 02 80 00 00 82"),
            Hex("01 00 01 00 00 04 00 08"),
        };
        EXPECT_EQ(peer.Heard(), expected);
    }
}

// A server's refusal of the initiate, as bytes, and the words the client
// gives it: the status table's row, or the bare number for a code it lacks.
TEST(HartIpClientTest, NamesARefusedSessionInWords) {
    struct Case {
        Bytes answer;
        std::string words;
    };
    const std::vector<Case> cases = {
        // A response, status 15 (0f), no body.
        {Hex("01 01 00 0f 00 00 00 08"), "the server refused the session (status 15, all sessions in use)"},
        // Status 16 (10) with the terms asked for echoed: still no session of ours.
        {Hex("01 01 00 10 00 00 00 0d 01 00 00 ea 60"), "the server refused the session (status 16, session already open)"},
        // An error message (type 3), status 2.
        {Hex("01 03 00 02 00 00 00 08"), "the server refused the session (status 2, invalid selection)"},
        // A status the table lacks (99 = 63).
        {Hex("01 01 00 63 00 00 00 08"), "the server refused the session (status 99)"},
    };
    for (const auto transport : {IpTransport::Tcp, IpTransport::Udp}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((transport == IpTransport::Tcp ? "TCP: " : "UDP: ") + c.words);
            ScriptedPeer peer(SocketType(transport), {c.answer});
            try {
                link::OpenHartIp({.host = "127.0.0.1", .port = peer.Port(), .transport = transport},
                                 {.connectTimeout = 500ms});
                ADD_FAILURE() << "a session was granted";
            } catch (const link::LinkError& error) {
                const std::string what = error.what();
                EXPECT_TRUE(what.ends_with(": " + c.words)) << what;
            }
            // Refused: no session close follows the initiate.
            EXPECT_EQ(peer.Heard(), std::vector<Bytes>{Hex("01 00 00 00 00 00 00 0d 01 00 00 ea 60")});
        }
    }
}

// A keep alive the server answers with status 17: the session is gone, and
// the exchange says so in words.
TEST(HartIpClientTest, NamesASessionTheServerClosedInWords) {
    // Granted for 100 ms (00 00 00 64); command 0's reply (06 80 00 02 00 00,
    // check 84); then the keep alive refused, status 17 (11).
    ScriptedPeer peer(SOCK_STREAM, {
                                       Hex("01 01 00 00 00 00 00 0d 01 00 00 00 64"),
                                       Hex("01 01 03 00 00 01 00 0f 06 80 00 02 00 00 84"),
                                       Hex("01 01 02 11 00 02 00 08"),
                                   });
    auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = peer.Port()}, {.connectTimeout = 500ms});
    EXPECT_TRUE(channel->Exchange(hart::Command0Request(0), kExchangeTimeout));
    std::this_thread::sleep_for(80ms);
    try {
        channel->Exchange(hart::Command0Request(0), kExchangeTimeout);
        ADD_FAILURE() << "an exchange on a closed session";
    } catch (const link::LinkError& error) {
        const std::string what = error.what();
        EXPECT_TRUE(what.ends_with(": the server closed the session (status 17, no session open)")) << what;
    }
    channel.reset();
    EXPECT_EQ(peer.Heard().size(), 3U);  // initiate, PDU, keep alive: nothing more
}

TEST(HartIpClientTest, RefusedWhenTheServerNeverAnswersTheInitiate) {
    auto listener = RawSocket::Listening();
    std::thread script([&] {
        auto peer = listener.Accept(kExchangeTimeout);
        if (peer) peer->ReceiveMessage();
        if (peer) peer->PeerClosed();
    });
    try {
        link::OpenHartIp({.host = "127.0.0.1", .port = listener.Port()}, {.connectTimeout = 100ms});
        ADD_FAILURE() << "a session nobody granted";
    } catch (const link::LinkError& error) {
        EXPECT_NE(std::string(error.what()).find("no answer to the session initiate"), std::string::npos)
            << error.what();
    }
    script.join();
}

// ddhost serve as a process: it names its port, serves, and ends cleanly on
// SIGTERM.
TEST(DdhostServeTest, ServesUntilSigterm) {
    test_support::DdhostProcess serve({"serve", "--hart-ip", "0"});
    ASSERT_TRUE(serve.started());
    const std::string& line = serve.firstLine();
    std::smatch match;
    const std::regex expected(R"(serving the simulated Veltra 50 on hart-ip://127\.0\.0\.1:(\d+) \(TCP and UDP\))");
    const bool named = std::regex_match(line, match, expected);
    EXPECT_TRUE(named) << line;
    if (named) {
        const auto port = static_cast<std::uint16_t>(std::stoi(match[1]));
        auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = port}, {.connectTimeout = 2000ms});
        const auto reply = channel->Exchange(hart::Command0Request(0), 5000ms);
        ASSERT_TRUE(reply);
        EXPECT_EQ(hart::UniqueAddress(reply->Payload()), hart::Address::Unique(0xE1, 0x3A, 0x01A2B3));
    }

    EXPECT_EQ(serve.Stop(), 0);
}

}  // namespace
}  // namespace veltra
