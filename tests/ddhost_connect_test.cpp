// ddhost connect and run --device: as a process against sim:, and in this
// process over a channel to a simulated device the test can change and watch.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ddhost/connect.hpp"
#include "entry/entry.hpp"
#include "link/channel.hpp"
#include "link/hart_ip_client.hpp"
#include "link/master.hpp"
#include "tools/ddhost/progress_bar.hpp"
#include "tools/ddhost/run.hpp"
#include "refhost/upload.hpp"
#include "device_service/device.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"
#include "support/hex_bytes.hpp"
#include "support/raw_socket.hpp"

namespace veltra {
namespace {

using namespace std::chrono_literals;

// ---- ddhost as a process --------------------------------------------------------------------

using Result = test_support::DdhostResult;

// Runs ddhost with the arguments (already quoted for the shell).
Result Ddhost(const std::string& arguments) { return test_support::RunDdhost(arguments); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DdhostConnectProcessTest, DescribesTheDeviceAsUploadedForPeopleAndAsJson) {
    const Result people = Ddhost("connect sim:");
    EXPECT_EQ(people.exitCode, 0) << people.err;
    EXPECT_EQ(people.err, "");  // stderr is no terminal: no progress bar
    EXPECT_TRUE(people.out.starts_with("connected over sim: to manufacturer 0xE1, device type 0x3A, device id 0x01A2B3\n"))
        << people.out.substr(0, 200);
    EXPECT_TRUE(Contains(people.out, "upload: ")) << people.out.substr(0, 400);
    EXPECT_TRUE(Contains(people.out, "Veltra / 50 / V1.06.0x"));
    EXPECT_TRUE(people.out.ends_with(" items\n"));

    const Result json = Ddhost("connect sim: --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    const auto described = nlohmann::json::parse(Ddhost("describe --json").out);
    EXPECT_EQ(document["info"], described["info"]);
    EXPECT_EQ(document["items"].size(), described["items"].size());
    const auto& upload = document["upload"];
    // Seven universal reads and 153 parameters, one frame each on a quiet wire,
    // after command 0 found the device.
    EXPECT_EQ(upload["items"], 160);
    EXPECT_EQ(upload["read"].get<int>() + upload["skipped"].get<int>(), 160);
    EXPECT_EQ(upload["frames"], 1 + upload["read"].get<int>());
    EXPECT_EQ(upload["retries"], 0);
    EXPECT_EQ(upload["refused"], nlohmann::json::array());
    EXPECT_EQ(upload["failed"], nlohmann::json::array());
    EXPECT_EQ(upload["values"]["tag"], "FT-1042");
    EXPECT_EQ(upload["values"]["HMIDAMPING"], 5);
    EXPECT_EQ(document["writes"], nlohmann::json::array());
}

TEST(DdhostConnectProcessTest, RefusesWhatItCannotRunWithExitCode2AndNothingPrinted) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"connect 'http://x'", "address \"http://x\": an address begins with"},
        {"connect 'hart-ip://h:99999'", "address \"hart-ip://h:99999\": the port"},
        {"connect sim: --polling-address 16", "--polling-address"},
        {"connect sim: --tag T --polling-address 1", "excludes"},
        {"connect sim: --write nosuch=1", "--write: no variable named \"nosuch\""},
        {"connect sim: --write TOTMODE1", "--write \"TOTMODE1\": expected NAME=X"},
        {"connect sim: --write varSubIdx=1", "no command of the device writes \"varSubIdx\""},
        {"connect sim: --write TOTMODE1=99", "--write \"TOTMODE1=99\": is no entry of the enumeration"},
        {"connect sim: --write 'tag=\"MUCH-TOO-LONG\"'", "--write \"tag=\\\"MUCH-TOO-LONG\\\"\": tag holds 13 characters"},
        {"run __ZEMO__pre_download --device 'sim:x'", "address \"sim:x\""},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(arguments);
        const Result result = Ddhost(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(Contains(result.err, message)) << result.err;
    }
}

TEST(DdhostConnectProcessTest, FailuresOfTheDeviceOrTheWireExitWith1) {
    // Off a terminal each re-send is a line of its own, then the failure.
    const Result nobody = Ddhost("connect sim: --polling-address 5 --retries 2");
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_EQ(nobody.err,
              "ddhost: looking for the device at polling address 5 over sim: (try 2 of 3)\n"
              "ddhost: looking for the device at polling address 5 over sim: (try 3 of 3)\n"
              "ddhost: no device answered command 0 at polling address 5 over sim:\n");
    EXPECT_EQ(nobody.out, "");
    const Result quiet = Ddhost("connect sim: --polling-address 5 --retries 0");
    EXPECT_EQ(quiet.err, "ddhost: no device answered command 0 at polling address 5 over sim:\n");
    // A HART-IP server that opens a session and has no device behind it.
    test_support::ScriptedPeer empty(SOCK_DGRAM, {test_support::Hex("01 01 00 08 00 00 00 0d 01 00 00 75 30")});
    const std::string address = "udp://127.0.0.1:" + std::to_string(empty.Port());
    const Result run = Ddhost("run __ZEMO__pre_download --device " + address + " --timeout 100 --retries 1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ddhost: looking for the device at polling address 0 over " + address +
                           " (try 2 of 2)\nddhost: no device answered command 0 at polling address 0 over " +
                           address + "\n");

    const Result tagged = Ddhost("connect sim: --tag FT-1042 --json");
    EXPECT_EQ(tagged.exitCode, 0) << tagged.err;

    const Result locked = Ddhost("connect sim: --write 'tag=\"FT-2000\"'");
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_EQ(locked.err,
              "ddhost: write tag=\"FT-2000\": the device refused it: response code 7, In write protect mode\n");
    EXPECT_EQ(locked.out, "");

    const Result german = Ddhost("--lang de connect sim: --write 'tag=\"FT-2000\"'");
    EXPECT_TRUE(Contains(german.err, "response code 7, Schreibschutz aktiv")) << german.err;

    // For a script the document comes all the same: what was read, and the refusal last in "writes".
    const Result json = Ddhost("connect sim: --json --write HMIDAMPING=6 --write 'tag=\"FT-2000\"'");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.err,
              "ddhost: write HMIDAMPING=6: the device refused it: response code 7, In write protect mode\n");
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["upload"]["values"]["tag"], "FT-1042");
    EXPECT_EQ(document["writes"], (nlohmann::json{{{"variable", "HMIDAMPING"},
                                                   {"value", 6},
                                                   {"command", 175},
                                                   {"responseCode", 7},
                                                   {"responseText", "In write protect mode"},
                                                   {"refused", true}}}));
    EXPECT_FALSE(document.contains("uploadAfterWrites"));
}

