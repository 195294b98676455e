// The configuration store: its schema and upgrades, files it refuses and
// leaves as they were, saving and finding, the audit trail, and saving from
// two processes at once or being killed part way.
#include "store/store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "device_service/refusal.hpp"

namespace veltra::store {
namespace {

namespace fs = std::filesystem;
using host::Variant;

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string name = (fs::temp_directory_path() / "store_test.XXXXXX").string();
        path_ = mkdtemp(name.data());
        // Others may pass through (a child that gave up its rights).
        chmod(path_.c_str(), 0755);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs SQL on a file with SQLite itself, as another program would.
void RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string RawText(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return "cannot open";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* column = sqlite3_column_text(statement, 0);
        text = column ? reinterpret_cast<const char*>(column) : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

constexpr DeviceKey kMeter{.manufacturerId = 0xE1, .deviceType = 0x3A, .deviceId = 107187};
constexpr DeviceKey kSister{.manufacturerId = 0xE1, .deviceType = 0x3A, .deviceId = 107188};

// A configuration of |count| values of every type a value travels in.
Configuration Snapshot(const DeviceKey& device, std::string name, int count = 6) {
    Configuration configuration{.name = std::move(name),
                                .device = device,
                                .tag = "FT-1042",
                                .takenAt = "2026-12-14T18:30:05Z",
                                .description = ThisDescription()};
    const Variant kinds[] = {Variant::I2(-5),   Variant::I4(107187),        Variant::UI1(255),
                             Variant::R4(9.8f), Variant::R8(1e300),         Variant::Str("it's; \"quoted\""),
                             Variant::Empty(),  Variant::R4(std::nanf("")), Variant::Null()};
    for (int i = 0; i < count; ++i)
        configuration.values["V" + std::to_string(i)] = kinds[static_cast<std::size_t>(i) % std::size(kinds)];
    return configuration;
}

// Same values, NaN as NaN.
void ExpectSameValues(const std::map<std::string, Variant>& got, const std::map<std::string, Variant>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [variable, value] : want) {
        const auto& stored = got.at(variable);
        EXPECT_EQ(stored.type(), value.type()) << variable;
        if (value.is(host::VarType::R4) && std::isnan(value.as<float>()))
            EXPECT_TRUE(std::isnan(stored.as<float>()));
        else
            EXPECT_EQ(stored, value) << variable;
    }
}

// What a child process ends with: 0 when |work| returned, 1 on an exception, 2 on an unexpected one.
int InChild(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        int code = 2;
        try {
            code = work();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoreSchema, NewFileIsOfTheLatestVersionInWalMode) {
    TemporaryFolder folder;
    const auto file = folder.path() / "new" / "store.sqlite";
    { Store store(file); }
    EXPECT_EQ(RawText(file, "PRAGMA user_version"), std::to_string(kSchemaVersion));
    EXPECT_EQ(RawText(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A store as the first release wrote it, by hand: its data is kept, and the
// history query's index is added.
TEST(StoreSchema, VersionOneFileIsUpgradedWithItsData) {
    TemporaryFolder folder;
    const auto file = folder.path() / "v1.sqlite";
    RawSql(file, R"(
PRAGMA journal_mode = WAL;
CREATE TABLE device (id INTEGER PRIMARY KEY, manufacturer_id INTEGER NOT NULL, device_type INTEGER NOT NULL,
    device_id INTEGER NOT NULL, tag TEXT NOT NULL, last_seen TEXT NOT NULL,
    UNIQUE (manufacturer_id, device_type, device_id));
CREATE TABLE configuration (id INTEGER PRIMARY KEY, device INTEGER NOT NULL REFERENCES device (id) ON DELETE CASCADE,
    name TEXT NOT NULL, tag TEXT NOT NULL, taken_at TEXT NOT NULL, description_manufacturer_id INTEGER NOT NULL,
    description_device_type INTEGER NOT NULL, device_revision INTEGER NOT NULL, description_revision INTEGER NOT NULL,
    origin TEXT NOT NULL CHECK (origin IN ('upload', 'offline', 'import')));
CREATE TABLE configuration_value (configuration INTEGER NOT NULL REFERENCES configuration (id) ON DELETE CASCADE,
    variable TEXT NOT NULL, type TEXT NOT NULL, value, PRIMARY KEY (configuration, variable)) WITHOUT ROWID;
CREATE TABLE audit (id INTEGER PRIMARY KEY, at TEXT NOT NULL, device INTEGER NOT NULL REFERENCES device (id) ON DELETE CASCADE,
    variable TEXT NOT NULL, before_type TEXT, before_value, sent_type TEXT, sent_value, after_type TEXT, after_value,
    command INTEGER NOT NULL, response_code INTEGER, refused INTEGER NOT NULL DEFAULT 0,
    answered INTEGER NOT NULL DEFAULT 0, os_user TEXT NOT NULL, front_end TEXT NOT NULL, how TEXT NOT NULL);
INSERT INTO device VALUES (1, 225, 58, 107187, 'FT-1042', '2026-01-02T03:04:05Z');
INSERT INTO configuration VALUES (1, 1, 'commissioned', 'FT-1042', '2026-01-02T03:04:05Z', 225, 58, 4, 1, 'upload');
INSERT INTO configuration_value VALUES (1, 'CURROUTPASSIGN', 'I2', 1), (1, 'CURROUTPNOMINALCURR', 'R4', 9.80000019073486328125),
    (1, 'tag', 'STR', 'FT-1042');
INSERT INTO audit VALUES (1, '2026-01-02T03:05:00Z', 1, 'CURROUTPASSIGNEDVAL20MA', 'R4', 100.0, 'R4', 120.0, 'R4', 120.0,
    35, 0, 0, 1, 'ana', 'connect', 'edit');
PRAGMA user_version = 1;
)");
    Store store(file);
    EXPECT_EQ(RawText(file, "PRAGMA user_version"), std::to_string(kSchemaVersion));
    EXPECT_EQ(RawText(file, "SELECT count(*) FROM sqlite_master WHERE name = 'audit_by_variable'"), "1");
    const auto kept = store.Find("commissioned");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, 1);
    ExpectSameValues(kept->values, {{"CURROUTPASSIGN", Variant::I2(1)},
                                    {"CURROUTPNOMINALCURR", Variant::R4(9.8f)},
                                    {"tag", Variant::Str("FT-1042")}});
    const auto history = store.History(kMeter, "CURROUTPASSIGNEDVAL20MA");
    ASSERT_EQ(history.size(), 1U);
    EXPECT_EQ(history[0].write.sent, Variant::R4(120.0f));
    EXPECT_EQ(history[0].user, "ana");
    // And it takes new rows.
    EXPECT_EQ(store.Save(Snapshot(kMeter, "after upgrade")), 2);
}

// Each is refused with one line naming the file, and left byte for byte as it was.
TEST(StoreSchema, FilesThatAreNoStoreOfOursAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a text file",
         [](const fs::path& file) { std::ofstream(file) << "tag;name\nFT-1042;before trim\n"; },
         "is not a configuration store or is damaged"},
        {"a newer store",
         [](const fs::path& file) {
             { Store store(file); }
             RawSql(file, "PRAGMA user_version = " + std::to_string(kSchemaVersion + 1));
         },
         "is of a newer version (3; this program reads up to 2)"},
        {"another program's database", [](const fs::path& file) { RawSql(file, "CREATE TABLE t (x)"); },
         "is a database of another program"},
        {"a damaged store",
         [](const fs::path& file) {
             {
                 Store store(file);
                 store.Save(Snapshot(kMeter, "x"));
             }
             RawSql(file, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE");
             // The schema's page after the file header, overwritten.
             std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(100);
             const std::string noise(400, '\xA5');
             out.write(noise.data(), static_cast<std::streamsize>(noise.size()));
         },
         "is not a configuration store or is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const auto file = folder.path() / "store.sqlite";
        c.make(file);
        const auto before = Bytes(file);
        try {
            Store store(file);
            ADD_FAILURE() << "opened";
        } catch (const device_service::Refusal& refusal) {
            const std::string line = refusal.what();
            EXPECT_NE(line.find(file.string()), std::string::npos) << line;
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
        EXPECT_EQ(Bytes(file), before);
    }
}

// A folder that cannot be written to: as a user without rights to it (root
// ignores the mode, so a child gives its rights up).
TEST(StoreSchema, ReadOnlyFolderIsAStoreError) {
    TemporaryFolder folder;
    const auto locked = folder.path() / "locked";
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    const int code = InChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        try {
            Store store(locked / "store.sqlite");
        } catch (const StoreError& error) {
            const std::string line = error.what();
            return line.find((locked / "store.sqlite").string()) != std::string::npos ? 0 : 4;
        }
        return 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(locked / "store.sqlite"));
}

TEST(Store, SavesFindsListsAndKeepsQuotesAndSemicolons) {
    TemporaryFolder folder;
    Store store(folder.path() / "store.sqlite");
    const std::string awkward = "x'); DROP TABLE configuration; --\"; ";
    auto first = Snapshot(kMeter, awkward, 9);
    first.tag = awkward;
    first.values["HMIACCESSCODE"] = Variant::I2(1234);  // a secret: not kept
    const auto firstId = store.Save(first);
    const auto secondId = store.Save(Snapshot(kSister, "sister"));
    const auto thirdId = store.Save(Snapshot(kMeter, awkward));

    const auto byName = store.Find(awkward);  // the newest of that name
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->id, thirdId);
    const auto byId = store.Find(std::to_string(firstId));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->name, awkward);
    EXPECT_EQ(byId->tag, awkward);
    EXPECT_EQ(byId->device, kMeter);
    EXPECT_EQ(byId->takenAt, "2026-12-14T18:30:05Z");
    EXPECT_EQ(byId->description, ThisDescription());
    first.values.erase("HMIACCESSCODE");
    ExpectSameValues(byId->values, first.values);
    EXPECT_FALSE(store.Find("no such"));
    EXPECT_FALSE(store.Find("999"));

    const auto all = store.List();
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[1].id, secondId);
    EXPECT_EQ(all[0].values, 9U);
    const auto meters = store.List(kMeter);
    ASSERT_EQ(meters.size(), 2U);
    EXPECT_EQ(meters[1].id, thirdId);
    EXPECT_TRUE(store.List(DeviceKey{.deviceId = 1}).empty());

    const auto devices = store.Devices();
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[0].key, kMeter);
    EXPECT_EQ(devices[0].tag, "FT-1042");  // the last upload's tag
}

TEST(Store, AuditTrailKeepsEachWriteAndItsOutcome) {
    TemporaryFolder folder;
    Store store(folder.path() / "store.sqlite");
    AuditTrail meter(store, kMeter, "connect");
    AuditTrail sister(store, kSister, "session");
    device_service::WriteRecord write{.variable = "CURROUTPASSIGNEDVAL20MA",
                                      .before = Variant::R4(100),
                                      .sent = Variant::R8(120),
                                      .command = 35,
                                      .how = "edit"};
    const auto answered = meter.Sending(write);
    write.after = Variant::R4(120);
    write.responseCode = 0;
    meter.Done(answered, write);
    const auto refused =
        meter.Sending({.variable = "CURROUTPASSIGN", .sent = Variant::I2(7), .command = 144});
    meter.Done(refused,
               {.variable = "CURROUTPASSIGN", .after = Variant::I2(1), .responseCode = 2, .refused = true});
    sister.Sending({.variable = "HMIACCESSCODE",
                    .before = Variant::I2(1111),
                    .sent = Variant::I2(2222),
                    .command = 130});

    const auto all = store.History();
    ASSERT_EQ(all.size(), 3U);
    EXPECT_TRUE(all[0].answered);
    EXPECT_EQ(all[0].write.before, Variant::R4(100));
    EXPECT_EQ(all[0].write.sent, Variant::R8(120));
    EXPECT_EQ(all[0].write.after, Variant::R4(120));
    EXPECT_EQ(all[0].write.responseCode, std::optional<std::uint8_t>(0));
    EXPECT_EQ(all[0].frontEnd, "connect");
    EXPECT_EQ(all[0].user, OsUser());
    EXPECT_EQ(all[0].write.how, "edit");
    EXPECT_TRUE(all[1].write.refused);
    // Sent, with no outcome known: the process ended before the answer.
    EXPECT_FALSE(all[2].answered);
    EXPECT_FALSE(all[2].write.responseCode);
    EXPECT_EQ(all[2].write.sent, Variant::Str("****"));
    EXPECT_EQ(all[2].write.before, Variant::Str("****"));

    EXPECT_EQ(store.History(kMeter).size(), 2U);
    const auto one = store.History(kMeter, std::string("CURROUTPASSIGN"));
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0].write.command, 144);
    EXPECT_TRUE(store.History(kSister, std::string("CURROUTPASSIGN")).empty());
    EXPECT_TRUE(store.History(DeviceKey{.deviceId = 5}).empty());
}

