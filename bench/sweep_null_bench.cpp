// The full sweep against the null host, and the null host's own cost: the
// sweep's own loop run without the component, and the host calls one sweep
// makes, by shape, made again straight to the null host. The sweep's time over
// the own cost is the whole sweep's cost over the host's; the rest is the
// component's. Reports per sweep: host calls by shape and the heap allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <optional>

#include "allocation_count.hpp"
#include "entry/entry.hpp"
#include "null_host.hpp"
#include "sweep.hpp"

namespace {

using namespace veltra;
using bench::CallShape;

// The allocations a vector grown one element at a time from empty makes.
std::uint64_t GrowthAllocations(std::size_t size) {
    std::uint64_t count = 0;
    for (std::size_t capacity = 0; capacity < size; capacity = capacity == 0 ? 1 : 2 * capacity) ++count;
    return count;
}

std::uint64_t LogAllocations(const bench::CallLog& log) {
    return GrowthAllocations(log.created.size()) + GrowthAllocations(log.lookedUp.size()) +
           GrowthAllocations(log.valuesRead.size()) + GrowthAllocations(log.keptTexts.size()) + GrowthAllocations(log.returnedTexts.size());
}

struct SweepRun {
    bench::CallTally tally;
    bench::CallLog log;
    std::uint64_t allocations = 0;
};

// One sweep on a fresh host, untimed: what it asks of the host. The log's
// growth is not counted among the sweep's allocations.
SweepRun OneSweep(const bench::NullCatalogue& catalogue, host::IDDDataModel& model) {
    SweepRun run;
    bench::NullHost host(catalogue);
    host.Record(&run.log);
    const std::uint64_t before = bench::Allocations();
    host.Serve([&] { bench::Sweep(model, host); });
    const std::uint64_t after = bench::Allocations();
    host.Record(nullptr);
    run.tally = host.tally();
    run.allocations = after - before - LogAllocations(run.log);
    return run;
}

void ReportCalls(benchmark::State& state, const SweepRun& run) {
    state.counters["creations"] = static_cast<double>(run.tally[CallShape::Creation]);
    state.counters["plain"] = static_cast<double>(run.tally[CallShape::Plain]);
    state.counters["handed"] = static_cast<double>(run.tally[CallShape::ObjectHandedOut]);
    state.counters["values"] = static_cast<double>(run.tally[CallShape::ValueRead]);
    state.counters["lookups"] = static_cast<double>(run.tally[CallShape::NameLookup]);
    state.counters["dropped"] = static_cast<double>(run.tally[CallShape::Destruction]);
    state.counters["allocs"] = static_cast<double>(run.allocations);
    state.counters["returned"] = static_cast<double>(run.log.returnedTexts.size());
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
        host->Serve([&] { bench::Sweep(*model, *host); });
    }
    host.reset();
    ReportCalls(state, OneSweep(catalogue, *model));
}
BENCHMARK(SweepAgainstNullHost)->Unit(benchmark::kMicrosecond);

