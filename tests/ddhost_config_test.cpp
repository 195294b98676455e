// ddhost config as people and scripts run it: configurations saved from a
// device, shown, exchanged as files, compared and restored onto simulated
// meters served over HART-IP; bad input refused with the store and the device
// unchanged; two processes saving at once; and processes killed outright
// while they save or restore.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ddhost_process.hpp"

namespace {

using veltra::test_support::DdhostProcess;
using veltra::test_support::DdhostResult;
using veltra::test_support::ReadWholeFile;
using veltra::test_support::RunDdhost;
namespace fs = std::filesystem;

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A simulated meter served over HART-IP for the length of a test, started from
// the built-in profile with the values given.
class ServedMeter {
public:
    explicit ServedMeter(const std::vector<std::string>& sets = {}) : process_(Arguments(sets)) {
        const auto& line = process_.firstLine();
        const auto at = line.find("hart-ip://");
        if (at != std::string::npos) address_ = line.substr(at, line.find(' ', at) - at);
    }
    const std::string& address() const { return address_; }

    // The meter's values now, as an upload reads them.
    nlohmann::json Values() const {
        const auto read = RunDdhost("connect " + Quote(address_) + " --json");
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return nlohmann::json::parse(read.out)["upload"]["values"];
    }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& sets) {
        std::vector<std::string> arguments{"serve", "--hart-ip", "0"};
        for (const auto& set : sets) {
            arguments.push_back("--set");
            arguments.push_back(set);
        }
        return arguments;
    }
    DdhostProcess process_;
    std::string address_;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("ddhost_config_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The processes keep their store, and their notes of open devices, here.
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Store() const { return (folder_ / "store.sqlite").string(); }
    DdhostResult Config(const std::string& arguments) const {
        return RunDdhost("config " + arguments + " --store " + Quote(Store()));
    }
    fs::path File(const std::string& name) const { return folder_ / name; }

    fs::path folder_;
};

// The writes that make a meter's configuration differ from the profile's:
// unlocked with the service code, locked again at the end.
const std::vector<std::string> kChanges = {"HMIACCESSCODE=8261",         "tag='\"LOOP-9\"'",
                                           "HMILCDCONTRAST=40",          "CURROUTPASSIGNEDVAL20MA=120.5",
                                           "descriptor='\"TO TANK 4\"'", "HMIACCESSCODE=0"};

std::string Writes(const std::vector<std::string>& writes) {
    std::string arguments;
    for (const auto& write : writes) arguments += " --write " + write;
    return arguments;
}

TEST_F(ConfigTest, SaveListShowExportImportAndDiffAgree) {
    const auto saved = Config("save sim: --name 'before trim' --json");
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const auto id = nlohmann::json::parse(saved.out)["id"].get<int>();

    const auto list = Config("list --json");
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto rows = nlohmann::json::parse(list.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "before trim");
    EXPECT_EQ(rows[0]["tag"], "FT-1042");
    EXPECT_EQ(rows[0]["origin"], "upload");

    const auto shown = Config("show 'before trim'");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("(tag) = \"FT-1042\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("m³/h"), std::string::npos) << shown.out;             // units
    EXPECT_EQ(shown.out.find("(HMIACCESSCODE)"), std::string::npos) << shown.out;  // codes are not kept

    const auto file = File("meter.json");
    ASSERT_EQ(Config("export " + std::to_string(id) + " -o " + Quote(file.string())).exitCode, 0);
    const auto document = nlohmann::json::parse(ReadWholeFile(file));
    EXPECT_EQ(document["format"], "veltra-dd configuration");
    EXPECT_EQ(document["values"]["tag"]["value"], "FT-1042");
    EXPECT_EQ(document["values"]["CURROUTPNOMINALCURR"]["value"].dump(), "9.8");  // a float's own digits

    const auto imported = Config("import " + Quote(file) + " --name copy --json");
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const auto same = Config("diff 'before trim' copy");
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("no difference"), std::string::npos) << same.out;
    EXPECT_EQ(Config("diff " + Quote(file.string()) + " --device sim:").exitCode, 0);
}

// A configuration read from one meter, restored onto a fresh one of the same
// build, leaves no difference: for the profile as built and for two that lack
// one of the optional modules; over HART-IP from ddhost serve.
TEST_F(ConfigTest, RestoreThenDiffShowsNoDifference) {
    const std::vector<std::vector<std::string>> profiles = {
        {},
        {"HWBLOCKTABLEENTRY2=0"},  // no pulse and frequency output
        {"HWBLOCKTABLEENTRY4=0"},  // no status input
    };
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.empty() ? "built-in profile" : profile[0]);
        ServedMeter source(profile);
        ServedMeter target(profile);
        ASSERT_FALSE(source.address().empty());
        ASSERT_EQ(
            RunDdhost("connect " + Quote(source.address()) + Writes(kChanges) + " --store " + Quote(Store()))
                .exitCode,
            0);
        const std::string name = "source " + std::to_string(&profile - profiles.data());
        ASSERT_EQ(Config("save " + Quote(source.address()) + " --name " + Quote(name)).exitCode, 0);
        EXPECT_EQ(Config("diff " + Quote(name) + " --device " + Quote(target.address())).exitCode, 1);