// Two processes saving into one store at once both succeed, and nothing is lost.
TEST(StoreProcesses, TwoSavingAtOnceBothSucceed) {
    TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite";
    { Store store(file); }
    constexpr int kSaves = 40;
    std::vector<pid_t> children;
    for (const auto& device : {kMeter, kSister}) {
        const pid_t child = fork();
        if (child == 0) {
            int code = 0;
            try {
                Store store(file);
                for (int i = 0; i < kSaves; ++i) store.Save(Snapshot(device, "n" + std::to_string(i), 50));
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        children.push_back(child);
    }
    for (const auto child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Store store(file);
    EXPECT_EQ(store.List(kMeter).size(), std::size_t{kSaves});
    EXPECT_EQ(store.List(kSister).size(), std::size_t{kSaves});
    for (const auto& summary : store.List()) EXPECT_EQ(summary.values, 50U);
}

// A process killed at any moment leaves a store that opens and checks whole,
// each snapshot in it whole.
TEST(StoreProcesses, KilledWhileSavingLeavesEachSnapshotWholeOrAbsent) {
    TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite";
    constexpr std::size_t kValues = 180;
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> wait(0, 40);
    for (int trial = 0; trial < 25; ++trial) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                Store store(file);
                for (int i = 0;; ++i) store.Save(Snapshot(kMeter, "trial", static_cast<int>(kValues)));
            } catch (...) {
            }
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own in trial " << trial;
        ASSERT_EQ(RawText(file, "PRAGMA integrity_check"), "ok") << "trial " << trial;
        Store store(file);
        for (const auto& summary : store.List()) ASSERT_EQ(summary.values, kValues) << "trial " << trial;
    }
}

}  // namespace
}  // namespace veltra::store
