/*
 * Opens one HART-IP session and carries frames over it, synchronously on the caller's thread. The
 * constructor resolves and connects over TCP, or over a connected UDP socket, and then initiates
 * the session; any failure throws LinkError. Exchange wraps each frame in a PDU request with the
 * next sequence number, sends it, and waits for the response with that sequence and id. Every wait
 * runs the channel's private io_context through RunUntil with a deadline. Once Lost or Unreachable
 * sets closed_, every later Exchange throws, and the destructor skips the session close.
 */
#include "link/hart_ip_client.hpp"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <asio.hpp>

#include "link/address.hpp"

namespace veltra::link {
namespace {

namespace ip = hart::ip;
using Clock = std::chrono::steady_clock;

// How long the destructor waits for the answer to its session close.
constexpr std::chrono::milliseconds kCloseBound{100};

// What came from the server: its header, and the message when the rest of it
// decoded too (a response that did not is still matched to its request).
struct Incoming {
    ip::Header header;
    std::optional<ip::Message> message;
};

class HartIpChannel final : public Channel {
public:
    HartIpChannel(const HartIpEndpoint& endpoint, const HartIpOptions& options)
        : transport_(endpoint.transport),
          name_(ToString(DeviceAddress{.kind = AddressKind::HartIp, .ip = endpoint, .path = {}})) {
        Connect(endpoint, Clock::now() + options.connectTimeout);
        // Clock::now() is read again here, so the initiate gets a full connectTimeout of its own
        // rather than what the connect left over.
        Initiate(options, Clock::now() + options.connectTimeout);
    }

    // The polite session close is bounded by kCloseBound, and any exception from it is swallowed,
    // because a destructor must not throw.
    ~HartIpChannel() override {
        if (!closed_) {
            try {
                const auto deadline = Clock::now() + kCloseBound;
                const auto sequence = sequence_.Next();
                Send(ip::SessionCloseRequest(sequence), deadline);
                AwaitResponse(sequence, ip::MessageId::SessionClose, deadline);
            } catch (const std::exception&) {
                // The server went first; nothing is left to close politely.
            }
        }
        // The sockets close whether or not the session close was answered.
        asio::error_code ignored;
        tcp_.close(ignored);
        udp_.close(ignored);
    }

    HartIpChannel(const HartIpChannel&) = delete;
    HartIpChannel& operator=(const HartIpChannel&) = delete;

    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
        if (closed_) throw LinkError(name_ + ": the session is closed");
        // One deadline covers the keep alive, the send and the wait. For example, with 60000 ms
        // granted, a pause of more than 30000 ms since the last send spends part of this timeout
        // on a keep alive first.
        const auto deadline = Clock::now() + timeout;
        // A pause long enough for the server to be near its inactivity close:
        // the keep alive tells whether the session is still there.
        if (serverInactivity_.count() > 0 && Clock::now() - lastSent_ > serverInactivity_ / 2) KeepAlive(deadline);

        const auto sequence = sequence_.Next();
        Send(ip::PduRequest(sequence, request), deadline);
        const auto response = AwaitResponse(sequence, ip::MessageId::TokenPassingPdu, deadline);
        if (!response) return std::nullopt;
        // A missing session cannot be cured by retrying, so it ends the channel with LinkError
        // instead of returning nothing.
        if (response->header.status == ip::Code(ip::Status::NoSession)) {
            Lost("the server has no session for this client");
        }
        // Error and Nak answers, other statuses and undecodable bodies all come back as nothing,
        // which the master treats like silence.
        if (!response->message || response->header.type != ip::MessageType::Response ||
            response->header.status != ip::kSuccess) {
            return std::nullopt;
        }
        try {
            return ip::ReadPdu(*response->message);
        } catch (const hart::WireError&) {
            return std::nullopt;
        }
    }

    std::string Name() const override { return name_; }

private:
    // closed_ is set before the throw, so the channel refuses every later Exchange and its
    // destructor sends no session close.
    [[noreturn]] void Lost(const std::string& why) {
        closed_ = true;
        throw LinkError(name_ + ": " + why);
    }

    [[noreturn]] void Lost(const asio::error_code& error) {
        Lost(error == asio::error::eof ? std::string("the server closed the connection") : error.message());
    }

    // Runs the io_context until the operation just started has called its
    // handler, cancelling it at the deadline (the handler then sees
    // operation_aborted, which nothing else here causes).
    void RunUntil(Clock::time_point deadline, const bool& done) {
        // run_until leaves the context stopped once it runs out of work, so it has to be restarted
        // before each operation.
        io_.restart();
        io_.run_until(deadline);
        if (done) return;
        asio::error_code ignored;
        // Cancelling everything, and not just the pending operation, is harmless because only one
        // operation is ever pending.
        resolver_.cancel();
        udpResolver_.cancel();
        tcp_.cancel(ignored);
        udp_.cancel(ignored);
        io_.restart();
        // The handlers capture the caller's locals by reference, so the aborted handler must run
        // before RunUntil returns and those locals go away.
        io_.run();
    }

