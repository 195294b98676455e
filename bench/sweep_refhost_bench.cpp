// The full sweep (sweep.hpp) against the reference host, outside any traced run, its
// method bodies run against the simulated device the way ddhost runs them.
// Compare with SweepAgainstNullHost (veltra_null_bench). Reports the heap
// allocations of one sweep as "allocs".
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "allocation_count.hpp"
#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/method_run.hpp"
#include "simulator/veltra50.hpp"
#include "sweep.hpp"

namespace {

using namespace veltra;

// A reference host as the sweep drives it; each method runs to its end.
class RefSweepHost {
public:
    explicit RefSweepHost(host::IDDDataModel& model) : device_(model) {
        // Writes are allowed and the trim takes its 4 mA branch (as in the method benchmark).
        host_.SetValue("HMISTATELOCKING", host::Variant::I2(2));
        host_.SetValue("CURROUTPADJSEL", host::Variant::I2(1));
        host_.SetValue("HMIACCESSCODE_LOCAL", host::Variant::R4(50));
        device_.SetValue("HMISTATELOCKING", host::Variant::I2(2));
    }
    const auto& Kernel() const { return host_.Kernel(); }
    const auto& ComponentModel() const { return host_.ComponentModel(); }
    const auto& CommandList() const { return host_.CommandList(); }
    const auto& RelationList() const { return host_.RelationList(); }
    template <class T>
    host::Ptr<T> Find(std::string_view name, std::int32_t kind) const { return host_.Find<T>(name, kind); }
    void RunMethod(host::IDDDataModel& model, const std::string& name) {
        refhost::MethodRun run(host_, model, {.answers = {host::Variant::R8(4.0)}, .device = device_.Link()});
        run.Execute(name);
    }

private:
    refhost::Host host_;
    simulator::Veltra50 device_;
};

void SweepAgainstReferenceHost(benchmark::State& state) {
    const auto model = CreateDDDataModel();
    std::optional<RefSweepHost> host;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.reset();
        host.emplace(*model);
        const std::uint64_t before = bench::Allocations();
        state.ResumeTiming();
        bench::Sweep(*model, *host);
        allocations += bench::Allocations() - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SweepAgainstReferenceHost)->Unit(benchmark::kMicrosecond);

}  // namespace
