// What running a method costs: each of the eighteen methods run by the
// reference host against the simulated device, from the context to the last
// statement, with tracing off. Commands are described, framed, answered and
// decoded on the way, so the sending methods' figures are mostly the host's
// and the device's work. Reports the heap allocations of one run as "allocs".
#include <benchmark/benchmark.h>

#include <string>

#include "allocation_count.hpp"
#include "refhost/method_run.hpp"
#include "registration/item_names.hpp"
#include "simulator/veltra50.hpp"
#include "tests/support/prepared_host.hpp"

namespace {

using namespace veltra;

void MethodRunAgainstTheDevice(benchmark::State& state) {
    test_support::PreparedHost prepared;
    simulator::Veltra50 device(*prepared.model);
    // Writes are allowed and the trim takes its 4 mA branch: every method runs to its end.
    // (set_locking_state_offline commits its entry field back to 0: it is
    // entered again before every run, a map insertion against a run's microseconds.)
    prepared.host.SetValue("HMISTATELOCKING", host::Variant::I2(2));
    prepared.host.SetValue("CURROUTPADJSEL", host::Variant::I2(1));
    device.SetValue("HMISTATELOCKING", host::Variant::I2(2));
    const std::string name(registration::kMethodNames[static_cast<std::size_t>(state.range(0))]);
    state.SetLabel(name);

    const std::uint64_t before = bench::Allocations();
    for (auto _ : state) {
        prepared.host.SetValue("HMIACCESSCODE_LOCAL", host::Variant::R4(50));
        refhost::MethodRun run(prepared.host, *prepared.model,
                               {.answers = {host::Variant::R8(4.0)}, .device = device.Link()});
        run.Execute(name);
        benchmark::DoNotOptimize(run.events().size());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MethodRunAgainstTheDevice)->DenseRange(0, static_cast<int>(registration::kMethodNames.size()) - 1);

}  // namespace
