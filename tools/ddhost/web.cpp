/*
 * Serves the web console until SIGINT or SIGTERM arrives, or until the server fails on its own.
 * Signals are blocked first, so each thread started afterwards inherits the mask and only Wait
 * takes them. The server is bound before the device is connected, so the URL is printed even when
 * the device does not answer. Serving runs on its own thread. Shutdown closes the console, stops
 * the server and then joins that thread.
 */
#include "web.hpp"

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <thread>

#include "device_service/texts.hpp"
#include "stop_signals.hpp"
#include "store_option.hpp"
#include "tools/ddhost/web/console.hpp"
#include "tools/ddhost/web/server.hpp"

namespace veltra::ddhost {

namespace {

struct WebOptions {
    // "sim:" selects a simulated device, per the option's help.
    std::string device = "sim:";
    bool offline = false;
    std::optional<std::string> store;
    std::string bind = "127.0.0.1";
    // With port 0 the system picks a port, and Url then shows the one taken.
    std::uint16_t port = 8080;
    LinkOptions link;
};

int Web(const WebOptions& options, const std::string& lang) {
    const StopSignals signals;
    web::Console console({.address = options.device,
                          .offline = options.offline,
                          .store = options.store,
                          .lang = lang,
                          .timeout = std::chrono::milliseconds(options.link.timeoutMs),
                          .master = options.link.Master()});
    web::WebServer server(console, {.bind = options.bind, .port = options.port, .token = web::NewToken()});
    try {
        server.Bind();
    } catch (const std::runtime_error& error) {
        // A Refusal goes up unchanged to the caller; any other error while binding ends the
        // command with one line and kFailed.
        if (dynamic_cast<const device_service::Refusal*>(&error)) throw;
        std::cerr << "ddhost: " << device_service::ShownLine(error.what()) << '\n';
        return kFailed;
    }
    std::cout << "web console: " << server.Url() << std::endl;
    std::string problem;
    // A failed connection does not stop the server; the message says the page connects again.
    if (!console.Connect(&problem)) {
        std::cerr << "ddhost: not connected: " << device_service::ShownLine(problem)
                  << " (the page connects again)" << std::endl;
    }
    // A listening socket that fails on its own ends the wait as a signal would.
    std::string failure;
    // |failure| is written only by this thread before it raises SIGTERM, and read only after join,
    // so the read sees the write.
    std::thread serving([&server, &failure] {
        try {
            server.Serve();
        } catch (const std::runtime_error& error) {
            failure = error.what();
            ::kill(::getpid(), SIGTERM);
        }
    });
    // Returns on SIGINT, on SIGTERM, or on the SIGTERM the serving thread sends itself after a
    // failure.
    signals.Wait();
    console.Close();
    server.Stop();
    // join waits for Serve to return after Stop.
    serving.join();
    if (!failure.empty()) {
        std::cerr << "ddhost: " << device_service::ShownLine(failure) << '\n';
        return kFailed;
    }
    return kSucceeded;
}

}  // namespace

// The options live in a shared object kept by the callback, since CLI11 fills them in during
// parsing; common is held by reference and must outlive the callback.
Subcommand AddWeb(CLI::App& app, const CommonOptions& common) {
    auto options = std::make_shared<WebOptions>();
    auto* command = app.add_subcommand(
        "web", "the device in a browser: serves the web console on loopback until SIGINT or SIGTERM");
    command->add_option("--device", options->device, "the device to connect to (sim: a simulated one)")
        ->type_name("ADDRESS")
        ->capture_default_str();
    command->add_flag("--offline", options->offline, "the offline menus; edits are kept until download");
    AddStoreOption(*command, options->store);
    command->add_option("--bind", options->bind, "numeric address to listen on (loopback unless you say)")
        ->type_name("ADDRESS")
        ->capture_default_str();
    command->add_option("--port", options->port, "TCP port; 0 picks a free one, printed on start")
        ->type_name("PORT")
        ->capture_default_str();
    AddLinkOptions(*command, options->link);
    return {command, [options, &common] { return Web(*options, common.lang); }};
}

}  // namespace veltra::ddhost
