// The full sweep against the null host, and the null host's own cost: the host
// calls one sweep makes, by shape, made again straight to the null host without
// the component. Their ratio is the whole sweep's cost over the host's own;
// the rest is the component's. Reports per sweep: host calls by shape, the
// heap allocations, and (on the own-cost run) the ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "allocation_count.hpp"
#include "frame/entry.hpp"
#include "null_host.hpp"
#include "sweep.hpp"

namespace {

using namespace veltra;
using bench::CallShape;

struct SweepRun {
    bench::CallTally tally;
    std::uint64_t allocations = 0;
};

// One sweep on a fresh host, untimed: what it asks of the host.
SweepRun OneSweep(const bench::NullCatalogue& catalogue, host::IDDDataModel& model) {
    const std::uint64_t before = bench::Allocations();
    bench::NullHost host(catalogue);
    bench::NullHostScope active(host);
    bench::Sweep(model, host);
    return {host.tally(), bench::Allocations() - before};
}

void ReportCalls(benchmark::State& state, const SweepRun& run) {
    state.counters["creations"] = static_cast<double>(run.tally[CallShape::Creation]);
    state.counters["plain"] = static_cast<double>(run.tally[CallShape::Plain]);
    state.counters["handed"] = static_cast<double>(run.tally[CallShape::ObjectHandedOut]);
    state.counters["values"] = static_cast<double>(run.tally[CallShape::ValueRead]);
    state.counters["allocs"] = static_cast<double>(run.allocations);
}

void SweepAgainstNullHost(benchmark::State& state) {
    const bench::NullCatalogue catalogue;
    const auto model = CreateDDDataModel();
    std::optional<bench::NullHost> host;
    for (auto _ : state) {
        state.PauseTiming();
        host.reset();
        host.emplace(catalogue);
        state.ResumeTiming();
        bench::NullHostScope active(*host);
        bench::Sweep(*model, *host);
    }
    host.reset();
    ReportCalls(state, OneSweep(catalogue, *model));
}
BENCHMARK(SweepAgainstNullHost)->Unit(benchmark::kMicrosecond);

// The null host's own share of a sweep: as many calls of each shape as one
// sweep makes, each made straight to a null object. A creation makes and drops
// one object of each created class in turn; a plain call is a setter; an
// object handed out is a type descriptor got from a variable; a value read
// reads each profile variable in turn.
void NullHostOwnCost(benchmark::State& state) {
    const bench::NullCatalogue catalogue;
    const auto model = CreateDDDataModel();
    const SweepRun sweep = OneSweep(catalogue, *model);

    bench::NullHost host(catalogue);
    bench::NullHostScope active(host);
    model->InitVariables(host.ComponentModel(), host.CommandList(), host.RelationList());
    std::vector<host::Ptr<host::IDevVariable>> variables;
    for (auto name : registration::kVariableNames) variables.push_back(host.Find<host::IDevVariable>(name, host::kKindVariable));
    host::Ptr<host::IDataItem> dataItem = host::New<host::IDataItem>();
    host::IDataItem* setterTarget = dataItem.get();
    host::IDevVariable* getterTarget = variables.front().get();

    for (auto _ : state) {
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::Creation]; ++i) {
            benchmark::DoNotOptimize(host::CreateObject(static_cast<host::ClassId>(i % host::kClassCount)));
        }
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::Plain]; ++i) {
            benchmark::DoNotOptimize(setterTarget);
            setterTarget->Kind(static_cast<std::int32_t>(i));
        }
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::ObjectHandedOut]; ++i) {
            benchmark::DoNotOptimize(getterTarget);
            benchmark::DoNotOptimize(getterTarget->Type());
        }
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::ValueRead]; ++i) {
            benchmark::DoNotOptimize(variables[i % variables.size()]->Value());
        }
    }
    ReportCalls(state, sweep);
}
BENCHMARK(NullHostOwnCost)->Unit(benchmark::kMicrosecond);

}  // namespace
