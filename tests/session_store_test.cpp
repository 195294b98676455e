// ddhost session and the configuration store, in this process, over a channel
// to a simulated Veltra 50 the test holds: configurations kept at the start
// and on `save`, a stored configuration edited without a device, and every
// write on record in the audit trail. Each test has a store of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device_service/refusal.hpp"
#include "device_service/values.hpp"
#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "store/compare.hpp"
#include "store/exchange.hpp"
#include "store/store.hpp"
#include "support/ddhost_process.hpp"
#include "support/recording_wire.hpp"
#include "tools/ddhost/session/line_input.hpp"
#include "tools/ddhost/session/session.hpp"
#include "tools/ddhost/store_option.hpp"

namespace veltra {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The simulated device's key: the profile's manufacturer, type and id.
constexpr store::DeviceKey kMeter{.manufacturerId = 0xE1, .deviceType = 0x3A, .deviceId = 0x01A2B3};

class SessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            fs::temp_directory_path() / ("session_store_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        storePath = (folder / "store.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Script(const std::vector<std::string>& lines) {
        std::string script;
        for (const auto& line : lines) script += line + '\n';
        return script;
    }

    // A session with the device on the script's lines; the transcript is in |out|.
    int Run(const std::vector<std::string>& lines, const ddhost::SessionOptions& options) {
        std::istringstream in(Script(lines));
        ddhost::PlainInput input(in);
        out.str("");
        err.str("");
        channel.commands.clear();
        return ddhost::RunSession(options, channel, input, out, err);
    }

    // A session over a stored configuration (a file or an id or name in the store), no device.
    int RunOffline(const std::string& fileOrId, const std::vector<std::string>& lines) {
        std::istringstream in(Script(lines));
        ddhost::PlainInput input(in);
        out.str("");
        err.str("");
        channel.commands.clear();
        return ddhost::RunSession({.store = storePath}, ddhost::FindConfiguration(fileOrId, storePath), input,
                                  out, err);
    }

    // The configuration the session's --save kept of the device as it is.
    store::Configuration Uploaded(const std::string& name) {
        EXPECT_EQ(Run({}, {.store = storePath, .saveAtStart = name}), 0) << out.str();
        auto saved = store::Store(storePath).Find(name);
        if (!saved) ADD_FAILURE() << out.str();
        return saved.value_or(store::Configuration{});
    }

    fs::path folder;
    std::string storePath;
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    test_support::RecordingWire channel{bus};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SessionStoreTest, SaveAtTheStartKeepsEveryValueAsTheDeviceSentIt) {
    const store::Configuration saved = Uploaded("as found");
    EXPECT_TRUE(Contains(out.str(), "saved configuration 1 \"as found\" of device 0x01A2B3, ")) << out.str();
    EXPECT_EQ(saved.origin, store::Origin::Upload);
    EXPECT_EQ(saved.device, kMeter);
    EXPECT_EQ(saved.tag, "FT-1042");
    EXPECT_EQ(saved.description, store::ThisDescription());
    EXPECT_FALSE(saved.takenAt.empty());
    ASSERT_GT(saved.values.size(), 100u);
    for (const auto& [variable, value] : saved.values) {
        if (variable == "varIdx11") continue;  // the index each parameter's read sends, echoed: the last one
        EXPECT_EQ(device_service::ValueText(value), device_service::ValueText(device.Value(variable)))
            << variable;
    }
}

TEST_F(SessionStoreTest, SaveKeepsTheValuesAsEditedSince) {
    EXPECT_EQ(Run({"edit HMIACCESSCODE_LOCAL 8261", "edit HMILCDCONTRAST 40", "save after contrast", "save"},
                  {.store = storePath}),
              0);
    EXPECT_TRUE(Contains(out.str(),
                         "> save after contrast\nsaved configuration 1 \"after contrast\" of device "
                         "0x01A2B3, "))
        << out.str();
    EXPECT_TRUE(Contains(out.str(), "> save\nsaved configuration 2 of device 0x01A2B3, ")) << out.str();
    const store::Store store(storePath);
    const auto saved = store.Find("after contrast");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->origin, store::Origin::Upload);
    EXPECT_EQ(saved->values.at("HMILCDCONTRAST").toDouble(), 40);
    EXPECT_EQ(store.Find("2")->name, "");  // an automatic snapshot

