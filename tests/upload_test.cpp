// The upload from the simulated Veltra 50 into the reference host's store:
// what it reads, what it skips, and what a link that dies leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "refhost/upload.hpp"
#include "simulator/veltra50.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using Outcome = refhost::UploadItem::Outcome;

bool SameValue(const host::Variant& a, const host::Variant& b) {
    if (a.isNumeric() && b.isNumeric()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // The wire carries single precision.
        return (std::isnan(x) && std::isnan(y)) || static_cast<float>(x) == static_cast<float>(y);
    }
    if (a.is(host::VarType::Str) && b.is(host::VarType::Str)) return a.as<std::string>() == b.as<std::string>();
    return a.type() == b.type();
}

class UploadTest : public ::testing::Test {
protected:
    UploadTest() {
        // The device holds values other than the host's profile, so each one read shows.
        device.SetValue("tag", host::Variant::Str("FT-2077"));
        device.SetValue("CURROUTPASSIGNEDVAL20MA", host::Variant::R4(12.5f));
        device.SetValue("HMIDAMPING", host::Variant::R4(4.0f));
        device.SetValue("TOTMODE1", host::Variant::I2(2));
        device.SetValue("SENSPARAREALDIAMETER", host::Variant::R4(49.5f));
    }

    // The device's link, recording the parameter index of every command 174 sent.
    hart::DeviceLink Recorded() {
        return [this](std::uint8_t command, std::span<const std::uint8_t> request) {
            if (command == 174 && request.size() >= 3) parametersAsked.insert(request[0] << 8 | request[1]);
            ++exchanges;
            return device.Answer(command, request);
        };
    }

    test_support::PreparedHost prepared;
    refhost::Host& host = prepared.host;
    std::unique_ptr<host::IDDDataModel> deviceModel = CreateDDDataModel();
    simulator::Veltra50 device{*deviceModel};
    std::set<int> parametersAsked;
    int exchanges = 0;
};

