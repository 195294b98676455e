// HART-IP messages: a session initiate and a PDU worked out by hand, the
// bodies each message id takes, and the stream reader over a table of reads
// (split, run together, malformed headers).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "hart/frame.hpp"
#include "hart/hart_ip.hpp"
#include "support/hex_bytes.hpp"

namespace veltra {
namespace {

namespace ip = hart::ip;
using Bytes = std::vector<std::uint8_t>;

using test_support::Hex;

// Session initiate request number 1 of a primary master asking for a minute
// of inactivity: version 01, type 00 request, id 00 session initiate, status
// 00, sequence 00 01, byte count 00 0D (8 + 5); body 01 primary master, then
// 60000 ms = 0x0000EA60.
const std::string kSessionInitiate = "01 00 00 00 0001 000d 01 0000ea60";

// Command 0 to the profile's Veltra 50 by its long address as PDU number 2:
// id 03, byte count 00 11 (8 + 9); the frame 82 A1 3A 01 A2 B3 00 00 and its
// check byte 09, no preambles.
const std::string kCommand0Pdu = "01 00 03 00 0002 0011 82 a1 3a 01 a2 b3 00 00 09";

TEST(HartIp, HandWorkedMessages) {
    const auto initiate = ip::SessionInitiateRequest(1, ip::SessionTerms{.masterType = 1, .inactivityCloseTimeMs = 60000});
    EXPECT_EQ(ip::Encode(initiate), Hex(kSessionInitiate));
    const auto decoded = ip::DecodeMessage(Hex(kSessionInitiate));
    EXPECT_EQ(decoded, initiate);
    EXPECT_EQ(ip::ReadSessionTerms(decoded).inactivityCloseTimeMs, 60000u);

    const hart::Frame command0 = hart::Frame::Request(hart::Address::Unique(0xE1, 0x3A, 0x01A2B3), 0);
    const auto pdu = ip::PduRequest(2, command0);
    EXPECT_EQ(ip::Encode(pdu), Hex(kCommand0Pdu));
    EXPECT_EQ(ip::ReadPdu(ip::DecodeMessage(Hex(kCommand0Pdu))), command0);

    // The server's answer carries the request's id and number: type 01
    // response, status 00, sequence 00 01, same body.
    const auto answer = ip::SessionInitiateResponse(decoded.header, ip::kSuccess, ip::ReadSessionTerms(decoded));
    EXPECT_EQ(ip::Encode(answer), Hex("01 01 00 00 0001 000d 01 0000ea60"));

    EXPECT_EQ(ip::Encode(ip::KeepAliveRequest(0xFFFE)), Hex("01 00 02 00 fffe 0008"));
    EXPECT_EQ(ip::Encode(ip::SessionCloseRequest(7)), Hex("01 00 01 00 0007 0008"));

    ip::SequenceCounter numbers;
    EXPECT_EQ(numbers.Next(), 0);
    EXPECT_EQ(numbers.Next(), 1);
}

TEST(HartIp, DecodeRefusesMalformedMessages) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
        std::size_t offset;
    };
    const std::vector<Case> cases = {
        {"short", "01 00 02 00", "truncated header: 4 of 8 bytes", 4},
        {"version 2", "02 00 02 00 0000 0008", "HART-IP version 2, 1 expected", 0},
        {"byte count below 8", "01 00 02 00 0000 0007", "byte count 7 below the header's 8", 6},
        {"byte count above the largest", "01 00 03 00 0000 0111", "byte count 273 above 272", 6},
        {"unknown type", "01 04 02 00 0000 0008", "unknown message type 4", 1},
        {"unknown id", "01 00 09 00 0000 0008", "unknown message id 9", 2},
        {"length differs", "01 00 02 00 0000 0009", "byte count 9, 8 bytes given", 6},
        {"initiate body short", "01 00 00 00 0000 000c 01 0000ea", "session initiate body of 4 bytes, 5 expected", 8},
        {"keep alive with a body", "01 00 02 00 0000 0009 00", "body of 1 bytes where none belongs", 8},
        {"PDU with a bad check byte", "01 00 03 00 0000 000d 02 80 00 00 83",
         "PDU: bad check byte 0x83 (expected 0x82)", 12},
        {"request PDU with a reply frame", "01 00 03 00 0000 000f 06 80 00 02 00 00 84",
         "PDU carries a reply frame where a request belongs", 8},
        // A burst frame (delimiter 01) is published, never a response.
        {"response PDU with a burst frame", "01 01 03 00 0000 000f 01 80 00 02 00 00 83",
         "PDU carries a burst frame where a reply belongs", 8},
    };
    for (const auto& c : cases) {
        try {
            ip::DecodeMessage(Hex(c.bytes));
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const hart::WireError& error) {
            EXPECT_EQ(error.message(), c.message) << c.what;
            EXPECT_EQ(error.offset(), c.offset) << c.what;
        }
    }
    // A failed response may leave its body out; an error message's body is
    // the sender's.
    EXPECT_NO_THROW(ip::DecodeMessage(Hex("01 01 03 10 0002 0008")));
    EXPECT_NO_THROW(ip::DecodeMessage(Hex("01 03 00 00 0002 000a ab cd")));
    // A publish carries a burst frame.
    EXPECT_EQ(ip::ReadPdu(ip::DecodeMessage(Hex("01 02 03 00 0000 000f 01 80 00 02 00 00 83"))).kind,
              hart::FrameKind::Burst);
}

