// The web console's service: one device as the browser works with it, every
// call of the JSON API (docs/web.md) answered here from the device service,
// the same code the terminal session runs. The HTTP server (server.hpp) is a
// thin door in front of it: it checks who calls and hands each call to Call.
//
//   Console console({.address = "sim:"});
//   console.Connect();
//   ApiReply reply = console.Call(*FindRoute("GET", "/api/menu"), {.query = {{"name", "root_menu"}}});
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/master.hpp"

namespace veltra::ddhost::web {

struct ApiRequest {
    std::map<std::string, std::string> query;
    nlohmann::json body;  // null for a call without one
    std::string lang;     // "" : the console's
};

struct ApiReply {
    int status = 200;
    nlohmann::json body;  // an error: {"error": "...", "field"?: "..."}
};

class Console;

// One call of the API: its method and path, whether it answers while a method
// run waits at a prompt, and what answers it.
struct Route {
    std::string_view method;  // "GET" or "POST"
    std::string_view path;    // "/api/menu"
    bool duringRun;
    ApiReply (Console::*answer)(const ApiRequest&);
};

// Every call of the API, in the order docs/web.md lists them.
std::span<const Route> Routes();
const Route* FindRoute(std::string_view method, std::string_view path);

struct ConsoleOptions {
    std::string address = "sim:";  // the device connected at start and by a connect without one
    bool offline = false;          // the offline menus; nothing read, edits kept for download
    std::optional<std::string> store;
    std::string lang = "en";
    std::chrono::milliseconds timeout{1000};
    link::MasterOptions master;
};

class Console {
public:
    explicit Console(ConsoleOptions options);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Connects to options.address: false, with a line on |problem|, when no
    // Veltra 50 answers there (the console serves all the same, disconnected).
    bool Connect(std::string* problem = nullptr);

    // Answers one call; safe from any thread. Calls that need the device take
    // their turn; while a method run waits at a prompt only calls marked
    // duringRun answer, the rest get 409. Never throws: every failure is a reply.
    ApiReply Call(const Route& route, const ApiRequest& request);

    // Ends a run waiting at a prompt (as aborted) and refuses new work: for the
    // server's shutdown.
    void Close();

    // ---- the calls (Routes() names them)
    ApiReply State(const ApiRequest& request);
    ApiReply ConnectCall(const ApiRequest& request);
    ApiReply UploadCall(const ApiRequest& request);
    ApiReply DownloadCall(const ApiRequest& request);
    ApiReply Menu(const ApiRequest& request);
    ApiReply Variable(const ApiRequest& request);
    ApiReply Edit(const ApiRequest& request);
    ApiReply Run(const ApiRequest& request);
    ApiReply RunState(const ApiRequest& request);
    ApiReply Answer(const ApiRequest& request);
    ApiReply Abort(const ApiRequest& request);
    ApiReply Values(const ApiRequest& request);
    ApiReply Status(const ApiRequest& request);
    ApiReply Report(const ApiRequest& request);
    ApiReply Configurations(const ApiRequest& request);
    ApiReply SaveConfiguration(const ApiRequest& request);
    ApiReply Compare(const ApiRequest& request);
    ApiReply RestoreConfiguration(const ApiRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltra::ddhost::web