TEST_F(UploadTest, EveryParameterReadHoldsTheDevicesValue) {
    refhost::Upload upload(host, *prepared.model);
    std::size_t lastDone = 0;
    std::size_t lastTotal = 0;
    upload.Run(Recorded(), [&](std::size_t done, std::size_t total, std::string_view) {
        EXPECT_EQ(done, lastDone + 1);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_EQ(upload.items().size(), upload.planned());
    EXPECT_EQ(lastDone, upload.planned());
    EXPECT_EQ(lastTotal, upload.planned());

    // The reads first: commands 0, 2, 12, 13, 15, 16 and 48 (read, no request data).
    std::vector<std::int32_t> reads;
    for (const auto& item : upload.items()) {
        if (!item.parameterIndex) reads.push_back(item.command);
    }
    EXPECT_EQ(reads, (std::vector<std::int32_t>{0, 2, 12, 13, 15, 16, 48}));
    // Then the hardware block table, sub-indices 2 to 4 of parameter 2.
    ASSERT_GT(upload.items().size(), 10u);
    for (std::size_t i = 7; i < 10; ++i) {
        EXPECT_EQ(upload.items()[i].parameterIndex, 2);
        EXPECT_EQ(upload.items()[i].what, "HWBLOCKTABLEENTRY" + std::to_string(i - 5));
        EXPECT_EQ(upload.items()[i].transaction, static_cast<std::int32_t>(i - 5));
    }

    std::size_t parameters = 0;
    for (const auto& item : upload.items()) {
        SCOPED_TRACE(item.what);
        EXPECT_TRUE(item.outcome == Outcome::Read || item.outcome == Outcome::Skipped) << item.error;
        if (item.outcome != Outcome::Read || !item.parameterIndex) continue;
        ++parameters;
        EXPECT_TRUE(SameValue(host.Value(item.what), device.Value(item.what)))
            << "host " << host.Value(item.what).toDouble() << ", device " << device.Value(item.what).toDouble();
    }
    // 150 elements of sub-index 1 and the three of the hardware block table.
    EXPECT_EQ(upload.planned(), 7u + 153u);
    EXPECT_GT(parameters, 100u);
    EXPECT_EQ(host.Value("tag").as<std::string>(), "FT-2077");
    EXPECT_FLOAT_EQ(static_cast<float>(host.Value("CURROUTPASSIGNEDVAL20MA").toDouble()), 12.5f);

    // The upload bracket ran: values valid only during an upload were read, and the flag is down again.
    const auto diameter = std::find_if(upload.items().begin(), upload.items().end(),
                                       [](const auto& item) { return item.what == "SENSPARAREALDIAMETER"; });
    ASSERT_NE(diameter, upload.items().end());
    EXPECT_EQ(diameter->outcome, Outcome::Read);
    EXPECT_EQ(host.Value("upload_started").toDouble(), 0.0);
    // The index variables hold what they held before.
    EXPECT_EQ(host.Value("varIdx11").toDouble(), 618.0);
    EXPECT_EQ(host.Value("varIdx12").toDouble(), 2.0);
}

TEST_F(UploadTest, AnUnfittedModulesParametersAreSkippedUnasked) {
    // No pulse and frequency output: the entry's byte is FF, which the description's
    // signed one-byte integer reads as -1.
    device.SetValue("HWBLOCKTABLEENTRY2", host::Variant::I2(-1));
    refhost::Upload upload(host, *prepared.model);
    upload.Run(Recorded());
    EXPECT_EQ(host.Value("HWBLOCKTABLEENTRY2").toDouble(), -1.0);

    for (const auto& item : upload.items()) {
        if (!item.parameterIndex) continue;
        const int index = *item.parameterIndex;
        SCOPED_TRACE(item.what);
        // 3940 to 3970: the pulse and frequency output's parameters.
        if (index >= 3940 && index <= 3970) {
            EXPECT_EQ(item.outcome, Outcome::Skipped);
            EXPECT_FALSE(parametersAsked.contains(index));
        }
    }
    // The status output and input are still fitted and read.
    EXPECT_TRUE(parametersAsked.contains(4964));
    EXPECT_TRUE(parametersAsked.contains(5988));
}

TEST_F(UploadTest, ALinkThatDiesKeepsWhatWasReadAndARerunCompletes) {
    refhost::Upload upload(host, *prepared.model);
    constexpr int kAnswered = 40;
    auto dying = [&, inner = Recorded()](std::uint8_t command, std::span<const std::uint8_t> request) {
        if (exchanges == kAnswered) throw link::LinkError("connection closed");
        return inner(command, request);
    };
    EXPECT_THROW(upload.Run(dying), link::LinkError);

    // Everything before the break was read and stays in the store.
    const auto& items = upload.items();
    EXPECT_LT(items.size(), upload.planned());
    std::size_t read = 0;
    for (const auto& item : items) {
        if (item.outcome != Outcome::Read) continue;
        ++read;
        if (item.parameterIndex) {
            EXPECT_TRUE(SameValue(host.Value(item.what), device.Value(item.what))) << item.what;
        }
    }
    EXPECT_EQ(read, static_cast<std::size_t>(kAnswered));
    EXPECT_EQ(host.Value("tag").as<std::string>(), "FT-2077");
    // The bracket closed and the index variables are back, though the upload broke off.
    EXPECT_EQ(host.Value("upload_started").toDouble(), 0.0);
    EXPECT_EQ(host.Value("varIdx11").toDouble(), 618.0);

    upload.Run(Recorded());
    EXPECT_EQ(upload.items().size(), upload.planned());
    for (const auto& item : upload.items()) {
        EXPECT_TRUE(item.outcome == Outcome::Read || item.outcome == Outcome::Skipped) << item.what;
    }
    EXPECT_FLOAT_EQ(static_cast<float>(host.Value("HMIDAMPING").toDouble()), 4.0f);
}

TEST_F(UploadTest, RefusalsAndSilenceAreRecordedPerItem) {
    refhost::Upload upload(host, *prepared.model);
    // The device refuses parameter 618 (invalid selection) and does not answer command 12.
    upload.Run([&](std::uint8_t command, std::span<const std::uint8_t> request) -> std::optional<hart::DeviceReply> {
        if (command == 12) return std::nullopt;
        if (command == 174 && request.size() >= 2 && (request[0] << 8 | request[1]) == 618) {
            return hart::DeviceReply{2, 0, {}};
        }
        return device.Answer(command, request);
    });
    const auto find = [&](std::string_view what) {
        return *std::find_if(upload.items().begin(), upload.items().end(),
                             [&](const auto& item) { return item.what == what; });
    };
    const auto message = find("read_message");
    EXPECT_EQ(message.outcome, Outcome::NoAnswer);
    const auto flow = find("MEASVARVOLFLOW");
    EXPECT_EQ(flow.outcome, Outcome::Refused);
    EXPECT_EQ(flow.responseCode, 2);
    EXPECT_EQ(flow.responseText.substr(0, 17), "Invalid selection");
    // The rest went on.
    EXPECT_EQ(find("SYSUNITVOLFLOW").outcome, Outcome::Read);
}

}  // namespace
}  // namespace veltra