    void Connect(const HartIpEndpoint& endpoint, Clock::time_point deadline) {
        bool done = false;
        asio::error_code error;
        // The resolver takes the port as a service string.
        const std::string port = std::to_string(endpoint.port);
        if (transport_ == IpTransport::Tcp) {
            asio::ip::tcp::resolver::results_type endpoints;
            resolver_.async_resolve(endpoint.host, port, [&](const asio::error_code& e, auto results) {
                error = e;
                endpoints = std::move(results);
                done = true;
            });
            RunUntil(deadline, done);
            if (error) Unreachable(error);
            // done is reset because RunUntil tells completion by it alone.
            done = false;
            asio::async_connect(tcp_, endpoints, [&](const asio::error_code& e, const auto&) {
                error = e;
                done = true;
            });
            RunUntil(deadline, done);
            if (error) Unreachable(error);
            // Turning off Nagle's delay lets each small request leave at once instead of waiting
            // to be coalesced.
            tcp_.set_option(asio::ip::tcp::no_delay(true), error);
        } else {
            asio::ip::udp::resolver::results_type endpoints;
            udpResolver_.async_resolve(endpoint.host, port, [&](const asio::error_code& e, auto results) {
                error = e;
                endpoints = std::move(results);
                done = true;
            });
            RunUntil(deadline, done);
            if (error) Unreachable(error);
            // A connected datagram socket takes datagrams from the server alone,
            // and hears of a port nobody listens on.
            for (const auto& entry : endpoints) {
                // Each resolved entry is tried in turn on a freshly opened socket, since entries
                // may differ in protocol family. If every entry fails, the last entry's error is
                // reported.
                udp_.close(error);
                udp_.open(entry.endpoint().protocol(), error);
                if (!error) udp_.connect(entry.endpoint(), error);
                if (!error) break;
            }
            if (error) Unreachable(error);
        }
    }

    // operation_aborted only comes from RunUntil's cancel at the deadline, which is why it reads
    // as a timeout.
    [[noreturn]] void Unreachable(const asio::error_code& error) {
        closed_ = true;
        throw LinkError("cannot reach " + name_ + ": " +
                        (error == asio::error::operation_aborted ? std::string("timed out") : error.message()));
    }

    void Initiate(const HartIpOptions& options, Clock::time_point deadline) {
        const auto sequence = sequence_.Next();
        Send(ip::SessionInitiateRequest(sequence, {.masterType = ip::kPrimaryMaster,
                                                   .inactivityCloseTimeMs = options.inactivityCloseTimeMs}),
             deadline);
        const auto response = AwaitResponse(sequence, ip::MessageId::SessionInitiate, deadline);
        // Silence until the deadline means no session, so the constructor throws.
        if (!response) Lost("no answer to the session initiate");
        // Status 8: the server granted another inactivity time than the one
        // asked for; the body has it, and the session is open.
        const auto status = response->header.status;
        const bool granted = status == ip::kSuccess || status == ip::Code(ip::Status::SetToNearestValue);
        if (response->header.type != ip::MessageType::Response || !granted || !response->message) {
            Lost("the server refused the session (" + ip::DescribeStatus(status) + ")");
        }
        try {
            // A zero here turns off the keep alive check in Exchange.
            serverInactivity_ = std::chrono::milliseconds(ip::ReadSessionTerms(*response->message).inactivityCloseTimeMs);
        } catch (const hart::WireError& error) {
            Lost(std::string("unreadable session terms: ") + error.what());
        }
    }

    // Silence is tolerated here and the exchange goes on. Only an answer with a status other than
    // success ends the channel.
    void KeepAlive(Clock::time_point deadline) {
        const auto sequence = sequence_.Next();
        Send(ip::KeepAliveRequest(sequence), deadline);
        const auto response = AwaitResponse(sequence, ip::MessageId::KeepAlive, deadline);
        if (response && response->header.status != ip::kSuccess) {
            Lost("the server closed the session (" + ip::DescribeStatus(response->header.status) + ")");
        }
    }

    // TCP writes run against the deadline. The UDP send is a single blocking call on the connected
    // socket.
    void Send(const ip::Message& message, Clock::time_point deadline) {
        const auto bytes = ip::Encode(message);
        asio::error_code error;
        if (transport_ == IpTransport::Tcp) {
            bool done = false;
            asio::async_write(tcp_, asio::buffer(bytes), [&](const asio::error_code& e, std::size_t) {
                error = e;
                done = true;
            });
            RunUntil(deadline, done);
            if (error == asio::error::operation_aborted) Lost("the server takes no more bytes");
        } else {
            udp_.send(asio::buffer(bytes), 0, error);
        }
        if (error) Lost(error);
        // Only a send that succeeded counts toward the keep alive pause.
        lastSent_ = Clock::now();
    }

