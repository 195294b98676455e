#include "link/hart_ip_server.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <asio.hpp>

#include "link/address.hpp"

namespace veltra::link {
namespace {

namespace ip = hart::ip;
using asio::ip::tcp;
using asio::ip::udp;

// Connections beyond the session bound that are still taken (and then closed
// after the initiate timeout), so a client that comes when every session is
// in use hears so from the refused initiate.
constexpr std::size_t kSpareConnections = 4;
// After a failed accept or receive (descriptors exhausted, say) the server
// tries again this much later instead of spinning.
constexpr std::chrono::milliseconds kRetryDelay{100};
// Attempts at a port free for both TCP and UDP when any port will do.
constexpr int kFreePortAttempts = 16;
constexpr std::size_t kReadChunk = 4096;
// Answers gathered over turns before they are written, while more requests
// of the same connection wait: one write for many of a pipelining client's
// answers, not one each.
constexpr std::size_t kWriteGather = 1024;

// A client as the server keeps it: whether it holds a session, on what terms.
struct Peer {
    bool inSession = false;
    std::chrono::milliseconds inactivity{0};
};

ip::Message Refusal(const ip::Header& request, ip::Status status) { return ip::ResponseTo(request, status, {}); }

// The answer to a request whose header was read and the rest was not: nothing
// for what is not a request (an answer to an answer could go back and forth
// between two servers).
std::optional<ip::Message> AnswerUnreadable(const ip::Header& request) {
    if (request.type != ip::MessageType::Request) return std::nullopt;
    if (request.version != ip::kVersion) {
        // In the client's own version, which it reads: it may try version 1.
        auto answer = Refusal(request, ip::Status::VersionNotSupported);
        answer.header.version = request.version;
        return answer;
    }
    if (request.id == ip::MessageId::SessionInitiate &&
        request.byteCount < ip::kHeaderSize + ip::kSessionTermsSize) {
        return Refusal(request, ip::Status::TooFewDataBytes);
    }
    return ip::Message{.header = {.type = ip::MessageType::Error,
                                  .id = request.id,
                                  .status = ip::Code(ip::Status::InvalidSelection),
                                  .sequence = request.sequence,
                                  .byteCount = ip::kHeaderSize},
                       .body = {}};
}

}  // namespace

class HartIpServer::Engine {
public:
    Engine(FrameResponder responder, const HartIpServerOptions& options)
        : responder_(std::move(responder)), options_(options) {
        Bind();
        Accept();
        ReceiveDatagram();
        thread_ = std::thread([this] { Run(); });
    }

    ~Engine() { Stop(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Stop() {
        std::call_once(stopped_, [this] {
            asio::post(io_, [this] { Shutdown(); });
            if (thread_.joinable()) thread_.join();
        });
    }

    std::uint16_t port() const { return port_; }
    std::string Name() const {
        return ToString(DeviceAddress{.kind = AddressKind::HartIp,
                                      .ip = {.host = address_.to_string(), .port = port_, .transport = IpTransport::Tcp},
                                      .path = {}});
    }

    // The answer to a message from a peer, which it may open or end a session
    // of; nothing where the device stays silent or the message is no request.
    std::optional<ip::Message> Answer(Peer& peer, const ip::Message& request) {
        const auto& header = request.header;
        if (header.type != ip::MessageType::Request) return std::nullopt;
        switch (header.id) {
            case ip::MessageId::SessionInitiate: {
                // The session stays as it is; the client hears its own terms back.
                if (peer.inSession) return ip::ResponseTo(header, ip::Status::SessionAlreadyOpen, request.body);
                if (sessions_ >= options_.maxSessions) return Refusal(header, ip::Status::AllSessionsInUse);
                auto terms = ip::ReadSessionTerms(request);
                if (terms.masterType > ip::kPrimaryMaster) return Refusal(header, ip::Status::InvalidSelection);
                const auto longest = static_cast<std::uint32_t>(std::min<std::int64_t>(
                    options_.maxInactivity.count(), std::numeric_limits<std::uint32_t>::max()));
                const auto asked = terms.inactivityCloseTimeMs;
                terms.inactivityCloseTimeMs = std::clamp<std::uint32_t>(asked, 1, longest);
                peer.inSession = true;
                peer.inactivity = std::chrono::milliseconds(terms.inactivityCloseTimeMs);
                ++sessions_;
                // A time other than the one asked for is granted with a warning.
                const auto status =
                    terms.inactivityCloseTimeMs == asked ? ip::Status::Success : ip::Status::SetToNearestValue;
                return ip::SessionInitiateResponse(header, ip::Code(status), terms);
            }
            case ip::MessageId::SessionClose:
                if (!peer.inSession) return Refusal(header, ip::Status::NoSession);
                EndSession(peer);
                return ip::ResponseTo(header, ip::kSuccess, {});
            case ip::MessageId::KeepAlive:
                if (!peer.inSession) return Refusal(header, ip::Status::NoSession);
                return ip::ResponseTo(header, ip::kSuccess, {});
            case ip::MessageId::TokenPassingPdu: {
                if (!peer.inSession) return Refusal(header, ip::Status::NoSession);
                // A device that fails or answers with something other than a
                // reply stays silent, as on the loop; the master retries.
                try {
                    const auto reply = responder_(ip::ReadPdu(request));
                    if (reply) return ip::PduResponse(header, ip::kSuccess, *reply);
                } catch (const std::exception&) {
                }
                return std::nullopt;
            }
        }
        return Refusal(header, ip::Status::InvalidSelection);
    }

    void EndSession(Peer& peer) {
        if (!peer.inSession) return;
        peer.inSession = false;
        --sessions_;
    }

    asio::io_context& io() { return io_; }
    const HartIpServerOptions& options() const { return options_; }

    class Connection;
    void Forget(Connection* connection) { connections_.erase(connection); }
    // To the back of the line of connections with requests waiting.
    void Queue(std::shared_ptr<Connection> connection);

private:
    void Bind();
    void Accept();
    void ReceiveDatagram();
    void OnDatagram(std::span<const std::uint8_t> bytes);
    void ArmUdpTimer(const udp::endpoint& sender, std::chrono::milliseconds after);
    void Shutdown();
    void Later(asio::steady_timer& timer, void (Engine::*again)());
    void MoveLineSoon();

    // A handler that fails (memory, say) must not end the thread that serves
    // every other client.
    void Run() {
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const std::exception&) {
            }
        }
    }