    // Offline, nothing was read from the device: there is nothing of it to keep.
    Run({"save"}, {.offline = true, .store = storePath});
    EXPECT_TRUE(Contains(out.str(), "save: nothing was read from the device yet (upload reads it)\n"))
        << out.str();
    EXPECT_EQ(store.List().size(), 2u);
}

// Edited without a device, saved back where it came from: the edit and
// nothing else changes.
TEST_F(SessionStoreTest, AStoredConfigurationIsEditedWithoutADeviceAndSavedBack) {
    const store::Configuration original = Uploaded("meter 7");
    const fs::path file = folder / "meter7.json";
    store::WriteFile(file, original);

    EXPECT_EQ(RunOffline(file.string(), {"edit tag \"FT-9\"", "save"}), 0) << out.str();
    std::string text = out.str();
    EXPECT_TRUE(text.starts_with("offline, no device: " + file.string() + " of device 0x01A2B3")) << text;
    EXPECT_TRUE(Contains(text, "TAG NAME = \"FT-9\" (kept until save)\n")) << text;
    EXPECT_TRUE(Contains(text, "access: ACCESS SERVICE | offline, 1 unsaved]")) << text;
    EXPECT_TRUE(
        Contains(text, "saved " + std::to_string(original.values.size()) + " values to " + file.string()))
        << text;
    EXPECT_TRUE(channel.commands.empty());
    EXPECT_TRUE(Contains(test_support::ReadWholeFile(file), "\"origin\": \"offline\"")) << text;
    const store::Configuration fromFile = store::ReadFile(file);
    EXPECT_EQ(fromFile.name, "meter 7");
    EXPECT_EQ(fromFile.device, kMeter);
    const auto changed = store::Compare(original, fromFile);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].variable, "tag");
    EXPECT_EQ(fromFile.values.at("HMISTATELOCKING"), original.values.at("HMISTATELOCKING"));

    EXPECT_EQ(RunOffline("meter 7", {"edit HMILCDCONTRAST 40", "save"}), 0) << out.str();
    text = out.str();
    EXPECT_TRUE(text.starts_with("offline, no device: configuration 1 \"meter 7\" of device 0x01A2B3"))
        << text;
    EXPECT_TRUE(Contains(text, "saved configuration 2 \"meter 7\" of device 0x01A2B3")) << text;
    const store::Store store(storePath);
    const auto saved = store.Find("meter 7");  // the newest of the name
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, 2);
    EXPECT_EQ(saved->origin, store::Origin::Offline);
    EXPECT_EQ(saved->device, kMeter);
    EXPECT_EQ(saved->values.at("HMILCDCONTRAST").toDouble(), 40);
    EXPECT_TRUE(store::Compare(original, *store.Find("1")).empty());  // the one read is as it was

    // Without a device: the device's commands say so; edits left unsaved are told.
    EXPECT_EQ(RunOffline("1", {"upload", "download", "edit HMILCDCONTRAST 41", "quit"}), 0);
    text = out.str();
    EXPECT_TRUE(Contains(text, "> upload\nupload: no device in this session; it edits configuration 1"))
        << text;
    EXPECT_TRUE(Contains(text, "> download\ndownload: no device in this session; it edits configuration 1"))
        << text;
    EXPECT_TRUE(text.ends_with("> quit\n1 edited value was not saved\n")) << text;
    EXPECT_EQ(store.List().size(), 2u);
}

TEST_F(SessionStoreTest, AConfigurationThatCannotBeEditedIsRefusedInOneLine) {
    const store::Configuration original = Uploaded("meter");
    std::string otherType = store::ExportText(original);
    const std::string type = "\"deviceType\": " + std::to_string(original.description.deviceType);
    ASSERT_NE(otherType.find(type), std::string::npos) << otherType;
    otherType.replace(otherType.find(type), type.size(), "\"deviceType\": 4711");
    struct Case {
        std::string name;
        std::string text;  // of the file; none: no file
    };
    const Case cases[] = {{"not JSON", "{\"format\": "}, {"another device type", otherType}, {"no such", ""}};
    for (const auto& [name, text] : cases) {
        const fs::path file = folder / name;
        if (!text.empty()) std::ofstream(file) << text;
        EXPECT_THROW(ddhost::FindConfiguration(file.string(), storePath), device_service::Refusal) << name;

        const auto run = test_support::RunDdhost("session --offline --store '" + storePath + "' --config '" +
                                                 file.string() + "' </dev/null");
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_TRUE(run.err.starts_with("ddhost: ")) << name << '\n' << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << name << '\n' << run.err;
        EXPECT_EQ(run.out, "") << name;
    }
}