// The description after writes is of the device as it is then: the access
// code entered, the device says it is open, and tag is writable.
TEST(DdhostConnectProcessTest, DescribesTheDeviceAsItIsAfterTheWrites) {
    const std::string unlock = "--write HMIACCESSCODE=" + std::to_string(VELTRA_SERVICE_ACCESS_CODE);
    auto item = [](const nlohmann::json& document, const std::string& name) {
        for (const auto& entry : document["items"]) {
            if (entry["name"] == name) return entry;
        }
        return nlohmann::json();
    };
    const auto before = nlohmann::json::parse(Ddhost("connect sim: --json").out);
    EXPECT_EQ(item(before, "tag")["handling"]["write"], false);

    const Result result = Ddhost("connect sim: --json " + unlock);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto after = nlohmann::json::parse(result.out);
    EXPECT_EQ(item(after, "tag")["handling"]["write"], true);
    EXPECT_EQ(after["upload"], before["upload"]);  // the upload before the writes, its frames its own
    const auto& again = after["uploadAfterWrites"];
    EXPECT_EQ(again["values"]["HMISTATELOCKING"], 2);
    EXPECT_EQ(again["frames"], again["read"]);  // a frame an item read; command 0 is not sent again

    // For people: the upload's line as without writes, the writes, the second reading.
    const Result people = Ddhost("connect sim: " + unlock);
    ASSERT_EQ(people.exitCode, 0) << people.err;
    const std::string plain = Ddhost("connect sim:").out;
    const auto secondLine = [](const std::string& text) {
        const auto first = text.find('\n');
        return text.substr(first + 1, text.find('\n', first + 1) - first);
    };
    EXPECT_EQ(secondLine(people.out), secondLine(plain));
    EXPECT_TRUE(Contains(people.out,
                         "\nwrote HMIACCESSCODE = **** with command 175; read back ****\nread again after the writes: "))
        << people.out.substr(0, 600);
}