        const auto dry =
            Config("restore " + Quote(name) + " --device " + Quote(target.address()) + " --dry-run");
        ASSERT_EQ(dry.exitCode, 0) << dry.err;
        EXPECT_NE(dry.out.find("would write tag = \"LOOP-9\""), std::string::npos) << dry.out;
        EXPECT_EQ(target.Values()["tag"], "FT-1042");  // a dry run writes nothing

        const auto restored = Config("restore " + Quote(name) + " --device " + Quote(target.address()));
        ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
        EXPECT_NE(restored.out.find("the device is at LOCKED now"), std::string::npos) << restored.out;
        const auto after = Config("diff " + Quote(name) + " --device " + Quote(target.address()));
        EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
        EXPECT_EQ(target.Values()["device_id"], source.Values()["device_id"]);
    }
    // Every write is on record, the refused ones too, with who and how.
    const auto history = Config("history --variable tag --json");
    ASSERT_EQ(history.exitCode, 0) << history.err;
    const auto entries = nlohmann::json::parse(history.out);
    std::set<std::string> frontEnds;
    for (const auto& entry : entries) frontEnds.insert(entry["frontEnd"].get<std::string>());
    EXPECT_EQ(frontEnds, (std::set<std::string>{"connect", "restore"}));
}

// Bad input: one line, the exit code, the store and the device as they were.
TEST_F(ConfigTest, BadInputChangesNothing) {
    ServedMeter meter;
    ASSERT_EQ(Config("save sim: --name good").exitCode, 0);
    ASSERT_EQ(Config("export good -o " + Quote(File("good.json"))).exitCode, 0);
    const auto good = nlohmann::json::parse(ReadWholeFile(File("good.json")));
    const auto variant = [&](auto change) {
        auto document = good;
        change(document);
        return document.dump();
    };
    struct Case {
        std::string name;
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"format\": \"veltra-dd configuration\", ", "JSON"},
        {"unknown variable", variant([](auto& d) {
             d["values"]["CURROUTPASSIGNED"] = {{"type", "I2"}, {"value", 1}};
         }),
         "CURROUTPASSIGNED"},
        {"identity missing", variant([](auto& d) { d["values"].erase("device_type"); }), "device_type"},
        {"wrong type", variant([](auto& d) {
             d["values"]["HMILCDCONTRAST"] = {{"type", "STR"}, {"value", "x"}};
         }),
         "HMILCDCONTRAST"},
        {"out of limits", variant([](auto& d) { d["values"]["HMILCDCONTRAST"]["value"] = 1000.0; }),
         "HMILCDCONTRAST"},
        {"another device type", variant([](auto& d) { d["description"]["deviceType"] = 59; }), "device type"},
    };
    const std::string storeBefore = ReadWholeFile(Store());
    const auto valuesBefore = meter.Values();
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto file = File("bad.json");
        std::ofstream(file) << bad.text;
        for (const std::string command : {"import ", "restore "}) {
            const auto extra = command == "restore " ? " --device " + Quote(meter.address()) : std::string();
            const auto result = Config(command + Quote(file.string()) + extra);
            EXPECT_EQ(result.exitCode, 2) << command << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_NE(result.err.find(bad.says), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty()) << result.out;
        }
    }
    EXPECT_EQ(ReadWholeFile(Store()), storeBefore);
    EXPECT_EQ(meter.Values(), valuesBefore);
    EXPECT_EQ(nlohmann::json::parse(Config("history --json").out).size(), 0u);  // nothing was sent

    // A store that is not one, and one that cannot be written.
    std::ofstream(File("text.sqlite")) << "these are not the droids\n";
    const auto notStore = RunDdhost("config list --store " + Quote(File("text.sqlite")));
    EXPECT_EQ(notStore.exitCode, 2) << notStore.err;
    EXPECT_EQ(ReadWholeFile(File("text.sqlite")), "these are not the droids\n");
    fs::create_directories(File("locked"));
    fs::permissions(File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const auto readOnly = RunDdhost("config save sim: --store " + Quote(File("locked/store.sqlite")));
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(readOnly.exitCode, 1) << readOnly.err;
        EXPECT_EQ(std::count(readOnly.err.begin(), readOnly.err.end(), '\n'), 1) << readOnly.err;
    }
    fs::permissions(File("locked"), fs::perms::owner_all);
}

TEST_F(ConfigTest, NamesFullOfQuotesRoundTrip) {
    const std::string name = "a'b\";c'); DROP TABLE configurations; --";
    ASSERT_EQ(Config("save sim: --name " + Quote(name)).exitCode, 0);
    const auto shown = Config("show " + Quote(name) + " --json");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out)["name"], name);
    EXPECT_EQ(nlohmann::json::parse(Config("list --json").out).size(), 1u);
}

