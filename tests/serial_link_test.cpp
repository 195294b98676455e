// A master and the simulated Veltra 50 on the two sides of a pseudo-terminal
// pair, as on a serial line with a HART modem: frames with preambles, the
// line's settings, what a master passes over on its way to the reply, and the
// errors of opening a line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "link/serial_channel.hpp"
#include "link/serial_port.hpp"
#include "link/serial_server.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/hex_bytes.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;
using test_support::Hex;
using Bytes = std::vector<std::uint8_t>;

// The device at the profile: long address A1 3A 01 A2 B3, tag "FT-1042".
const hart::Address kDevice = hart::Address::Unique(0xE1, 0x3A, 0x01A2B3);

// Runs a server on its own thread until stopped or the end of the scope.
class ServerThread {
public:
    ServerThread(int fd, link::FrameResponder responder) : server_(fd, std::move(responder)) {
        thread_ = std::thread([this] {
            try {
                server_.Run();
            } catch (const link::LinkError& error) {
                failure_ = error.what();
            }
        });
    }
    ~ServerThread() { Stop(); }

    void Stop() {
        server_.Stop();
        if (!thread_.joinable()) return;
        thread_.join();
        EXPECT_EQ(failure_, "") << "the server failed";
    }

private:
    link::SerialServer server_;
    std::string failure_;
    std::thread thread_;
};

class SerialLinkTest : public ::testing::Test {
protected:
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    link::PseudoTerminal line;

    std::unique_ptr<link::Channel> Client() { return link::OpenSerial(line.SubordinatePath(), {}); }
};

TEST_F(SerialLinkTest, AMasterTalksToTheDeviceAcrossTheLine) {
    ServerThread server(line.MasterDescriptor(), [this](const hart::Frame& request) { return bus.Answer(request); });
    auto channel = Client();
    EXPECT_EQ(channel->Name(), "serial:" + line.SubordinatePath());

    const auto identity = channel->Exchange(hart::Command0Request(0), 2s);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->kind, hart::FrameKind::Reply);
    EXPECT_EQ(identity->address, hart::Address::Polling(0));
    EXPECT_EQ(identity->ResponseCode(), 0);
    const auto unique = hart::UniqueAddress(identity->Payload());
    EXPECT_EQ(unique, kDevice);

    // Command 11 at the broadcast address, by the tag "FT-1042 " packed.
    const auto broadcast = hart::Address::Unique(0, 0, 0);
    const auto byTag = channel->Exchange(hart::Frame::Request(broadcast, 11, Hex("19 4b 71 c3 4c a0")), 2s);
    ASSERT_TRUE(byTag);
    EXPECT_EQ(byTag->address, broadcast);
    EXPECT_EQ(hart::UniqueAddress(byTag->Payload()), kDevice);

    // Parameter 618 (volume flow, 36.25) by command 174: index, sub-index,
    // unit byte 251, the float.
    const auto read = channel->Exchange(hart::Frame::Request(unique, 174, Hex("02 6a 01")), 2s);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ResponseCode(), 0);
    EXPECT_EQ(Bytes(read->Payload().begin(), read->Payload().end()), Hex("02 6a 01 fb 42 11 00 00"));

    // The unit of volume flow (870) written while the device is locked: 7.
    const auto write = channel->Exchange(hart::Frame::Request(unique, 175, Hex("03 66 01 fb 09")), 2s);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->ResponseCode(), 7);
    EXPECT_EQ(device.Value("SYSUNITVOLFLOW"), host::Variant::I2(10));

    // The line outlives its client: the next one opens it and is answered.
    channel.reset();
    EXPECT_TRUE(Client()->Exchange(hart::Command0Request(0), 2s));
}