TEST(DdhostConnectProcessTest, WritesAfterUnlockingAndReadsBack) {
    const Result result = Ddhost("connect sim: --json --write HMIACCESSCODE=" +
                                 std::to_string(VELTRA_SERVICE_ACCESS_CODE) + " --write 'tag=\"ft-2000\"'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto writes = nlohmann::json::parse(result.out)["writes"];
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]["command"], 175);
    EXPECT_EQ(writes[0]["readBack"], "****");  // an access code is never shown, JSON included
    EXPECT_EQ(result.out.find(std::to_string(VELTRA_SERVICE_ACCESS_CODE)), std::string::npos);
    EXPECT_EQ(writes[1]["command"], 18);
    EXPECT_EQ(writes[1]["responseCode"], 0);
    // Packed ASCII carries upper case only: the device holds what it was sent.
    EXPECT_EQ(writes[1]["readBack"], "FT-2000");
}

TEST(DdhostConnectProcessTest, RunsAMethodAgainstTheIdentifiedDevice) {
    const Result result = Ddhost("run __ZEMO__pre_download --device sim: --json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto commands = nlohmann::json::parse(result.out)["commands"];
    ASSERT_EQ(commands.size(), 3u);
    // The state of access and the private code read, then the private code (50) sent as the access code.
    EXPECT_EQ(commands[0]["reply"], "0000067001fb00");
    EXPECT_EQ(commands[1]["reply"], "0000066f01fb42480000");
    EXPECT_EQ(commands[2]["number"], 175);
    EXPECT_EQ(commands[2]["responseCode"], 0);
}

// A HART-IP server and a device as another maker builds them, in bytes written
// out by hand: the session initiate is granted with status 8 (30000 ms,
// 00 00 75 30, for the 60000 asked), and command 0 is answered by a HART 7
// device in burst mode. Its reply: 06, address C0 (primary master, burst bit,
// polling address 0), command 00, 24 bytes (18): status 00 00, then 254,
// expanded device type 11 C5, 5 preambles, universal revision 7, device
// revision 1, software 1, hardware 1 (08), no flags, device id 0A 0B 0C,
// 5 response preambles, 4 device variables, configuration change counter
// 00 01, extended status 00, manufacturer 00 45, private label 00 45,
// profile 01; check F2. Byte 1, read as revision 5 reads it, would name
// another maker (0x11).
const std::vector<test_support::RawSocket::Bytes> kOtherMakersPeer = {
    test_support::Hex("01 01 00 08 00 00 00 0d 01 00 00 75 30"),
    test_support::Hex("01 01 03 00 00 01 00 25 06 c0 00 18 00 00 fe 11 c5 05 07 01 01 08 00 0a 0b 0c 05 04 00 01 "
                      "00 00 45 00 45 01 f2"),
    test_support::Hex("01 01 01 00 00 02 00 08"),
};

TEST(DdhostConnectProcessTest, RefusesAnotherMakersDeviceInBurstModeByName) {
    const std::vector<std::pair<int, std::string>> ways = {
        {SOCK_STREAM, "connect hart-ip://"},
        {SOCK_DGRAM, "connect udp://"},
        {SOCK_STREAM, "session --plain --device hart-ip://"},
    };
    for (const auto& [type, command] : ways) {
        SCOPED_TRACE(command);
        test_support::ScriptedPeer peer(type, kOtherMakersPeer);
        const std::string address =
            (type == SOCK_STREAM ? "hart-ip://" : "udp://") + std::string("127.0.0.1:") + std::to_string(peer.Port());
        const Result result = Ddhost(command + "127.0.0.1:" + std::to_string(peer.Port()) + " </dev/null");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "ddhost: the device over " + address +
                                  " (manufacturer 0x45 Krohne, device type 0x11C5) is not a Veltra 50 (manufacturer "
                                  "0xE1, device type 0x3A)\n");
        // Initiate, command 0 once (the reply is taken), session close.
        const std::vector<test_support::RawSocket::Bytes> heard = {
            test_support::Hex("01 00 00 00 00 00 00 0d 01 00 00 ea 60"),
            test_support::Hex("01 00 03 00 00 01 00 0d 02 80 00 00 82"),
            test_support::Hex("01 00 01 00 00 02 00 08"),
        };
        EXPECT_EQ(peer.Heard(), heard);
    }
}

