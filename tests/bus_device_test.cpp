// The simulated Veltra 50 on the loop: which frames it answers, and how.
// At the built-in profile its long address is A1 3A 01 A2 B3 (manufacturer
// 0xE1, of which the address carries the low six bits 0x21, with the primary
// master bit; device type 0x3A; device id 0x01A2B3) and its tag "FT-1042".
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "entry/entry.hpp"
#include "hart/frame.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/hex_bytes.hpp"

namespace veltra {
namespace {

using test_support::Hex;

class BusDeviceTest : public ::testing::Test {
protected:
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};

    std::optional<hart::Frame> Ask(const std::string& frameHex) { return bus.Answer(hart::DecodeFrame(Hex(frameHex))); }
};

TEST_F(BusDeviceTest, AnswersCommand0AtItsPollingAddressAndEchoesTheAddress) {
    // 02 80 00 00 82: short-frame command 0, primary master, polling address 0.
    const auto reply = Ask("02 80 00 00 82");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Delimiter(), 0x06);
    EXPECT_EQ(reply->address, hart::Address::Polling(0));
    EXPECT_EQ(reply->ResponseCode(), 0);
    EXPECT_EQ(hart::UniqueAddress(reply->Payload()), hart::Address::Unique(0xE1, 0x3A, 0x01A2B3));
    EXPECT_EQ(bus.UniqueAddress(), hart::Address::Unique(0xE1, 0x3A, 0x01A2B3));

    // The secondary master's request gets the secondary master's address back.
    const auto secondary = Ask("02 00 00 00 02");
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->address.master(), hart::Master::Secondary);
}

TEST_F(BusDeviceTest, FollowsItsStoredIdentity) {
    device.SetValue("polling_address", host::Variant::I2(5));
    EXPECT_FALSE(Ask("02 80 00 00 82"));
    EXPECT_TRUE(Ask("02 85 00 00 87"));

    device.SetValue("device_id", host::Variant::I4(0x000102));
    EXPECT_EQ(bus.UniqueAddress(), hart::Address::Unique(0xE1, 0x3A, 0x000102));
    EXPECT_FALSE(Ask("82 a1 3a 01 a2 b3 00 00 09"));
}

TEST_F(BusDeviceTest, AnswersItsLongAddressAndNoOther) {
    // Command 0 by long address: 82 A1 3A 01 A2 B3 00 00, check byte 0x09.
    const auto reply = Ask("82 a1 3a 01 a2 b3 00 00 09");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Delimiter(), 0x86);
    EXPECT_EQ(reply->address, hart::Address::Unique(0xE1, 0x3A, 0x01A2B3));

    // Another device id, another device type, another manufacturer.
    EXPECT_FALSE(Ask("82 a1 3a 01 a2 b4 00 00 0e"));
    EXPECT_FALSE(Ask("82 a1 3b 01 a2 b3 00 00 08"));
    EXPECT_FALSE(Ask("82 a2 3a 01 a2 b3 00 00 0a"));
    // A short frame takes command 0 only.
    EXPECT_FALSE(Ask("02 80 0d 00 8f"));
    // Burst frames and replies are not requests to answer.
    EXPECT_FALSE(Ask("82 e1 3a 01 a2 b3 00 00 49"));
    EXPECT_FALSE(bus.Answer(*Ask("82 a1 3a 01 a2 b3 00 00 09")));
}

TEST_F(BusDeviceTest, AnswersCommand11AtTheBroadcastAddressByTag) {
    // "FT-1042 " packed: 19 4B 71 C3 4C A0.
    const auto request = hart::Frame::Request(hart::Address::Unique(0, 0, 0), 11, Hex("19 4b 71 c3 4c a0"));
    const auto reply = bus.Answer(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ResponseCode(), 0);
    EXPECT_EQ(hart::UniqueAddress(reply->Payload()), bus.UniqueAddress());

    // Another tag: silence. Another command at the broadcast address: silence.
    EXPECT_FALSE(bus.Answer(hart::Frame::Request(hart::Address::Unique(0, 0, 0), 11, Hex("19 4b 71 c3 4c a1"))));
    EXPECT_FALSE(bus.Answer(hart::Frame::Request(hart::Address::Unique(0, 0, 0), 0)));
}

TEST_F(BusDeviceTest, CarriesTheDevicesAnswerWithItsStatusBytes) {
    // Command 64 is not one the device knows: code 64, no data.
    const auto reply = bus.Answer(hart::Frame::Request(bus.UniqueAddress(), 64));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ResponseCode(), 64);
    EXPECT_TRUE(reply->Payload().empty());
}

}  // namespace
}  // namespace veltra
