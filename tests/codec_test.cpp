// The reference host's codec: each encoding on a small table of its own, then
// the device's commands against bytes worked out by hand, a round trip of every
// transaction, malformed replies, and ddhost frame and decode.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "containers/arrays.hpp"
#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using refhost::Codec;
using refhost::FrameError;
using refhost::Hex;

// Each helper builds the host variant the codec's tables are compared against; I2 narrows its int
// to 16 bits, so a value outside that range is cut before the codec sees it.
host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }
host::Variant I4(int value) { return host::Variant::I4(value); }
host::Variant R4(float value) { return host::Variant::R4(value); }
host::Variant Str(const std::string& text) { return host::Variant::Str(text); }

// Turns a hex literal of a test into bytes; a literal ParseHex refuses throws invalid_argument, so
// a typo in a table fails loudly instead of becoming an empty buffer.
std::vector<std::uint8_t> Bytes(const std::string& hex) {
    auto bytes = refhost::ParseHex(hex);
    if (!bytes) throw std::invalid_argument("not hex: " + hex);
    return *bytes;
}

// The offset a FrameError names; -1 when nothing was thrown.
template <class F>
long OffsetOfFailure(F&& operation) {
    // Only FrameError is caught: any other exception leaves the lambda and fails the test on its
    // own, so -1 means the operation completed.
    try {
        operation();
    } catch (const FrameError& error) {
        return static_cast<long>(error.offset());
    }
    return -1;
}

// ---- a small table of its own -------------------------------------------------------------

struct Item {
    std::string variable;  // "" for a constant
    int constant = 0;
    // Zero lets the item take its field whole; otherwise the set bits select the part of one byte
    // the item occupies, as 0xF8 and 0x07 share a byte in the table below.
    std::uint32_t mask = 0;
    // Read only on the reference branch of ItemList, so it has no effect on a constant.
    bool index = false;
};

// A data-item list of this host, as a description fills it.
host::Ptr<host::IDataItemList> ItemList(const std::vector<Item>& items) {
    auto list = std::make_shared<refhost::DataItemList>();
    for (const auto& item : items) {
        auto dataItem = std::make_shared<refhost::DataItem>();
        // Kind 0 items carry their number as a 16-bit constant; kind 1 items point at a variable
        // by name, and only they get a mask and an index flag.
        if (item.variable.empty()) {
            dataItem->Kind(0);
            dataItem->Value(static_cast<std::int16_t>(item.constant));
        } else {
            // The reference holds only the name; LayoutOf resolves it through the fixture's types
            // map, not through the prepared host.
            auto reference = std::make_shared<refhost::ItemReference>();
            reference->Init(item.variable, host::kKindVariable);
            dataItem->Kind(1);
            dataItem->Reference(reference);
            dataItem->Mask(static_cast<std::int32_t>(item.mask));
            if (item.index) dataItem->Index(true);
        }
        list->Add(dataItem, 0, 0);
    }
    return list;
}

// Tests LayoutOf, Encode and Decode directly, on tables built here. Before each call, types gives
// each variable name its wire type, kind code first, and values gives the variant to send or to
// compare against.
class SmallTableTest : public ::testing::Test {
protected:
    // The resolver answers nullopt for a name outside types, which LayoutOf reports as a
    // FrameError at that item's position.
    refhost::Layout Layout(const std::vector<Item>& items) {
        return refhost::LayoutOf(ItemList(items), [this](const std::string& name) -> std::optional<refhost::WireType> {
            auto it = types.find(name);
            if (it == types.end()) return std::nullopt;
            return it->second;
        });
    }
    std::string Encode(const std::vector<Item>& items) {
        // values[name] inserts a default variant for a name no case set; this is how the "no
        // value" case reaches the encoder.
        return Hex(refhost::Encode(Layout(items), [this](const std::string& name) { return values[name]; }));
    }
    std::vector<refhost::Assignment> Decode(const std::vector<Item>& items, const std::string& hex) {
        // Decode gets the same lookup, so an index item is compared with the value held, as the
        // "another index" case shows.
        return refhost::Decode(Layout(items), Bytes(hex), [this](const std::string& name) { return values[name]; });
    }

