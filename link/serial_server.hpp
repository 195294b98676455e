// The device's side of a serial line: requests read from the line, each
// answered through a responder, and a pseudo-terminal pair to put a simulated
// device on a line a master opens by its path.
//
//   link::PseudoTerminal line;
//   link::SerialServer server(line.MasterDescriptor(), [&](const hart::Frame& f) { return bus.Answer(f); });
//   std::thread device([&] { server.Run(); });
//   auto channel = link::OpenSerial(line.SubordinatePath(), {});
//   ...
//   server.Stop();
//   device.join();
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "link/channel.hpp"
#include "link/serial_port.hpp"

namespace veltra::link {

struct SerialServerOptions {
    // Preambles before each reply: as many as the device asks of a master.
    std::size_t preambles = hart::kDefaultPreambles;
};

class SerialServer {
public:
    // A pause this long ends a frame begun, and bounds how long Run takes to
    // see Stop (plus a reply already going out).
    static constexpr std::chrono::milliseconds kQuietTime{50};

    // The port must outlive the server.
    SerialServer(SerialPort& port, FrameResponder responder, SerialServerOptions options = {});
    // A descriptor set up by its owner (a pseudo-terminal's master side);
    // borrowed, it must stay open while the server runs.
    SerialServer(int fd, FrameResponder responder, SerialServerOptions options = {});

    SerialServer(const SerialServer&) = delete;
    SerialServer& operator=(const SerialServer&) = delete;

    // Answers request frames until Stop. Replies heard on the line (another
    // device, an echo) and unreadable frames are passed over. LinkError when
    // the line is gone.
    void Run();
    // From any thread; a server stopped stays stopped.
    void Stop() { stopping_.store(true, std::memory_order_relaxed); }

    // Requests answered so far (read after Run returned).
    std::size_t Answered() const { return answered_; }

private:
    std::optional<SerialPort> borrowed_;
    SerialPort* port_;
    FrameResponder responder_;
    SerialServerOptions options_;
    std::atomic<bool> stopping_{false};
    std::size_t answered_ = 0;
};

// A pseudo-terminal pair: the master side for a server, the subordinate
// side's path for a client that opens it as a serial line. The pair keeps the
// subordinate side open itself, set to raw bytes, so the master never sees a
// hang-up while no client (or the next one) has it open, and the bytes cross
// untouched until a client sets the line its way. The master side's settings
// are never changed: on this system they are the subordinate's.
class PseudoTerminal {
public:
    // LinkError when the system gives none.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int MasterDescriptor() const { return master_; }
    const std::string& SubordinatePath() const { return path_; }

private:
    int master_ = -1;
    int subordinate_ = -1;
    std::string path_;
};

}  // namespace veltra::link
