// The HART-IP server among clients that do not wait their turn: a connection
// with many requests queued is answered a turn at a time while another's
// request waits, and a client that reads none of its answers is held back and
// then closed, while the others are served.
//
// Message bytes are written out by hand: version 1, message type, message id,
// status, sequence number (2 bytes), byte count of the whole message (2 bytes),
// then the body. The device served answers the profile's long address
// A1 3A 01 A2 B3 and polling address 0.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "link/hart_ip_client.hpp"
#include "link/hart_ip_server.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/hex_bytes.hpp"
#include "support/raw_socket.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;
using test_support::Hex;
using test_support::RawSocket;
using Bytes = std::vector<std::uint8_t>;

// Session initiate number 1 of a primary master asking for a minute: body 01,
// then 60000 ms = 00 00 ea 60; and the server's grant of it.
const Bytes kInitiate = Hex("01 00 00 00 0001 000d 01 0000ea60");
const Bytes kInitiateGranted = Hex("01 01 00 00 0001 000d 01 0000ea60");

// Command 0 to polling address 0 as PDU number |sequence|: the short frame
// 02 80 00 00 and its check byte 82; 8 + 5 = 13 bytes (00 0d).
Bytes PollingCommand0(std::uint16_t sequence) {
    auto bytes = Hex("01 00 03 00 0000 000d 02 80 00 00 82");
    bytes[4] = static_cast<std::uint8_t>(sequence >> 8);
    bytes[5] = static_cast<std::uint8_t>(sequence);
    return bytes;
}

// Command 0 by the device's long address as PDU number 0x7777: the long frame
// 82 a1 3a 01 a2 b3 00 00 and its check byte 09; 8 + 9 = 17 bytes (00 11).
const Bytes kLongCommand0 = Hex("01 00 03 00 7777 0011 82 a1 3a 01 a2 b3 00 00 09");

// A TCP client over loopback whose descriptor the test keeps, to ask the
// kernel what it still holds. |bufferSize|, when given, for both of its
// buffers: a client that reads nothing then fills them soon.
struct Client {
    int fd;
    RawSocket raw;

    static Client Connect(std::uint16_t port, int bufferSize = 0) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        RawSocket raw(fd);
        if (bufferSize > 0) {
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed");
        }
        return {fd, std::move(raw)};
    }

    // Bytes sent that the server's side has not acknowledged: 0 once all of
    // them wait in the server's socket.
    int Unacknowledged() const {
        int count = 0;
        ::ioctl(fd, SIOCOUTQ, &count);
        return count;
    }

    void OpenSession() {
        raw.Send(kInitiate);
        EXPECT_EQ(raw.ReceiveMessage(), kInitiateGranted);
    }
};

// The simulated Veltra 50 behind a server, with a log of the requests that
// reach it in the order the server takes them ('s' for a short address, 'l'
// for a long one). Until Open() the device holds the first request it gets.
class FairnessTest : public ::testing::Test {
protected:
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    std::optional<link::HartIpServer> server;

    std::mutex mutex;
    std::condition_variable changed;
    std::string log;
    bool held = false;  // the first request has come and waits
    bool open = true;

    void Serve(link::HartIpServerOptions options = {}) {
        options.port = 0;
        server.emplace(
            [this](const hart::Frame& request) {
                {
                    std::unique_lock lock(mutex);
                    log += request.address.IsLong() ? 'l' : 's';
                    if (!open && log.size() == 1) {
                        held = true;
                        changed.notify_all();
                        changed.wait(lock, [this] { return open; });
                    }
                }
                return bus.Answer(request);
            },
            options);
    }

    void HoldTheFirstRequest() {
        std::lock_guard lock(mutex);
        open = false;
    }

    void WaitUntilHeld() {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [this] { return held; }));
    }

    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::string Log() {
        std::lock_guard lock(mutex);
        return log;
    }
};

