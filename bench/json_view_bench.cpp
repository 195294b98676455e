// What writing the JSON view of every item costs, the items computed once
// beforehand against the reference host: the writer and the views alone, into
// one text (`ddhost describe --json` writes the same in 64 KiB parts). Reports the
// heap allocations of one pass as "allocs" and the text written as bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/model.hpp"

namespace {

using namespace veltra;

// Every registered variable, command, menu, method, array and collection, computed once.
struct ComputedItems {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
    std::vector<host::Ptr<host::IObject>> items;

    ComputedItems() {
        host.Register(*model);
        auto& m = *model;
        for (const auto& item : host.items().items()) {
            auto* generic = refhost::OwnOf<refhost::DevItem>(item.get());
            if (!generic) continue;
            std::string name = refhost::NameOf(generic->reference());
            const auto& typed = generic->typed();
            if (auto variable = generic->As<host::IDevVariable>()) {
                m.ComputeVarAttrs(host.Kernel(), host.ComponentModel(), name, variable);
            } else if (auto command = generic->As<host::IDevCommand>()) {
                m.ComputeCmdAttrs(host.Kernel(), host.ComponentModel(), name, command);
            } else if (auto menu = generic->As<host::IDevMenu>()) {
                m.ComputeMenuAttrs(host.Kernel(), host.ComponentModel(), name, menu);
            } else if (auto method = generic->As<host::IDevMethod>()) {
                m.ComputeMethodAttrs(host.Kernel(), host.ComponentModel(), name, method);
            } else if (auto array = generic->As<host::IDevArray>()) {
                m.ComputeArrayAttrs(host.Kernel(), host.ComponentModel(), name, array);
            } else if (auto collection = generic->As<host::IDevCollection>()) {
                m.ComputeCollectionAttrs(host.Kernel(), host.ComponentModel(), name, collection);
            } else {
                continue;
            }
            items.push_back(typed);
        }
    }
};

void EveryItemJson(benchmark::State& state) {
    ComputedItems computed;
    std::size_t bytes = 0;
    const std::uint64_t before = bench::Allocations();
    for (auto _ : state) {
        std::string text;
        refhost::JsonWriter writer(text);
        writer.BeginArray();
        for (const auto& item : computed.items) refhost::WriteItemJson(writer, item);
        writer.EndArray();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(computed.items.size()));
}
BENCHMARK(EveryItemJson);

}  // namespace