TEST_F(SessionStoreTest, EveryWriteIsOnRecordWithItsOutcome) {
    // The device locks itself before the second write of command 175: that one is refused.
    int writes = 0;
    channel.beforeAnswer = [&](const hart::Frame& request) {
        if (request.command == 175 && ++writes == 3) device.SetValue("HMISTATELOCKING", host::Variant::I2(0));
    };
    ddhost::AuditOnWrite audit(storePath, "session");
    Run({"edit HMIACCESSCODE_LOCAL 8261", "edit HMILCDCONTRAST 40", "edit HMILCDCONTRAST 30"},
        {.audit = &audit});
    EXPECT_TRUE(Contains(out.str(), "the device refused it: response code 7")) << out.str();

    const auto history = store::Store(storePath).History(kMeter, "HMILCDCONTRAST");
    ASSERT_EQ(history.size(), 2u) << out.str();
    EXPECT_EQ(history[0].frontEnd, "session");
    EXPECT_TRUE(history[0].answered);
    EXPECT_FALSE(history[0].write.refused);
    EXPECT_EQ(history[0].write.before.toDouble(), 50);
    EXPECT_EQ(history[0].write.after.toDouble(), 40);
    EXPECT_EQ(history[0].write.command, 175);
    EXPECT_TRUE(history[1].answered);
    EXPECT_TRUE(history[1].write.refused);
    EXPECT_EQ(history[1].write.responseCode, 7);
    EXPECT_EQ(history[1].write.sent.toDouble(), 30);
    EXPECT_EQ(device.Value("HMILCDCONTRAST").toDouble(), 40);
}

// A store that cannot be opened: nothing is written to the device, and
// nothing is said to be kept.
TEST_F(SessionStoreTest, AStoreThatCannotBeOpenedStopsTheWrite) {
    std::ofstream(folder / "a file");
    const std::string nowhere = (folder / "a file" / "store.sqlite").string();
    device.SetValue("HMISTATELOCKING", host::Variant::I2(2));  // open already: the edit writes at once
    ddhost::AuditOnWrite audit(nowhere, "session");
    const int exitCode =
        Run({"edit HMILCDCONTRAST 40", "ls", "save"}, {.audit = &audit, .store = nowhere, .saveAtStart = ""});
    const std::string text = out.str();
    EXPECT_EQ(exitCode, 1) << text;  // --save did not keep anything
    EXPECT_TRUE(Contains(text, "the audit trail cannot keep the write of this value: ")) << text;
    EXPECT_TRUE(
        Contains(text, "; nothing sent\nCONTRAST LCD is unchanged; its post-edit actions did not run\n"))
        << text;
    EXPECT_TRUE(Contains(text, "> save\nnot saved: ")) << text;
    EXPECT_EQ(std::count(channel.commands.begin(), channel.commands.end(), 175), 0);
    EXPECT_EQ(device.Value("HMILCDCONTRAST").toDouble(), 50);
}

TEST(SessionStoreProcessTest, SaveAtTheStartFromTheCommandLine) {
    const fs::path folder =
        fs::temp_directory_path() / ("session_store_process_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string storePath = (folder / "store.sqlite").string();
    std::ofstream(folder / "script") << "quit\n";
    const auto run =
        test_support::RunDdhost("session --store '" + storePath + "' --save --name 'as found' < '" +
                                (folder / "script").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "saved configuration 1 \"as found\"")) << run.out;
    EXPECT_TRUE(store::Store(storePath).Find("as found"));

    // --save needs the upload at the start; --config needs --offline.
    for (const char* arguments : {"session --save --offline", "session --config x", "session --name x"}) {
        const auto refused = test_support::RunDdhost(std::string(arguments) + " </dev/null");
        EXPECT_EQ(refused.exitCode, 2) << arguments;
        EXPECT_EQ(refused.out, "") << arguments;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace veltra
