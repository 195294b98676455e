// The full sweep against the null host, and the null host's own cost: the
// sweep's own loop run without the component, and the host calls one sweep
// makes, by shape, made again straight to the null host. The sweep's time over
// the own cost is the whole sweep's cost over the host's; the rest is the
// component's. Reports per sweep: host calls by shape and the heap allocations.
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
    state.counters["lookups"] = static_cast<double>(run.tally[CallShape::NameLookup]);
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

// The null host's own share of a sweep: the sweep's own loop on a host whose
// items are registered, over an idle model; then as many calls of each shape
// as one sweep makes, each made straight to a null object. A creation makes
// and drops one object of each created class in turn; a plain call is a
// setter; an object handed out is a type descriptor got from a variable; a
// value read reads each profile variable in turn; a name look-up initialises a
// reference with each registered name in turn.
void NullHostOwnCost(benchmark::State& state) {
    const bench::NullCatalogue catalogue;
    const auto model = CreateDDDataModel();
    const SweepRun sweep = OneSweep(catalogue, *model);

    bench::NullHost host(catalogue);
    bench::NullHostScope active(host);
    using M = host::IDDDataModel;
    for (auto init : {&M::InitVariables, &M::InitCommands, &M::InitMenus, &M::InitEditDisplays, &M::InitMethods,
                      &M::InitRelations, &M::InitArrays, &M::InitCollections}) {
        ((*model).*init)(host.ComponentModel(), host.CommandList(), host.RelationList());
    }
    IdleModel idle;
    std::vector<host::Ptr<host::IDevVariable>> variables;
    for (auto name : registration::kVariableNames) variables.push_back(host.Find<host::IDevVariable>(name, host::kKindVariable));
    host::Ptr<host::IDataItem> dataItem = host::New<host::IDataItem>();
    host::IDataItem* setterTarget = dataItem.get();
    host::IDevVariable* getterTarget = variables.front().get();
    host::Ptr<host::IItemReference> reference = host::New<host::IItemReference>();
    const auto& names = catalogue.names;
    const auto& kinds = catalogue.kinds;

    for (auto _ : state) {
        bench::Sweep(idle, host);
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
        for (std::uint64_t i = 0; i < sweep.tally[CallShape::NameLookup]; ++i) {
            reference->Init(names[i % names.size()], kinds[i % names.size()]);
        }
    }
    ReportCalls(state, sweep);
}
BENCHMARK(NullHostOwnCost)->Unit(benchmark::kMicrosecond);

}  // namespace