// ---- in this process, over a channel to a device the test holds ------------------------------

class ConnectTest : public ::testing::Test {
protected:
    // Counts the frames of each command that reach the device.
    class CountingChannel final : public link::Channel {
    public:
        explicit CountingChannel(simulator::BusDevice& bus) : bus_(bus) {}
        std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds) override {
            ++sent[request.command];
            if (unanswered.contains(request.command)) return std::nullopt;
            return bus_.Answer(request);
        }
        std::string Name() const override { return "test-wire"; }
        std::map<int, int> sent;
        std::set<int> unanswered;  // commands the device leaves without an answer

    private:
        simulator::BusDevice& bus_;
    };

    int Run(const std::vector<std::string>& writes, bool asJson = false) {
        out.str("");
        err.str("");
        ddhost::ConnectCall call{.asJson = asJson, .writes = writes};
        return ddhost::Connect(call, channel, "en", out, err);
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    CountingChannel channel{bus};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ConnectTest, RefusesADeviceThatIsNoVeltra50AndNamesWhatItFound) {
    device.SetValue("manufacturer_id", host::Variant::I2(38));
    device.SetValue("device_type", host::Variant::I2(0x51));
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err.str(),
              "ddhost: the device over test-wire (manufacturer 0x26 Rosemount, device type 0x51) is not a Veltra 50 "
              "(manufacturer 0xE1, device type 0x3A)\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(channel.sent, (std::map<int, int>{{0, 1}}));  // nothing after command 0
}

TEST_F(ConnectTest, AWriteThatFailsValidationSendsNothing) {
    // The first write is fine; the second's value is no entry: neither goes out.
    const std::vector<std::vector<std::string>> invalid = {
        {"HMIACCESSCODE=50", "TOTMODE1=99"},
        {"HMIACCESSCODE=50", "HMIACCESSCODE=100000"},
        {"tag=12"},
        {"CURROUTPSPAN=\"wide\""},
        {"TOTMODE1=1.5"},
        {"tag=\"a~b\""},
        {"date=\"31.02.2024\""},
    };
    for (const auto& writes : invalid) {
        SCOPED_TRACE(writes.back());
        channel.sent.clear();
        EXPECT_THROW(Run(writes), ddhost::Refusal);
        EXPECT_FALSE(channel.sent.contains(175));
        EXPECT_FALSE(channel.sent.contains(18));
    }
}

TEST_F(ConnectTest, AWriteGoesOutWithItsCommandAndIsReadBack) {
    ASSERT_EQ(Run({"HMIACCESSCODE=" + std::to_string(VELTRA_SERVICE_ACCESS_CODE), "CURROUTPTIMECONST=2.5"}, true), 0)
        << err.str();
    EXPECT_EQ(device.Value("HMISTATELOCKING").toDouble(), 2.0);
    EXPECT_FLOAT_EQ(static_cast<float>(device.Value("CURROUTPTIMECONST").toDouble()), 2.5f);
    const auto writes = nlohmann::json::parse(out.str())["writes"];
    EXPECT_EQ(writes[1]["readBack"], 2.5);
    // Two writes, each read back by command 174 after the upload's reads.
    EXPECT_EQ(channel.sent[175], 2);
}