    struct UdpPeer {
        Peer peer;
        std::unique_ptr<asio::steady_timer> timer;
    };

    FrameResponder responder_;
    HartIpServerOptions options_;
    asio::io_context io_;
    tcp::acceptor acceptor_{io_};
    udp::socket udp_{io_};
    asio::steady_timer acceptRetry_{io_};
    asio::steady_timer receiveRetry_{io_};
    // Connections with more requests read than one turn takes, in turn. The
    // line moves one turn on its timer, which completes after the reads that
    // are ready when it comes due.
    std::deque<std::shared_ptr<Connection>> line_;
    asio::steady_timer lineTimer_{io_};
    bool lineMoving_ = false;
    // As long as the line's last turn took: the line has at most half the
    // server's time, and the server's thread is not kept busy by clients
    // that send without waiting.
    asio::steady_timer::duration lineRest_{};
    asio::ip::address address_;
    std::uint16_t port_ = 0;
    std::size_t sessions_ = 0;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections_;
    std::map<udp::endpoint, UdpPeer> udpPeers_;
    std::array<std::uint8_t, ip::kMaxMessageSize + 1> datagram_{};
    udp::endpoint sender_;
    bool stopping_ = false;
    std::once_flag stopped_;
    std::thread thread_;
};

// One TCP client. It reads, answers the messages read a turn at a time
// (kRequestsPerTurn), writes the answers once no more messages wait or
// kWriteGather bytes of them are gathered, and reads again only once every
// message read is answered and written: what it holds stays bounded whatever
// the client sends or fails to read.
class HartIpServer::Engine::Connection : public std::enable_shared_from_this<Connection> {
public:
    using Clock = asio::steady_timer::clock_type;

    Connection(Engine& engine, tcp::socket socket)
        : engine_(engine), socket_(std::move(socket)), timer_(engine.io()) {}

    void Start() {
        asio::error_code ignored;  // the system's own size serves too
        socket_.set_option(asio::socket_base::send_buffer_size(kConnectionSendBuffer), ignored);
        idleDeadline_ = Clock::now() + engine_.options().initiateTimeout;
        Watch();
        Read();
    }

    void Close() {
        if (closed_) return;
        closed_ = true;
        engine_.EndSession(peer_);
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        timer_.cancel();
        engine_.Forget(this);
    }

    // One turn: up to kRequestsPerTurn messages answered; their answers
    // written, or gathered while more messages wait.
    void Turn() {
        if (closed_) return;
        try {
            const auto rest = AnswerTurn();
            // In a session every request served starts the inactivity time again.
            if (peer_.inSession) {
                idleDeadline_ = Clock::now() + peer_.inactivity;
                Watch();
            }
            const bool gather = rest == Rest::Messages && outgoing_.size() < kWriteGather;
            if (!outgoing_.empty() && !gather) return Write(rest);
            Continue(rest);
        } catch (const std::exception&) {
            Close();
        }
    }

private:
    // What is left after a turn.
    enum class Rest {
        Nothing,   // every message read is answered: read on
        Messages,  // more read than one turn takes: into the line for another
        End,       // the session closed or the stream out of step: close once written
    };

