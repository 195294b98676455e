// cpp-httplib reads and answers the requests; the connections are ours. Left
// to itself httplib 0.11.4 gives a connection a worker for as long as it stays
// open and times each read alone, so fifty connections left open, or one
// client sending a byte a second, would hold every worker. Here a worker takes
// a connection only while a request is there to read, and reads it within one
// deadline; connections waiting for their next request wait in one poll.
#include "tools/ddhost/web/server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "device_service/refusal.hpp"
#include "device_service/texts.hpp"
#include "tools/ddhost/web/assets.hpp"

namespace veltra::ddhost::web {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";
// A request's line and headers together; httplib refuses a line over 8 KiB
// (400/414) but only once it has read all of it, and counts no headers.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kRequestsPerConnection = 100;
// Connections waiting for a next request; beyond them the longest waiting goes.
constexpr std::size_t kMaxIdleConnections = 256;
// nlohmann's parser is iterative, but writing a document out again is not.
constexpr int kMaxJsonDepth = 64;
// How long, and how much, a connection refused is read before it is closed.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kMaxLinger = 1024 * 1024;
constexpr auto kLingerGap = std::chrono::milliseconds(50);
constexpr int kBacklog = 128;
// An answer is sent once gathered, or in pieces of this size.
constexpr std::size_t kGathered = 16 * 1024;
// How often a wait looks whether the server stops.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Compares every byte whatever the first difference, so that the time taken
// tells nothing of how much of a guess was right.
bool SameSecret(std::string_view given, std::string_view secret) {
    if (given.size() != secret.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < secret.size(); ++i) {
        difference = static_cast<unsigned char>(difference | (given[i] ^ secret[i]));
    }
    return difference == 0;
}

// The address in its family, for comparing addresses as numbers.
struct NumericAddress {
    int family = AF_UNSPEC;
    std::array<unsigned char, 16> bytes{};
    bool operator==(const NumericAddress&) const = default;
};

std::optional<NumericAddress> ParseNumeric(const std::string& text) {
    if (text.find('\0') != std::string::npos) return std::nullopt;  // inet_pton would stop there
    NumericAddress address;
    if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) {
        address.family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1) {
        address.family = AF_INET6;
    } else {
        return std::nullopt;
    }
    return address;
}

bool Unspecified(const NumericAddress& address) {
    return std::all_of(address.bytes.begin(), address.bytes.end(), [](unsigned char b) { return b == 0; });
}

std::string Dump(const Json& body) { return body.dump(-1, ' ', false, Json::error_handler_t::replace); }

void Answer(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(Dump(body), std::string(kJsonType));
}

Json Error(std::string_view text) { return {{"error", text}}; }

// The connection ends after this answer: what the client sent after the
// request's head may be unread.
void CloseAfter(httplib::Response& response) { response.set_header("Connection", "close"); }

// Whether the request says it carries a body, and what is wrong with how: a
// request without Content-Length or Transfer-Encoding has none.
struct BodyFraming {
    bool present = false;
    std::optional<std::uint64_t> length;
    int refusal = 0;  // a status, 0: none
    std::string_view why;
};

BodyFraming FramingOf(const httplib::Request& request) {
    BodyFraming framing;
    const bool hasLength = request.has_header("Content-Length");
    const bool hasEncoding = request.has_header("Transfer-Encoding");
    if (request.get_header_value_count("Content-Length") > 1 ||
        request.get_header_value_count("Transfer-Encoding") > 1 || (hasLength && hasEncoding)) {
        return {true, {}, 400, "the body's length is given twice"};
    }
    if (hasEncoding) {
        if (!EqualsIgnoringCase(request.get_header_value("Transfer-Encoding"), "chunked")) {
            return {true, {}, 501, "a body is sent whole or chunked, no other way"};
        }
        framing.present = true;
    } else if (hasLength) {
        const std::string text = request.get_header_value("Content-Length");
        std::uint64_t length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            return {true, {}, 400, "Content-Length is no number"};
        }
        framing.present = length > 0;
        framing.length = length;
    }
    if (framing.present && request.has_header("Content-Encoding") &&
        !EqualsIgnoringCase(request.get_header_value("Content-Encoding"), "identity")) {
        return {true, {}, 415, "a body is sent uncompressed"};
    }
    return framing;
}