TEST_F(ConfigTest, TwoProcessesSavingAtOnceBothSucceed) {
    std::vector<std::thread> savers;
    std::vector<int> codes(2, -1);
    for (int k = 0; k < 2; ++k) {
        savers.emplace_back([&, k] {
            int worst = 0;
            for (int n = 0; n < 5; ++n) worst = std::max(worst, Config("save sim:").exitCode);
            codes[k] = worst;
        });
    }
    for (auto& saver : savers) saver.join();
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(nlohmann::json::parse(Config("list --json").out).size(), 10u);
}

// ---- killed outright ------------------------------------------------------------------------

struct Checked {
    bool intact = false;
    std::map<long long, long long> valuesPerConfiguration;
};

Checked Check(const std::string& path) {
    Checked checked;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return checked;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    checked.intact = sqlite3_step(statement) == SQLITE_ROW &&
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(
        db,
        "SELECT c.id, (SELECT count(*) FROM configuration_value v WHERE v.configuration = c.id) "
        "FROM configuration c",
        -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        checked.valuesPerConfiguration[sqlite3_column_int64(statement, 0)] =
            sqlite3_column_int64(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return checked;
}

// Starts ddhost with the arguments and kills it once |due| says so (asked
// every 200 µs, for at most 20 s); true when it was killed before its end.
bool KillWhen(const std::vector<std::string>& arguments, const std::function<bool()>& due) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> words{VELTRA_DDHOST};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!due() && std::chrono::steady_clock::now() < end && ::waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

bool KillAfter(const std::vector<std::string>& arguments, std::chrono::microseconds delay) {
    const auto at = std::chrono::steady_clock::now() + delay;
    return KillWhen(arguments, [at] { return std::chrono::steady_clock::now() >= at; });
}

// The audit trail's rows; 0 while the store cannot be read.
long long AuditRows(const std::string& path) {
    sqlite3* db = nullptr;
    long long rows = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM audit", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            rows = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(ConfigTest, SaveKilledAtAnyMomentLeavesWholeSnapshotsOrNone) {
    ASSERT_EQ(Config("save sim:").exitCode, 0);
    const auto whole = Check(Store()).valuesPerConfiguration.begin()->second;
    // How long a save takes here, so the kills spread over all of it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Config("save sim:").exitCode, 0);
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20261214);
    int killed = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const std::chrono::microseconds delay(random() % (span.count() + 1));
        killed += KillAfter({"config", "save", "sim:", "--store", Store()}, delay);
        const auto checked = Check(Store());
        ASSERT_TRUE(checked.intact) << "trial " << trial;
        for (const auto& [id, values] : checked.valuesPerConfiguration)
            ASSERT_EQ(values, whole) << "configuration " << id;
    }
    EXPECT_GT(killed, 10);  // most trials did end it before its end
    EXPECT_EQ(Config("list").exitCode, 0);
}

// A restore killed outright leaves the device open (nothing can run) and the
// store intact; every value the device took is in the audit trail.
TEST_F(ConfigTest, RestoreKilledAtAnyMomentKeepsEveryWriteOnRecord) {
    {
        ServedMeter source;
        ASSERT_EQ(RunDdhost("connect " + Quote(source.address()) + Writes(kChanges)).exitCode, 0);
        ASSERT_EQ(Config("save " + Quote(source.address()) + " --name source").exitCode, 0);
    }
    // How long a whole restore takes here, so the kills spread over all of it.
    std::chrono::microseconds span{};
    {
        ServedMeter target;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Config("restore source --device " + Quote(target.address())).exitCode, 0);
        span =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    std::mt19937 random(1214);
    int killed = 0;
    int written = 0;  // trials in which writes reached the device
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ServedMeter target;
        const auto before = target.Values();
        const auto historyBefore = nlohmann::json::parse(Config("history --json").out).size();
        // Half the trials at a random moment; half once the k-th row of the
        // audit trail is there, the moment its write is sent or about to be.
        const std::vector<std::string> restore{"config",         "restore", "source", "--device",
                                               target.address(), "--store", Store()};
        if (trial % 2 == 0) {
            killed += KillAfter(restore, std::chrono::microseconds(random() % (span.count() + 1)));
        } else {
            const auto rows =
                static_cast<long long>(historyBefore) + 1 + static_cast<long long>(random() % 8);
            killed += KillWhen(restore, [&] { return AuditRows(Store()) >= rows; });
        }
        ASSERT_TRUE(Check(Store()).intact);
        const auto after = target.Values();
        const auto history = nlohmann::json::parse(Config("history --json").out);
        std::set<std::string> onRecord;
        for (std::size_t k = historyBefore; k < history.size(); ++k) onRecord.insert(history[k]["variable"]);
        written += after["tag"] != before["tag"] || after["HMILCDCONTRAST"] != before["HMILCDCONTRAST"];
        for (const auto& [name, value] : after.items()) {
            // The state of access and the status change by the device's own doing.
            const bool changed = before.contains(name) && before[name] != value &&
                                 name != "HMISTATELOCKING" && name != "device_status";
            if (changed) {
                EXPECT_TRUE(onRecord.count(name)) << name << " changed on the device and is not on record";
            }
        }
    }
    EXPECT_GT(killed, 0);
    EXPECT_GT(written, 0);
    std::cout << "restores killed: " << killed << " of 16, " << written
              << " after writes reached the device\n";
}

}  // namespace
