// A stored configuration restored onto another simulated meter: what reaches
// the device, what never does, the checks before the first write, and a
// restore cut short.
#include "device_service/restore.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/device_codes.hpp"
#include "device_service/refusal.hpp"
#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"
#include "refhost/upload.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/recording_wire.hpp"

namespace veltra {
namespace {

using device_service::Device;
using device_service::DownloadItem;
using device_service::RestorePlan;
using Values = std::map<std::string, host::Variant>;

host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

// A simulated meter on a wire that keeps the command of every request.
struct Meter {
    explicit Meter(const Values& settings) {
        for (const auto& [name, value] : settings) device.SetValue(name, value);
        identity = *master.IdentifyByPollingAddress(0);
    }

    // The meter's values as an upload reads them into |into|.
    Values Upload(Device& into) {
        refhost::Upload upload(into.host(), into.model());
        upload.Run(master.Link());
        into.Recompute();
        Values values;
        for (const auto& item : upload.items()) {
            if (item.outcome != refhost::UploadItem::Outcome::Read) continue;
            for (const auto& name : item.assigned) values[name] = into.host().StoredValue(name);
        }
        return values;
    }

    // Commands 6, 17, 18, 19, 35, 44, 175 ...: every request but the reads.
    std::size_t Writes() const {
        static const std::set<int> kReads = {0, 1, 2, 3, 11, 12, 13, 14, 15, 16, 20, 48, 174};
        std::size_t writes = 0;
        for (int command : wire.commands) writes += kReads.contains(command) ? 0 : 1;
        return writes;
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    test_support::RecordingWire wire{bus};
    link::Master master{wire, {}};
    link::Identity identity;
};

// The fitted modules: the same meter hardware on both sides.
struct Profile {
    std::string name;
    Values modules;
};
const std::vector<Profile> kProfiles = {
    {"built-in", {}},
    {"no pulse and frequency output", {{"HWBLOCKTABLEENTRY2", I2(-1)}}},
    {"no status input", {{"HWBLOCKTABLEENTRY4", I2(-1)}}},
};

// What the source meter was changed to: a unit, values in it, assignments, a range, the tag.
const Values kChanged = {
    {"SYSUNITVOLFLOW", I2(18)},  // l/h
    {"CURROUTPASSIGNEDVAL20MA", host::Variant::R4(250000)},
    {"STATERELOUTPASSIGN", I2(3)},
    {"TOTMODE1", I2(2)},
    {"HMILCDCONTRAST", host::Variant::R4(40)},
    {"tag", host::Variant::Str("FT-2077")},
};

Values With(Values values, const Values& more) {
    for (const auto& [name, value] : more) values[name] = value;
    return values;
}

bool Same(const host::Variant& a, const host::Variant& b) {
    if (a.isNumeric() && b.isNumeric())
        return static_cast<float>(a.toDouble()) == static_cast<float>(b.toDouble());
    return a.is(host::VarType::Str) && b.is(host::VarType::Str) && a.as<std::string>() == b.as<std::string>();
}

// Values no configuration compares: what the device measures and reports
// (its dynamic variables), its identity, and what the bracket's access codes
// leave behind.
bool Compared(Device& device, const std::string& name) {
    static const std::set<std::string> kNot = {"device_id", "HMIACCESSCODE", "HMIACCESSCODECOUNTER",
                                               "HMIPRIVATECODE_Backup", "HMISTATELOCKING_Backup"};
    const auto variable = device.host().ComputedVariable(device.model(), name);
    const auto& classes = variable->state().classes;
    const auto dynamic =
        classes ? classes->state().find(codes::kClassDynamic) : decltype(classes->state().end()){};
    return !kNot.contains(name) && !(classes && dynamic != classes->state().end() && dynamic->second);
}

class RestoreTest : public ::testing::Test {
protected:
    // Another meter of the same hardware: its own device id.
    static Values Target(const Profile& profile) {
        return With(profile.modules, {{"device_id", host::Variant::I4(0x0BEEF0)}});
    }
};

TEST_F(RestoreTest, ARestoredMeterHoldsTheConfigurationItWasGiven) {
    for (const auto& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        Meter source(With(profile.modules, kChanged));
        Device sourceHost;
        const Values configuration = source.Upload(sourceHost);

        Meter target(Target(profile));
        Device targetHost;
        target.Upload(targetHost);
        const RestorePlan plan = device_service::PlanRestore(targetHost, configuration, {});
        std::vector<std::string> written;
        for (const auto& write : plan.writes) written.push_back(write.variable);
        // Units and assignments before the values in them, then the rest in
        // registration order; the low-flow cut-on is in the flow's unit, so its
        // number, the device's, is written again in the new unit.
        EXPECT_EQ(written, (std::vector<std::string>{"STATERELOUTPASSIGN", "SYSUNITVOLFLOW", "TOTMODE1",
                                                     "tag", "CURROUTPASSIGNEDVAL20MA", "HMILCDCONTRAST",
                                                     "PROCPARALOWFLOWCUTONVAL"}));
        std::vector<std::string> methods;
        const auto done = device_service::Restore(
            targetHost, target.master, plan, {.runMethod = [&](const std::string& method) {
                methods.push_back(method);
                return device_service::RunUnattended(targetHost, target.master, method);
            }});
        EXPECT_TRUE(done.opened && done.closed);
        // The bracket, and what an edit runs after it: the status output's assignment gives an update notice.
        ASSERT_GE(methods.size(), 3u);
        EXPECT_EQ(methods.front(), "__ZEMO__pre_download");
        EXPECT_EQ(methods[1], "give_update_notice");
        EXPECT_EQ(methods.back(), "__ZEMO__post_download");
        EXPECT_EQ(done.Count(DownloadItem::Outcome::Written), plan.writes.size());
        EXPECT_EQ(done.stateAfter, 0);

        Device check;
        const Values restored = target.Upload(check);
        for (const auto& [name, value] : configuration) {
            if (!Compared(check, name)) continue;
            ASSERT_TRUE(restored.contains(name)) << name;
            EXPECT_TRUE(Same(restored.at(name), value)) << name;
        }
        EXPECT_EQ(restored.size(), configuration.size());
    }
}

TEST_F(RestoreTest, TheDevicesOwnIdentityAndKeysAreNeverWritten) {
    Meter source(kChanged);
    Device sourceHost;
    Values configuration = source.Upload(sourceHost);
    configuration["device_id"] = host::Variant::I4(0x01A2B3);
    configuration["polling_address"] = I2(7);
    configuration["HMIACCESSCODE"] = host::Variant::R4(8261);
    configuration["HMISTATELOCKING"] = I2(2);

    Meter target(Target(kProfiles[0]));
    Device targetHost;
    target.Upload(targetHost);
    const RestorePlan plan = device_service::PlanRestore(targetHost, configuration, {});
    std::map<std::string, std::string> skipped;
    for (const auto& skip : plan.skipped) skipped[skip.variable] = skip.why;
    const std::map<std::string, std::string> expected = {
        {"device_id", "the device's own identity"},
        {"manufacturer_id", "the device's own identity"},
        {"device_type", "the device's own identity"},
        {"polling_address", "the device's own polling address"},
        {"HMIACCESSCODE", "opens or locks the device"},
        {"HMISTATELOCKING", "opens or locks the device"},
        {"MEASVARVOLFLOW", "measured by the device"},
        {"descriptor", "already so"},
    };
    for (const auto& [name, why] : expected) {
        if (!configuration.contains(name)) continue;  // not read by an upload
        EXPECT_EQ(skipped[name], why) << name;
    }
    for (const auto& write : plan.writes) EXPECT_FALSE(skipped.contains(write.variable)) << write.variable;

    device_service::Restore(targetHost, target.master, plan, {});
    EXPECT_EQ(target.device.Value("device_id").toDouble(), 0x0BEEF0);
    EXPECT_EQ(target.device.Value("polling_address").toDouble(), 0);
    EXPECT_EQ(target.device.Value("HMISTATELOCKING").toDouble(), 0);
}

TEST_F(RestoreTest, AValueThatFailsItsCheckRefusesThePlanAndNothingIsSent) {
    Meter target(Target(kProfiles[0]));
    Device targetHost;
    const Values uploaded = target.Upload(targetHost);
    const std::size_t frames = target.wire.commands.size();
    const Values configuration =
        With(uploaded, {{"CURROUTPTIMECONST", host::Variant::R4(500)},  // 0.01 to 100 s
                        {"TOTMODE1", I2(7)},                            // no such entry
                        {"tag", host::Variant::Str("FT-3000")}});
    try {
        device_service::PlanRestore(targetHost, configuration, {});
        FAIL() << "the plan was made";
    } catch (const device_service::Refusal& refusal) {
        const std::string text = refusal.what();
        EXPECT_TRUE(text.starts_with("the configuration cannot be restored: 2 values fail their checks\n"))
            << text;
        EXPECT_NE(text.find("\n  CURROUTPTIMECONST = 500 is outside the limits"), std::string::npos) << text;
        EXPECT_NE(text.find("\n  TOTMODE1 = 7 is no entry of the enumeration"), std::string::npos) << text;
    }
    EXPECT_EQ(target.wire.commands.size(), frames);
    // The host's values are the device's again.
    EXPECT_EQ(targetHost.host().StoredValue("tag").as<std::string>(), "FT-1042");
    EXPECT_EQ(targetHost.host().StoredValue("HMISTATELOCKING").toDouble(), 0);
}

// Stopped after k values were written: the rest is not sent and the meter is locked again.
TEST_F(RestoreTest, ARestoreStoppedAfterKWritesLeavesTheDeviceLocked) {
    Meter source(kChanged);
    Device sourceHost;
    const Values configuration = source.Upload(sourceHost);
    for (std::size_t k : {0u, 1u, 3u}) {
        SCOPED_TRACE("stopped after " + std::to_string(k));
        Meter target(Target(kProfiles[0]));
        Device targetHost;
        target.Upload(targetHost);
        const RestorePlan plan = device_service::PlanRestore(targetHost, configuration, {});
        ASSERT_GT(plan.writes.size(), k);
        std::size_t written = 0;
        const auto done = device_service::Restore(targetHost, target.master, plan,
                                                  {.stop = [&] { return written >= k; },
                                                   .itemDone =
                                                       [&](const DownloadItem& item) {
                                                           written +=
                                                               item.outcome == DownloadItem::Outcome::Written;
                                                       }});
        EXPECT_TRUE(done.stopped);
        EXPECT_TRUE(done.closed);
        EXPECT_EQ(done.Count(DownloadItem::Outcome::Written), k);
        EXPECT_EQ(done.Count(DownloadItem::Outcome::NotSent), plan.writes.size() - k);
        EXPECT_EQ(target.device.Value("HMISTATELOCKING").toDouble(), 0);
        EXPECT_EQ(done.stateAfter, 0);
        for (std::size_t i = 0; i < plan.writes.size(); ++i) {
            const auto& write = plan.writes[i];
            // A value not written is not the configuration's, unless its number already was.
            const bool holds = Same(target.device.Value(write.variable), write.value);
            EXPECT_TRUE(i < k ? holds : !holds || Same(write.before, write.value)) << write.variable;
        }
    }
}

// A journal that cannot keep a record stops the restore there: the meter is
// locked again all the same, and the journal's error reaches the caller.
TEST_F(RestoreTest, AJournalThatFailsStopsTheRestoreAndTheDeviceIsLockedAgain) {
    class FailingJournal final : public device_service::WriteJournal {
    public:
        std::int64_t Sending(const device_service::WriteRecord& record) override {
            if (record.how == "restore" && ++restoring > 1) throw std::runtime_error("disk full");
            hows.push_back(record.how);
            return 1;
        }
        void Done(std::int64_t, const device_service::WriteRecord&) override {}
        int restoring = 0;
        std::vector<std::string> hows;
    };
    Meter source(kChanged);
    Device sourceHost;
    const Values configuration = source.Upload(sourceHost);
    Meter target(Target(kProfiles[0]));
    Device targetHost;
    target.Upload(targetHost);
    const RestorePlan plan = device_service::PlanRestore(targetHost, configuration, {});
    FailingJournal journal;
    targetHost.SetJournal(&journal);
    EXPECT_THROW(device_service::Restore(targetHost, target.master, plan, {}), std::runtime_error);
    EXPECT_EQ(target.device.Value("HMISTATELOCKING").toDouble(), 0);
    EXPECT_TRUE(Same(target.device.Value(plan.writes[0].variable), plan.writes[0].value));
    EXPECT_FALSE(Same(target.device.Value(plan.writes[1].variable), plan.writes[1].value));
    EXPECT_EQ(journal.hows, (std::vector<std::string>{"method __ZEMO__pre_download", "restore"}));
    EXPECT_EQ(targetHost.journal(), &journal);
}

}  // namespace
}  // namespace veltra