    void Read() {
        socket_.async_read_some(asio::buffer(buffer_),
                                [self = shared_from_this()](const asio::error_code& error, std::size_t size) {
                                    self->OnRead(error, size);
                                });
    }

    void OnRead(const asio::error_code& error, std::size_t size) {
        if (closed_) return;
        if (error) return Close();
        try {
            reader_.Feed(std::span(buffer_).first(size));
        } catch (const std::exception&) {
            return Close();
        }
        Turn();
    }

    // Answers up to kRequestsPerTurn whole messages buffered.
    Rest AnswerTurn() {
        for (std::size_t taken = 0; taken < kRequestsPerTurn; ++taken) {
            auto event = reader_.Next();
            if (std::holds_alternative<hart::NeedMoreBytes>(event)) return Rest::Nothing;
            if (const auto* message = std::get_if<ip::Message>(&event)) {
                const bool wasInSession = peer_.inSession;
                if (auto answer = engine_.Answer(peer_, *message)) ip::AppendEncoded(outgoing_, *answer);
                if (wasInSession && !peer_.inSession) return Rest::End;
                continue;
            }
            const auto& fault = std::get<ip::ReadError>(event);
            if (fault.header) {
                if (auto answer = AnswerUnreadable(*fault.header)) ip::AppendEncoded(outgoing_, *answer);
            }
            if (!fault.resumable) return Rest::End;
        }
        return reader_.Buffered() >= ip::kHeaderSize ? Rest::Messages : Rest::Nothing;
    }

    void Continue(Rest rest) {
        switch (rest) {
            case Rest::Nothing:
                return Read();
            case Rest::Messages:
                return engine_.Queue(shared_from_this());
            case Rest::End:
                return Close();
        }
    }

    void Write(Rest rest) {
        writing_ = true;
        writeStarted_ = Clock::now();
        Watch();
        asio::async_write(socket_, asio::buffer(outgoing_),
                          [self = shared_from_this(), rest](const asio::error_code& error, std::size_t) {
                              if (self->closed_) return;
                              self->writing_ = false;
                              self->outgoing_.clear();
                              if (error) return self->Close();
                              self->Continue(rest);
                          });
    }

    // When the connection is closed: the initiate timeout from its start, then
    // the inactivity time from the last request served; sooner when answers
    // wait too long for the client to read them.
    Clock::time_point Deadline() const {
        if (!writing_) return idleDeadline_;
        return std::min(idleDeadline_, writeStarted_ + engine_.options().unreadAnswersTimeout);
    }

    // Keeps the timer due no later than the deadline. The deadline moves with
    // every turn; the timer is set again only when it must come sooner, or
    // when it comes and finds the deadline later.
    void Watch() {
        const auto deadline = Deadline();
        if (timerSet_ && timer_.expiry() <= deadline) return;
        timerSet_ = true;
        timer_.expires_at(deadline);
        timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
            if (error || self->closed_) return;
            if (self->timer_.expiry() > Clock::now()) return;  // set again meanwhile
            self->timerSet_ = false;
            if (Clock::now() >= self->Deadline()) return self->Close();
            self->Watch();
        });
    }

    Engine& engine_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    bool timerSet_ = false;
    Clock::time_point idleDeadline_{};
    Clock::time_point writeStarted_{};
    bool writing_ = false;
    ip::MessageReader reader_;
    std::array<std::uint8_t, kReadChunk> buffer_{};
    std::vector<std::uint8_t> outgoing_;
    Peer peer_;
    bool closed_ = false;
};

void HartIpServer::Engine::Bind() {
    asio::error_code error;
    address_ = asio::ip::make_address(options_.bindAddress, error);
    if (error) throw AddressError("the address to bind must be a numeric IPv4 or IPv6 address");
    port_ = options_.port;
    for (int attempt = 1;; ++attempt) {
        const tcp::endpoint endpoint(address_, options_.port);
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (!error) port_ = acceptor_.local_endpoint(error).port();
        if (!error) udp_.open(udp::endpoint(address_, port_).protocol(), error);
        if (!error) udp_.bind(udp::endpoint(address_, port_), error);
        if (!error) return;
        asio::error_code ignored;
        acceptor_.close(ignored);
        udp_.close(ignored);
        // A free TCP port whose UDP twin is taken: another free port may do.
        if (options_.port != 0 || error != asio::error::address_in_use || attempt == kFreePortAttempts) {
            throw LinkError("cannot listen on " + Name() + ": " + error.message());
        }
    }
}