    // Kind codes: 0 float, 2 integer, 3 unsigned, 4 enumerated, 6 index, 7 ASCII, 8 packed ASCII, 11 date.
    std::map<std::string, refhost::WireType> types = {
        {"signed2", {2, 2}},  {"unsigned3", {3, 3}}, {"float", {0, 0}}, {"packed8", {8, 8}}, {"ascii4", {7, 4}},
        {"date", {11, 3}},    {"high5", {3, 1}},     {"low3", {4, 1}},  {"index2", {6, 2}},  {"unsigned1", {3, 1}},
        {"array", {1, 0}}};
    // Replaced by assignment for each case, so entries from an earlier case never carry into the
    // next.
    std::map<std::string, host::Variant> values;
};

TEST_F(SmallTableTest, EachEncodingBothWays) {
    struct Case {
        std::vector<Item> items;
        std::map<std::string, host::Variant> values;
        std::string hex;
    };
    // Worked numbers. -2 is 0xfffe in two's complement, and 36.25 is the IEEE single 0x42110000.
    // 13.12.2026 goes as day 13, month 12 and 2026 - 1900 = 126 = 0x7e. In the last row, high5 = 3
    // under mask 0xF8 shifts to 0x18 and low3 = 1 under 0x07 stays 0x01, so together they make
    // 0x19.
    const std::vector<Case> cases = {
        {{{"signed2"}}, {{"signed2", I2(-2)}}, "fffe"},
        {{{"signed2"}}, {{"signed2", I2(-32768)}}, "8000"},
        {{{"unsigned3"}}, {{"unsigned3", I4(0x01A2B3)}}, "01a2b3"},
        {{{"float"}}, {{"float", R4(36.25f)}}, "42110000"},
        {{{"float"}}, {{"float", R4(std::numeric_limits<float>::infinity())}}, "7f800000"},
        {{{"float"}}, {{"float", R4(-std::numeric_limits<float>::infinity())}}, "ff800000"},
        {{{"packed8"}}, {{"packed8", Str("ABCDEFGH")}}, "0420c41461c8"},
        // Unused positions are blanks.
        {{{"packed8"}}, {{"packed8", Str("AB")}}, "042820820820"},
        {{{"ascii4"}}, {{"ascii4", Str("V1.0")}}, "56312e30"},
        {{{"date"}}, {{"date", Str("13.12.2026")}}, "0d0c7e"},
        // Two masked items share one byte; a constant and an unmasked byte follow.
        {{{"high5", 0, 0xF8}, {"low3", 0, 0x07}, {"", 254}, {"unsigned1"}},
         {{"high5", I2(3)}, {"low3", I2(1)}, {"unsigned1", I2(255)}},
         "19feff"},
    };
    // Each row is checked both ways: its values must encode to the hex, and the hex must decode to
    // exactly its values, with constants assigning nothing.
    for (const auto& c : cases) {
        values = c.values;
        EXPECT_EQ(Encode(c.items), c.hex);
        std::map<std::string, host::Variant> decoded;
        // The map makes the comparison ignore the order of the assignments and collects only
        // referenced items.
        for (auto& [name, value] : Decode(c.items, c.hex)) decoded[name] = value;
        EXPECT_EQ(decoded, c.values) << c.hex;
    }
}

TEST_F(SmallTableTest, NotANumberGoesAsTheHartNaNAndAnyNaNComesBack) {
    values["float"] = R4(std::numeric_limits<float>::quiet_NaN());
    // Any NaN encodes to the one pattern 7fa00000, while decoding accepts each of the three
    // patterns and checks only that the result is an R4 NaN.
    EXPECT_EQ(Encode({{"float"}}), "7fa00000");
    for (const std::string hex : {"7fa00000", "7fc00000", "ffffffff"}) {
        const auto decoded = Decode({{"float"}}, hex);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_TRUE(decoded[0].value.is(host::VarType::R4));
        EXPECT_TRUE(std::isnan(decoded[0].value.as<float>())) << hex;
    }
}

// Lower case goes as upper case; trailing blanks are padding.
TEST_F(SmallTableTest, PackedAsciiIsUpperCaseAndTrimmed) {
    values["packed8"] = Str("ft-1");
    // The expected hex goes through Bytes and Hex, so its letter case is written out the same way
    // as the encoder's output.
    EXPECT_EQ(Encode({{"packed8"}}), Hex(Bytes("194b71820820")));
    EXPECT_EQ(Decode({{"packed8"}}, "194b71820820")[0].value, Str("FT-1"));
}

TEST_F(SmallTableTest, ValuesTheirFieldCannotCarryNameTheOffset) {
    struct Case {
        std::string what;
        std::vector<Item> items;
        std::map<std::string, host::Variant> values;
        long offset;
    };
    // Offsets count bytes from the start of the frame. A one-byte constant puts unsigned1 at 1.
    // Packed ASCII takes six bits a character, so character 2 of "FT~1042" starts at bit 12, byte
    // 1 + 12 / 8 = 2 after the constant, and '{' at character 5 starts at bit 30, byte 3. The
    // ASCII field names the byte holding the first non-ASCII character, 2 here. 1e39 exceeds the
    // single-precision range, 2023 has no 29 February, and a year before 1900 has no byte.
    const std::vector<Case> cases = {
        {"too large for a byte", {{"", 1}, {"unsigned1"}}, {{"unsigned1", I2(256)}}, 1},
        {"negative unsigned", {{"unsigned1"}}, {{"unsigned1", I2(-1)}}, 0},
        {"too large for five bits", {{"high5", 0, 0xF8}, {"low3", 0, 0x07}}, {{"high5", I2(32)}, {"low3", I2(0)}}, 0},
        {"no whole number", {{"signed2"}}, {{"signed2", host::Variant::R8(1.5)}}, 0},
        {"no value", {{"", 1}, {"", 2}, {"signed2"}}, {}, 2},
        {"beyond single precision", {{"float"}}, {{"float", host::Variant::R8(1e39)}}, 0},
        {"a character packed ASCII lacks", {{"", 0}, {"packed8"}}, {{"packed8", Str("FT~1042")}}, 1 + 2 * 3 / 4},
        {"a character past the fourth", {{"packed8"}}, {{"packed8", Str("ABCDE{")}}, 5 * 3 / 4},
        {"text too long", {{"packed8"}}, {{"packed8", Str("ABCDEFGHI")}}, 0},
        {"no ASCII", {{"ascii4"}}, {{"ascii4", Str("V1\xC3\xA9")}}, 2},
        {"no date", {{"date"}}, {{"date", Str("29.02.2023")}}, 0},
        {"a date before 1900", {{"date"}}, {{"date", Str("31.12.1899")}}, 0},
    };
    for (const auto& c : cases) {
        values = c.values;
        // Every row must throw; a row that encodes yields -1 and fails with its label.
        EXPECT_EQ(OffsetOfFailure([&] { Encode(c.items); }), c.offset) << c.what;
    }
}