TEST_F(ConnectTest, TheDownloadBracketLeavesTheDeviceAsItWas) {
    const auto before = device.Value("HMISTATELOCKING");
    std::ostringstream transcript;
    for (const char* method : {"__ZEMO__pre_download", "__ZEMO__post_download"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(ddhost::RunMethod({.method = method}, ddhost::RunOutput::Json, "en", &channel, transcript), 0);
        if (std::string(method) == "__ZEMO__pre_download") {
            EXPECT_EQ(device.Value("HMISTATELOCKING").toDouble(), 1.0);  // opened with the private code
        }
    }
    EXPECT_EQ(device.Value("HMISTATELOCKING"), before);
}

// A command left unanswered fails the run, whatever the abort it made of it.
TEST_F(ConnectTest, ARunWhoseCommandGoesUnansweredFails) {
    channel.unanswered = {175};
    std::ostringstream transcript;
    EXPECT_EQ(ddhost::RunMethod({.method = "__ZEMO__pre_download", .master = {.retries = 0}}, ddhost::RunOutput::People,
                                "en", &channel, transcript),
              1);
    EXPECT_TRUE(transcript.str().ends_with("request 066e01fb42480000 - failed: no answer\n  aborted (abort check 3)\n"
                                           "failed: command 175: no answer\n"))
        << transcript.str();
}

// On a terminal the re-sends are one line, rewritten, and cleared when the tries are over.
TEST(RetryLinesTest, OnATerminalOneLineIsRewrittenThenCleared) {
    std::ostringstream err;
    const auto tell = ddhost::RetryLines(err, true);
    link::Retry retry{.command = 0, .attempt = 2, .attempts = 3, .channel = "udp://10.0.0.7:5094"};
    tell(retry);
    retry.attempt = 3;
    tell(retry);
    retry.stage = link::Retry::Stage::Over;
    tell(retry);
    const std::string looking = "looking for the device at polling address 0 over udp://10.0.0.7:5094";
    EXPECT_EQ(err.str(), "\r\x1b[K" + looking + " (try 2 of 3)\r\x1b[K" + looking + " (try 3 of 3)\r\x1b[K");

    err.str("");
    const auto lines = ddhost::RetryLines(err, false);
    retry = {.command = 174, .address = hart::Address::Unique(0xE1, 0x3A, 1), .attempt = 2, .attempts = 4,
             .channel = "serial:/dev/ttyS0"};
    lines(retry);
    retry.stage = link::Retry::Stage::Over;
    lines(retry);
    EXPECT_EQ(err.str(), "ddhost: waiting for an answer to command 174 over serial:/dev/ttyS0 (try 2 of 4)\n");
}

// ---- over HART-IP, against ddhost serve ----------------------------------------------------

// `ddhost serve --hart-ip 0` as a process, its port read from its first line;
// ended with SIGTERM when the test is done with it.
class Server {
public:
    explicit Server(const std::vector<std::string>& more = {}) : process_(Arguments(more)) {
        std::smatch match;
        if (std::regex_search(process_.firstLine(), match, std::regex(R"(hart-ip://127\.0\.0\.1:(\d+) )"))) {
            port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
        }
    }

    std::uint16_t port() const { return port_; }
    std::string Address(const char* scheme) const { return std::string(scheme) + "127.0.0.1:" + std::to_string(port_); }
    void Stop() { process_.Stop(); }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& more) {
        std::vector<std::string> arguments = {"serve", "--hart-ip", "0"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    test_support::DdhostProcess process_;
    std::uint16_t port_ = 0;
};

TEST(DdhostConnectHartIpTest, UploadsOverTcpAndUdp) {
    Server server({"--set", "tag=\"FT-7\""});
    ASSERT_NE(server.port(), 0);
    for (const char* scheme : {"hart-ip://", "udp://"}) {
        SCOPED_TRACE(scheme);
        const Result result = Ddhost("connect " + server.Address(scheme) + " --tag FT-7 --json");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto upload = nlohmann::json::parse(result.out)["upload"];
        EXPECT_EQ(upload["items"], 160);
        EXPECT_EQ(upload["read"].get<int>() + upload["skipped"].get<int>(), 160);
        EXPECT_EQ(upload["failed"], nlohmann::json::array());
        EXPECT_EQ(upload["refused"], nlohmann::json::array());
    }
}

// The server's device lives on between connections: what one session writes, the next reads.
TEST(DdhostConnectHartIpTest, WritesStayOnTheDeviceAndTheDownloadBracketLeavesItAsItWas) {
    Server server;
    ASSERT_NE(server.port(), 0);
    const std::string address = server.Address("hart-ip://");
    const Result locked = Ddhost("connect " + address + " --write 'tag=\"FT-2000\"'");
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(Contains(locked.err, "response code 7, In write protect mode")) << locked.err;

    const Result written = Ddhost("connect " + address + " --write HMIACCESSCODE=" +
                                  std::to_string(VELTRA_SERVICE_ACCESS_CODE) + " --write 'tag=\"FT-2000\"'");
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // The access code stays entered: lock the device again with another code.
    ASSERT_EQ(Ddhost("connect " + address + " --write HMIACCESSCODE=0").exitCode, 0);

    for (const char* method : {"__ZEMO__pre_download", "__ZEMO__post_download"}) {
        const Result run = Ddhost(std::string("run ") + method + " --device " + address + " --json");
        EXPECT_EQ(run.exitCode, 0) << method << ": " << run.err;
    }
    const auto values = nlohmann::json::parse(Ddhost("connect " + address + " --json").out)["upload"]["values"];
    EXPECT_EQ(values["tag"], "FT-2000");
    EXPECT_EQ(values["HMISTATELOCKING"], 0);
}

// A forwarding channel that ends the server after a number of frames.
class KillingChannel final : public link::Channel {
public:
    KillingChannel(link::Channel& inner, Server& server, int after) : inner_(inner), server_(server), after_(after) {}
    std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds timeout) override {
        if (++frames_ > after_) server_.Stop();
        return inner_.Exchange(request, timeout);
    }
    std::string Name() const override { return inner_.Name(); }

private:
    link::Channel& inner_;
    Server& server_;
    int after_;
    int frames_ = 0;
};

TEST(DdhostConnectHartIpTest, AServerThatDiesMidUploadLeavesWhatWasReadAndARerunCompletes) {
    device_service::Device session;
    refhost::Upload upload(session.host(), session.model());
    {
        Server server({"--set", "HMIDAMPING=7"});
        ASSERT_NE(server.port(), 0);
        auto tcp = link::OpenHartIp({.host = "127.0.0.1", .port = server.port()}, {});
        KillingChannel dying(*tcp, server, 60);
        link::Master master(dying, {.timeout = 2000ms});
        ASSERT_TRUE(master.IdentifyByPollingAddress(0));
        EXPECT_THROW(upload.Run(master.Link()), link::LinkError);
    }
    EXPECT_GE(upload.items().size(), 40u);
    EXPECT_LT(upload.items().size(), upload.planned());
    // HMIDAMPING (parameter 1638) comes early: read before the server went.
    EXPECT_EQ(session.host().Value("HMIDAMPING").toDouble(), 7.0);

    Server again({"--set", "HMIDAMPING=8"});
    auto tcp = link::OpenHartIp({.host = "127.0.0.1", .port = again.port()}, {});
    link::Master master(*tcp, {});
    ASSERT_TRUE(master.IdentifyByPollingAddress(0));
    upload.Run(master.Link());
    EXPECT_EQ(upload.items().size(), upload.planned());
    EXPECT_EQ(session.host().Value("HMIDAMPING").toDouble(), 8.0);

    // ddhost says what broke and after how much.
    Server third;
    auto channel = link::OpenHartIp({.host = "127.0.0.1", .port = third.port()}, {});
    KillingChannel dying(*channel, third, 30);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ddhost::Connect({}, dying, "en", out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(std::regex_match(err.str(), std::regex(R"(ddhost: hart-ip://127\.0\.0\.1:\d+: .+ \(after \d+ of 160 items\)\n)")))
        << err.str();
}

}  // namespace
}  // namespace veltra