bool IsJsonType(const std::string& contentType) {
    const std::string type = Lower(contentType.substr(0, contentType.find(';')));
    return type.substr(0, type.find_last_not_of(" \t") + 1) == "application/json";
}

std::optional<Json> ParseBody(std::string_view text) {
    int deepest = 0;
    Json body = Json::parse(
        text,
        [&deepest](int depth, Json::parse_event_t, Json&) {
            deepest = std::max(deepest, depth);
            return depth <= kMaxJsonDepth;
        },
        false);
    if (body.is_discarded() || deepest > kMaxJsonDepth) return std::nullopt;
    return body;
}

std::string RegexOf(std::string_view path) {
    std::string pattern;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// One client's connection as httplib reads and writes it. Reads are buffered
// and bounded: a request's head and body within one deadline from its first
// byte, its head to kMaxHead; an answer is written within the write timeout.
// It notes when the connection must end after the answer: a read failed, or
// the answer says "Connection: close".
class Connection final : public httplib::Stream {
public:
    Connection(int fd, const ServerOptions& options, const std::atomic<bool>& stopping)
        : fd_(fd), options_(options), stopping_(stopping) {
        // Each answer goes out whole at once: nothing to gain from waiting.
        const int yes = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    // The answer is all sent; after a refusal the client may still be
    // sending what was not read, and closing with bytes unread would reset
    // the connection before the client read its answer: they are read first,
    // for a while.
    ~Connection() override {
        if (!outgoing_.empty()) Flush();
        ::shutdown(fd_, SHUT_WR);
        if (closing_) Drain();
        ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::size_t RequestsLeft() const { return requestsLeft_; }
    bool Closing() const { return closing_; }

    // Bytes of a next request are here, read already or waiting on the socket.
    bool InputWaiting() const {
        pollfd entry{.fd = fd_, .events = POLLIN, .revents = 0};
        return begin_ != end_ || ::poll(&entry, 1, 0) > 0;
    }

    void BeginRequest() {
        --requestsLeft_;
        readDeadline_ = Clock::now() + options_.readTimeout;
        writeDeadline_.reset();
        headBytes_ = 0;
        headEnded_ = false;
        lastBytes_ = 0;
        answerHead_.clear();
        sniffing_ = true;
    }

    bool is_readable() const override { return begin_ != end_ || WaitFor(POLLIN, readDeadline_); }
    bool is_writable() const override {
        return WaitFor(POLLOUT, writeDeadline_.value_or(Clock::now() + options_.writeTimeout));
    }

    ssize_t read(char* to, size_t size) override {
        if (!outgoing_.empty() && !Flush()) return -1;  // "100 Continue"
        if (begin_ == end_) {
            if (!headEnded_ && headBytes_ >= kMaxHead) return EndOfHead();
            if (!Fill()) return closing_ ? -1 : 0;
        }
        std::size_t count = std::min(size, end_ - begin_);
        if (!headEnded_) {
            count = std::min(count, kMaxHead - headBytes_);
            if (count == 0) return EndOfHead();
            // The head ends with an empty line: "\n\r\n".
            for (std::size_t i = 0; i < count; ++i) {
                lastBytes_ = (lastBytes_ << 8 | static_cast<unsigned char>(buffer_[begin_ + i])) & 0xFFFFFF;
                if (lastBytes_ == 0x0A0D0A) headEnded_ = true;
            }
            headBytes_ += count;
        }
        std::memcpy(to, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    // httplib writes an answer in many pieces (a header a call): they are
    // gathered and sent at once, before the next read and after the answer;
    // a large piece (a body) goes out as it is, after what was gathered.
    ssize_t write(const char* from, size_t size) override {
        if (!writeDeadline_) writeDeadline_ = Clock::now() + options_.writeTimeout;
        if (sniffing_) Sniff(std::string_view(from, size));
        if (outgoing_.size() + size < kGathered) {
            outgoing_.append(from, size);
        } else if (!Flush() || !Send(from, size)) {
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    bool Flush() {
        const bool sent = Send(outgoing_.data(), outgoing_.size());
        outgoing_.clear();
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        NameOf(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { NameOf(::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // The head is as long as it may be: httplib sees its end and answers
    // 400 or 414, and the connection ends.
    ssize_t EndOfHead() {
        closing_ = true;
        return 0;
    }

    bool Fill() {
        for (;;) {
            if (!WaitFor(POLLIN, readDeadline_)) {
                closing_ = true;
                return false;
            }
            const ssize_t count = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (count > 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(count);
                return true;
            }
            if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            closing_ = count < 0;
            return false;
        }
    }

    // While the client goes on sending, with gaps under kLingerGap; one that
    // sent everything is not waited for.
    bool Send(const char* from, std::size_t size) {
        std::size_t sent = 0;
        while (sent < size) {
            const ssize_t count = ::send(fd_, from + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                sent += static_cast<std::size_t>(count);
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                       WaitFor(POLLOUT, *writeDeadline_)) {
                continue;
            } else {
                closing_ = true;
                return false;
            }
        }
        return true;
    }

    void Drain() {
        const auto end = Clock::now() + kLinger;
        int gap = 0;
        for (std::size_t drained = 0; drained < kMaxLinger && !stopping_ && Clock::now() < end;) {
            pollfd entry{.fd = fd_, .events = POLLIN, .revents = 0};
            if (::poll(&entry, 1, gap) <= 0) return;
            const ssize_t count = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return;
            if (count > 0) drained += static_cast<std::size_t>(count);
            gap = static_cast<int>(kLingerGap.count());
        }
    }

    bool WaitFor(short events, Clock::time_point deadline) const {
        for (;;) {
            if (stopping_) return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd entry{.fd = fd_, .events = events, .revents = 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kStopCheck).count()));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    // Reads the answer's head as it goes out, past any interim 1xx answer.
    void Sniff(std::string_view bytes) {
        answerHead_.append(bytes.substr(0, 8 * 1024 - std::min<std::size_t>(answerHead_.size(), 8 * 1024)));
        for (;;) {
            const std::size_t end = answerHead_.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (answerHead_.size() >= 8 * 1024) sniffing_ = false;
                return;
            }
            const std::string head = Lower(std::string_view(answerHead_).substr(0, end + 2));
            if (head.starts_with("http/1.1 1")) {
                answerHead_.erase(0, end + 4);
                continue;
            }
            if (head.find("\r\nconnection: close\r\n") != std::string::npos) closing_ = true;
            sniffing_ = false;
            return;
        }
    }

    template <typename Lookup>
    void NameOf(Lookup lookup, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        std::array<char, NI_MAXHOST> host{};
        std::array<char, NI_MAXSERV> service{};
        if (lookup(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            ::getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host.data(), host.size(),
                          service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
            return;
        }
        ip = host.data();
        std::from_chars(service.data(), service.data() + std::strlen(service.data()), port);
    }

    int fd_;
    const ServerOptions& options_;
    const std::atomic<bool>& stopping_;
    std::size_t requestsLeft_ = kRequestsPerConnection;
    bool closing_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    Clock::time_point readDeadline_{};
    std::optional<Clock::time_point> writeDeadline_;
    std::size_t headBytes_ = 0;
    bool headEnded_ = false;
    std::uint32_t lastBytes_ = 0;
    std::string outgoing_;
    std::string answerHead_;
    bool sniffing_ = false;
};

// The accept loop's queue: the server's workers, which idle connections go
// back to as well. Serve shuts them down once the idle connections are let go.
class SharedQueue final : public httplib::TaskQueue {
public:
    explicit SharedQueue(httplib::ThreadPool& workers) : workers_(workers) {}
    void enqueue(std::function<void()> task) override { workers_.enqueue(std::move(task)); }
    void shutdown() override {}

private:
    httplib::ThreadPool& workers_;
};

}  // namespace

std::string NewToken() {
    std::array<unsigned char, 32> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw std::runtime_error("no random bytes for the web console's token");
        got += static_cast<std::size_t>(count);
    }
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 0x0F];
    }
    return token;
}

struct WebServer::Impl {
    // httplib's server with our connections (process_and_close_socket) and a
    // way to close its listening socket whether or not it listens yet.
    class Door final : public httplib::Server {
    public:
        explicit Door(Impl& impl) : impl_(impl) {}
        ~Door() override { CloseListener(); }
        Door(const Door&) = delete;
        Door& operator=(const Door&) = delete;

        bool Exchange(httplib::Stream& stream, bool last, bool& closedByClient) {
            return process_request(stream, last, closedByClient,
                                   // Ranges are not served: every answer whole.
                                   [](httplib::Request& request) { request.ranges.clear(); });
        }

        // httplib listens with a backlog of 5: a browser opening its
        // connections at once, on a busy machine, would see some wait a second
        // for the SYN to be sent again. listen() again sets the backlog.
        void DeepenBacklog() { ::listen(svr_sock_, kBacklog); }

        void CloseListener() {
            const socket_t listener = svr_sock_.exchange(INVALID_SOCKET);
            if (listener == INVALID_SOCKET) return;
            ::shutdown(listener, SHUT_RDWR);
            ::close(listener);
        }

    private:
        bool process_and_close_socket(socket_t fd) override {
            impl_.Take(std::make_shared<Connection>(fd, impl_.options, impl_.stopping));
            return true;
        }

        Impl& impl_;
    };

    struct Idle {
        std::shared_ptr<Connection> connection;
        Clock::time_point deadline;
    };

    Impl(Console& console_, ServerOptions options_)
        : console(console_), options(std::move(options_)), wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (options.token.empty()) throw std::invalid_argument("the web console needs a token");
        if (wake < 0) throw std::runtime_error(std::string("no event descriptor: ") + std::strerror(errno));
        Configure();
    }
    ~Impl() { ::close(wake); }

    void Configure();
    httplib::Server::HandlerResponse Screen(const httplib::Request& request,
                                            httplib::Response& response) const;
    bool HostAllowed(std::string_view host) const;
    bool Authorised(const httplib::Request& request) const;
    ApiRequest CallOf(const httplib::Request& request) const;
    void AnswerGet(const Route& route, const httplib::Request& request, httplib::Response& response);
    void AnswerPost(const Route& route, const httplib::Request& request, httplib::Response& response,
                    const httplib::ContentReader& reader);

    void Take(std::shared_ptr<Connection> connection);
    void Park(std::shared_ptr<Connection> connection);
    void WatchIdle();
    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    }

    Console& console;
    const ServerOptions options;
    std::atomic<bool> stopping{false};
    std::optional<NumericAddress> bound;
    std::uint16_t port = 0;
    int wake;
    std::optional<httplib::ThreadPool> workers;  // while Serve runs
    std::mutex idleMutex;
    std::vector<Idle> idle;  // in the order they came: only appended, but by WatchIdle
    Door door{*this};
};

void WebServer::Impl::Configure() {
    // httplib's default adds SO_REUSEPORT, with which a second server (ours
    // or another program's) could bind the same port and take half the calls.
    door.set_socket_options([](socket_t fd) {
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    door.set_default_headers({{"Content-Security-Policy", std::string(kContentSecurityPolicy)},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Frame-Options", "DENY"}});
    // What the answers' Keep-Alive header says; the connections are ours.
    door.set_keep_alive_max_count(kRequestsPerConnection);
    door.set_keep_alive_timeout(options.readTimeout.count());
    door.set_read_timeout(options.readTimeout);
    door.set_write_timeout(options.writeTimeout);
    door.set_payload_max_length(options.maxBody);
    door.new_task_queue = [this] { return new SharedQueue(*workers); };
    door.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return Screen(request, response);
    });
    // A client waiting for "100 Continue" before it sends its body hears a
    // refusal instead, and sends nothing.
    door.set_expect_100_continue_handler([this](const httplib::Request& request,
                                                httplib::Response& response) {
        return Screen(request, response) == httplib::Server::HandlerResponse::Handled ? response.status : 100;
    });
    for (const Route& route : Routes()) {
        const std::string pattern = RegexOf(route.path);
        if (route.method == "GET") {
            door.Get(pattern, [this, &route](const httplib::Request& request, httplib::Response& response) {
                AnswerGet(route, request, response);
            });
        } else {
            door.Post(pattern, [this, &route](const httplib::Request& request, httplib::Response& response,
                                              const httplib::ContentReader& reader) {
                AnswerPost(route, request, response, reader);
            });
        }
    }
    for (const Asset& asset : PageAssets()) {
        door.Get(RegexOf(asset.path), [&asset](const httplib::Request&, httplib::Response& response) {
            response.set_header("Cache-Control", "no-cache");
            response.set_content(asset.bytes.data(), asset.bytes.size(), std::string(asset.type));
        });
    }
    // What httplib answers itself (no handler, a request it cannot read)
    // comes without a body: one is written here.
    door.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const bool found = response.status == 404;
            if (!found) CloseAfter(response);
            const std::string_view text = found ? "not found" : "the request could not be read";
            if (request.path.starts_with("/api/")) {
                Answer(response, response.status, Error(text));
            } else {
                response.set_content(std::string(text) + "\n", "text/plain; charset=utf-8");
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    door.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        CloseAfter(response);
        Answer(response, 500, Error("the server failed to answer"));
    });
}

// Who calls and how, before anything of a body is read or handed on.
httplib::Server::HandlerResponse WebServer::Impl::Screen(const httplib::Request& request,
                                                         httplib::Response& response) const {
    const BodyFraming framing = FramingOf(request);
    const auto refuse = [&](int status, std::string_view why) {
        Answer(response, status, Error(why));
        if (framing.present) CloseAfter(response);
        return httplib::Server::HandlerResponse::Handled;
    };
    if (request.get_header_value_count("Host") != 1 || !HostAllowed(request.get_header_value("Host"))) {
        return refuse(421, "the Host header does not name this server");
    }
    const bool api = request.path.starts_with("/api/");
    const bool post = request.method == "POST";
    if (request.method != "GET" && !post && !(request.method == "HEAD" && !api)) {
        response.set_header("Allow", api ? "GET, POST" : "GET, HEAD");
        return refuse(405, "no such method here");
    }
    if (post && request.has_header("Origin") &&
        (request.get_header_value_count("Origin") != 1 ||
         !request.get_header_value("Origin").starts_with("http://") ||
         !HostAllowed(std::string_view(request.get_header_value("Origin")).substr(7)))) {
        return refuse(403, "a write from another origin");
    }
    if (framing.refusal != 0) return refuse(framing.refusal, framing.why);
    if (!post && framing.present) return refuse(400, "a GET carries no body");
    if (!api) {
        if (post) return refuse(404, "no such call");
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (!Authorised(request)) {
        response.set_header("WWW-Authenticate", "Bearer");
        return refuse(401, "no token or a wrong one");
    }
    if (FindRoute(request.method, request.path) == nullptr) return refuse(404, "no such call");
    if (framing.length && *framing.length > options.maxBody) return refuse(413, "the body is too large");
    if (framing.present && !IsJsonType(request.get_header_value("Content-Type"))) {
        return refuse(415, "a body is JSON (Content-Type: application/json)");
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

// "127.0.0.1:PORT", "localhost:PORT", "[::1]:PORT" or the bound address with
// the port: a name that resolves here by a stranger's DNS is refused.
bool WebServer::Impl::HostAllowed(std::string_view host) const {
    const std::string text = Lower(host);
    std::string name;
    std::string_view rest;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return false;
        name = text.substr(1, close - 1);
        rest = std::string_view(text).substr(close + 1);
        if (name.find(':') == std::string::npos) return false;  // brackets hold IPv6 only
    } else {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        name = text.substr(0, colon);
        rest = std::string_view(text).substr(colon);
    }
    if (rest != ":" + std::to_string(port)) return false;
    if (name == "localhost") return true;
    const auto address = ParseNumeric(name);
    if (!address) return false;
    if (address == ParseNumeric("127.0.0.1") || address == ParseNumeric("::1")) return true;
    return address == bound;
}

bool WebServer::Impl::Authorised(const httplib::Request& request) const {
    if (request.get_header_value_count("Authorization") != 1) return false;
    const std::string value = request.get_header_value("Authorization");
    constexpr std::string_view kScheme = "bearer ";
    if (value.size() < kScheme.size() ||
        Lower(std::string_view(value).substr(0, kScheme.size())) != kScheme) {
        return false;
    }
    return SameSecret(std::string_view(value).substr(kScheme.size()), options.token);
}

ApiRequest WebServer::Impl::CallOf(const httplib::Request& request) const {
    ApiRequest call;
    for (const auto& [name, value] : request.params) {
        if (name == "lang") {
            if (call.lang.empty()) call.lang = value;
        } else {
            call.query.emplace(name, value);  // the first of a name given twice
        }
    }
    return call;
}

void WebServer::Impl::AnswerGet(const Route& route, const httplib::Request& request,
                                httplib::Response& response) {
    const ApiReply reply = console.Call(route, CallOf(request));
    Answer(response, reply.status, reply.body);
}

void WebServer::Impl::AnswerPost(const Route& route, const httplib::Request& request,
                                 httplib::Response& response, const httplib::ContentReader& reader) {
    ApiRequest call = CallOf(request);
    if (FramingOf(request).present) {
        std::string text;
        bool tooLarge = false;
        const bool read = reader([&](const char* data, std::size_t size) {
            tooLarge = text.size() + size > options.maxBody;
            if (!tooLarge) text.append(data, size);
            return !tooLarge;
        });
        if (!read) {
            CloseAfter(response);
            return tooLarge || response.status == 413
                       ? Answer(response, 413, Error("the body is too large"))
                       : Answer(response, 400, Error("the body could not be read"));
        }
        auto body = ParseBody(text);
        if (!body) return Answer(response, 400, Error("the body is no JSON document"));
        call.body = std::move(*body);
    }
    const ApiReply reply = console.Call(route, call);
    Answer(response, reply.status, reply.body);
}

// Serves the connection's requests while they come; between them it waits
// with the idle ones. Runs on a worker and never throws: a failure ends the
// connection alone.
void WebServer::Impl::Take(std::shared_ptr<Connection> connection) {
    try {
        while (!stopping && connection->RequestsLeft() > 0) {
            if (!connection->InputWaiting()) return Park(std::move(connection));
            connection->BeginRequest();
            bool closedByClient = false;
            const bool answered = door.Exchange(*connection, connection->RequestsLeft() == 0, closedByClient);
            if (!connection->Flush() || !answered || closedByClient || connection->Closing()) return;
        }
    } catch (...) {
    }
}

void WebServer::Impl::Park(std::shared_ptr<Connection> connection) {
    {
        const std::lock_guard lock(idleMutex);
        idle.push_back({std::move(connection), Clock::now() + options.readTimeout});
    }
    Wake();
}

// One thread polls the idle connections: one with bytes to read goes to a
// worker, one silent for the read timeout is closed.
void WebServer::Impl::WatchIdle() {
    std::vector<pollfd> polled;
    std::vector<std::shared_ptr<Connection>> ready;
    while (!stopping) {
        int timeout = -1;
        polled.assign(1, pollfd{.fd = wake, .events = POLLIN, .revents = 0});
        {
            const std::lock_guard lock(idleMutex);
            for (const Idle& entry : idle)
                polled.push_back({.fd = entry.connection->socket(), .events = POLLIN, .revents = 0});
            if (!idle.empty()) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(idle.front().deadline - Clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
            }
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
        }
        {
            const std::lock_guard lock(idleMutex);
            const auto now = Clock::now();
            std::vector<Idle> kept;
            // Entries came after the poll at the end only.
            for (std::size_t i = 0; i < idle.size(); ++i) {
                const bool wasPolled = i + 1 < polled.size();
                if (wasPolled && polled[i + 1].revents != 0) {
                    ready.push_back(std::move(idle[i].connection));
                } else if (!wasPolled || idle[i].deadline > now) {
                    kept.push_back(std::move(idle[i]));
                }
            }
            const std::size_t over =
                kept.size() > kMaxIdleConnections ? kept.size() - kMaxIdleConnections : 0;
            idle.assign(std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(over)),
                        std::make_move_iterator(kept.end()));
        }
        for (auto& connection : ready) {
            workers->enqueue(
                [this, connection = std::move(connection)]() mutable { Take(std::move(connection)); });
        }
        ready.clear();
    }
    const std::lock_guard lock(idleMutex);
    idle.clear();
}

WebServer::WebServer(Console& console, ServerOptions options)
    : impl_(std::make_unique<Impl>(console, std::move(options))) {}

WebServer::~WebServer() { Stop(); }

std::uint16_t WebServer::Bind() {
    Impl& impl = *impl_;
    impl.bound = ParseNumeric(impl.options.bind);
    if (!impl.bound) {
        throw device_service::Refusal("--bind " + device_service::Shown(impl.options.bind) +
                                      ": the address to bind must be a numeric IPv4 or IPv6 address");
    }
    const bool any = impl.options.port == 0;
    const int port = any ? impl.door.bind_to_any_port(impl.options.bind, AI_NUMERICHOST)
                         : (impl.door.bind_to_port(impl.options.bind, impl.options.port, AI_NUMERICHOST)
                                ? impl.options.port
                                : -1);
    if (port <= 0) {
        const int error = errno;
        const std::string host =
            impl.bound->family == AF_INET6 ? "[" + impl.options.bind + "]" : impl.options.bind;
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(impl.options.port) + ": " +
                                 std::strerror(error));
    }
    impl.door.DeepenBacklog();
    impl.port = static_cast<std::uint16_t>(port);
    return impl.port;
}

void WebServer::Serve() {
    Impl& impl = *impl_;
    if (impl.port == 0) throw std::logic_error("the web console serves once bound");
    impl.workers.emplace(std::max<std::size_t>(impl.options.threads, 1));
    std::thread watcher([&impl] { impl.WatchIdle(); });
    const bool listened = impl.door.listen_after_bind();
    // Stop ended it, or the listening socket failed: the idle connections go
    // first, then the workers finish what they hold.
    const bool stopped = impl.stopping.exchange(true);
    impl.Wake();
    watcher.join();
    impl.workers->shutdown();
    impl.workers.reset();
    if (!listened && !stopped)
        throw std::runtime_error("the web console could not accept connections any more");
}

void WebServer::Stop() {
    Impl& impl = *impl_;
    impl.stopping = true;
    impl.door.CloseListener();
    impl.Wake();
    impl.console.Close();  // a run waiting at a prompt holds a worker
}

std::string WebServer::Url() const {
    const Impl& impl = *impl_;
    std::string host = impl.options.bind;
    if (impl.bound && Unspecified(*impl.bound)) host = impl.bound->family == AF_INET6 ? "::1" : "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(impl.port) + "/#token=" + impl.options.token;
}

}  // namespace veltra::ddhost::web