// One connection with a hundred requests read at once, another's request
// arriving while the first of them is answered: that request is answered
// after at most one turn of the first connection's, by the count of requests
// the device saw, whatever the time each took.
TEST_F(FairnessTest, AWaitingRequestIsServedAfterOneTurnOfAFloodingConnection) {
    Serve();
    auto flooder = Client::Connect(server->port());
    auto other = Client::Connect(server->port());
    flooder.OpenSession();
    other.OpenSession();

    HoldTheFirstRequest();
    constexpr std::uint16_t kFlood = 100;  // 1300 bytes: one read of the server's
    Bytes flood;
    for (std::uint16_t n = 0; n < kFlood; ++n) {
        const auto pdu = PollingCommand0(0x0100 + n);
        flood.insert(flood.end(), pdu.begin(), pdu.end());
    }
    ASSERT_TRUE(flooder.raw.Send(flood));
    WaitUntilHeld();  // the server is inside the flooder's first request
    ASSERT_TRUE(other.raw.Send(kLongCommand0));
    // Acknowledged: the request waits in the server's socket before the
    // flooder's first turn ends.
    for (int i = 0; i < 10000 && other.Unacknowledged() > 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(other.Unacknowledged(), 0);
    Open();

    // Responses (01), id 3, status 0, each with its request's number.
    const auto Head = [](const Bytes& message) { return Bytes(message.begin(), message.begin() + 6); };
    const auto answer = other.raw.ReceiveMessage();
    ASSERT_GE(answer.size(), 8u);
    EXPECT_EQ(Head(answer), Hex("01 01 03 00 7777"));
    for (std::uint16_t n = 0; n < kFlood; ++n) {
        const auto reply = flooder.raw.ReceiveMessage();
        ASSERT_GE(reply.size(), 8u) << n;
        auto expected = Hex("01 01 03 00 0100");
        expected[5] = static_cast<std::uint8_t>(n);
        EXPECT_EQ(Head(reply), expected) << n;
    }
    const auto taken = Log();
    ASSERT_EQ(taken.size(), kFlood + 1u) << taken;
    EXPECT_LE(taken.find('l'), link::kRequestsPerTurn) << taken;
}

// A client that sends and never reads: once its answers fill the buffers the
// server reads no more of it (its own sends block), and after
// unreadAnswersTimeout it is closed and its session freed for the next.
// Another client is served all the while.
TEST_F(FairnessTest, AClientThatReadsNoneOfItsAnswersIsClosedWhileAnotherIsServed) {
    Serve({.maxSessions = 2, .unreadAnswersTimeout = 500ms});
    auto flooder = Client::Connect(server->port(), 4096);
    flooder.OpenSession();
    const link::HartIpEndpoint where{.host = "127.0.0.1", .port = server->port()};
    auto other = link::OpenHartIp(where, {.connectTimeout = 1000ms});

    ::fcntl(flooder.fd, F_SETFL, ::fcntl(flooder.fd, F_GETFL) | O_NONBLOCK);
    Bytes batch;
    for (std::uint16_t n = 0; n < 100; ++n) {
        const auto pdu = PollingCommand0(n);
        batch.insert(batch.end(), pdu.begin(), pdu.end());
    }
    bool closed = false;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    for (int round = 1; !closed && std::chrono::steady_clock::now() < giveUp; ++round) {
        pollfd entry{.fd = flooder.fd, .events = POLLOUT, .revents = 0};
        ::poll(&entry, 1, 100);
        if (entry.revents & (POLLERR | POLLHUP)) {
            closed = true;
        } else if (entry.revents & POLLOUT) {
            const auto sent = ::send(flooder.fd, batch.data(), batch.size(), MSG_NOSIGNAL);
            closed = sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
        }
        if (round % 10 == 0) {
            ASSERT_TRUE(other->Exchange(hart::Command0Request(0), 2000ms)) << round;
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(other->Exchange(hart::Command0Request(0), 2000ms));
    EXPECT_NO_THROW(link::OpenHartIp(where, {.connectTimeout = 1000ms}));
}

}  // namespace
}  // namespace veltra
