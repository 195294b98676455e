// The simulated Veltra 50: its answers at the built-in profile against bytes
// worked out by hand, the access code, every response code it gives, writes
// and the configuration-changed bit, and a sweep in which the host's codec
// reads every reply the device gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/codec.hpp"
#include "refhost/objects.hpp"
#include "simulator/units.hpp"
#include "simulator/veltra50.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

std::vector<std::uint8_t> Bytes(const std::string& hex) {
    auto bytes = refhost::ParseHex(hex);
    if (!bytes) throw std::invalid_argument("not hex: " + hex);
    return *bytes;
}

// A float's four bytes as the wire carries them.
std::string FloatHex(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(bits >> 24),
                                       static_cast<std::uint8_t>(bits >> 16),
                                       static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    return refhost::Hex(bytes);
}

constexpr int kConfigurationChanged = 0x40;
constexpr int kLocked = 0, kCustomer = 1, kService = 2;

class SimulatorTest : public ::testing::Test {
protected:
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};

    // "code status data" in hex, or "silent".
    std::string Ask(int command, const std::string& requestHex) {
        const auto reply = device.Answer(static_cast<std::uint8_t>(command), Bytes(requestHex));
        if (!reply) return "silent";
        return refhost::Hex(std::vector<std::uint8_t>{reply->responseCode}) + " " +
               refhost::Hex(std::vector<std::uint8_t>{reply->deviceStatus}) + " " + refhost::Hex(reply->data);
    }
    int StateOfAccess() const { return static_cast<int>(device.Value("HMISTATELOCKING").toDouble()); }
    int Status() const { return static_cast<int>(device.Value("device_status").toDouble()); }
};

