// What one computation costs: every variable's attributes, one array with its
// resolved elements, and the name look-up alone, against the reference host
// with tracing off (the host's own bookkeeping is part of the figure). Each
// reports the heap allocations of one pass as "allocs".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "registration/item_names.hpp"

namespace {

using namespace veltra;

// Runs the pass once per iteration and counts what it allocates.
template <class Pass>
void MeasurePasses(benchmark::State& state, Pass&& pass) {
    const std::uint64_t before = bench::Allocations();
    for (auto _ : state) pass();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
}

struct Fixture {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
    Fixture() { host.Register(*model); }
};

void AllVariableAttributes(benchmark::State& state) {
    Fixture f;
    std::vector<std::pair<std::string, host::Ptr<host::IDevVariable>>> variables;
    for (auto name : registration::kVariableNames) {
        variables.emplace_back(std::string(name), f.host.Find<host::IDevVariable>(name, host::kKindVariable));
    }
    MeasurePasses(state, [&] {
        for (auto& [name, obj] : variables) f.model->ComputeVarAttrs(f.host.Kernel(), f.host.ComponentModel(), name, obj);
    });
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(variables.size()));
}
BENCHMARK(AllVariableAttributes);

void DynamicVariables(benchmark::State& state) {
    Fixture f;
    std::string name = "dynamic_variables";
    auto obj = f.host.Find<host::IDevArray>(name, host::kKindArray);
    MeasurePasses(state, [&] { f.model->ComputeArrayAttrs(f.host.Kernel(), f.host.ComponentModel(), name, obj); });
}
BENCHMARK(DynamicVariables);

// A name no variable bears: the look-up alone.
void NameWithoutMatch(benchmark::State& state) {
    Fixture f;
    std::string name = "NOSUCHVARIABLE";
    host::Ptr<host::IDevVariable> obj = f.host.Find<host::IDevVariable>("tag", host::kKindVariable);
    MeasurePasses(state, [&] { benchmark::DoNotOptimize(f.model->ComputeVarAttrs(nullptr, nullptr, name, obj)); });
}
BENCHMARK(NameWithoutMatch);

}  // namespace