TEST_F(SmallTableTest, MalformedDataNamesTheOffset) {
    // The index item must match the held 618, that is 0x026a, when decoding; "another index"
    // changes its low byte and fails at the item's offset 1.
    values["index2"] = I2(618);
    // Wire layout: the constant at 0, the index at 1 and 2, the date at 3 to 5 and the ASCII text
    // at 6 to 9, ten bytes in all. The constant assigns nothing, so three assignments remain.
    const std::vector<Item> items = {{"", 254}, {"index2", 0, 0, true}, {"date"}, {"ascii4"}};
    EXPECT_EQ(Decode(items, "fe026a0d0c7e56312e30").size(), 3u);
    EXPECT_EQ(Decode(items, "fe026a0d0c7e56310000").back().value, Str("V1")) << "zero bytes pad a text";
    struct Case {
        std::string what;
        std::string hex;
        long offset;
    };
    // Length errors name the first byte where the frame ends short (9) or where extra bytes begin
    // (10). Day and month errors name the date's first byte 3, and text errors name the offending
    // byte itself.
    const std::vector<Case> cases = {
        {"one byte short", "fe026a0d0c7e56312e", 9},
        {"one byte long", "fe026a0d0c7e56312e3000", 10},
        {"another constant", "fd026a0d0c7e56312e30", 0},
        {"another index", "fe026b0d0c7e56312e30", 1},
        {"day 32", "fe026a200c7e56312e30", 3},
        {"month 13", "fe026a0d0d7e56312e30", 3},
        {"a byte no ASCII text holds", "fe026a0d0c7e5631802e", 8},
        {"a character after the zero padding", "fe026a0d0c7e5600312e", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(OffsetOfFailure([&] { Decode(items, c.hex); }), c.offset) << c.what;
}

TEST_F(SmallTableTest, LayoutsTheWireCannotCarry) {
    // A kind 1 item without a reference cannot be laid out; the constant added before it moves the
    // reported offset to 1.
    auto unresolved = std::make_shared<refhost::DataItemList>();
    auto item = std::make_shared<refhost::DataItem>();
    item->Kind(1);
    item->Reference(nullptr);
    auto constant = std::make_shared<refhost::DataItem>();
    constant->Kind(0);
    constant->Value(1);
    unresolved->Add(constant, 0, 0);
    unresolved->Add(item, 0, 0);
    EXPECT_EQ(OffsetOfFailure([&] { refhost::LayoutOf(unresolved, [](const std::string&) { return std::nullopt; }); }),
              1);
    EXPECT_EQ(OffsetOfFailure([&] { Layout({{"unknown"}}); }), 0) << "a variable without type";
    EXPECT_EQ(OffsetOfFailure([&] { Layout({{"float", 0, 0xF0}}); }), 0) << "a masked float";
    EXPECT_EQ(OffsetOfFailure([&] { Layout({{"unsigned1", 0, 0x05}}); }), 0) << "a mask with a gap";
    // This row follows a one-byte constant, so its failure names offset 1, while the single-item
    // rows above name 0.
    EXPECT_EQ(OffsetOfFailure([&] { Layout({{"", 1}, {"array"}}); }), 1) << "a kind without a wire form";
}

// ---- the device's commands ----------------------------------------------------------------------

class DeviceCodecTest : public ::testing::Test, public test_support::PreparedHost {
protected:
    // The reply a device would send from the same values, decoded again: every
    // value it assigns is the value the host holds.
    void ExpectRoundTrip(const refhost::Exchange& exchange) {
        // Labels every failure with the command and transaction, since the loops below run many
        // exchanges through this helper.
        const std::string where = exchange.command + " transaction " + std::to_string(exchange.transaction);
        try {
            // The request is framed only to show that it frames without a FrameError; its bytes
            // are not compared.
            codec.Frame(exchange.request);
            // The reply is framed from the host's own values. It must have the width the exchange
            // declares, and decoding it must give those same values back.
            const auto reply = codec.Frame(exchange.reply);
            ASSERT_EQ(reply.size(), exchange.reply.size) << where;
            const auto values = codec.Decode(exchange.reply, reply);
            EXPECT_FALSE(values.empty()) << where;
            for (const auto& [variable, value] : values) EXPECT_EQ(value, host.Value(variable)) << where << ": " << variable;
        } catch (const FrameError& error) {
            ADD_FAILURE() << where << ": " << error.what();
        }
    }

    // Built from the host and model of PreparedHost; base classes are initialised before this
    // member, so both exist when the codec is constructed.
    Codec codec{host, *model};
};

// Tag "FT-1042 " and descriptor "RAW WATER INLET " in packed ASCII, then the
// date 14.03.2024 as 14, 3, 124.
TEST_F(DeviceCodecTest, WriteTagDescriptorDateRequestOfTheProfile) {
    // Describe takes a command number written as a string as well as a name; here 18, with no
    // transaction number.
    const auto exchange = codec.Describe("18", std::nullopt);
    EXPECT_EQ(exchange.command, "write_tag_descriptor_date");
    // 21 bytes: 6 for the eight tag characters at six bits each, 12 for the sixteen descriptor
    // characters, then 3 date bytes.
    EXPECT_EQ(Hex(codec.Frame(exchange.request)),
              "194b71c34ca0"
              "4815e05c15054a024e305520"
              "0e037c");
}

// Status 0 0, 254, manufacturer E1, type 3A, 5 preambles, revisions 5, 4, 6,
// hardware revision 2 in the upper five bits over signalling code 0, no flags,
// device id 01A2B3.
TEST_F(DeviceCodecTest, ReadUniqueIdentifierReplyOfTheProfile) {
    const auto exchange = codec.Describe("read_unique_identifier", std::nullopt);
    EXPECT_EQ(exchange.request.size, 0u);
    // Fourteen bytes; 0x10 is hardware revision 2 shifted left by three under mask 0xF8, with
    // signalling code 0 in the low three bits.
    EXPECT_EQ(Hex(codec.Frame(exchange.reply)), "0000fee13a050504061000" "01a2b3");

    // Decoding 0x19 instead splits it into 0x19 >> 3 = 3 for the hardware revision and 0x19 & 7 =
    // 1 for the signalling code, checked at positions 8 and 9 of the wire-ordered assignments.
    const auto values = codec.Decode(exchange.reply, Bytes("0000fee13a05050406190001a2b3"));
    std::vector<std::string> names;
    for (const auto& assignment : values) names.push_back(assignment.variable);
    EXPECT_EQ(names, (std::vector<std::string>{"response_code", "device_status", "manufacturer_id", "device_type",
                                               "request_preambles", "universal_revision", "transmitter_revision",
                                               "software_revision", "hardware_revision", "physical_signaling_code",
                                               "device_flags", "device_id"}));
    EXPECT_EQ(values[8].value, I2(3));
    EXPECT_EQ(values[9].value, I2(1));
    EXPECT_EQ(values[11].value, I4(0x01A2B3));
}

// Parameter 618 (the volume flow, 36.25 m³/h), sub-index 1, unit byte 251.
TEST_F(DeviceCodecTest, ReadMemberOfArrayCarriesTheIndexAndAFloat) {
    const auto exchange = codec.Describe("174", 1);
    // 618 is 0x026a, followed by sub-index 1; the reply repeats both after the two status bytes
    // and adds the unit byte 0xfb = 251 before the float.
    EXPECT_EQ(Hex(codec.Frame(exchange.request)), "026a01");
    EXPECT_EQ(Hex(codec.Frame(exchange.reply)), "0000026a01fb42110000");
    const auto backup = codec.Describe("read_member_of_array", 6);
    // Transaction 6 sends its fixed parameter 0x066f with sub-index 1, whatever the index
    // variables hold.
    EXPECT_EQ(Hex(codec.Frame(backup.request)), "066f01");
}

TEST_F(DeviceCodecTest, EveryCommandAndTransactionRoundTrips) {
    // Each registered command is described afresh, and each transaction number it holds gets its
    // own exchange; the optional number is dereferenced, so every transaction is expected to carry
    // one.
    for (const auto& reference : host.commandList().entries()) {
        const auto command = codec.DescribeCommand(refhost::NameOf(reference));
        auto list = std::dynamic_pointer_cast<refhost::TransactionList>(*command->state().transactions);
        for (const auto& transaction : list->entries()) {
            const auto number = std::dynamic_pointer_cast<refhost::Transaction>(transaction)->state().number;
            ExpectRoundTrip(codec.Describe(refhost::NameOf(reference), *number));
        }
    }
}

// Every parameter of sub-index 1, read and written, in the types the device has.
TEST_F(DeviceCodecTest, EveryParameterOfSubIndexOneRoundTrips) {
    for (const auto& element : containers::kParameterSubIndex1Elements) {
        // Setting varIdx11 before each Describe makes the computation resolve that element, so
        // both directions are round-tripped once per element.
        host.SetValue("varIdx11", I2(element.index));
        ExpectRoundTrip(codec.Describe("read_member_of_array", 1));
        ExpectRoundTrip(codec.Describe("write_member_of_array", 1));
    }
}

TEST_F(DeviceCodecTest, MalformedRepliesAreRefusedAndAssignNothing) {
    // Command 0's reply is fourteen bytes: "short" fails at 13, where the absent byte would be,
    // "long" at 14, and the changed constant 0xfd at its offset 2 after the status bytes.
    const auto identity = codec.Describe("0", std::nullopt);
    const std::string good = "0000fee13a05050406100001a2b3";
    struct Case {
        std::string what;
        std::string hex;
        long offset;
    };
    for (const auto& c : std::vector<Case>{{"one byte short", good.substr(0, good.size() - 2), 13},
                                           {"one byte long", good + "00", 14},
                                           {"another constant", "0000fde13a05050406100001a2b3", 2}}) {
        EXPECT_EQ(OffsetOfFailure([&] { codec.Decode(identity.reply, Bytes(c.hex)); }), c.offset) << c.what;
    }

    // Tag and descriptor decode before the date fails: neither is assigned.
    const auto tagDate = codec.Describe("read_tag_descriptor_date", std::nullopt);
    // 2 status bytes, 6 tag bytes and 12 descriptor bytes put the date at offset 20. Day 0x1e = 30
    // in February fails there, and because Decode throws before Assign runs, the host keeps its
    // earlier tag and descriptor.
    const std::string reply = "0000" "0420c41461c8" "0420c41461c80420c41461c8" "1e027c";
    EXPECT_EQ(OffsetOfFailure([&] { codec.Assign(codec.Decode(tagDate.reply, Bytes(reply))); }), 20);
    EXPECT_EQ(host.Value("tag"), Str("FT-1042"));
    EXPECT_EQ(host.Value("descriptor"), Str("RAW WATER INLET"));
    // With day 0x1d = 29 the date is valid in the leap year 2024, so Assign writes the decoded tag
    // and date.
    codec.Assign(codec.Decode(tagDate.reply, Bytes(reply.substr(0, reply.size() - 6) + "1d027c")));
    EXPECT_EQ(host.Value("tag"), Str("ABCDEFGH"));
    EXPECT_EQ(host.Value("date"), Str("29.02.2024"));

    // A supervision text (17 ASCII characters) with a byte above 0x7F.
    host.SetValue("varIdx11", I2(9846));
    const auto text = codec.Describe("174", 1);
    const std::string status = "0000267601fb";
    // Assignment 5 in wire order is the text, whose trailing blanks are trimmed away.
    EXPECT_EQ(codec.Decode(text.reply, Bytes(status + "53595354454d204f4b2020202020202020"))[5].value, Str("SYSTEM OK"));
    EXPECT_EQ(OffsetOfFailure([&] { codec.Decode(text.reply, Bytes(status + "53595354454d204f4b2020202020202080")); }),
              6 + 16);
}

// An element the description could not resolve has no width: no frame.
TEST_F(DeviceCodecTest, AnUnresolvedElementHasNoLayout) {
    host.SetValue("varIdx12", I2(5));
    // With varIdx12 = 5 transaction 2 has no element. The reply reaches it after 2 status bytes,
    // the 2-byte index, the sub-index and the unit, so at offset 6.
    EXPECT_EQ(OffsetOfFailure([&] { codec.Describe("174", 2); }), 6);
    // These are argument errors, not frame errors: 174 needs a transaction number and has none
    // numbered 7, names are matched in their case, and no command has number 3.
    EXPECT_THROW(codec.Describe("174", std::nullopt), std::invalid_argument);
    EXPECT_THROW(codec.Describe("174", 7), std::invalid_argument);
    EXPECT_THROW(codec.Describe("Read_member_of_array", 1), std::invalid_argument);
    EXPECT_THROW(codec.Describe("3", std::nullopt), std::invalid_argument);
}

// ---- ddhost frame and decode ---------------------------------------------------------------------

struct Result {
    // Stays -1 unless the child exits normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

Result Ddhost(const std::string& arguments) {
    // Standard error goes to a file named by the process id, so it can be read once the pipe is
    // closed; only standard output passes through the pipe.
    const auto errFile = std::filesystem::temp_directory_path() / ("codec_test_" + std::to_string(::getpid()));
    // The program path is single-quoted but the arguments are pasted as given, so each caller
    // quotes its own shell words, as in --set 'tag=...'.
    const std::string command = std::string("'") + VELTRA_DDHOST + "' " + arguments + " 2>'" + errFile.string() + "'";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A failed popen or a child ended by a signal leaves exitCode at -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    std::filesystem::remove(errFile);
    return result;
}

TEST(DdhostFramesTest, FrameAndDecodeAsAScriptCallsThem) {
    const Result frame = Ddhost("frame 18 --set 'tag=\"ABCDEFGH\"'");
    EXPECT_EQ(frame.exitCode, 0) << frame.err;
    // The same 21 bytes as the profile's request except for the tag, printed as one hex line with
    // a newline.
    EXPECT_EQ(frame.out, "0420c41461c84815e05c15054a024e3055200e037c\n");

    const Result decode = Ddhost("decode read_member_of_array 0000066f01fb42480000 --trans 6 --json");
    EXPECT_EQ(decode.exitCode, 0) << decode.err;
    EXPECT_EQ(decode.out, R"({
  "assigned": {
    "response_code": 0,
    "device_status": 0,
    "varSubIdx": 1,
    "dummy_unit": 251,
    "HMIPRIVATECODE_Backup": 50.0
  }
}
)");

    // Ten bytes are four short of command 0's fourteen. With --json the error goes to standard
    // output, names offset 10 (the end of the input) and sets exit status 1.
    const Result malformed = Ddhost("decode 0 0000fee13a0505040610 --json");
    EXPECT_EQ(malformed.exitCode, 1);
    const auto error = nlohmann::json::parse(malformed.out);
    EXPECT_EQ(error["offset"], 10);
    EXPECT_TRUE(error["error"].is_string());

    // Without --json a frame error prints nothing on standard output and goes to standard error;
    // '~' is the tag's third character, so it falls in request byte 1.
    const Result unpackable = Ddhost("frame 18 --set 'tag=\"FT~1042\"'");
    EXPECT_EQ(unpackable.exitCode, 1);
    EXPECT_EQ(unpackable.out, "");
    EXPECT_NE(unpackable.err.find("offset 1:"), std::string::npos) << unpackable.err;
}

TEST(DdhostFramesTest, WhatIsNoCommandTransactionOrHexIsAUsageError) {
    for (const std::string arguments : {"frame 174", "frame 174 --trans 9", "frame READ_MESSAGE", "frame 3",
                                        "decode 0 0g", "decode 0 000"}) {
        const Result result = Ddhost(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_NE(result.err.find("ddhost: "), std::string::npos) << arguments;
    }
}

}  // namespace
}  // namespace veltra
