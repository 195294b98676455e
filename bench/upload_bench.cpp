// A full upload of the simulated Veltra 50: the reference host prepared as
// ddhost has it, the master over a channel, and the device behind it; either
// in this process (the bus answering frames directly) or behind a HART-IP
// server over loopback TCP. "frames" counts the requests one upload sends.
#include <benchmark/benchmark.h>

#include <memory>

#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "link/hart_ip_client.hpp"
#include "link/hart_ip_server.hpp"
#include "link/master.hpp"
#include "refhost/upload.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "tests/support/prepared_host.hpp"

namespace veltra {
namespace {

struct Device {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    link::FrameResponder Responder() {
        return [this](const hart::Frame& request) { return bus.Answer(request); };
    }
};

void RunUploads(benchmark::State& state, link::Channel& channel) {
    test_support::PreparedHost prepared;
    refhost::Upload upload(prepared.host, *prepared.model);
    link::Master master(channel, {});
    if (!master.IdentifyByPollingAddress(0)) {
        state.SkipWithError("no device answered command 0");
        return;
    }
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const auto before = master.counts().frames;
        upload.Run(master.Link());
        frames = master.counts().frames - before;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["items"] = static_cast<double>(upload.planned());
}

void BM_UploadInProcess(benchmark::State& state) {
    Device device;
    link::ResponderChannel channel(device.Responder(), "sim:");
    RunUploads(state, channel);
}
BENCHMARK(BM_UploadInProcess)->Unit(benchmark::kMillisecond);

void BM_UploadOverHartIpTcp(benchmark::State& state) {
    Device device;
    link::HartIpServer server(device.Responder(), {.port = 0});
    auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = server.port()}, {});
    RunUploads(state, *channel);
}
BENCHMARK(BM_UploadOverHartIpTcp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltra
