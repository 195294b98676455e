// The web console's door: an HTTP server (cpp-httplib) that serves the page
// built into the program and hands each API call to the console, once it has
// checked who calls: the token on every API call, the Host header against
// DNS rebinding, the Origin of every write; bounded sizes and timeouts; a
// strict Content-Security-Policy on every answer (docs/web.md, "Its doors").
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/ddhost/web/console.hpp"

namespace veltra::ddhost::web {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8080;  // 0: a free one
    std::string token;          // every API call carries it
    std::size_t maxBody = 64 * 1024;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    std::size_t threads = 8;
};

// 32 random bytes as 64 hexadecimal digits, from the system's random source.
std::string NewToken();

class WebServer {
public:
    WebServer(Console& console, ServerOptions options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds the address and port: the port bound. A Refusal for a bind
    // address that is no numeric address; std::runtime_error (one line) when
    // it cannot be bound.
    std::uint16_t Bind();
    // Serves until Stop (from another thread or a signal's watcher).
    void Serve();
    void Stop();

    // "http://127.0.0.1:8080/#token=..."; [::1] in brackets.
    std::string Url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltra::ddhost::web