// A data model that does nothing: the sweep run on it is the sweep's own loop
// (names made into the host's strings, items found, bodies started) without
// the component.
class IdleModel final : public host::IDDDataModel {
public:
    template <class T>
    using P = host::Ptr<T>;
    P<host::IDevArray> ComputeArrayAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevArray>& o) override { return o; }
    P<host::IDevCommand> ComputeCmdAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevCommand>& o) override { return o; }
    P<host::IDevCollection> ComputeCollectionAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevCollection>& o) override {
        return o;
    }
    P<host::IDevEditDisplay> ComputeEditDisplayAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevEditDisplay>& o) override {
        return o;
    }
    P<host::IDevMenu> ComputeMenuAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevMenu>& o) override { return o; }
    P<host::IDevMethod> ComputeMethodAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevMethod>& o) override { return o; }
    bool ComputeMethodValidity(KernelPtr, ModelPtr, std::string&, P<host::IDevMethod>&) override { return true; }
    P<host::IRefreshRelation> ComputeRefreshSpecifier(KernelPtr, ModelPtr, std::string&, P<host::IRefreshRelation>& o) override {
        return o;
    }
    P<host::IUnitRelation> ComputeUnitSpecifier(KernelPtr, ModelPtr, std::string&, P<host::IUnitRelation>& o) override { return o; }
    P<host::IDevVariable> ComputeVarAttrs(KernelPtr, ModelPtr, std::string&, P<host::IDevVariable>& o) override { return o; }
    P<host::IDevVariable> ComputeVarType(KernelPtr, ModelPtr, std::string&, P<host::IDevVariable>& o) override { return o; }
    bool ComputeVarValidity(KernelPtr, ModelPtr, std::string&, P<host::IDevVariable>&) override { return true; }
    P<host::IWriteAsOneRelation> ComputeWriteAsOneSpecifier(KernelPtr, ModelPtr, std::string&,
                                                            P<host::IWriteAsOneRelation>& o) override {
        return o;
    }
    void ExecuteMethodBody(KernelPtr, ModelPtr, std::string&, P<host::IDevItem>&, bool&) override {}
    P<host::ICollection> GetCompilerAttrs() override { return nullptr; }
    void InitArrays(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitCommands(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitCollections(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitEditDisplays(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitMenus(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitMethods(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitRelations(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
    void InitVariables(ModelPtr, P<host::IItemRefList>, P<host::IItemRefList>) override {}
};

// The replay NullHostOwnCost times, on a host the creation service serves.
void ReplayAgainst(bench::NullHost& host, const bench::NullCatalogue& catalogue, host::IDDDataModel& model,
                   const SweepRun& sweep, benchmark::State& state) {
    using M = host::IDDDataModel;
    for (auto init : {&M::InitVariables, &M::InitCommands, &M::InitMenus, &M::InitEditDisplays, &M::InitMethods,
                      &M::InitRelations, &M::InitArrays, &M::InitCollections}) {
        (model.*init)(host.ComponentModel(), host.CommandList(), host.RelationList());
    }
    IdleModel idle;
    // Variables come first in the catalogue's numbering: a variable's name index is its place here.
    std::vector<host::Ptr<host::IDevVariable>> variables;
    for (auto name : registration::kVariableNames) variables.push_back(host.Find<host::IDevVariable>(name, host::kKindVariable));
    const host::Ptr<host::IDevVariable> unbound = host::New<host::IDevVariable>();
    std::vector<host::IDevVariable*> valuesRead;
    for (const std::int32_t index : sweep.log.valuesRead) {
        valuesRead.push_back(index >= 0 && static_cast<std::size_t>(index) < variables.size()
                                 ? variables[static_cast<std::size_t>(index)].get()
                                 : unbound.get());
    }
    const auto& names = catalogue.names;
    const auto& kinds = catalogue.kinds;
    std::vector<std::pair<std::string_view, std::int32_t>> lookedUp;
    for (const std::int32_t index : sweep.log.lookedUp) {
        const auto at = static_cast<std::size_t>(index);
        lookedUp.emplace_back(index >= 0 ? names[at] : std::string_view{}, index >= 0 ? kinds[at] : 0);
    }
    const std::size_t created = sweep.log.created.size();
    const std::size_t keep = created - std::min<std::size_t>(created, sweep.tally[CallShape::Destruction]);
    std::vector<host::Ptr<host::IObject>> kept;
    kept.reserve(keep);

    std::size_t longestText = 0;
    for (const std::size_t length : sweep.log.keptTexts) longestText = std::max(longestText, length);
    for (const std::size_t length : sweep.log.returnedTexts) longestText = std::max(longestText, length);
    const std::string textSource(longestText, 'x');
    std::vector<std::string> keptTexts(sweep.log.keptTexts.size());

    host::Ptr<host::IDataItem> dataItem = host::New<host::IDataItem>();
    host::IDataItem* setterTarget = dataItem.get();
    host::IDevVariable* getterTarget = variables.front().get();
    host::Ptr<host::IItemReference> reference = host::New<host::IItemReference>();

    // Out of line, so that callgrind counts one replay on its own (docs/maintainers.md: Benchmarks).
    const auto replay = [&]() __attribute__((noinline)) {
        bench::Sweep(idle, host);
        for (const host::ClassId id : sweep.log.created) {
            auto object = host::CreateObject(id);
            if (kept.size() < keep) kept.push_back(std::move(object));
        }
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::Plain]; ++i) {
            benchmark::DoNotOptimize(setterTarget);
            setterTarget->Kind(static_cast<std::int32_t>(i));
        }
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::ObjectHandedOut]; ++i) {
            benchmark::DoNotOptimize(getterTarget);
            benchmark::DoNotOptimize(getterTarget->Type());
        }
        for (host::IDevVariable* variable : valuesRead) benchmark::DoNotOptimize(variable->Value());
        for (const auto& [name, kind] : lookedUp) reference->Init(name, kind);
        for (std::size_t i = 0; i < keptTexts.size(); ++i) {
            keptTexts[i] = std::string_view(textSource).substr(0, sweep.log.keptTexts[i]);
        }
        for (const std::size_t length : sweep.log.returnedTexts) {
            std::string returned(std::string_view(textSource).substr(0, length));
            benchmark::DoNotOptimize(returned);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        kept.clear();
        for (auto& text : keptTexts) std::string().swap(text);
        state.ResumeTiming();
        replay();
    }
    kept.clear();
}

// The null host's own share of a sweep: the sweep's own loop on a host whose
// items are registered, over an idle model; then the calls one sweep makes,
// by shape, each made straight to a null object. Where the cost depends on
// the arguments the sweep's own are replayed in order: the objects created are
// of the classes it created, as many of them dropped at once as the sweep
// dropped (the rest are kept, as the host keeps them, and freed untimed); a
// name look-up initialises a reference with the name the sweep looked up; a
// value read reads the variable the sweep read; a text a setter kept is copied
// into an empty string of its own, as long as the sweep's, and a text a
// getter returned is made as a new string as long. A plain call is a setter,
// an object handed out a type descriptor got from a variable.
void NullHostOwnCost(benchmark::State& state) {
    const bench::NullCatalogue catalogue;
    const auto model = CreateDDDataModel();
    const SweepRun sweep = OneSweep(catalogue, *model);

    bench::NullHost host(catalogue);
    host.Serve([&] { ReplayAgainst(host, catalogue, *model, sweep, state); });
    ReportCalls(state, sweep);
}
BENCHMARK(NullHostOwnCost)->Unit(benchmark::kMicrosecond);

}  // namespace
