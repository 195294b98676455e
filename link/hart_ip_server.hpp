// A HART-IP server in front of a device's frame responder: TCP and UDP on one
// port, a bounded number of sessions, each closed after its inactivity time.
//
//   link::HartIpServer server(responder, {.port = 0});   // port 0: a free one
//   std::cout << server.port();                          // the port it got
//   ...
//   server.Stop();                                       // or let it go
//
// One thread of the server's own runs every connection; the responder is
// called on it alone, one request at a time. Connections take turns of
// kRequestsPerTurn requests, so a request that comes is answered after at
// most one turn of every other connection: a TCP connection with more
// requests read than one turn takes waits in a line, which moves one turn
// once the server has served what came meanwhile and rested as long as the
// line's last turn took (the line has at most half the server's time). A TCP
// client's next bytes are read only once its answers are written, so a
// client that reads none is held back by its own full send buffer, and
// closed when its answers stay unwritten for unreadAnswersTimeout. Requests
// carry a frame to the responder only within a session; every request is
// answered where its header can be read (its statuses are hart::ip::Status),
// and a TCP stream out of step (an impossible byte count) is answered once
// and closed. A request of another HART-IP version gets a response in that
// version with status 14, so that its client can try version 1. Datagrams
// too short for a header are dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hart/hart_ip.hpp"
#include "link/channel.hpp"

namespace veltra::link {

// The requests of one TCP connection answered before the server turns to the
// others (a UDP datagram is one request and one turn).
inline constexpr std::size_t kRequestsPerTurn = 1;
// The send buffer the server asks for each TCP connection (the system may
// double it). The answers a client leaves unread fill it and the client's own
// receive buffer; then the server reads no more of its requests. Answers are
// small: a client that reads them never comes near it.
inline constexpr int kConnectionSendBuffer = 16 * 1024;

struct HartIpServerOptions {
    // A numeric IPv4 or IPv6 address of this machine.
    std::string bindAddress = "127.0.0.1";
    // 0: a free port, the same for TCP and UDP (see port()).
    std::uint16_t port = hart::ip::kDefaultPort;
    // Sessions at a time, over TCP and UDP together.
    std::size_t maxSessions = 4;
    // The longest inactivity close time granted; a client asking more (or 0)
    // gets status 8 and the time granted in the answer to its initiate.
    std::chrono::milliseconds maxInactivity{std::chrono::minutes(10)};
    // A TCP connection that has initiated no session by then is closed.
    std::chrono::milliseconds initiateTimeout{std::chrono::seconds(10)};
    // A TCP connection whose answers could not be written for this long (its
    // client reads none of them, its send buffer is full) is closed.
    std::chrono::milliseconds unreadAnswersTimeout{std::chrono::seconds(5)};
};

class HartIpServer {
public:
    // Binds both sockets and starts serving. AddressError when the bind address
    // is not a numeric address; LinkError when it cannot be bound (the port in
    // use, an address of another machine).
    HartIpServer(FrameResponder responder, const HartIpServerOptions& options);
    // Stops.
    ~HartIpServer();
    HartIpServer(const HartIpServer&) = delete;
    HartIpServer& operator=(const HartIpServer&) = delete;

    // The port bound, for TCP and UDP.
    std::uint16_t port() const;
    // "hart-ip://127.0.0.1:5094".
    std::string Name() const;

    // Closes every connection and both sockets and waits for the server's
    // thread; from any thread but the server's own, any number of times.
    void Stop();

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace veltra::link
