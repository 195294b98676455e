// The web console's door from outside, over loopback sockets: who may call
// (token, Host, Origin), the headers of every answer, and what a client that
// misbehaves gets (bytes written out by hand), with the server answering
// others all along.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device_service/refusal.hpp"
#include "support/raw_socket.hpp"
#include "tools/ddhost/web/assets.hpp"
#include "tools/ddhost/web/console.hpp"
#include "tools/ddhost/web/server.hpp"

namespace veltra::ddhost::web {
namespace {

using namespace std::chrono_literals;
using test_support::RawSocket;

// Every answer must carry this policy, compared as one whole string, so any added, dropped or
// reordered directive fails.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// An answer as the bytes came: its status, a header's value, its body.
struct RawAnswer {
    // text holds everything read from the socket, which can be several answers back to back. The
    // helpers look only at the first one's head.
    std::string text;

    // Status returns 0 when the text does not start with "HTTP/1.1 ", which the tests use for a
    // connection closed without an answer. For "HTTP/1.1 421 ..." the three characters from offset
    // 9 give 421.
    int Status() const {
        if (text.rfind("HTTP/1.1 ", 0) != 0 || text.size() < 12) return 0;
        return std::stoi(text.substr(9, 3));
    }
    // The head, up to and including the CRLF that ends the last header line, is lowercased. The
    // search key starts with CRLF, so a name matches only at the start of a line. The value is cut
    // from the original text, keeping its case, and only the first match is returned.
    std::optional<std::string> Header(std::string_view name) const {
        const std::string head = Lower(text.substr(0, text.find("\r\n\r\n") + 2));
        const std::string key = "\r\n" + Lower(name) + ": ";
        const std::size_t at = head.find(key);
        if (at == std::string::npos) return std::nullopt;
        const std::size_t from = at + key.size();
        return text.substr(from, text.find("\r\n", from) - from);
    }
    // Body is everything after the first blank line. When two answers arrived, it includes the
    // second answer too.
    std::string Body() const {
        const std::size_t at = text.find("\r\n\r\n");
        return at == std::string::npos ? "" : text.substr(at + 4);
    }

    static std::string Lower(std::string_view text) {
        std::string lower(text);
        // The cast to unsigned char keeps negative char values out of std::tolower, where they are
        // undefined.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }
};

// The string_view carries its length, so embedded NUL bytes are copied too.
RawSocket::Bytes BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A server on the simulated Veltra 50 with two workers and short timeouts, so
// that a connection holding a worker shows.
class WebServerTest : public ::testing::Test {
protected:
    // The same 2 s bounds the server's reads and writes. Tests wait at most four times it, 8 s,
    // for a connection to close.
    static constexpr auto kReadTimeout = 2s;

    // A single server, console and store serve every test in the suite. They are held through raw
    // pointers in inline statics, since gtest builds a new fixture for each test.
    // TearDownTestSuite frees them in reverse order.
    static void SetUpTestSuite() {
        store_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("web_server_test_" + std::to_string(::getpid()) + ".sqlite"));
        console_ = new Console({.address = "sim:", .store = store_->string()});
        std::string problem;
        ASSERT_TRUE(console_->Connect(&problem)) << problem;
        token_ = new std::string(NewToken());
        // Port 0 lets the system choose; Bind returns the real port, which every request then
        // uses. Two threads mean a single stuck connection still leaves one worker free.
        server_ = new WebServer(*console_, {.bind = "127.0.0.1",
                                            .port = 0,
                                            .token = *token_,
                                            .readTimeout = kReadTimeout,
                                            .writeTimeout = kReadTimeout,
                                            .threads = 2});
        port_ = server_->Bind();
        // Serve blocks on its own thread until Stop. TearDownTestSuite calls Stop before join,
        // because otherwise join would never return.
        serving_ = new std::thread([] { server_->Serve(); });
    }

    static void TearDownTestSuite() {
        server_->Stop();
        serving_->join();
        delete serving_;
        delete server_;
        delete token_;
        delete console_;
        std::filesystem::remove(*store_);
        delete store_;
    }

