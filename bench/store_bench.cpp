// The configuration store at the size a site reaches: saving an upload's
// snapshot into a store of 10,000, comparing two snapshots found in it, and
// one device's history among 20,000 audit rows. "bytes_per_snapshot": the
// file's size over the snapshots it holds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "device_service/journal.hpp"
#include "store/compare.hpp"
#include "store/store.hpp"
#include "tests/support/simulated_upload.hpp"

namespace veltra {
namespace {

namespace fs = std::filesystem;

// Matches the 10000 in the SQL below: the snapshot with id 1 is saved through the store, and ids 2
// through 10000 are copied from it.
constexpr int kSnapshots = 10000;
constexpr int kAuditRows = 20000;  // half of them the benchmarked device's
// A second device whose audit rows sit among the benchmarked device's, so a history query must
// filter by device.
constexpr store::DeviceKey kOther{.manufacturerId = 0xE1, .deviceType = 0x3A, .deviceId = 1};

// Opens its own connection to the file, runs the statements and closes it. The error text is
// copied before sqlite3_free, so the thrown message outlives the buffer.
void Sql(const fs::path& file, const char* text) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    const int code = sqlite3_exec(db, text, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK) throw std::runtime_error(message);
}

// One store filled once for every benchmark: the first snapshot and audit rows
// saved through the store, the rest copied in SQL (saving 10,000 one by one
// would take minutes of fsync).
struct Filled {
    Filled() {
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer rather
        // than a literal.
        std::string name = (fs::temp_directory_path() / "store_bench.XXXXXX").string();
        folder = mkdtemp(name.data());
        file = folder / "store.sqlite";
        snapshot = test_support::SimulatedUpload();
        store::Store store(file);
        // The SQL below copies the row with id 1 and its values.
        first = store.Save(snapshot);
        store::AuditTrail trail(store, snapshot.device, "connect");
        store::AuditTrail other(store, kOther, "session");
        // One edit recorded per device gives the audit rows that the SQL below multiplies.
        device_service::WriteRecord write{.variable = "CURROUTPASSIGNEDVAL20MA",
                                          .before = host::Variant::R4(100),
                                          .sent = host::Variant::R4(120),
                                          .command = 35,
                                          .how = "edit"};
        trail.Done(trail.Sending(write), write);
        other.Done(other.Sending(write), write);
        // Configuration copies take the name 'snapshot i' and get every value of snapshot 1. Audit
        // copy i takes row 1 + i % 2: i=4 reads row 1, i=5 reads row 2. Every i divisible by 7 has
        // its variable renamed CURROUTPASSIGN. The final checkpoint moves the WAL into the main
        // file, so its size counts all rows.
        Sql(file, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO configuration (id, device, name, tag, taken_at, description_manufacturer_id, description_device_type,
                           device_revision, description_revision, origin)
SELECT i, device, 'snapshot ' || i, tag, taken_at, description_manufacturer_id, description_device_type,
       device_revision, description_revision, origin FROM configuration, n WHERE configuration.id = 1;
INSERT INTO configuration_value (configuration, variable, type, value)
SELECT c.id, v.variable, v.type, v.value FROM configuration c, configuration_value v WHERE c.id > 1 AND v.configuration = 1;
WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO audit (at, device, variable, before_type, before_value, sent_type, sent_value, after_type, after_value,
                   command, response_code, refused, answered, os_user, front_end, how)
SELECT at, device, CASE WHEN i % 7 = 0 THEN 'CURROUTPASSIGN' ELSE variable END, before_type, before_value, sent_type,
       sent_value, after_type, after_value, command, response_code, refused, answered, os_user, front_end, how
FROM audit, n WHERE audit.id = 1 + i % 2;
COMMIT;
PRAGMA wal_checkpoint(TRUNCATE);
)");
    }
    // Removes the database together with any files SQLite kept beside it in the folder.
    ~Filled() { fs::remove_all(folder); }

    fs::path folder;
    fs::path file;
    store::Configuration snapshot;
    std::int64_t first = 0;
};

// Filled on the first call from any benchmark and shared by all of them until exit.
Filled& Store10k() {
    static Filled filled;
    return filled;
}

// Each iteration adds one more snapshot to the shared store, so later benchmarks see more than
// 10,000. bytes_per_snapshot is taken before the loop.
void BM_SaveSnapshot(benchmark::State& state) {
    auto& filled = Store10k();
    store::Store store(filled.file);
    state.counters["values"] = static_cast<double>(filled.snapshot.values.size());
    state.counters["bytes_per_snapshot"] =
        static_cast<double>(fs::file_size(filled.file)) / static_cast<double>(store.List().size());
    for (auto _ : state) benchmark::DoNotOptimize(store.Save(filled.snapshot));
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two snapshots found by id and compared; the comparison's variables computed once.
void BM_FindAndCompare(benchmark::State& state) {
    auto& filled = Store10k();
    store::Store store(filled.file);
    const store::Comparison compare;
    std::size_t differences = 0;
    for (auto _ : state) {
        // Find takes either an id as text or a snapshot name; the SQL gave id 5000 the name
        // "snapshot 5000".
        const auto a = store.Find(std::to_string(filled.first));
        const auto b = store.Find("snapshot 5000");
        // Only the last iteration's count reaches the counter.
        differences = compare(*a, *b).size();
    }
    state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(BM_FindAndCompare)->Unit(benchmark::kMillisecond);

// The same with the comparison's variables computed for it, as a one-off command does.
void BM_FindAndCompareOnce(benchmark::State& state) {
    auto& filled = Store10k();
    store::Store store(filled.file);
    for (auto _ : state) {
        const auto a = store.Find(std::to_string(filled.first));
        const auto b = store.Find("snapshot 5000");
        benchmark::DoNotOptimize(store::Compare(*a, *b));
    }
}
BENCHMARK(BM_FindAndCompareOnce)->Unit(benchmark::kMillisecond);

void BM_DeviceHistory(benchmark::State& state) {
    auto& filled = Store10k();
    store::Store store(filled.file);
    std::size_t rows = 0;
    // Reads the same device's rows on every pass; the count is kept from the last one.
    for (auto _ : state) rows = store.History(filled.snapshot.device).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DeviceHistory)->Unit(benchmark::kMillisecond);

void BM_VariableHistory(benchmark::State& state) {
    auto& filled = Store10k();
    store::Store store(filled.file);
    std::size_t rows = 0;
    // Copies named CURROUTPASSIGN that also come from row 1 have i divisible by 14: from 14 to
    // 19992, that is 1428 rows.
    for (auto _ : state) rows = store.History(filled.snapshot.device, std::string("CURROUTPASSIGN")).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_VariableHistory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltra
