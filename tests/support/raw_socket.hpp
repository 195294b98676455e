// A socket of the test's own over loopback, for bytes our client would never
// send and for a peer that answers with bytes written out by hand.
//
//   auto raw = RawSocket::Connected(SOCK_STREAM, port);   // a client
//   auto peer = RawSocket::Listening(SOCK_DGRAM);         // a server: peer.Port()
//   ScriptedPeer script(SOCK_STREAM, {answer1, answer2}); // a server on a thread
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "hart/hart_ip.hpp"

namespace veltra::test_support {

class RawSocket {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::chrono::milliseconds kWait{1000};

    explicit RawSocket(int fd) : fd_(fd) {}
    RawSocket(RawSocket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), closed_(other.closed_), sender_(other.sender_) {}
    RawSocket& operator=(RawSocket&&) = delete;
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }

    static RawSocket Connected(int type, std::uint16_t port) {
        RawSocket socket(::socket(AF_INET, type, 0));
        const auto address = Loopback(port);
        if (::connect(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed");
        }
        return socket;
    }

    // On a free loopback port: a TCP socket listening, or a UDP socket bound
    // (it answers whoever sent the last datagram).
    static RawSocket Listening(int type = SOCK_STREAM) {
        RawSocket socket(::socket(AF_INET, type, 0));
        const auto address = Loopback(0);
        if (::bind(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            (type == SOCK_STREAM && ::listen(socket.fd_, 1) != 0)) {
            throw std::runtime_error("listen failed");
        }
        return socket;
    }

    std::uint16_t Port() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }

    std::optional<RawSocket> Accept(std::chrono::milliseconds wait) {
        if (!Readable(wait)) return std::nullopt;
        return RawSocket(::accept(fd_, nullptr, nullptr));
    }

    // False when the peer would not take them all.
    bool Send(const Bytes& bytes) {
        const auto* to = sender_ ? reinterpret_cast<const sockaddr*>(&*sender_) : nullptr;
        const socklen_t size = sender_ ? sizeof *sender_ : 0;
        return ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, to, size) ==
               static_cast<ssize_t>(bytes.size());
    }

    // One message: over TCP its header, then as many bytes as it counts; over
    // UDP one datagram. Fewer bytes when the peer closes or |wait| passes.
    Bytes ReceiveMessage(std::chrono::milliseconds wait = kWait) {
        if (Type() == SOCK_DGRAM) return Receive(hart::ip::kMaxMessageSize + 1, wait);
        auto bytes = Receive(hart::ip::kHeaderSize, wait);
        if (bytes.size() < hart::ip::kHeaderSize) return bytes;
        const std::size_t count = bytes[6] << 8 | bytes[7];
        if (count > hart::ip::kHeaderSize) {
            const auto body = Receive(count - hart::ip::kHeaderSize, wait);
            bytes.insert(bytes.end(), body.begin(), body.end());
        }
        return bytes;
    }

    // TCP: up to |count| bytes, fewer when the peer closes or |wait| passes.
    // UDP: one datagram, or nothing.
    Bytes Receive(std::size_t count, std::chrono::milliseconds wait = kWait) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (bytes.size() < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(left)) break;
            Bytes chunk(count - bytes.size());
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const auto got = ::recvfrom(fd_, chunk.data(), chunk.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0) {
                closed_ = true;
                break;
            }
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            if (Type() == SOCK_DGRAM) {
                if (!Connected()) sender_ = from;
                break;
            }
        }
        return bytes;
    }

    // The peer closed (or reset) the connection within |wait|.
    bool PeerClosed(std::chrono::milliseconds wait = kWait) {
        Receive(1, wait);
        return closed_;
    }

private:
    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    bool Readable(std::chrono::milliseconds wait) const {
        pollfd entry{.fd = fd_, .events = POLLIN, .revents = 0};
        return ::poll(&entry, 1, static_cast<int>(wait.count())) == 1;
    }

    bool Connected() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        return ::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    }

    int Type() const {
        int type = 0;
        socklen_t size = sizeof type;
        ::getsockopt(fd_, SOL_SOCKET, SO_TYPE, &type, &size);
        return type;
    }

    int fd_;
    bool closed_ = false;
    std::optional<sockaddr_in> sender_;  // a bound UDP socket's last sender
};

// A HART-IP server on a thread of its own that answers the n-th message it
// hears with the n-th answer of its script, as it is, and keeps every message
// heard (those after the script too, until the client goes or falls silent).
// Over TCP it takes one connection.
class ScriptedPeer {
public:
    using Bytes = RawSocket::Bytes;

    // |firstWait|: for the client to come (a process starting).
    ScriptedPeer(int type, std::vector<Bytes> answers,
                 std::chrono::milliseconds firstWait = std::chrono::seconds(20))
        : listener_(RawSocket::Listening(type)), type_(type) {
        thread_ = std::thread([this, answers = std::move(answers), firstWait] { Serve(answers, firstWait); });
    }
    ~ScriptedPeer() { Join(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t Port() const { return port_; }

    // What the client sent, once it is done.
    const std::vector<Bytes>& Heard() {
        Join();
        return heard_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    void Serve(const std::vector<Bytes>& answers, std::chrono::milliseconds firstWait) {
        std::optional<RawSocket> accepted = type_ == SOCK_STREAM ? listener_.Accept(firstWait) : std::nullopt;
        if (type_ == SOCK_STREAM && !accepted) return;
        RawSocket& peer = accepted ? *accepted : listener_;
        auto wait = firstWait;
        for (std::size_t next = 0;; ++next) {
            auto message = peer.ReceiveMessage(next < answers.size() ? wait : std::chrono::milliseconds(300));
            if (message.empty()) return;
            heard_.push_back(std::move(message));
            if (next < answers.size()) peer.Send(answers[next]);
            wait = RawSocket::kWait;
        }
    }

    RawSocket listener_;
    int type_;
    std::uint16_t port_ = listener_.Port();
    std::vector<Bytes> heard_;
    std::thread thread_;
};

}  // namespace veltra::test_support