    // Host is the exact authority the server accepts: the numeric address with its bound port.
    static std::string Host() { return "127.0.0.1:" + std::to_string(port_); }
    // The header line ends with CRLF, so it can be joined with other header lines.
    static std::string Bearer() { return "Authorization: Bearer " + *token_ + "\r\n"; }

    // A request with Host and Connection: close unless its head names them.
    static std::string Request(std::string_view line, std::string headers = "", std::string_view body = "") {
        // The search for "Host:" is case-sensitive, so only a header spelled that way suppresses
        // the default Host.
        if (headers.find("Host:") == std::string::npos) headers = "Host: " + Host() + "\r\n" + headers;
        // Content-Length is added only for a non-empty body that names neither a length nor
        // chunked coding; a body of "{}" gets Content-Length: 2. Connection: close is always
        // added, so the server ends the connection and Exchange's read stops.
        if (!body.empty() && headers.find("Content-Length:") == std::string::npos &&
            headers.find("Transfer-Encoding:") == std::string::npos) {
            headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        return std::string(line) + "\r\n" + headers + "Connection: close\r\n\r\n" + std::string(body);
    }

    // Sends the bytes and reads until the server closes (or |wait| passes).
    static RawAnswer Exchange(std::string_view bytes, std::chrono::milliseconds wait = 20s) {
        // Each exchange uses a new connection. Receive takes up to 16 MiB, or stops when wait runs
        // out (20 s by default), so a case the server never answers costs up to the server's read
        // timeout.
        auto socket = RawSocket::Connected(SOCK_STREAM, port_);
        socket.Send(BytesOf(bytes));
        const auto got = socket.Receive(16 * 1024 * 1024, wait);
        return {std::string(got.begin(), got.end())};
    }

    // The client carries the suite's token and waits up to 20 s for an answer. It is returned by
    // value for each caller.
    static httplib::Client Client() {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(token_->c_str());
        client.set_read_timeout(20, 0);
        return client;
    }

    // The server still answers an authorised call.
    static void ExpectServing() {
        auto client = Client();
        const auto result = client.Get("/api/state");
        // ASSERT in a void helper returns from the helper only, so a failure here is recorded but
        // the calling test goes on.
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << result->body;
    }

    // These headers are checked on answers of every kind, refusals and static files included.
    static void ExpectDoorHeaders(const RawAnswer& answer, std::string_view what) {
        EXPECT_EQ(answer.Header("Content-Security-Policy"), std::string(kContentSecurityPolicy)) << what;
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff") << what;
        EXPECT_EQ(answer.Header("Referrer-Policy"), "no-referrer") << what;
        EXPECT_EQ(answer.Header("X-Frame-Options"), "DENY") << what;
    }

    inline static std::filesystem::path* store_ = nullptr;
    inline static Console* console_ = nullptr;
    inline static WebServer* server_ = nullptr;
    inline static std::string* token_ = nullptr;
    inline static std::thread* serving_ = nullptr;
    inline static std::uint16_t port_ = 0;
};

TEST_F(WebServerTest, RefusesACallerThatIsNotTheConsolesOwnPage) {
    const std::string port = std::to_string(port_);
    std::string wrongToken = *token_;
    // Switching the eleventh character between '0' and '1' keeps the length the same and changes
    // exactly one place. An 'a' there becomes '0', and a '0' becomes '1'.
    wrongToken[10] = wrongToken[10] == '0' ? '1' : '0';
    const std::string json = "Content-Type: application/json\r\n";
    const struct {
        std::string what;
        std::string request;
        int status;
    } cases[] = {
        {"no token", Request("GET /api/state HTTP/1.1"), 401},
        {"a wrong token", Request("GET /api/state HTTP/1.1", "Authorization: Bearer " + wrongToken + "\r\n"),
         401},
        {"the token cut short",
         Request("GET /api/state HTTP/1.1", "Authorization: Bearer " + token_->substr(1) + "\r\n"), 401},
        {"another scheme", Request("GET /api/state HTTP/1.1", "Authorization: Basic " + *token_ + "\r\n"),
         401},
        {"the token in the query only", Request("GET /api/state?token=" + *token_ + " HTTP/1.1"), 401},
        {"the token twice", Request("GET /api/state HTTP/1.1", Bearer() + Bearer()), 401},
        {"another host", Request("GET /api/state HTTP/1.1", "Host: evil.example:" + port + "\r\n" + Bearer()),
         421},
        {"another host for the page", Request("GET / HTTP/1.1", "Host: evil.example:" + port + "\r\n"), 421},
        {"this host on another port", Request("GET /api/state HTTP/1.1", "Host: 127.0.0.1:1\r\n" + Bearer()),
         421},
        {"this host without its port", Request("GET /api/state HTTP/1.1", "Host: localhost\r\n" + Bearer()),
         421},
        {"a name ending like ours",
         Request("GET /api/state HTTP/1.1", "Host: evil.localhost:" + port + "\r\n" + Bearer()), 421},
        {"no Host", "GET /api/state HTTP/1.0\r\n" + Bearer() + "\r\n", 421},
        {"two Hosts",
         Request("GET /api/state HTTP/1.1", "Host: " + Host() + "\r\nHost: " + Host() + "\r\n" + Bearer()),
         421},
        {"a write from another origin",
         Request("POST /api/upload HTTP/1.1", Bearer() + "Origin: http://evil.example\r\n"), 403},
        {"a write from this host over https",
         Request("POST /api/upload HTTP/1.1", Bearer() + "Origin: https://" + Host() + "\r\n"), 403},
        {"a write from an opaque origin", Request("POST /api/upload HTTP/1.1", Bearer() + "Origin: null\r\n"),
         403},
        {"a write of a form",
         Request("POST /api/edit HTTP/1.1", Bearer() + "Content-Type: text/plain\r\n", "{}"), 415},
        {"a write without a type", Request("POST /api/edit HTTP/1.1", Bearer(), "{}"), 415},
        {"malformed JSON", Request("POST /api/edit HTTP/1.1", Bearer() + json, "{\"name\": "), 400},
        {"JSON nested too deep",
         Request("POST /api/edit HTTP/1.1", Bearer() + json, std::string(100, '[') + std::string(100, ']')),
         400},
        {"a GET with a body", Request("GET /api/state HTTP/1.1", Bearer(), "{}"), 400},
        {"no such call", Request("GET /api/nothing HTTP/1.1", Bearer()), 404},
        {"a call by the other method", Request("POST /api/state HTTP/1.1", Bearer()), 404},
        {"no such method", Request("DELETE /api/state HTTP/1.1", Bearer()), 405},
        {"a HEAD of a call", Request("HEAD /api/state HTTP/1.1", Bearer()), 405},
        {"a body over 64 KiB", Request("POST /api/edit HTTP/1.1", Bearer() + json, std::string(70000, ' ')),
         413},
    };
    // Every case must get JSON with no-store caching besides the shared headers. A HEAD answer has
    // no body, so its JSON check is skipped, and no answer may ever echo the real token.
    for (const auto& c : cases) {
        const RawAnswer answer = Exchange(c.request);
        EXPECT_EQ(answer.Status(), c.status) << c.what << "\n" << answer.text.substr(0, 400);
        ExpectDoorHeaders(answer, c.what);
        EXPECT_EQ(answer.Header("Content-Type"), "application/json; charset=utf-8") << c.what;
        EXPECT_EQ(answer.Header("Cache-Control"), "no-store") << c.what;
        if (c.request.rfind("HEAD", 0) != 0) {
            const auto body = nlohmann::json::parse(answer.Body(), nullptr, false);
            EXPECT_TRUE(body.is_object() && body.contains("error")) << c.what << ": " << answer.Body();
        }
        EXPECT_EQ(answer.text.find(*token_), std::string::npos) << c.what;
    }
    // Outside the API: plain text.
    const RawAnswer missing = Exchange(Request("GET /nothing.js HTTP/1.1"));
    EXPECT_EQ(missing.Status(), 404) << missing.text;
    EXPECT_EQ(missing.Header("Content-Type"), "text/plain; charset=utf-8");
    ExpectDoorHeaders(missing, "a page that is not there");
    ExpectServing();
}

TEST_F(WebServerTest, AnswersTheConsolesOwnPageByEveryNameOfThisServer) {
    const std::string port = std::to_string(port_);
    // Four spellings of this server are accepted: numeric, name, mixed-case name and bracketed
    // IPv6. The lang=de query must come back as the state's lang.
    for (const std::string& host :
         {"127.0.0.1:" + port, "localhost:" + port, "LocalHost:" + port, "[::1]:" + port}) {
        const RawAnswer answer =
            Exchange(Request("GET /api/state?lang=de HTTP/1.1", "Host: " + host + "\r\n" + Bearer()));
        EXPECT_EQ(answer.Status(), 200) << host << "\n" << answer.text.substr(0, 300);
        ExpectDoorHeaders(answer, host);
        EXPECT_EQ(answer.Header("Cache-Control"), "no-store");
        EXPECT_EQ(answer.Header("Content-Type"), "application/json; charset=utf-8");
        const auto state = nlohmann::json::parse(answer.Body(), nullptr, false);
        ASSERT_TRUE(state.is_object()) << answer.Body();
        EXPECT_EQ(state["lang"], "de");
    }
    // A write from the page, and one from a script (no Origin): both on their token.
    const std::string json = "Content-Type: application/json; charset=utf-8\r\n";
    // An Origin of this server over http, under either name, or no Origin at all, passes the
    // origin check. Only that check is tested here, so any status below 500 other than 403 is
    // accepted.
    for (const std::string& origin : {"Origin: http://127.0.0.1:" + port + "\r\n",
                                      "Origin: http://localhost:" + port + "\r\n", std::string()}) {
        const RawAnswer answer =
            Exchange(Request("POST /api/run/abort HTTP/1.1", Bearer() + json + origin, "{}"));
        EXPECT_NE(answer.Status(), 403) << origin;
        EXPECT_NE(answer.Status(), 0) << origin;
        EXPECT_LT(answer.Status(), 500) << origin << answer.text;
    }
    // A body in chunks reaches the console as one document: its value is refused, not the request.
    const RawAnswer chunked =
        Exchange(Request("POST /api/edit HTTP/1.1", Bearer() + json + "Transfer-Encoding: chunked\r\n",
                         "10\r\n{\"name\": \"HMIDAM\r\n13\r\nPING\", \"value\": []}\r\n0\r\n\r\n"));
    EXPECT_EQ(chunked.Status(), 400) << chunked.text;
    EXPECT_NE(chunked.Body().find("value"), std::string::npos) << chunked.text;
    // A long answer (the whole menu tree) arrives whole.
    const RawAnswer report = Exchange(Request("GET /api/report?menu=root_menu HTTP/1.1", Bearer()));
    EXPECT_EQ(report.Status(), 200) << report.text.substr(0, 300);
    EXPECT_GT(report.Body().size(), 16u * 1024);
    EXPECT_EQ(report.Header("Content-Length"), std::to_string(report.Body().size()));
    EXPECT_TRUE(nlohmann::json::parse(report.Body(), nullptr, false).is_object());
    // Two requests in one write, on one connection: two answers.
    const std::string get = "GET /api/state HTTP/1.1\r\nHost: " + Host() + "\r\n" + Bearer() + "\r\n";
    const RawAnswer both = Exchange(get + Request("GET /api/state HTTP/1.1", Bearer()));
    EXPECT_EQ(both.text.find("HTTP/1.1 200"), 0u);
    EXPECT_NE(both.text.find("HTTP/1.1 200", 1), std::string::npos) << both.text.substr(0, 600);
    // The page needs no token.
    for (const Asset& asset : PageAssets()) {
        const RawAnswer answer = Exchange(Request("GET " + std::string(asset.path) + " HTTP/1.1"));
        EXPECT_EQ(answer.Status(), 200) << asset.path;
        EXPECT_EQ(answer.Header("Content-Type"), std::string(asset.type)) << asset.path;
        EXPECT_EQ(answer.Body(), asset.bytes) << asset.path;
        ExpectDoorHeaders(answer, asset.path);
    }
}

// What a client that misbehaves sends: never an answer that serves it, and the
// connection ends; the server goes on.
TEST_F(WebServerTest, RefusesMalformedRequestsAndGoesOn) {
    // This prefix holds the token and JSON type, so the body cases pass those checks and fail only
    // on what each one breaks.
    const std::string json = Bearer() + "Content-Type: application/json\r\n";
    // 0x400 is 1024, and 80 such chunks give 81920 bytes, more than 64 KiB (65536). With no
    // closing zero chunk, only the size limit can end that request.
    std::string chunks;  // 80 KiB in chunks of 1 KiB, and no last chunk
    for (int i = 0; i < 80; ++i) chunks += "400\r\n" + std::string(1024, ' ') + "\r\n";
    const struct {
        std::string what;
        std::string request;
        int status;  // 0: closed without an answer
    } cases[] = {
        // No line end: the request line never ends, and the read timeout closes it.
        {"a TLS greeting", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 0},
        {"garbage lines", "\r\n\r\n\r\nxyz\r\n\r\n", 400},
        {"no version", "GET /api/state\r\nHost: " + Host() + "\r\n\r\n", 400},
        {"a NUL in the request line", Request(std::string("GET /api/st\0ate HTTP/1.1", 24), Bearer()), 400},
        {"a NUL in the Host",
         Request("GET /api/state HTTP/1.1",
                 std::string("Host: 127.0.0.1\0:", 17) + std::to_string(port_) + "\r\n" + Bearer()),
         421},
        {"a header line of 1 MB",
         Request("GET /api/state HTTP/1.1", Bearer() + "X-Long: " + std::string(1 << 20, 'a') + "\r\n"), 400},
        {"a URI of 1 MB", Request("GET /api/state?x=" + std::string(1 << 20, 'a') + " HTTP/1.1", Bearer()),
         414},
        {"a URI of 9 KiB", Request("GET /api/state?x=" + std::string(9 * 1024, 'a') + " HTTP/1.1", Bearer()),
         414},
        {"10,000 headers",
         Request("GET /api/state HTTP/1.1",
                 [] {
                     // The lambda builds 10000 header lines, X-0 through X-9999.
                     std::string many;
                     for (int i = 0; i < 10000; ++i) many += "X-" + std::to_string(i) + ": a\r\n";
                     return many;
                 }()),
         400},
        {"Content-Length of 10 MB", Request("POST /api/edit HTTP/1.1", json + "Content-Length: 10485760\r\n"),
         413},
        {"10 MB announced, waiting for 100 Continue",
         Request("POST /api/edit HTTP/1.1", json + "Content-Length: 10485760\r\nExpect: 100-continue\r\n"),
         413},
        {"Content-Length no number",
         Request("POST /api/edit HTTP/1.1", json + "Content-Length: 12a\r\n", "{}"), 400},
        {"two lengths",
         Request("POST /api/edit HTTP/1.1", json + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n",
                 "{}"),
         400},
        {"a bad chunk size",
         Request("POST /api/edit HTTP/1.1", json + "Transfer-Encoding: chunked\r\n", "zz\r\n{}\r\n0\r\n\r\n"),
         400},
        {"chunks without end over 64 KiB",
         Request("POST /api/edit HTTP/1.1", json + "Transfer-Encoding: chunked\r\n", chunks), 413},
        {"a transfer coding other than chunked",
         Request("POST /api/edit HTTP/1.1", json + "Transfer-Encoding: gzip\r\n", "{}"), 501},
        {"a compressed body", Request("POST /api/edit HTTP/1.1", json + "Content-Encoding: gzip\r\n", "{}"),
         415},
        {"nothing but a connection closed", "", 0},
    };
    // After each case, the server must still answer a normal call. The shared headers are checked
    // only when an answer came.
    for (const auto& c : cases) {
        const RawAnswer answer = Exchange(c.request);
        EXPECT_EQ(answer.Status(), c.status) << c.what << "\n" << answer.text.substr(0, 300);
        if (c.status != 0) ExpectDoorHeaders(answer, c.what);
        ExpectServing();
    }
}

// A request one byte a second holds a worker until the read timeout at most;
// the other worker answers meanwhile.
TEST_F(WebServerTest, ClosesASlowClientByTheReadTimeoutAndServesOthersMeanwhile) {
    auto slow = RawSocket::Connected(SOCK_STREAM, port_);
    const std::string request = Request("GET /api/state HTTP/1.1", Bearer());
    const auto start = std::chrono::steady_clock::now();
    bool answeredMeanwhile = false;
    std::size_t sent = 0;
    for (; sent < request.size(); ++sent) {
        // PeerClosed(1000ms) both paces the bytes at one a second and notices when the server
        // closes. The loop stops on a failed send or a closed connection.
        if (!slow.Send(BytesOf(request.substr(sent, 1))) || slow.PeerClosed(1000ms)) break;
        // After the first byte, another client must be served while the slow connection is still
        // open.
        if (sent == 0) {
            ExpectServing();
            answeredMeanwhile = !slow.PeerClosed(10ms);
        }
    }
    EXPECT_TRUE(answeredMeanwhile);
    // sent below the request's size shows that the server closed the connection before the request
    // was complete. The whole exchange must end within four read timeouts.
    EXPECT_LT(sent, request.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4 * kReadTimeout);
    ExpectServing();
}

// Connections opened and left silent hold no worker (there are two); each is
// closed once the read timeout passes.
TEST_F(WebServerTest, ServesOthersBesideFiftyIdleConnectionsAndClosesThem) {
    std::vector<RawSocket> idle;
    for (int i = 0; i < 50; ++i) idle.push_back(RawSocket::Connected(SOCK_STREAM, port_));
    // The sleep gives the server time to accept all 50 connections before the two served calls.
    std::this_thread::sleep_for(200ms);  // every one accepted and waiting
    ExpectServing();
    ExpectServing();
    int open = 0;
    // Each idle socket is checked for 10 ms. All 50 must still be open, showing that the served
    // calls did not depend on closing them.
    for (auto& socket : idle) open += socket.PeerClosed(10ms) ? 0 : 1;
    EXPECT_EQ(open, 50) << "the idle connections were closed before the others were served";
    // Each idle connection must then be closed within four read timeouts.
    for (auto& socket : idle) EXPECT_TRUE(socket.PeerClosed(4 * kReadTimeout));
    ExpectServing();
}

TEST(WebServerBindTest, BindsNumericAddressesOnlyAndGivesTheAddressToOpen) {
    Console console({.address = "sim:"});
    // NewToken gives 64 lowercase hexadecimal characters, and two calls give different tokens.
    const std::string token = NewToken();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(NewToken(), token);

    WebServer named(console, {.bind = "localhost", .port = 0, .token = token});
    // A host name as bind address is refused with Refusal, so only numeric addresses are bound.
    EXPECT_THROW(named.Bind(), device_service::Refusal);

    WebServer first(console, {.bind = "127.0.0.1", .port = 0, .token = token});
    const std::uint16_t port = first.Bind();
    // Url puts the token after '#'. Binding a second server to a port already taken throws
    // runtime_error.
    EXPECT_EQ(first.Url(), "http://127.0.0.1:" + std::to_string(port) + "/#token=" + token);
    WebServer second(console, {.bind = "127.0.0.1", .port = port, .token = token});
    EXPECT_THROW(second.Bind(), std::runtime_error);

    WebServer v6(console, {.bind = "::1", .port = 0, .token = token});
    const std::uint16_t port6 = v6.Bind();
    // An IPv6 address is written in brackets in the URL.
    EXPECT_EQ(v6.Url(), "http://[::1]:" + std::to_string(port6) + "/#token=" + token);
}

}  // namespace
}  // namespace veltra::ddhost::web