TEST(HartIp, StatusesInWords) {
    EXPECT_EQ(ip::DescribeStatus(15), "status 15, all sessions in use");
    EXPECT_EQ(ip::DescribeStatus(ip::Code(ip::Status::SetToNearestValue)), "status 8, set to the nearest possible value");
    EXPECT_EQ(ip::DescribeStatus(99), "status 99");
    EXPECT_EQ(ip::StatusWords(ip::Code(ip::Status::VersionNotSupported)), "version not supported");
}

// ---- the stream reader --------------------------------------------------------------------------

// What the reader gave for the stream fed in these pieces, one line per event:
// "message <id> #<sequence>", "error @offset: message (resumable|fatal)".
std::vector<std::string> Read(const Bytes& stream, const std::vector<std::size_t>& pieces) {
    ip::MessageReader reader;
    std::vector<std::string> events;
    std::size_t at = 0;
    auto feed = [&](std::size_t n) {
        reader.Feed(std::span(stream).subspan(at, n));
        at += n;
        for (;;) {
            auto event = reader.Next();
            if (std::holds_alternative<hart::NeedMoreBytes>(event)) return;
            if (const auto* message = std::get_if<ip::Message>(&event)) {
                events.push_back("message " + std::to_string(static_cast<int>(message->header.id)) + " #" +
                                 std::to_string(message->header.sequence));
                continue;
            }
            const auto& error = std::get<ip::ReadError>(event);
            events.push_back("error @" + std::to_string(error.error.offset()) + ": " + error.error.message() +
                             (error.resumable ? " (resumable)" : " (fatal)"));
            if (!error.resumable) return;
        }
    };
    for (std::size_t piece : pieces) feed(piece);
    if (at < stream.size()) feed(stream.size() - at);
    return events;
}

TEST(HartIpReader, TakesMessagesFromAStream) {
    const Bytes initiate = Hex(kSessionInitiate);  // 13 bytes
    const Bytes pdu = Hex(kCommand0Pdu);           // 17 bytes
    const Bytes keepAlive = Hex("01 00 02 00 0003 0008");
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<std::size_t> pieces;  // the rest in one last read
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"one read", initiate, {}, {"message 0 #1"}},
        {"split in the header", initiate, {3}, {"message 0 #1"}},
        {"split in the body", initiate, {10}, {"message 0 #1"}},
        {"byte by byte", pdu, std::vector<std::size_t>(16, 1), {"message 3 #2"}},
        {"three in one read", join({initiate, pdu, keepAlive}), {}, {"message 0 #1", "message 3 #2", "message 2 #3"}},
        {"a read ends inside the second", join({initiate, pdu}), {20}, {"message 0 #1", "message 3 #2"}},
        // Version 1 and a byte count in range: the reader knows where the next
        // message starts and reads on.
        {"unknown id, then more", join({Hex("01 00 09 00 0005 000a 00 00"), keepAlive}), {},
         {"error @2: unknown message id 9 (resumable)", "message 2 #3"}},
        {"bad PDU, then more", join({Hex("01 00 03 00 0004 000d 02 80 00 00 83"), keepAlive}), {},
         {"error @12: PDU: bad check byte 0x83 (expected 0x82) (resumable)", "message 2 #3"}},
        // Another version's header is the same eight bytes: passed over by
        // its byte count.
        {"another version between messages", join({keepAlive, Hex("02 00 00 00 0004 000d 01 0000ea60"), keepAlive}), {},
         {"message 2 #3", "error @8: HART-IP version 2, 1 expected (resumable)", "message 2 #3"}},
        // No trusting the byte count: the stream is lost from here.
        {"another version with a huge byte count", join({keepAlive, Hex("02 00 02 00 0004 ffff"), keepAlive}), {},
         {"message 2 #3", "error @8: HART-IP version 2, 1 expected (fatal)"}},
        {"short byte count", join({Hex("01 00 02 00 0004 0004"), keepAlive}), {},
         {"error @6: byte count 4 below the header's 8 (fatal)"}},
        {"huge byte count", join({Hex("01 00 03 00 0004 ffff"), keepAlive}), {},
         {"error @6: byte count 65535 above 272 (fatal)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.stream, c.pieces), c.events) << c.what;
}

TEST(HartIpReader, StaysFailedAndKeepsTheHeader) {
    ip::MessageReader reader;
    reader.Feed(Hex("01 00 00 00 0009 0003"));
    const auto first = reader.Next();
    ASSERT_TRUE(std::holds_alternative<ip::ReadError>(first));
    const auto& error = std::get<ip::ReadError>(first);
    ASSERT_TRUE(error.header);
    EXPECT_EQ(error.header->sequence, 9);  // a server may answer with it
    EXPECT_TRUE(reader.Failed());
    reader.Feed(Hex("01 00 02 00 0003 0008"));
    EXPECT_TRUE(std::holds_alternative<ip::ReadError>(reader.Next()));
}

}  // namespace
}  // namespace veltra
