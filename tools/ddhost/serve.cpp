/*
 * Builds a simulated Veltra 50 from the host's description and the --set values, wraps it in a bus
 * device whose Answer turns each request frame into a response frame, and hands that responder
 * either to a HART-IP server on TCP and UDP or to a serial server on a new pseudo-terminal. Both
 * paths print the address as the first line, block in StopSignals::Wait until SIGINT or SIGTERM,
 * stop the server and print a last line naming the signal. AddServe fills a shared Options from
 * the command line, and the subcommand's callback turns it into a ServeCall once parsing is done.
 */
#include "serve.hpp"

#include <pthread.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "device_service/device.hpp"
#include "interrupt.hpp"
#include "stop_signals.hpp"
#include "link/address.hpp"
#include "link/hart_ip_server.hpp"
#include "link/serial_server.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"

namespace veltra::ddhost {
namespace {

// The first line a client reads: where the device is.
bool Announce(const std::string& address, std::string_view how) {
    std::cout << "serving the simulated Veltra 50 on " << address << " (" << how << ")" << std::endl;
    // The state of std::cout is checked after the flush: if the first line cannot be written, no
    // client can learn the address, so the caller fails instead of serving.
    if (std::cout) return true;
    std::cerr << "ddhost: the output could not be written\n";
    return false;
}

// The last line, once the server has stopped and let every client go. A
// reader that took the first line and went away misses it, and that is no
// failure.
int SayStopped(int signal) {
    std::cout << "serving ended by " << SignalName(signal) << std::endl;
    // The exit code is kSucceeded whether or not this line was written, and std::cout is left with
    // no error state.
    std::cout.clear();
    return kSucceeded;
}

// The device on the master side of a new pseudo-terminal pair; a master opens
// the other side as serial:PATH.
int ServeOnPseudoTerminal(const link::FrameResponder& responder, const StopSignals& signals) {
    // An optional lets the pseudo-terminal be built inside the try, where a LinkError is reported
    // as one line and kFailed, and still be used after it.
    std::optional<link::PseudoTerminal> line;
    try {
        line.emplace();
    } catch (const link::LinkError& error) {
        std::cerr << "ddhost: serve: " << error.what() << '\n';
        return kFailed;
    }
    link::SerialServer server(line->MasterDescriptor(), responder);
    std::optional<link::LinkError> failure;
    // The server runs on its own thread so this one can wait for signals; failure is written only
    // by that thread and read only after join.
    std::thread device([&] {
        try {
            server.Run();
        } catch (const link::LinkError& error) {
            failure = error;
            // Raising SIGTERM on this process is what wakes signals.Wait when the server fails;
            // the failure is then reported in place of the stopped line.
            kill(getpid(), SIGTERM);  // ends the wait below
        }
    });
    const bool announced = Announce("serial:" + line->SubordinatePath(), "a pseudo-terminal");
    // If the announcement failed there is nothing to wait for: the server is stopped at once, and
    // the 0 is never shown because the result is kFailed.
    const int signal = announced ? signals.Wait() : 0;
    server.Stop();
    device.join();
    // A failure of the device thread decides the result even when a signal also arrived.
    if (failure) {
        std::cerr << "ddhost: serve: " << failure->what() << '\n';
        return kFailed;
    }
    return announced ? SayStopped(signal) : kFailed;
}

}  // namespace

int Serve(const ServeCall& call) {
    const StopSignals signals;
    // The host's Device checks the values, and names --set in any refusal; its model is the
    // description the simulator runs on.
    device_service::Device host(call.values, "--set");
    simulator::Veltra50 device(host.model());
    // The same values go into the simulator as well, so the host's store and the device's start
    // out alike.
    for (const auto& [name, value] : call.values) device.SetValue(name, value);
    simulator::BusDevice bus(device);
    // The responder holds bus by reference; each server is stopped before Serve returns, so bus
    // outlives every call.
    const link::FrameResponder responder = [&bus](const hart::Frame& request) { return bus.Answer(request); };

    if (call.pseudoTerminal) return ServeOnPseudoTerminal(responder, signals);
    std::optional<link::HartIpServer> server;
    try {
        server.emplace(responder, link::HartIpServerOptions{.bindAddress = call.bindAddress,
                                                            .port = call.port,
                                                            .maxSessions = call.maxSessions});
    } catch (const link::AddressError& error) {
        // A bind address that is no numeric address becomes a Refusal; any other LinkError, such
        // as a port in use, is one line and kFailed.
        throw Refusal("serve --bind " + Shown(call.bindAddress) + ": " + error.what());
    } catch (const link::LinkError& error) {
        std::cerr << "ddhost: serve: " << error.what() << '\n';
        return kFailed;
    }
    // The server's Name carries the port actually bound, so with --hart-ip 0 the printed line
    // shows the port that was picked.
    if (!Announce(server->Name(), "TCP and UDP")) return kFailed;
    const int signal = signals.Wait();
    server->Stop();
    return SayStopped(signal);
}

Subcommand AddServe(CLI::App& app) {
    struct Options {
        std::uint16_t port = hart::ip::kDefaultPort;
        std::string bindAddress = "127.0.0.1";
        std::size_t maxSessions = 4;
        bool pseudoTerminal = false;
        std::vector<std::string> sets;
    };
    // The options live in a shared_ptr because CLI11 writes into them during parsing and the run
    // callback reads them after AddServe has returned.
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("serve",
                                       "the simulated Veltra 50 as a HART-IP server (TCP and UDP), or on a "
                                       "pseudo-terminal, until SIGINT or SIGTERM");
    auto* hartIp =
        command
            ->add_option("--hart-ip", options->port, "TCP and UDP port; 0 picks a free one, printed on start")
            ->type_name("PORT")
            ->capture_default_str();
    auto* bind =
        command->add_option("--bind", options->bindAddress, "numeric IPv4 or IPv6 address to listen on")
            ->type_name("ADDRESS")
            ->capture_default_str();
    // Values outside 1 to 1000 are rejected by the parser; the empty description keeps the range
    // out of the help, where the text already gives it.
    auto* maxSessions = command
                            ->add_option("--max-sessions", options->maxSessions,
                                         "sessions at a time, TCP and UDP together, 1 to 1000")
                            ->type_name("N")
                            ->check(CLI::Range(1, 1000).description(""))
                            ->capture_default_str();
    // A pseudo-terminal has no port, address or sessions: given with it, they would be ignored.
    command
        ->add_flag("--pty", options->pseudoTerminal,
                   "on a new pseudo-terminal instead, as a device on a serial line (connect serial:PATH)")
        ->excludes(hartIp)
        ->excludes(bind)
        ->excludes(maxSessions);
    // The --set texts are only parsed into assignments when the subcommand runs.
    AddSetOption(*command, options->sets);
    return {command, [options] {
                return Serve({.port = options->port,
                              .bindAddress = options->bindAddress,
                              .maxSessions = options->maxSessions,
                              .pseudoTerminal = options->pseudoTerminal,
                              .values = ParseAssignments(options->sets)});
            }};
}

}  // namespace veltra::ddhost
