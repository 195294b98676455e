// The HART-IP server in front of the simulated Veltra 50 under load, over
// loopback TCP, alone and beside clients that flood it without reading.
//
// BM_Exchanges/clients:N/flooders:F: N well-behaved clients, each with its
// session, send command 0 and command 174 in turn and wait for each answer,
// for one second; F clients start with them and send the same requests as
// fast as the server takes them, reading none of the answers (one the server
// closes connects again). Counters: rps, the exchanges per second of the
// well-behaved clients together; median_us, p99_us, max_us, their times from
// request to answer; flooded, the flooders' requests the device answered
// meanwhile; flood_conns, the connections the flooders opened.
//
// BM_Upload/flooders:F: a full upload through the master, as
// bench/upload_bench.cpp has it, each beside F flooders that start with it.
// Counters: the median and longest upload; the time is the mean.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON
//   cmake --build build/bench --target veltra_hart_ip_load_bench
//   build/bench/bench/veltra_hart_ip_load_bench
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "hart/hart_ip.hpp"
#include "link/hart_ip_client.hpp"
#include "link/hart_ip_server.hpp"
#include "link/master.hpp"
#include "refhost/upload.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "tests/support/prepared_host.hpp"

namespace veltra {
namespace {

namespace ip = hart::ip;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kRunTime = std::chrono::seconds(1);
constexpr int kUploads = 20;
// Room for 256 clients, the flooders and connections not yet closed.
constexpr std::size_t kSessions = 1000;

// The profile's device, by its long address.
const hart::Address kDevice = hart::Address::Unique(0xE1, 0x3A, 0x01A2B3);

// Command 0, or command 174 for the hardware block table (parameter 2,
// sub-index 2), as the upload reads it.
Bytes Request(std::uint16_t sequence, bool command174) {
    const auto frame = command174 ? hart::Frame::Request(kDevice, 174, {0x00, 0x02, 0x02})
                                  : hart::Frame::Request(kDevice, 0);
    return ip::Encode(ip::PduRequest(sequence, frame));
}

struct Device {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    std::atomic<std::uint64_t> answered{0};  // requests that reached the device
    link::HartIpServer server{[this](const hart::Frame& request) {
                                  ++answered;
                                  return bus.Answer(request);
                              },
                              {.port = 0, .maxSessions = kSessions}};
};

tcp::endpoint Loopback(std::uint16_t port) { return {asio::ip::address_v4::loopback(), port}; }

// One message, its header first.
Bytes ReadMessage(tcp::socket& socket) {
    Bytes message(ip::kHeaderSize);
    asio::read(socket, asio::buffer(message));
    const std::size_t count = message[6] << 8 | message[7];
    message.resize(std::max(count, ip::kHeaderSize));
    asio::read(socket, asio::buffer(message.data() + ip::kHeaderSize, message.size() - ip::kHeaderSize));
    return message;
}

void OpenSession(tcp::socket& socket) {
    const auto initiate =
        ip::SessionInitiateRequest(0, {.masterType = ip::kPrimaryMaster, .inactivityCloseTimeMs = 600000});
    asio::write(socket, asio::buffer(ip::Encode(initiate)));
    if (ReadMessage(socket)[3] != ip::kSuccess) throw std::runtime_error("session refused");
}

// Clients that open a session and then send requests as fast as the server
// takes them, reading nothing; each on a thread of its own. One the server
// closes opens another connection.
class Flooders {
public:
    Flooders(std::uint16_t port, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) threads_.emplace_back([this, port] { Flood(port); });
        // Every one in session before the flood starts.
        while (ready_.load() < count) std::this_thread::yield();
    }
    ~Flooders() { Stop(); }
    Flooders(const Flooders&) = delete;
    Flooders& operator=(const Flooders&) = delete;

    void Start() { start_ = true; }