// Profile: tag FT-1042, DN80 water line at 36.25 m³/h, locked.
TEST_F(SimulatorTest, AnswersAtTheProfile) {
    struct Case {
        int command;
        std::string request;
        std::string reply;
    };
    const std::string identity = "fee13a05050406100001a2b3";
    const std::string tag = "194b71c34ca0";                     // FT-1042
    const std::string descriptor = "4815e05c15054a024e305520";  // RAW WATER INLET
    const std::vector<Case> cases = {
        {0, "", "00 00 " + identity},
        // Current output 9.8 mA, 36.25 % of range.
        {2, "", "00 00 411ccccd42110000"},
        {11, tag, "00 00 " + identity},
        {11, "194b71c34ce0", "silent"},  // FT-1043: another device's tag
        {12, "", "00 00 0cf34d2534c93ce144831d2ec33bb2c32d20820820820820"},
        {13, "", "00 00 " + tag + descriptor + "0e037c"},
        {15, "", "00 00 0000fb42c80000000000004040000000fb"},
        {16, "", "00 00 100f01"},
        {38, "", "00 00 "},
        {48, "", "00 00 " + std::string(50, '0')},
        // Parameter 618 (volume flow), then sub-indices 2 to 4 of parameter 2:
        // the three module entries 68, 72, 76.
        {174, "026a01", "00 00 026a01fb42110000"},
        {174, "000202", "00 00 000202fb44"},
        {174, "000203", "00 00 000203fb48"},
        {174, "000204", "00 00 000204fb4c"},
        // The state of access and the private code by their indices.
        {174, "067001", "00 00 067001fb00"},
        {174, "066f01", "00 00 066f01fb42480000"},
        // Extra bytes after a request are not read.
        {174, "026a01ff", "00 00 026a01fb42110000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.command, c.request), c.reply) << c.command << " " << c.request;
}

// Each refusal once, with the state it needs; an error reply carries no data.
TEST_F(SimulatorTest, RefusesWithTheCommandsOwnCodes) {
    struct Case {
        std::string what;
        int stateOfAccess;
        int command;
        std::string request;
        std::string reply;
    };
    const std::string tagAndDescriptor =
        "194b71c34ca0"
        "4815e05c15054a024e305520";
    const std::vector<Case> cases = {
        {"no such command", kLocked, 1, "", "40 00 "},
        {"too few bytes for an address", kLocked, 174, "026a", "05 00 "},
        {"too few bytes for the value", kService, 175, "036601fb", "05 00 "},
        {"too few bytes for a tag", kLocked, 11, tagAndDescriptor.substr(0, 6), "05 00 "},
        {"an index with no parameter", kLocked, 174, "000101", "02 00 "},
        {"sub-index 0", kLocked, 174, "026a00", "02 00 "},
        {"sub-index 5", kLocked, 174, "026a05", "02 00 "},
        {"a write of sub-index 2", kService, 175, "000202fb44", "02 00 "},
        {"a write while locked", kLocked, 175, "036601fb09", "07 00 "},
        {"a universal write while locked", kLocked, 17, std::string(48, '0'), "07 00 "},
        {"the state of access is read-only", kCustomer, 175, "067001fb02", "07 00 "},
        {"a calibration factor at customer access", kCustomer, 175, "226401fb" + FloatHex(1), "07 00 "},
        {"an access code above 9999", kLocked, 175, "066e01fb" + FloatHex(10000), "03 00 "},
        {"an access code below 0", kLocked, 175, "066e01fb" + FloatHex(-1), "04 00 "},
        {"an access code that is no number (a quiet NaN)", kLocked, 175, "066e01fb7fc00000", "06 00 "},
        {"no unit of volume flow", kService, 175, "036601fbc8", "06 00 "},
        // Command 6 has no "too high": the polling address goes up to 15.
        {"polling address 16", kService, 6, "10", "02 00 "},
        // No date 31.02.2024: command 18 lists no data entry error.
        {"no date", kService, 18, tagAndDescriptor + "1f027c", "06 00 "},
    };
    for (const auto& c : cases) {
        device.SetValue("HMISTATELOCKING", I2(c.stateOfAccess));
        device.SetValue("device_status", I2(0));
        EXPECT_EQ(Ask(c.command, c.request), c.reply) << c.what;
    }
    EXPECT_EQ(device.Value("SYSUNITVOLFLOW"), I2(10)) << "a refused write stores nothing";
    EXPECT_EQ(device.Value("polling_address"), I2(0));
}

TEST_F(SimulatorTest, TheAccessCodeSetsTheStateOfAccess) {
    struct Step {
        float code;
        int stateOfAccess;
    };
    const std::vector<Step> steps = {
        {1234, kLocked},
        {50, kCustomer},  // the private code
        {static_cast<float>(VELTRA_SERVICE_ACCESS_CODE), kService},
        {static_cast<float>(VELTRA_SERVICE_ACCESS_CODE + 1), kLocked},
        {static_cast<float>(VELTRA_SERVICE_ACCESS_CODE), kService},
    };
    for (const auto& step : steps) {
        const std::string write = "066e01fb" + FloatHex(step.code);
        EXPECT_EQ(Ask(175, write), "00 00 " + write) << step.code;
        EXPECT_EQ(Ask(174, "067001"), "00 00 067001fb0" + std::to_string(step.stateOfAccess)) << step.code;
        EXPECT_EQ(Ask(174, "066e01"), "00 00 066e01fb" + FloatHex(step.code)) << "the code reads back";
    }
    EXPECT_EQ(Status() & kConfigurationChanged, 0) << "an access code changes no configuration";
}

TEST_F(SimulatorTest, WritesChangeTheStoreAndSetTheConfigurationChangedBit) {
    device.SetValue("HMISTATELOCKING", I2(kService));
    const std::string tagDescriptorDate =
        "194b77820820"
        "41535083380f554305520820"
        "0d0c7e";
    struct Case {
        int command;
        std::string request;
        std::string variable;
        host::Variant stored;
    };
    const std::vector<Case> cases = {
        {6, "03", "polling_address", I2(3)},
        // FT-7, PUMP 3 OUTLET, 13.12.2026
        {18, tagDescriptorDate, "descriptor", host::Variant::Str("PUMP 3 OUTLET")},
        {19, "000102", "final_assembly_number", I2(258)},
        {175, "036601fb09", "SYSUNITVOLFLOW", I2(9)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.command, c.request), "00 40 " + c.request) << c.command;
        EXPECT_EQ(device.Value(c.variable), c.stored) << c.command;
        EXPECT_EQ(Ask(38, ""), "00 00 ");
        EXPECT_EQ(Ask(0, "").substr(0, 5), "00 00") << "38 cleared the bit";
    }
    EXPECT_EQ(device.Value("tag"), host::Variant::Str("FT-7"));
    EXPECT_EQ(device.Value("date"), host::Variant::Str("13.12.2026"));
    EXPECT_EQ(Ask(11, "194b77820820").substr(0, 5), "00 00") << "the new tag answers 11";
}

// A unit written as a master writes it (command 175: parameter index, sub-index
// 1, unit byte 251 "none", the entry's byte): the values the device keeps in
// that unit are converted, as a master reading them with 174 then finds them.
TEST_F(SimulatorTest, ConvertsTheValuesKeptInAUnitWhenTheUnitChanges) {
    device.SetValue("HMISTATELOCKING", I2(kService));
    auto read = [&](const std::string& address) {
        const std::string reply = Ask(174, address);
        return reply.substr(reply.find(' ', 3) + 1);  // from the data on: the status moves with the writes
    };
    struct Held {
        std::string variable;
        double profile;  // in m³/h
    };
    // Every value whose unit is the volume flow's; limits and ranges among them.
    const std::vector<Held> flows = {
        {"MEASVARVOLFLOW", 36.25},     {"PROCPARALOWFLOWCUTONVAL", 1}, {"CURROUTPASSIGNEDVAL20MA", 100},
        {"FREQOUTPENDVAL", 100},       {"STATERELOUTPVALON", 10},      {"STATERELOUTPVALOFF", 8},
        {"HMIHUNDREDPERCENTVAL", 100}, {"SUPERVISIONSIMVAL", 0},
    };

    // m³/h (10) to l/h (18): 36.25 m³/h are 36250 l/h.
    EXPECT_EQ(Ask(175, "036601fb12"), "00 40 036601fb12");
    EXPECT_EQ(read("026a01"), "026a01fb" + FloatHex(36250));  // parameter 618, the volume flow
    EXPECT_EQ(read("207f01"), "207f01fb" + FloatHex(1000));   // 8319, the low-flow cut-off
    for (const auto& held : flows) {
        EXPECT_FLOAT_EQ(static_cast<float>(device.Value(held.variable).toDouble()),
                        static_cast<float>(held.profile * 1000))
            << held.variable;
    }
    // l/h to m³/d (11): 36.25 m³/h are 870 m³ a day.
    EXPECT_EQ(Ask(175, "036601fb0b"), "00 40 036601fb0b");
    EXPECT_EQ(read("026a01"), "026a01fb" + FloatHex(870));
    // The same unit again converts nothing.
    EXPECT_EQ(Ask(175, "036601fb0b"), "00 40 036601fb0b");
    EXPECT_EQ(read("026a01"), "026a01fb" + FloatHex(870));

    // Values in other units stay: the pulse value (per volume), a totalizer (its
    // own unit), the end frequency (Hz).
    EXPECT_EQ(device.Value("PULSEOUTPVAL"), host::Variant::R4(0.01f));
    EXPECT_EQ(device.Value("TOTSUM1"), host::Variant::R4(152874.25f));
    EXPECT_EQ(device.Value("FREQOUTPENDFREQ"), host::Variant::R4(1000));

    // The volume unit (871) m³ to l: 0.01 m³ a pulse are 10 l.
    EXPECT_EQ(Ask(175, "036701fb04"), "00 40 036701fb04");
    EXPECT_EQ(read("0f7901"), "0f7901fb" + FloatHex(10));  // 3961, the pulse value
    EXPECT_EQ(device.Value("TOTSUM1"), host::Variant::R4(152874.25f));
    // Totalizer 1's unit (1894) m³ to hl: its sum, not totalizer 2's.
    EXPECT_EQ(Ask(175, "076601fb05"), "00 40 076601fb05");
    EXPECT_FLOAT_EQ(static_cast<float>(device.Value("TOTSUM1").toDouble()), 1528742.5f);
    EXPECT_EQ(device.Value("TOTSUM2"), host::Variant::R4(152890.75f));
    // The unit of length (896) mm to in: the real diameter, 80 mm.
    EXPECT_EQ(Ask(175, "038001fb01"), "00 40 038001fb01");
    EXPECT_FLOAT_EQ(static_cast<float>(device.Value("SENSPARAREALDIAMETER").toDouble()),
                    static_cast<float>(80 / 25.4));
}

// Every unit each selector offers, with the description's code and text, has
// a factor; a code without one converts nothing.
TEST(SimulatorUnits, EveryUnitOfferedHasAFactor) {
    test_support::PreparedHost side;
    for (const auto& selector : simulator::units::kUnitSelectors) {
        const std::string name(selector.variable);
        auto variable = side.host.ComputedVariable(*side.model, name);
        ASSERT_TRUE(variable) << name;
        auto type =
            std::dynamic_pointer_cast<refhost::VariableType>(variable->state().type.value_or(nullptr));
        ASSERT_TRUE(type) << name;
        ASSERT_EQ(type->state().enumValues.size(), selector.units.size()) << name;
        for (const auto& [code, entry] : type->state().enumValues) {
            const auto text =
                std::dynamic_pointer_cast<refhost::EnumValue>(entry)->state().description.value_or("");
            const auto row = std::find_if(selector.units.begin(), selector.units.end(),
                                          [&](const simulator::units::UnitRow& r) { return r.code == code; });
            ASSERT_NE(row, selector.units.end()) << name << " " << code;
            EXPECT_EQ("|en|" + std::string(row->text), text) << name << " " << code;
            EXPECT_GT(row->toBase, 0) << name << " " << code;
        }
    }
    const simulator::units::UnitRow some[] = {{0, "m³/s", 1}, {1, "l/s", 1e-3}};
    EXPECT_DOUBLE_EQ(simulator::units::ConversionFactor(some, 0, 1).value_or(0), 1000);
    EXPECT_FALSE(simulator::units::ConversionFactor(some, 0, 2)) << "no factor for 2";
    EXPECT_FALSE(simulator::units::ConversionFactor(some, 2, 0)) << "no factor for 2";
}

// An empty module slot goes out as the byte 0xFF, as a real device sends it:
// given as the description's code 255 or as a host reads the byte back (-1).
TEST_F(SimulatorTest, AnEmptyModuleSlotIsTheByteFF) {
    for (const auto& notFitted : {I2(255), host::Variant::I4(255), host::Variant::R8(255), I2(-1)}) {
        device.SetValue("HWBLOCKTABLEENTRY3", notFitted);
        EXPECT_EQ(Ask(174, "000203"), "00 00 000203fbff") << notFitted.toDouble();
        EXPECT_EQ(device.Value("HWBLOCKTABLEENTRY3"), I2(-1)) << "held as the wire gives it";
    }
    // The other slots' codes as they were; numbers one byte cannot hold stay a
    // device failure, and a fraction is no byte.
    device.SetValue("HWBLOCKTABLEENTRY2", I2(127));
    EXPECT_EQ(Ask(174, "000202"), "00 00 000202fb7f");
    device.SetValue("HWBLOCKTABLEENTRY2", I2(128));
    EXPECT_EQ(Ask(174, "000202"), "00 00 000202fb80");
    for (const auto& beyond : {I2(256), I2(-129), host::Variant::R8(254.5)}) {
        device.SetValue("HWBLOCKTABLEENTRY4", beyond);
        EXPECT_EQ(Ask(174, "000204"), "06 00 ") << beyond.toDouble();
    }
    // Not a signed integer: held as given.
    device.SetValue("device_type", I2(255));
    EXPECT_EQ(device.Value("device_type"), I2(255));
}

// Index variables that name no element are reported each time command 174 is
// described; the device keeps one answer's reports, however often it is asked.
TEST_F(SimulatorTest, KeepsTheReportsOfOneAnswerOnly) {
    const std::vector<std::string> nothing = {
        R"(E1\\3A\\0401\\kv3A0401.ddl: 672, 27: reference evaluates to Nothing)",
        R"(E1\\3A\\0401\\kv3A0401.ddl: 690, 27: reference evaluates to Nothing)",
    };
    device.SetValue("varIdx12", I2(999));
    device.SetValue("varIdx13", I2(999));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Ask(174, "026a01"), "00 00 026a01fb42110000") << i;
        ASSERT_EQ(device.Errors(), nothing) << "after " << i + 1 << " answers";
    }
    EXPECT_EQ(Ask(0, "").substr(0, 5), "00 00");
    EXPECT_TRUE(device.Errors().empty()) << "command 0 reports nothing";
}

// The host describes, frames and decodes; the device answers. Every command
// and transaction at the profile, then every parameter of sub-index 1 read and
// written back.
TEST(SimulatorSweep, TheHostsCodecReadsEveryReply) {
    test_support::PreparedHost side;
    refhost::Codec codec(side.host, *side.model);
    simulator::Veltra50 device(*side.model);
    device.SetValue("HMISTATELOCKING", I2(kService));
    side.host.SetValue("HMISTATELOCKING", I2(kService));
    side.host.SetValue("varIdx11", I2(870));  // a unit the write may set

    // The reply's bytes from the status bytes on, decoded; the response code, or
    // -1 when the device stayed silent.
    auto exchange = [&](std::string_view command, std::optional<std::int32_t> transaction) {
        const auto described = codec.Describe(command, transaction);
        const auto reply =
            device.Answer(static_cast<std::uint8_t>(described.number), codec.Frame(described.request));
        if (!reply) return -1;
        if (reply->responseCode != 0) return static_cast<int>(reply->responseCode);
        std::vector<std::uint8_t> bytes = {reply->responseCode, reply->deviceStatus};
        bytes.insert(bytes.end(), reply->data.begin(), reply->data.end());
        EXPECT_NO_THROW(codec.Assign(codec.Decode(described.reply, bytes)))
            << command << " " << transaction.value_or(0);
        return 0;
    };

    for (const auto& reference : side.host.commandList().entries()) {
        const std::string name = refhost::NameOf(reference);
        auto transactions = std::dynamic_pointer_cast<refhost::TransactionList>(
            codec.DescribeCommand(name)->state().transactions.value_or(nullptr));
        ASSERT_TRUE(transactions) << name;
        for (const auto& entry : transactions->entries()) {
            const auto number =
                std::dynamic_pointer_cast<refhost::Transaction>(entry)->state().number.value_or(0);
            const auto transaction =
                transactions->entries().size() > 1 ? std::optional(number) : std::nullopt;
            EXPECT_EQ(exchange(name, transaction), 0) << name << " " << number;
        }
    }

    auto array = side.host.Find<refhost::DevArray>("arrVarParams1SubIdx1", host::kKindArray);
    ASSERT_TRUE(array);
    auto list =
        std::dynamic_pointer_cast<refhost::ArrayElementList>(array->state().elements.value_or(nullptr));
    ASSERT_TRUE(list);
    int written = 0;
    for (const auto& entry : list->entries()) {
        const auto index = std::dynamic_pointer_cast<refhost::ArrayElement>(entry)->state().index.value_or(0);
        side.host.SetValue("varIdx11", I2(index));
        EXPECT_EQ(exchange("read_member_of_array", 1), 0) << index;
        // Read-only parameters refuse the write; a written access code locks.
        device.SetValue("HMISTATELOCKING", I2(kService));
        const int code = exchange("write_member_of_array", 1);
        EXPECT_TRUE(code == 0 || code == 7) << index << " gave " << code;
        written += code == 0;
    }
    EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace veltra
