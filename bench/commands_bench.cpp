// What a command description and a frame cost: each command computed on a
// fresh command object, as the reference host hands it one, and one data field
// encoded and decoded against a description computed beforehand. Tracing is
// off; the host's own bookkeeping is part of the figure.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "refhost/codec.hpp"
#include "registration/item_names.hpp"
#include "tests/support/prepared_host.hpp"

namespace {

using namespace veltra;

void CommandDescription(benchmark::State& state) {
    test_support::PreparedHost prepared;
    std::string name(registration::kCommandNames[static_cast<std::size_t>(state.range(0))]);
    state.SetLabel(name);
    for (auto _ : state) {
        host::Ptr<host::IDevCommand> obj = std::make_shared<refhost::DevCommand>();
        prepared.model->ComputeCmdAttrs(prepared.host.Kernel(), prepared.host.ComponentModel(), name, obj);
        benchmark::DoNotOptimize(obj);
    }
}
BENCHMARK(CommandDescription)->DenseRange(0, static_cast<int>(registration::kCommandNames.size()) - 1);

// Tag, descriptor and date in packed ASCII and as a date: 21 bytes.
void EncodeWriteTagDescriptorDate(benchmark::State& state) {
    test_support::PreparedHost prepared;
    refhost::Codec codec(prepared.host, *prepared.model);
    const auto exchange = codec.Describe("write_tag_descriptor_date", std::nullopt);
    for (auto _ : state) benchmark::DoNotOptimize(codec.Frame(exchange.request));
}
BENCHMARK(EncodeWriteTagDescriptorDate);

// The identity reply: 14 bytes, a constant and a masked pair among them.
void DecodeReadUniqueIdentifier(benchmark::State& state) {
    test_support::PreparedHost prepared;
    refhost::Codec codec(prepared.host, *prepared.model);
    const auto exchange = codec.Describe("read_unique_identifier", std::nullopt);
    const auto reply = codec.Frame(exchange.reply);
    for (auto _ : state) benchmark::DoNotOptimize(codec.Decode(exchange.reply, reply));
}
BENCHMARK(DecodeReadUniqueIdentifier);

}  // namespace