void HartIpServer::Engine::Later(asio::steady_timer& timer, void (Engine::*again)()) {
    timer.expires_after(kRetryDelay);
    timer.async_wait([this, again](const asio::error_code& error) {
        if (!error && !stopping_) (this->*again)();
    });
}

void HartIpServer::Engine::Queue(std::shared_ptr<Connection> connection) {
    line_.push_back(std::move(connection));
    MoveLineSoon();
}

void HartIpServer::Engine::MoveLineSoon() {
    if (lineMoving_ || line_.empty()) return;
    lineMoving_ = true;
    lineTimer_.expires_after(lineRest_);
    lineTimer_.async_wait([this](const asio::error_code& error) {
        lineMoving_ = false;
        if (error || stopping_) return;
        auto next = std::move(line_.front());
        line_.pop_front();
        const auto start = asio::steady_timer::clock_type::now();
        next->Turn();  // back into the line when more of its requests wait
        lineRest_ = asio::steady_timer::clock_type::now() - start;
        MoveLineSoon();
    });
}

void HartIpServer::Engine::Accept() {
    acceptor_.async_accept([this](const asio::error_code& error, tcp::socket socket) {
        if (stopping_) return;
        if (error) return Later(acceptRetry_, &Engine::Accept);
        if (connections_.size() < options_.maxSessions + kSpareConnections) {
            try {
                auto connection = std::make_shared<Connection>(*this, std::move(socket));
                connections_.emplace(connection.get(), connection);
                connection->Start();
            } catch (const std::exception&) {
                // The socket closes with the connection that could not be made.
            }
        }
        Accept();
    });
}

void HartIpServer::Engine::ReceiveDatagram() {
    udp_.async_receive_from(asio::buffer(datagram_), sender_, [this](const asio::error_code& error, std::size_t size) {
        if (stopping_) return;
        if (error) return Later(receiveRetry_, &Engine::ReceiveDatagram);
        try {
            OnDatagram(std::span(datagram_).first(size));
        } catch (const std::exception&) {
        }
        ReceiveDatagram();
    });
}

void HartIpServer::Engine::OnDatagram(std::span<const std::uint8_t> bytes) {
    std::optional<ip::Message> answer;
    const auto known = udpPeers_.find(sender_);
    try {
        const auto message = ip::DecodeMessage(bytes);
        Peer unknown;
        Peer& peer = known != udpPeers_.end() ? known->second.peer : unknown;
        answer = Answer(peer, message);
        if (known == udpPeers_.end() && peer.inSession) {
            udpPeers_.emplace(sender_, UdpPeer{peer, std::make_unique<asio::steady_timer>(io_)});
        } else if (known != udpPeers_.end() && !peer.inSession) {
            udpPeers_.erase(known);
        }
    } catch (const hart::WireError&) {
        if (bytes.size() < ip::kHeaderSize) return;  // not even a header: whose it is cannot be told
        answer = AnswerUnreadable(ip::ReadHeader(bytes.first<ip::kHeaderSize>()));
    }
    if (const auto session = udpPeers_.find(sender_); session != udpPeers_.end()) {
        ArmUdpTimer(sender_, session->second.peer.inactivity);
    }
    if (answer) {
        asio::error_code ignored;  // a client gone is the client's loss
        udp_.send_to(asio::buffer(ip::Encode(*answer)), sender_, 0, ignored);
    }
}

void HartIpServer::Engine::ArmUdpTimer(const udp::endpoint& sender, std::chrono::milliseconds after) {
    auto& timer = *udpPeers_.at(sender).timer;
    timer.expires_after(after);
    timer.async_wait([this, sender](const asio::error_code& error) {
        if (error || stopping_) return;
        const auto session = udpPeers_.find(sender);
        if (session == udpPeers_.end()) return;
        if (session->second.timer->expiry() > asio::steady_timer::clock_type::now()) return;
        EndSession(session->second.peer);
        udpPeers_.erase(session);
    });
}

void HartIpServer::Engine::Shutdown() {
    stopping_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    udp_.close(ignored);
    acceptRetry_.cancel();
    receiveRetry_.cancel();
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& [raw, weak] : connections_) {
        if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
    for (const auto& connection : open) connection->Close();
    udpPeers_.clear();
    lineTimer_.cancel();
    line_.clear();
}

HartIpServer::HartIpServer(FrameResponder responder, const HartIpServerOptions& options)
    : engine_(std::make_unique<Engine>(std::move(responder), options)) {}

HartIpServer::~HartIpServer() = default;

std::uint16_t HartIpServer::port() const { return engine_->port(); }

std::string HartIpServer::Name() const { return engine_->Name(); }

void HartIpServer::Stop() { engine_->Stop(); }

}  // namespace veltra::link