    void Stop() {
        stop_ = true;
        start_ = true;
        {
            std::lock_guard lock(mutex_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);  // ends a blocked write
        }
        for (auto& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

    std::uint64_t connections() const { return connections_.load(); }

private:
    void Flood(std::uint16_t port) {
        Bytes batch;
        for (std::uint16_t n = 0; n < 300; ++n) {
            const auto request = Request(n, n % 2 == 1);
            batch.insert(batch.end(), request.begin(), request.end());
        }
        bool first = true;
        while (!stop_) {
            asio::io_context io;
            tcp::socket socket(io);
            try {
                socket.connect(Loopback(port));
                OpenSession(socket);
                Track(socket.native_handle(), true);
                ++connections_;
                if (first) ++ready_;
                first = false;
                while (!start_) std::this_thread::yield();
                while (!stop_) asio::write(socket, asio::buffer(batch));
            } catch (const std::exception&) {
                // Closed by the server: again.
            }
            Track(socket.native_handle(), false);
        }
        if (first) ++ready_;
    }

    void Track(int fd, bool open) {
        std::lock_guard lock(mutex_);
        if (open) {
            open_.push_back(fd);
            if (stop_) ::shutdown(fd, SHUT_RDWR);
        } else {
            std::erase(open_, fd);
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> start_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> ready_{0};
    std::atomic<std::uint64_t> connections_{0};
    std::mutex mutex_;
    std::vector<int> open_;
};

// Well-behaved clients on one thread: each sends a request, reads its
// answer, and sends the next, until the time is up.
class Clients {
public:
    Clients(std::uint16_t port, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) {
            auto& client = *clients_.emplace_back(std::make_unique<Client>(io_));
            client.socket.connect(Loopback(port));
            client.socket.set_option(tcp::no_delay(true));
            OpenSession(client.socket);
        }
    }

    // The time from each request to its answer, in microseconds.
    std::vector<double> Run(Clock::time_point until) {
        until_ = until;
        for (auto& client : clients_) Send(*client);
        io_.run();
        return std::move(latencies_);
    }

    std::uint64_t failures() const { return failures_; }

private:
    struct Client {
        explicit Client(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        Bytes out;
        std::array<std::uint8_t, ip::kMaxMessageSize> in{};
        std::uint16_t sequence = 0;
        Clock::time_point sent;
    };

    void Send(Client& client) {
        ++client.sequence;
        client.out = Request(client.sequence, client.sequence % 2 == 0);
        client.sent = Clock::now();
        asio::async_write(client.socket, asio::buffer(client.out),
                          [this, &client](asio::error_code error, std::size_t) {
                              if (error) return Fail();
                              asio::async_read(client.socket, asio::buffer(client.in.data(), ip::kHeaderSize),
                                               [this, &client](asio::error_code readError, std::size_t) {
                                                   if (readError) return Fail();
                                                   ReadBody(client);
                                               });
                          });
    }

    void ReadBody(Client& client) {
        const std::size_t count = client.in[6] << 8 | client.in[7];
        if (count <= ip::kHeaderSize || count > client.in.size()) return Fail();
        asio::async_read(
            client.socket, asio::buffer(client.in.data() + ip::kHeaderSize, count - ip::kHeaderSize),
            [this, &client](asio::error_code error, std::size_t) {
                if (error) return Fail();
                const auto now = Clock::now();
                const std::uint16_t sequence = client.in[4] << 8 | client.in[5];
                if (client.in[3] != ip::kSuccess || sequence != client.sequence) ++failures_;
                latencies_.push_back(std::chrono::duration<double, std::micro>(now - client.sent).count());
                if (now < until_) Send(client);
            });
    }

    void Fail() { ++failures_; }

    asio::io_context io_;
    std::vector<std::unique_ptr<Client>> clients_;
    Clock::time_point until_;
    std::vector<double> latencies_;
    std::uint64_t failures_ = 0;
};

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[rank];
}

void BM_Exchanges(benchmark::State& state) {
    const auto clientCount = static_cast<std::size_t>(state.range(0));
    const auto flooderCount = static_cast<std::size_t>(state.range(1));
    Device device;
    const auto port = device.server.port();
    std::vector<double> latencies;
    std::uint64_t failures = 0;
    std::uint64_t floodConnections = 0;
    std::uint64_t flooded = 0;
    for (auto _ : state) {
        Clients clients(port, clientCount);
        Flooders flooders(port, flooderCount);
        const auto before = device.answered.load();
        flooders.Start();
        latencies = clients.Run(Clock::now() + kRunTime);
        flooded = device.answered.load() - before - latencies.size();
        failures += clients.failures();
        flooders.Stop();
        floodConnections += flooders.connections();
    }
    std::sort(latencies.begin(), latencies.end());
    const double seconds = std::chrono::duration<double>(kRunTime).count();
    state.counters["rps"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["median_us"] = Percentile(latencies, 0.5);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["max_us"] = latencies.empty() ? 0 : latencies.back();
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["flood_conns"] = static_cast<double>(floodConnections);
    // Flooders' requests the device answered meanwhile.
    state.counters["flooded"] = static_cast<double>(flooded);
}
BENCHMARK(BM_Exchanges)
    ->ArgsProduct({{1, 8, 64, 256}, {0, 4}})
    ->ArgNames({"clients", "flooders"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Upload(benchmark::State& state) {
    const auto flooderCount = static_cast<std::size_t>(state.range(0));
    Device device;
    auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = device.server.port()}, {});
    test_support::PreparedHost prepared;
    refhost::Upload upload(prepared.host, *prepared.model);
    link::Master master(*channel, {});
    if (!master.IdentifyByPollingAddress(0)) {
        state.SkipWithError("no device answered command 0");
        return;
    }
    std::vector<double> times;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        Flooders flooders(device.server.port(), flooderCount);
        flooders.Start();
        const auto framesBefore = master.counts().frames;
        const auto start = Clock::now();
        upload.Run(master.Link());
        frames = master.counts().frames - framesBefore;
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        flooders.Stop();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_Upload)
    ->Arg(0)
    ->Arg(4)
    ->ArgName("flooders")
    ->Iterations(kUploads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltra
