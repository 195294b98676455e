// What one exchange with the simulated device costs: the request read, the
// command described for the device's store, the reply framed. Heap allocations
// are counted per exchange.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_count.hpp"
#include "entry/entry.hpp"
#include "simulator/veltra50.hpp"

namespace {

using namespace veltra;

struct Request {
    std::uint8_t command;
    std::vector<std::uint8_t> data;
    const char* label;
};

// Unlocked, so that the write is answered; 870 is the unit of volume flow.
Request RequestNumber(std::int64_t n) {
    const std::vector<Request> requests = {
        {0, {}, "0 identity"},
        {48, {}, "48 additional status"},
        {174, {0x02, 0x6A, 0x01}, "174 volume flow"},
        {175, {0x03, 0x66, 0x01, 0xFB, 0x0A}, "175 unit of volume flow"},
    };
    return requests[static_cast<std::size_t>(n)];
}

void DeviceExchange(benchmark::State& state) {
    auto model = CreateDDDataModel();
    simulator::Veltra50 device(*model);
    device.SetValue("HMISTATELOCKING", host::Variant::I2(2));
    const auto request = RequestNumber(state.range(0));
    state.SetLabel(request.label);
    const std::uint64_t before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(device.Answer(request.command, request.data));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(DeviceExchange)->DenseRange(0, 3);

void DeviceStart(benchmark::State& state) {
    auto model = CreateDDDataModel();
    for (auto _ : state) {
        simulator::Veltra50 device(*model);
        benchmark::DoNotOptimize(&device);
    }
}
BENCHMARK(DeviceStart)->Unit(benchmark::kMillisecond);

}  // namespace