    // The response to the request with this sequence number and id; nothing at
    // the deadline. Everything else that comes is passed over.
    std::optional<Incoming> AwaitResponse(std::uint16_t sequence, ip::MessageId id, Clock::time_point deadline) {
        // Server requests and answers with another sequence number or id are skipped. For example,
        // a late answer to sequence 5 that arrives while the channel waits for 6 is dropped.
        while (auto incoming = Receive(deadline)) {
            const auto& header = incoming->header;
            const bool answer = header.type == ip::MessageType::Response || header.type == ip::MessageType::Error ||
                                header.type == ip::MessageType::Nak;
            if (answer && header.sequence == sequence && header.id == id) return incoming;
        }
        return std::nullopt;
    }

    std::optional<Incoming> Receive(Clock::time_point deadline) {
        return transport_ == IpTransport::Tcp ? ReceiveStream(deadline) : ReceiveDatagram(deadline);
    }

    // Messages already buffered in reader_ are returned before any more bytes are read.
    std::optional<Incoming> ReceiveStream(Clock::time_point deadline) {
        for (;;) {
            auto event = reader_.Next();
            if (auto* message = std::get_if<ip::Message>(&event)) {
                const auto header = message->header;
                return Incoming{header, std::move(*message)};
            }
            if (const auto* fault = std::get_if<ip::ReadError>(&event)) {
                // A fault with no header, or one the reader cannot resume after, leaves message
                // boundaries unknown, so the stream cannot be used any more.
                if (!fault->resumable || !fault->header) {
                    Lost(std::string("the server's stream is out of step: ") + fault->error.what());
                }
                // Returning the header alone lets AwaitResponse still match this answer and end
                // the wait.
                return Incoming{*fault->header, std::nullopt};
            }
            bool done = false;
            asio::error_code error;
            std::size_t size = 0;
            tcp_.async_read_some(asio::buffer(buffer_), [&](const asio::error_code& e, std::size_t n) {
                error = e;
                size = n;
                done = true;
            });
            RunUntil(deadline, done);
            // At the deadline, any partial message stays in reader_ for the next receive.
            if (error == asio::error::operation_aborted) return std::nullopt;
            if (error) Lost(error);
            reader_.Feed(std::span(buffer_).first(size));
        }
    }

    std::optional<Incoming> ReceiveDatagram(Clock::time_point deadline) {
        for (;;) {
            bool done = false;
            asio::error_code error;
            std::size_t size = 0;
            udp_.async_receive(asio::buffer(buffer_), [&](const asio::error_code& e, std::size_t n) {
                error = e;
                size = n;
                done = true;
            });
            RunUntil(deadline, done);
            if (error == asio::error::operation_aborted) return std::nullopt;
            // On a connected datagram socket, a refused send from earlier surfaces as this error.
            if (error == asio::error::connection_refused) Lost("nothing listens there");
            if (error) Lost(error);
            const auto bytes = std::span(buffer_).first(size);
            try {
                auto message = ip::DecodeMessage(bytes);
                const auto header = message.header;
                return Incoming{header, std::move(message)};
            } catch (const hart::WireError&) {
                // A datagram at least as long as a header still yields its header, so an
                // unreadable answer can end the wait.
                if (size >= ip::kHeaderSize) return Incoming{ip::ReadHeader(bytes.first<ip::kHeaderSize>()), std::nullopt};
                // Too short to tell whose it is: dropped.
            }
        }
    }

    // Members are destroyed in reverse order, so io_ outlives the resolvers and sockets built on
    // it.
    asio::io_context io_;
    asio::ip::tcp::resolver resolver_{io_};
    asio::ip::udp::resolver udpResolver_{io_};
    asio::ip::tcp::socket tcp_{io_};
    asio::ip::udp::socket udp_{io_};
    IpTransport transport_;
    std::string name_;
    ip::MessageReader reader_;
    // One more byte than the largest message: a longer datagram shows as one.
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(ip::kMaxMessageSize + 1);
    // Each request takes a fresh number from here, and answers are matched to it.
    ip::SequenceCounter sequence_;
    // Stays zero until the initiate reads the server's granted time.
    std::chrono::milliseconds serverInactivity_{0};
    Clock::time_point lastSent_ = Clock::now();
    bool closed_ = false;
};

}  // namespace

// When the constructor throws LinkError, no channel is returned.
std::unique_ptr<Channel> OpenHartIp(const HartIpEndpoint& endpoint, const HartIpOptions& options) {
    return std::make_unique<HartIpChannel>(endpoint, options);
}

}  // namespace veltra::link