TEST_F(SerialLinkTest, TheLineIsSetForAHartModem) {
    auto channel = Client();
    // The settings are the terminal's, whoever opens it reads them.
    const int fd = ::open(line.SubordinatePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios held{};
    ASSERT_EQ(::tcgetattr(fd, &held), 0);
    ::close(fd);

    // A pseudo-terminal keeps no parity enable (it carries bytes, not bits):
    // what the line asks for is checked from the settings made, what the
    // kernel holds from the terminal.
    const termios wanted = link::HartLineSettings(held);
    const termios* const both[] = {&wanted, &held};
    for (const termios* settings : both) {
        const bool isWanted = settings == &wanted;
        SCOPED_TRACE(isWanted ? "made" : "held");
        EXPECT_EQ(cfgetospeed(settings), B1200);
        EXPECT_EQ(cfgetispeed(settings), B1200);
        EXPECT_EQ(settings->c_cflag & CSIZE, CS8);
        EXPECT_EQ(settings->c_cflag & (PARENB | PARODD), isWanted ? (PARENB | PARODD) : PARODD);
        EXPECT_EQ(settings->c_cflag & (CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings->c_cflag & (CREAD | CLOCAL), CREAD | CLOCAL);
        EXPECT_EQ(settings->c_iflag, tcflag_t{INPCK | PARMRK}) << "parity checked and marked, nothing translated";
        EXPECT_EQ(settings->c_oflag, 0u);
        EXPECT_EQ(settings->c_lflag, 0u);
    }
}

TEST_F(SerialLinkTest, SilenceEndsTheExchangeAtItsTimeout) {
    auto channel = Client();  // nobody on the other side
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(channel->Exchange(hart::Command0Request(0), 150ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 150ms);
    EXPECT_LT(took, 1s);
}

TEST_F(SerialLinkTest, TheServerStopsPromptly) {
    ServerThread server(line.MasterDescriptor(), [this](const hart::Frame& request) { return bus.Answer(request); });
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

// Answers the n-th request heard with the n-th bytes of its script, as they
// are: echoes, noise and broken frames a responder of frames cannot make.
class ScriptedLine {
public:
    ScriptedLine(int fd, std::vector<Bytes> script) : script_(std::move(script)) {
        thread_ = std::thread([this, fd] {
            auto port = link::SerialPort::Borrow(fd);
            link::LineFrameReader reader;
            link::LineInput input;
            std::size_t next = 0;
            while (!stop_ && next < script_.size()) {
                input.Clear();
                if (port.Read(input, std::chrono::steady_clock::now() + 20ms) == 0) continue;
                reader.Take(input);
                for (auto event = reader.Next(); !std::holds_alternative<hart::NeedMoreBytes>(event);
                     event = reader.Next()) {
                    if (std::holds_alternative<hart::ReceivedFrame>(event) && next < script_.size())
                        port.Send(script_[next++]);
                }
            }
        });
    }
    ~ScriptedLine() {
        stop_ = true;
        thread_.join();
    }

private:
    std::vector<Bytes> script_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SerialLinkTest, AMasterPassesOverWhatIsNotItsReply) {
    const auto request = hart::Frame::Request(kDevice, 174, Hex("02 6a 01"));
    const auto reply = *bus.Answer(request);
    const Bytes replyBytes = hart::Encode(reply, 5);
    Bytes badCheck = replyBytes;
    badCheck.back() ^= 0x01;

    auto concat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Heard first: the request's own echo, noise with 0xFF in it (doubled by
    // the kernel's marks), the reply to command 0, this command's reply from
    // another device, and a burst frame of this command from this device in
    // burst mode: 81, E1 (A1 with the burst bit), 3A 01 A2 B3, AE, 02, status
    // 00 00; check E6.
    const Bytes passedOver = concat({
        hart::Encode(request, 5),
        Hex("00 13 ff 55 ff ff 07 a5"),
        hart::Encode(*bus.Answer(hart::Command0Request(0)), 5),
        hart::Encode(hart::Frame::Reply(hart::Address::Unique(0xE1, 0x3A, 0x01A2B4), 174, 0, 0, reply.Payload()), 5),
        Hex("ff ff ff ff ff 81 e1 3a 01 a2 b3 ae 02 00 00 e6"),
    });
    // The reply again from the device in burst mode: the burst bit in its
    // address byte, the check byte changed by the same bit.
    Bytes burstBitReply = replyBytes;
    burstBitReply[5 + 1] |= 0x40;
    burstBitReply.back() ^= 0x40;
    ScriptedLine scripted(line.MasterDescriptor(), {
                                                     concat({passedOver, replyBytes}),
                                                     badCheck,
                                                     Hex("55 aa ff 00"),
                                                     burstBitReply,
                                                 });
    auto channel = link::OpenSerial(line.SubordinatePath(), {});
    auto& serial = dynamic_cast<link::SerialChannel&>(*channel);

    const auto first = channel->Exchange(request, 2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, reply);
    const auto counts = serial.Counts();
    EXPECT_EQ(counts.echoes, 1u);
    EXPECT_EQ(counts.strayReplies, 2u);
    EXPECT_EQ(counts.bursts, 1u);
    EXPECT_GE(counts.skippedBytes, 7u);

    // A reply with a bad check byte, then noise alone: nothing; the next
    // exchange gets its reply, burst bit and all.
    EXPECT_FALSE(channel->Exchange(request, 300ms));
    EXPECT_FALSE(channel->Exchange(request, 300ms));
    EXPECT_GE(serial.Counts().unreadableFrames, 1u);
    const auto after = channel->Exchange(request, 2s);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->address, kDevice.WithBurst(true));
    EXPECT_EQ(after->data, reply.data);
}

TEST(SerialLineMarks, DamagedBytesAreMarkedAndRealPreamblesKept) {
    struct Case {
        const char* what;
        std::vector<Bytes> reads;  // as the kernel delivers them
        Bytes bytes;
        std::vector<std::size_t> damaged;
    };
    const std::vector<Case> cases = {
        {"plain bytes", {Hex("02 80 00")}, Hex("02 80 00"), {}},
        {"a received FF is doubled", {Hex("ff ff ff ff 02")}, Hex("ff ff 02"), {}},
        {"a parity error", {Hex("41 ff 00 42 43")}, Hex("41 42 43"), {1}},
        {"a break", {Hex("ff 00 00")}, Hex("00"), {0}},
        {"a doubled FF cut between reads", {Hex("02 ff"), Hex("ff 03")}, Hex("02 ff 03"), {}},
        {"a mark cut twice", {Hex("ff"), Hex("00"), Hex("7f 01")}, Hex("7f 01"), {0}},
    };
    for (const auto& c : cases) {
        link::MarkDecoder decoder;
        link::LineInput input;
        for (const auto& read : c.reads) decoder.Decode(read, input);
        EXPECT_EQ(input.bytes, c.bytes) << c.what;
        EXPECT_EQ(input.damaged, c.damaged) << c.what;
    }
}

TEST(SerialLineMarks, AFrameWithADamagedByteIsUnreadableAndTheNextIsRead) {
    const Bytes frame = hart::Encode(hart::Command0Request(0), 5);
    link::LineInput input;
    input.bytes = frame;
    // The command byte (00) arrived with a parity error: its check byte still
    // agrees, the frame must not.
    input.damaged = {7};
    link::LineFrameReader reader;
    reader.Take(input);
    input.Clear();
    input.bytes = frame;
    reader.Take(input);

    const auto damaged = reader.Next();
    ASSERT_TRUE(std::holds_alternative<hart::WireError>(damaged));
    EXPECT_EQ(std::get<hart::WireError>(damaged).offset(), 7u);
    const auto next = reader.Next();
    ASSERT_TRUE(std::holds_alternative<hart::ReceivedFrame>(next));
    EXPECT_EQ(std::get<hart::ReceivedFrame>(next).offset, frame.size() + 5);
    EXPECT_TRUE(std::holds_alternative<hart::NeedMoreBytes>(reader.Next()));
}

TEST(SerialLineOpen, RefusesWhatIsNotALineWithTheReason) {
    char regular[] = "/tmp/serial_link_test_XXXXXX";
    const int fd = ::mkstemp(regular);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"/nonexistent/ttyHART0", "serial line \"/nonexistent/ttyHART0\": cannot open: No such file or directory"},
        {regular, std::string("serial line \"") + regular + "\": not a terminal"},
    };
    for (const auto& c : cases) {
        try {
            link::OpenSerial(c.path, {});
            ADD_FAILURE() << c.path << " opened";
        } catch (const link::LinkError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    ::unlink(regular);
}

TEST(SerialLineOpen, ALineGoneIsALinkError) {
    auto line = std::make_unique<link::PseudoTerminal>();
    auto channel = link::OpenSerial(line->SubordinatePath(), {});
    line.reset();  // the other side hangs up
    EXPECT_THROW(channel->Exchange(hart::Command0Request(0), 100ms), link::LinkError);
}

}  // namespace
}  // namespace veltra
