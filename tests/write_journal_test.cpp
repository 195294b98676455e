// The write journal: each write the device service sends is told before its
// frame goes out and once answered; a journal that cannot keep a record stops
// the write before it is sent.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/methods.hpp"
#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/recording_wire.hpp"

namespace veltra {
namespace {

using device_service::Device;
using device_service::WriteRecord;

// Narrows an int to the 16-bit integer variant the meter's I2 values use; only the small access
// states 0, 1 and 2 are passed here.
host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

// What the journal was told, in order.
struct Told {
    // False for a record told through Sending and true for one told through Done; ExpectPair and
    // the tag test tell the two halves of a write apart by it.
    bool done = false;
    // For a Sending record, the id this journal handed back; for a Done record, the id the device
    // service passed in, which ExpectPair requires to equal its Sending's.
    std::int64_t id = 0;
    WriteRecord record;
};

// Journal double that keeps every call in the order made and hands out ids counting up from 101,
// since last starts at 100 and is incremented before use: the first Sending of a test gets 101,
// the next 102.
class RecordingJournal final : public device_service::WriteJournal {
public:
    std::int64_t Sending(const WriteRecord& record) override {
        // The throw comes before anything is pushed or any id is taken, so a refusing journal
        // leaves told empty, which the last test checks.
        if (refuse) throw std::runtime_error("the trail cannot be written");
        told.push_back({false, ++last, record});
        return last;
    }
    // Pushes whatever id it is given without looking it up; whether it matches a Sending is
    // checked by ExpectPair.
    void Done(std::int64_t id, const WriteRecord& record) override { told.push_back({true, id, record}); }

    bool refuse = false;
    std::int64_t last = 100;
    std::vector<Told> told;
};

// Members are built in declaration order, each on the one before it: model, the simulated meter on
// it, the bus on the meter, the wire on the bus, the master on the wire.
class WriteJournalTest : public ::testing::Test {
protected:
    WriteJournalTest() {
        // The meter is identified at polling address 0 before any test writes, and the journal is
        // attached so every write made through WriteVariable or RunMethod on this device is told
        // to it.
        master.IdentifyByPollingAddress(0);
        device.SetJournal(&journal);
    }

    // An edit as a session makes it: written on its carrier, read back.
    device_service::WriteDone Edit(const std::string& variable, const host::Variant& value) {
        // Dereferenced without a check, so each variable edited in these tests must have a write
        // carrier.
        const auto write = device_service::CarrierFor(device, variable, device_service::kWriteOperation);
        // The read carrier is passed so the write is read back; "edit" is the how that the first
        // test finds in the record.
        return device_service::WriteVariable(
            device, master, variable, value, *write,
            device_service::CarrierFor(device, variable, device_service::kReadOperation), "en",
            "write " + variable, "edit");
    }

    // Checks that told[at] is a Sending and told[at + 1] its Done for the same variable and id; at
    // 0 needs at least two entries, and a failed ASSERT_GT returns only from this helper, not from
    // the test.
    void ExpectPair(std::size_t at, const std::string& variable) {
        ASSERT_GT(journal.told.size(), at + 1);
        const auto& sending = journal.told[at];
        const auto& done = journal.told[at + 1];
        EXPECT_FALSE(sending.done);
        EXPECT_TRUE(done.done);
        EXPECT_EQ(done.id, sending.id);
        EXPECT_EQ(sending.record.variable, variable);
        EXPECT_EQ(done.record.variable, variable);
        // Sending carries no outcome yet.
        EXPECT_FALSE(sending.record.responseCode);
        EXPECT_TRUE(sending.record.after.is(host::VarType::Empty));
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 meter{*model};
    simulator::BusDevice bus{meter};
    // The recording wire keeps each command sent in wire.commands; the last test counts them to
    // prove no write frame left.
    test_support::RecordingWire wire{bus};
    link::Master master{wire, {}};
    Device device;
    RecordingJournal journal;
};

// Locking state 1 lets the meter take the write; the refused test below leaves the meter's
// starting state and gets response code 7.
TEST_F(WriteJournalTest, AnEditIsToldBeforeItsFrameAndOnceReadBack) {
    meter.SetValue("HMISTATELOCKING", I2(1));
    Edit("HMILCDCONTRAST", host::Variant::R4(40));
    ASSERT_EQ(journal.told.size(), 2u);
    ExpectPair(0, "HMILCDCONTRAST");
    const auto& record = journal.told[1].record;
    // 50 is the contrast the meter starts with; before is read from the device before the frame is
    // sent.
    EXPECT_EQ(record.before.toDouble(), 50);
    EXPECT_EQ(record.sent.toDouble(), 40);
    EXPECT_EQ(record.after.toDouble(), 40);
    // 175 is the command these writes go out with; the method test expects the same for the writes
    // a method makes.
    EXPECT_EQ(record.command, 175);
    EXPECT_EQ(record.responseCode, 0);
    EXPECT_FALSE(record.refused);
    EXPECT_EQ(record.how, "edit");
}

TEST_F(WriteJournalTest, ARefusedWriteIsToldRefusedWithItsCode) {
    // Locked: the device refuses with 7, in write protect mode.
    EXPECT_THROW(Edit("HMILCDCONTRAST", host::Variant::R4(40)), device_service::DeviceRefusal);
    // A refusal still gives both records, Sending and a Done carrying the code, even though Edit
    // ends by throwing DeviceRefusal.
    ASSERT_EQ(journal.told.size(), 2u);
    ExpectPair(0, "HMILCDCONTRAST");
    const auto& record = journal.told[1].record;
    EXPECT_EQ(record.responseCode, 7);
    EXPECT_TRUE(record.refused);
    // The read back after the refusal still shows 50, the same as the meter's own value checked
    // next.
    EXPECT_EQ(record.after.toDouble(), 50);
    EXPECT_EQ(meter.Value("HMILCDCONTRAST").toDouble(), 50);
}

// A command 18 carries the tag, the descriptor and the date: a record each.
TEST_F(WriteJournalTest, EveryVariableTheRequestCarriesIsARecord) {
    // Unlocked as in the first test, so the command carrying the tag is accepted.
    meter.SetValue("HMISTATELOCKING", I2(1));
    Edit("tag", host::Variant::Str("FT-2077"));
    // Six records: the three Sendings all come before the frame and the three Dones after it, so
    // the halves are not neighbours and ExpectPair cannot be used here.
    ASSERT_EQ(journal.told.size(), 6u);
    std::vector<std::string> variables;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(journal.told[i].done);
        EXPECT_TRUE(journal.told[i + 3].done);
        variables.push_back(journal.told[i].record.variable);
    }
    EXPECT_EQ(variables, (std::vector<std::string>{"tag", "descriptor", "date"}));
    // told[3] is the tag's Done: its before is the tag the meter started with, its after the new
    // one.
    EXPECT_EQ(journal.told[3].record.before.as<std::string>(), "FT-1042");
    EXPECT_EQ(journal.told[3].record.after.as<std::string>(), "FT-2077");
    // told[4] is the descriptor's Done: it is recorded with a value although only the tag was
    // edited, because the same request carries it.
    EXPECT_EQ(journal.told[4].record.after.as<std::string>(), "RAW WATER INLET");
}

// Each case runs a device method that both reads and writes; only its one write is told, with how
// set to "method " followed by the method's name.
TEST_F(WriteJournalTest, AMethodRunsWriteCommandsAreTold) {
    struct Case {
        std::string method;
        int access;  // the meter's state of access
        std::string variable;
        host::Variant sent;  // as the journal is told it
    };
    const Case cases[] = {
        // The access code is a secret: never told in the clear.
        {"set_locking_state_offline", 0, "HMIACCESSCODE", host::Variant::Str("****")},
        // The trim's reading, entered at the prompt.
        {"TrimmCurrOutp1", 2, "CURROUTPADJVAL", host::Variant::R4(4.02f)},
    };
    for (const auto& [method, access, variable, sent] : cases) {
        SCOPED_TRACE(method);
        // Cleared for each case so indices 0 and 1 are that case's own pair.
        journal.told.clear();
        meter.SetValue("HMISTATELOCKING", I2(access));
        device.host().SetValue("HMIACCESSCODE_LOCAL", host::Variant::R4(8261));
        // Host values set for every case, whichever method runs.
        device.host().SetValue("CURROUTPADJSEL", I2(1));
        const auto done = device_service::RunMethod(
            device, {.method = method,
                     .device = master.Link(),
                     .ask = [](const refhost::Prompt& prompt, const refhost::MethodRun&) {
                         // Answers only value prompts, with 4.02, the reading the trim case
                         // expects as sent; every other kind of prompt gets no value.
                         return refhost::PromptReply{.value = prompt.kind == refhost::Prompt::Kind::Value
                                                                  ? std::optional(host::Variant::R4(4.02f))
                                                                  : std::nullopt};
                     }});
        EXPECT_EQ(done.End(), device_service::RunEnd::Completed);
        // The reads (command 174) are not told.
        ASSERT_EQ(journal.told.size(), 2u);
        ExpectPair(0, variable);
        const auto& record = journal.told[1].record;
        EXPECT_EQ(record.how, "method " + method);
        EXPECT_EQ(record.command, 175);
        EXPECT_EQ(record.responseCode, 0);
        EXPECT_EQ(record.sent.type(), sent.type());
        // A string compares as 0 on both sides, so for the access code only the type is checked,
        // never the masked text itself.
        EXPECT_EQ(record.sent.is(host::VarType::Str) ? 0 : record.sent.toDouble(),
                  sent.is(host::VarType::Str) ? 0 : sent.toDouble());
        EXPECT_EQ(record.after.type(), sent.type());
    }
}

TEST_F(WriteJournalTest, AJournalThatThrowsInSendingStopsTheWriteBeforeItsFrame) {
    meter.SetValue("HMISTATELOCKING", I2(1));
    journal.refuse = true;
    // Commands are counted from here on, so only those this test's writes could send are looked
    // at.
    const std::size_t before = wire.commands.size();
    EXPECT_THROW(Edit("HMILCDCONTRAST", host::Variant::R4(40)), std::runtime_error);
    // No command was added: Sending threw before the frame was built.
    EXPECT_EQ(wire.commands.size(), before);
    // The host's stored contrast is still 50, so neither the device nor the host's copy took the
    // value.
    EXPECT_EQ(device.host().StoredValue("HMILCDCONTRAST").toDouble(), 50);

    // A method run: its reads go out, its write does not.
    device.host().SetValue("HMIACCESSCODE_LOCAL", host::Variant::R4(8261));
    // State 0, as in the method test's first case, so the method reaches its write.
    meter.SetValue("HMISTATELOCKING", I2(0));
    EXPECT_THROW(
        device_service::RunMethod(device, {.method = "set_locking_state_offline", .device = master.Link()}),
        std::runtime_error);
    // The method's reads may go out after before, but no command 175 may.
    EXPECT_EQ(
        std::count(wire.commands.begin() + static_cast<std::ptrdiff_t>(before), wire.commands.end(), 175), 0);
    EXPECT_EQ(meter.Value("HMISTATELOCKING").toDouble(), 0);
    // The refusing journal never pushed, so nothing at all was told.
    EXPECT_TRUE(journal.told.empty());
}

}  // namespace
}  // namespace veltra
