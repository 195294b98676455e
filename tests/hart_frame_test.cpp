// HART frames: command 0 on the wire, worked out by hand; the long address
// from a command 0 reply, checked against the codec's reading of the same
// reply; decoding faults; and the stream parser over a table of byte streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hart/frame.hpp"
#include "hart/frame_parser.hpp"
#include "refhost/codec.hpp"
#include "support/hex_bytes.hpp"
#include "simulator/veltra50.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using hart::Address;
using hart::Frame;
using hart::Master;
using Bytes = std::vector<std::uint8_t>;

using test_support::Hex;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The Veltra 50 of the built-in profile: manufacturer id E1, device type 3A,
// device id 01A2B3. Its long address from a primary master: E1 keeps its low
// six bits, 21, under the master bit 80: A1 3A 01 A2 B3.
const Address kVeltra = Address::Unique(0xE1, 0x3A, 0x01A2B3);

// The identity the device sends after its two status bytes: 254, E1, 3A,
// 5 preambles, universal revision 5, transmitter revision 4, software
// revision 6, hardware revision 2 over signalling code 0 (10), no flags,
// device id 01 A2 B3. XOR of these twelve bytes: 27.
const Bytes kIdentity = Hex("fe e1 3a 05 05 04 06 10 00 01 a2 b3");

// ---- command 0, worked by hand ------------------------------------------------------------------

struct Vector {
    const char* what;
    Frame frame;
    std::string bytes;  // five preambles, delimiter to check byte
};

TEST(HartFrame, Command0VectorsEncodeAndDecode) {
    const std::vector<Vector> vectors = {
        // 02 short request, 80 primary master at polling address 0, command 00,
        // byte count 00; check 02^80^00^00 = 82.
        {"short request", hart::Command0Request(0), "ff ff ff ff ff 02 80 00 00 82"},
        // 06 short reply, 80 echoed, command 00, byte count 0E (2 status + 12);
        // status 00 00; check 06^80^00^0E = 88, 88^27 = AF.
        {"short reply", Frame::Reply(Address::Polling(0), 0, 0, 0, kIdentity),
         "ff ff ff ff ff 06 80 00 0e 00 00 fe e1 3a 05 05 04 06 10 00 01 a2 b3 af"},
        // 82 long request, A1 3A 01 A2 B3, command 00, byte count 00;
        // check 82^A1 = 23, ^3A = 19, ^01 = 18, ^A2 = BA, ^B3 = 09.
        {"long request", Frame::Request(kVeltra, 0), "ff ff ff ff ff 82 a1 3a 01 a2 b3 00 00 09"},
        // 86 long reply: 86^A1^3A^01^A2^B3 = 0D, ^00^0E = 03, ^27 = 24.
        {"long reply", Frame::Reply(kVeltra, 0, 0, 0, kIdentity),
         "ff ff ff ff ff 86 a1 3a 01 a2 b3 00 0e 00 00 fe e1 3a 05 05 04 06 10 00 01 a2 b3 24"},
    };
    for (const auto& vector : vectors) {
        const Bytes wire = Hex(vector.bytes);
        EXPECT_EQ(hart::Encode(vector.frame, hart::kDefaultPreambles), wire) << vector.what;
        EXPECT_EQ(hart::DecodeFrame(std::span(wire).subspan(hart::kDefaultPreambles)), vector.frame) << vector.what;
    }
}

TEST(HartFrame, ReplyAccessorsAndAddressBits) {
    const Frame reply = Frame::Reply(kVeltra, 48, 0x08, 0x40, Hex("0102"));
    EXPECT_EQ(reply.ResponseCode(), 0x08);
    EXPECT_EQ(reply.DeviceStatus(), 0x40);
    EXPECT_EQ(Bytes(reply.Payload().begin(), reply.Payload().end()), Hex("0102"));
    EXPECT_THROW(Frame::Request(kVeltra, 0).ResponseCode(), std::logic_error);

    // Secondary master, burst: bit 7 clear, bit 6 set.
    const Frame burst = Frame::Request(Address::Polling(15, Master::Secondary, true), 0);
    EXPECT_EQ(hart::Encode(burst, 0), Hex("02 4f 00 00 4d"));
    EXPECT_EQ(hart::DecodeFrame(Hex("02 4f 00 00 4d")), burst);

    EXPECT_THROW(Address::Polling(16), std::invalid_argument);
    EXPECT_THROW(Address::Unique(1, 2, 0x1000000), std::invalid_argument);
    EXPECT_THROW(hart::Encode(Frame::Request(kVeltra, 0, Bytes(256)), 5), std::invalid_argument);
    EXPECT_THROW(hart::Encode(Frame{.kind = hart::FrameKind::Reply, .address = kVeltra, .command = 0, .data = {0}}, 5),
                 std::invalid_argument);
}

// ---- the long address from command 0 ------------------------------------------------------------

TEST(HartFrame, UniqueAddressFromIdentity) {
    EXPECT_EQ(hart::UniqueAddress(kIdentity), kVeltra);
    EXPECT_EQ(hart::UniqueAddress(kIdentity, Master::Secondary), kVeltra.WithMaster(Master::Secondary));

    Bytes notExpanded = kIdentity;
    notExpanded[0] = 0x00;
    EXPECT_THROW(hart::UniqueAddress(notExpanded), hart::WireError);
    EXPECT_THROW(hart::UniqueAddress(std::span(kIdentity).first(11)), hart::WireError);
}

// The simulated device's command 0 reply, read by the host's codec from the
// command's description and by UniqueAddress from the fixed layout: both
// must name the same device.
class HartIdentityTest : public ::testing::Test, public test_support::PreparedHost {};

TEST_F(HartIdentityTest, UniqueAddressAgreesWithTheCodec) {
    simulator::Veltra50 device(*model);
    device.SetValue("manufacturer_id", host::Variant::I2(0x7F));
    device.SetValue("device_type", host::Variant::I2(0xC5));
    device.SetValue("device_id", host::Variant::I4(0xFEDCBA));
    const auto reply = device.Answer(0, {});
    ASSERT_TRUE(reply);

    refhost::Codec codec(host, *model);
    const auto exchange = codec.Describe("read_unique_identifier", std::nullopt);
    std::optional<double> manufacturer, type, id;
    for (const auto& [variable, value] : codec.Decode(exchange.reply, hart::DataField(*reply))) {
        if (variable == "manufacturer_id") manufacturer = value.toDouble();
        if (variable == "device_type") type = value.toDouble();
        if (variable == "device_id") id = value.toDouble();
    }
    ASSERT_TRUE(manufacturer && type && id);
    EXPECT_EQ(*manufacturer, 0x7F);
    const Address address = hart::UniqueAddress(reply->data);
    EXPECT_EQ(address.manufacturerId(), static_cast<int>(*manufacturer) & 0x3F);
    EXPECT_EQ(address.deviceType(), *type);
    EXPECT_EQ(address.deviceId(), *id);
}

// ---- decoding faults ----------------------------------------------------------------------------

TEST(HartFrame, DecodeRefusesWithAPreciseError) {
    struct Case {
        const char* bytes;
        const char* message;
        std::size_t offset;
    };
    const std::vector<Case> cases = {
        {"02 80 00 00 83", "bad check byte 0x83 (expected 0x82)", 4},
        {"", "truncated frame: no delimiter", 0},
        {"82 a1 3a", "truncated frame: 3 of at least 9 bytes", 3},
        {"02 80 00 02 82", "byte count 2 makes a frame of 7 bytes, 5 given", 3},
        {"02 80 00 00 82 00", "byte count 0 makes a frame of 5 bytes, 6 given", 3},
        {"03 80 00 00 83", "unknown delimiter 0x03", 0},
        // A burst frame (01) carries its status bytes as a reply does.
        {"01 80 00 00 81", "burst frame of 0 data bytes, without its two status bytes", 3},
        {"02 90 00 00 92", "polling address 16 above 15", 1},
        // A reply of one data byte: no room for both status bytes.
        {"06 80 00 01 00 87", "reply of 1 data bytes, without its two status bytes", 3},
    };
    for (const auto& c : cases) {
        try {
            hart::DecodeFrame(Hex(c.bytes));
            ADD_FAILURE() << c.bytes << ": decoded";
        } catch (const hart::WireError& error) {
            EXPECT_EQ(error.message(), c.message) << c.bytes;
            EXPECT_EQ(error.offset(), c.offset) << c.bytes;
        }
    }
}

// ---- the stream parser --------------------------------------------------------------------------

// What the parser gave, one line per event: "frame @offset/preambles",
// "error @offset: message".
std::vector<std::string> Parse(const Bytes& stream, std::size_t pieceSize, bool flush) {
    hart::FrameParser parser;
    std::vector<std::string> events;
    auto drain = [&] {
        for (;;) {
            auto event = parser.Next();
            if (std::holds_alternative<hart::NeedMoreBytes>(event)) return;
            if (const auto* found = std::get_if<hart::ReceivedFrame>(&event)) {
                events.push_back("frame " + std::to_string(found->frame.command) + " @" +
                                 std::to_string(found->offset) + "/" + std::to_string(found->preambles));
            } else {
                const auto& error = std::get<hart::WireError>(event);
                events.push_back("error @" + std::to_string(error.offset()) + ": " + error.message());
            }
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        const std::size_t n = std::min(pieceSize, stream.size() - at);
        parser.Feed(std::span(stream).subspan(at, n));
        drain();
    }
    if (flush) {
        if (auto error = parser.Flush()) events.push_back("error @" + std::to_string(error->offset()) + ": " + error->message());
    }
    return events;
}

TEST(HartFrameParser, FindsFramesInAStream) {
    const Bytes command0 = Hex("02 80 00 00 82");
    const Bytes command1 = Hex("82 a1 3a 01 a2 b3 01 00 08");  // 09 with the command 01: 08
    const Bytes badCheck = Hex("02 80 00 00 83");
    struct Case {
        const char* what;
        Bytes stream;
        bool flush;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"two preambles", Join({Bytes(2, 0xFF), command0}), false, {"frame 0 @2/2"}},
        {"five preambles", Join({Bytes(5, 0xFF), command0}), false, {"frame 0 @5/5"}},
        {"twenty preambles", Join({Bytes(20, 0xFF), command0}), false, {"frame 0 @20/20"}},
        {"one preamble is noise", Join({Bytes(1, 0xFF), command0}), false, {}},
        // Noise, with a lone FF and a zero, before the preambles.
        {"leading garbage", Join({Hex("13 ff 00 82 7e"), Bytes(3, 0xFF), command1}), false, {"frame 1 @8/3"}},
        {"two frames back to back", Join({Bytes(5, 0xFF), command0, Bytes(5, 0xFF), command1}), false,
         {"frame 0 @5/5", "frame 1 @15/5"}},
        // The bad frame's bytes after its delimiter hold no frame; the next
        // frame is still found.
        {"bad check byte", Join({Bytes(5, 0xFF), badCheck, Bytes(5, 0xFF), command1}), false,
         {"error @9: bad check byte 0x83 (expected 0x82)", "frame 1 @15/5"}},
        // A byte count of 9 swallows the next frame's preambles and all but its
        // last byte: 02^80^09 = 8B, five FF flip it to 74, 02 80 00 00 leave F6
        // expected where 82 stands. The parser then finds the frame it hid.
        {"byte count past the end", Join({Bytes(5, 0xFF), Hex("02 80 00 09"), Bytes(5, 0xFF), command0}), false,
         {"error @18: bad check byte 0x82 (expected 0xf6)", "frame 0 @14/5"}},
        {"unknown delimiter", Join({Bytes(5, 0xFF), Hex("41"), Bytes(5, 0xFF), command0}), false,
         {"error @5: unknown delimiter 0x41", "frame 0 @11/5"}},
        {"truncated at the end", Join({Bytes(5, 0xFF), Hex("82 a1 3a 01 a2 b3 01 03 aa")}), true,
         {"error @14: truncated frame: 9 of 12 bytes"}},
        {"truncated before the byte count", Join({Bytes(5, 0xFF), Hex("82 a1 3a")}), true,
         {"error @8: truncated frame: 3 bytes, cut before the byte count"}},
        // A well-formed frame of a reply without status bytes: skipped whole.
        {"reply without status", Join({Bytes(5, 0xFF), Hex("06 80 00 00 86"), Bytes(5, 0xFF), command0}), false,
         {"error @8: reply of 0 data bytes, without its two status bytes", "frame 0 @15/5"}},
    };
    for (const auto& c : cases) {
        // Every piece size gives the same events: a whole read, single bytes, pieces of 3.
        for (std::size_t piece : {c.stream.size(), std::size_t{1}, std::size_t{3}}) {
            EXPECT_EQ(Parse(c.stream, piece, c.flush), c.events) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(HartFrameParser, KeepsOnlyWhatIsNotConsumed) {
    hart::FrameParser parser;
    const Bytes noise(10000, 0x00);
    parser.Feed(noise);
    EXPECT_TRUE(std::holds_alternative<hart::NeedMoreBytes>(parser.Next()));
    const Bytes frame = hart::Encode(hart::Command0Request(3), 5);
    parser.Feed(frame);
    const auto event = parser.Next();
    ASSERT_TRUE(std::holds_alternative<hart::ReceivedFrame>(event));
    EXPECT_EQ(std::get<hart::ReceivedFrame>(event).offset, 10005u);
    EXPECT_EQ(std::get<hart::ReceivedFrame>(event).frame, hart::Command0Request(3));
    EXPECT_EQ(parser.SkippedBytes(), 10000u);
    EXPECT_FALSE(parser.Flush());
}

}  // namespace
}  // namespace veltra
