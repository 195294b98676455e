// A download cut short: SIGINT or SIGTERM at a chosen exchange, delivered to
// the session's process through its own handler, stops it before the next
// write; the device ends locked and the session says what was written and
// what was not. A session killed where nothing can run leaves a note that the
// next connect and session find, and the session locks the device again.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "device_service/download.hpp"
#include "entry/entry.hpp"
#include "hart/hart_ip.hpp"
#include "tools/ddhost/session/line_input.hpp"
#include "refhost/profile.hpp"
#include "link/channel.hpp"
#include "tools/ddhost/session/session.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"
#include "support/ddhost_process.hpp"

extern char** environ;

namespace veltra {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A directory of the test's own, gone with it.
struct TempDirectory {
    TempDirectory() {
        path = std::filesystem::temp_directory_path() /
               ("interrupted_download_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
    bool Empty() const { return std::filesystem::is_empty(path); }
    std::filesystem::path path;
    static inline int count = 0;
};

// The values edited offline, as the session is told to set them and as the device then holds them.
struct Edit {
    std::string variable;
    std::string typed;
    host::Variant value;
};
const std::vector<Edit> kEdits = {
    {"HMILCDCONTRAST", "40", host::Variant::R4(40)},
    {"descriptor", "\"PUMP HOUSE\"", host::Variant::Str("PUMP HOUSE")},
    {"message", "\"CHECKED BY AK\"", host::Variant::Str("CHECKED BY AK")},
    {"tag", "\"LOOP-7\"", host::Variant::Str("LOOP-7")},
};

// Opened with the service code to edit offline, locked again with another
// code, then the download: the device is locked when it starts.
std::vector<std::string> Script(const std::string& beforeDownload = "") {
    std::vector<std::string> lines = {"edit HMIACCESSCODE_LOCAL 8261"};
    for (const auto& edit : kEdits) lines.push_back("edit " + edit.variable + " " + edit.typed);
    lines.push_back("edit HMIACCESSCODE_LOCAL 1");
    if (!beforeDownload.empty()) lines.push_back(beforeDownload);
    lines.push_back("download");
    lines.push_back("ls");  // never read: the session ends with the download
    return lines;
}

// "  written:     a, b" as a list.
std::vector<std::string> Listed(const std::string& text, const std::string& head) {
    std::vector<std::string> names;
    const auto at = text.find(head);
    if (at == std::string::npos) return names;
    const auto start = at + head.size();
    std::istringstream line(text.substr(start, text.find('\n', start) - start));
    std::string name;
    while (std::getline(line, name, ',')) {
        name.erase(0, name.find_first_not_of(' '));
        if (name != "none") names.push_back(name);
    }
    return names;
}

// ---- in this process ----------------------------------------------------------------------------

// Lines from a list; a callback sees each line as the session takes it.
class ScriptInput final : public ddhost::LineInput {
public:
    ScriptInput(std::vector<std::string> lines, std::function<void(const std::string&)> taken)
        : lines_(std::move(lines)), taken_(std::move(taken)) {}
    std::optional<std::string> Read(std::string_view) override {
        if (next_ == lines_.size()) return std::nullopt;
        taken_(lines_[next_]);
        return lines_[next_++];
    }
    void SetCompletions(std::vector<std::string>) override {}
    bool Interactive() const override { return false; }

private:
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> taken_;
    std::size_t next_ = 0;
};

// The device behind a channel that raises a signal in this process while the
// k-th request after the `download` line is on its way: the session's own
// handler takes it, as it would from kill(1).
class InterruptedDownloadTest : public ::testing::Test {
protected:
    class SignallingChannel final : public link::Channel {
    public:
        explicit SignallingChannel(simulator::BusDevice& bus) : bus_(bus) {}
        std::optional<hart::Frame> Exchange(const hart::Frame& request, std::chrono::milliseconds) override {
            if (counting && ++sent == signalAt) ::kill(::getpid(), signal);
            if (counting) commands.push_back(request.command);
            return bus_.Answer(request);
        }
        std::string Name() const override { return "test-wire"; }

        bool counting = false;
        int sent = 0;
        int signalAt = 0;
        int signal = 0;
        std::vector<int> commands;  // after the download line

    private:
        simulator::BusDevice& bus_;
    };

    int Run(int signal, int signalAt) {
        channel.signal = signal;
        channel.signalAt = signalAt;
        channel.counting = false;
        channel.sent = 0;
        channel.commands.clear();
        ScriptInput input(Script(), [this](const std::string& line) { channel.counting = line == "download"; });
        out.str("");
        return ddhost::RunSession({.offline = true, .backups = &backups}, channel, input, out, err);
    }

    bool DeviceHolds(const Edit& edit) const { return device.Value(edit.variable) == edit.value; }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    simulator::Veltra50 device{*model};
    simulator::BusDevice bus{device};
    SignallingChannel channel{bus};
    TempDirectory notes;
    device_service::AccessBackups backups{notes.path};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(InterruptedDownloadTest, WithoutASignalEveryValueIsWrittenAndTheDeviceLockedAgain) {
    EXPECT_EQ(Run(0, 0), 0) << err.str();
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "download: 4 written, 0 left\nthe device is at LOCKED now\n")) << text;
    for (const auto& edit : kEdits) EXPECT_TRUE(DeviceHolds(edit)) << edit.variable;
    EXPECT_EQ(device.Value("HMISTATELOCKING").toDouble(), 0);
    EXPECT_TRUE(notes.Empty());
    // The bracket: the state of access and the private code read, the private
    // code sent as access code; each value written and read back, the tag with
    // the descriptor (command 18 carries both); the private code read, another
    // code sent, the state of access and the code read, and the state of
    // access read once more to see the device locked.
    EXPECT_EQ(channel.commands, (std::vector<int>{174, 174, 175, 175, 174, 18, 13, 17, 12, 174, 175, 174, 174, 174}));
    EXPECT_TRUE(Contains(text, "wrote tag = \"LOOP-7\" with descriptor, whose command carries it\n")) << text;
}

// Requests after the download line: 1 to 3 open the device, 4 to 9 the three
// writes (the tag goes with the descriptor) with their read backs, 10 to 13
// lock it again.
TEST_F(InterruptedDownloadTest, ASignalStopsTheDownloadAfterTheExchangeInFlightAndLocksTheDevice) {
    struct Case {
        int signal;
        int at;            // the request in flight
        std::size_t written;
    };
    const auto profile = refhost::DeviceProfile();
    const Case cases[] = {
        {SIGINT, 1, 0},   // reading the state of access: the opening ends, nothing is written
        {SIGTERM, 3, 0},  // the device being opened
        {SIGINT, 4, 1},   // the first write: it and its read back end
        {SIGTERM, 5, 1},  // the first read back
        {SIGINT, 6, 3},   // the descriptor's write, which carries the tag
        {SIGTERM, 8, 4},  // the last write: nothing is left to stop
        {SIGINT, 11, 4},  // locking: it ends as it would have
    };
    for (const auto& [signal, at, written] : cases) {
        SCOPED_TRACE(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") + " at request " + std::to_string(at));
        // The device as it left the factory.
        for (const auto& edit : kEdits) device.SetValue(edit.variable, profile.at(edit.variable));

        EXPECT_EQ(Run(signal, at), 1);
        const std::string text = out.str();
        EXPECT_EQ(device.Value("HMISTATELOCKING").toDouble(), 0) << text;
        EXPECT_TRUE(notes.Empty());
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_TRUE(text.ends_with("session ended by " + name + "\n")) << text;
        EXPECT_FALSE(Contains(text, "> ls")) << text;

        // What the report calls written is what the device holds, and the rest is named too.
        std::vector<std::string> held;
        std::vector<std::string> notHeld;
        for (const auto& edit : kEdits) (DeviceHolds(edit) ? held : notHeld).push_back(edit.variable);
        EXPECT_EQ(held.size(), written) << text;
        EXPECT_TRUE(Contains(text, "download: " + std::to_string(written) + " written, " +
                                       std::to_string(kEdits.size() - written) + " left\nthe device is at LOCKED now\n"))
            << text;
        if (written < kEdits.size()) {
            EXPECT_TRUE(Contains(text, "download interrupted by " + name + ": nothing more is sent\n")) << text;
            EXPECT_EQ(Listed(text, "  written:     "), held) << text;
            EXPECT_EQ(Listed(text, "  not written: "), notHeld) << text;
            EXPECT_TRUE(Contains(text, std::to_string(notHeld.size()) + " edited value")) << text;
        }
        for (const auto& variable : held) EXPECT_TRUE(Contains(text, "wrote " + variable + " = ")) << variable;
        // The closing method ran after the last exchange.
        ASSERT_GE(channel.commands.size(), 4u);
        EXPECT_EQ(std::vector<int>(channel.commands.end() - 4, channel.commands.end()),
                  (std::vector<int>{175, 174, 174, 174}));
    }
}

// ---- as processes: ddhost serve, ddhost session, a wire the test holds in between ----------

// One TCP connection relayed message by message between the session and the
// server; each request's HART frame is shown to |onRequest| before it goes on.
class Relay {
public:
    explicit Relay(std::uint16_t serverPort) : serverPort_(serverPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Relay() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

    std::uint16_t port() const { return port_; }

    void Start(std::function<void(const hart::Frame&)> onRequest) {
        thread_ = std::thread([this, onRequest = std::move(onRequest)] { Serve(onRequest); });
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    // One whole message, or none when the peer is gone (bounded: a minute of silence).
    static std::optional<std::vector<std::uint8_t>> ReadMessage(int fd) {
        std::vector<std::uint8_t> bytes(hart::ip::kHeaderSize);
        auto fill = [fd](std::uint8_t* at, std::size_t count) {
            while (count > 0) {
                pollfd wait{.fd = fd, .events = POLLIN, .revents = 0};
                if (::poll(&wait, 1, 60000) != 1) return false;
                const ssize_t got = ::read(fd, at, count);
                if (got <= 0) return false;
                at += got;
                count -= static_cast<std::size_t>(got);
            }
            return true;
        };
        if (!fill(bytes.data(), bytes.size())) return std::nullopt;
        const std::size_t total = static_cast<std::size_t>(bytes[6] << 8 | bytes[7]);
        if (total < hart::ip::kHeaderSize) return std::nullopt;
        bytes.resize(total);
        if (!fill(bytes.data() + hart::ip::kHeaderSize, total - hart::ip::kHeaderSize)) return std::nullopt;
        return bytes;
    }

    void Serve(const std::function<void(const hart::Frame&)>& onRequest) {
        pollfd wait{.fd = listener_, .events = POLLIN, .revents = 0};
        if (::poll(&wait, 1, 60000) != 1) return;
        const int session = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(serverPort_);
        if (session >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            while (const auto request = ReadMessage(session)) {
                const auto message = hart::ip::DecodeMessage(*request);
                if (message.header.id == hart::ip::MessageId::TokenPassingPdu)
                    onRequest(hart::ip::ReadPdu(message));
                const auto response = ::write(server, request->data(), request->size()) ==
                                              static_cast<ssize_t>(request->size())
                                          ? ReadMessage(server)
                                          : std::nullopt;
                if (!response) break;
                // The session may be gone by now; what reached the device stays.
                if (::send(session, response->data(), response->size(), MSG_NOSIGNAL) < 0) break;
            }
        }
        ::close(server);
        if (session >= 0) ::close(session);
    }

    std::uint16_t serverPort_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// ddhost with its stdin from a file, its stdout read to the end, its notes
// under |state| (XDG_STATE_HOME).
class DdhostRun {
public:
    DdhostRun(const std::vector<std::string>& arguments, const std::string& input, const std::filesystem::path& state,
              bool withErrors = true) {
        const auto script = state / "stdin.txt";
        std::ofstream(script) << input;
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, script.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (withErrors) {
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<std::string> words = {VELTRA_DDHOST};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = {"XDG_STATE_HOME=" + state.string()};
        for (char** variable = environ; *variable; ++variable) {
            if (!std::string_view(*variable).starts_with("XDG_STATE_HOME=")) environment.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (auto& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~DdhostRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }

    pid_t pid() const { return pid_; }

    // Everything it wrote, once it has ended; its wait status.
    int Wait() {
        char buffer[4096];
        pollfd wait{.fd = out_, .events = POLLIN, .revents = 0};
        while (::poll(&wait, 1, 120000) == 1) {
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

    std::string output;

private:
    pid_t pid_ = 0;
    int out_ = -1;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + '\n';
    return text;
}

class DownloadProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(server.firstLine(), match, std::regex(R"(hart-ip://127\.0\.0\.1:(\d+) )")))
            << server.firstLine();
        port = static_cast<std::uint16_t>(std::stoi(match[1]));
    }

    std::string Address(std::uint16_t at) const { return "hart-ip://127.0.0.1:" + std::to_string(at); }

    // The device's values as connect uploads them, straight from the server.
    nlohmann::json DeviceValues() {
        DdhostRun connect({"connect", Address(port), "--json"}, "", state.path, false);
        EXPECT_EQ(connect.Wait(), 0) << connect.output;
        return nlohmann::json::parse(connect.output, nullptr, false)["upload"]["values"];
    }

    // A session on the script over the relay; |onRequest| sees the frames
    // from the marker request on (the fifth is the first write).
    DdhostRun& Session(const std::function<void(int k, pid_t session)>& onRequest) {
        relay = std::make_unique<Relay>(port);
        run = std::make_unique<DdhostRun>(
            std::vector<std::string>{"session", "--device", Address(relay->port()), "--offline"},
            Lines(Script("run rd_HMIACCESSCODECOUNTER")), state.path);
        relay->Start([this, onRequest, k = 0, armed = false](const hart::Frame& frame) mutable {
            // The marker: command 174 for parameter 1716, just before the download.
            if (frame.command == 174 && frame.data.size() >= 2 && frame.data[0] == 0x06 && frame.data[1] == 0xB4) {
                armed = true;
                return;
            }
            if (armed) onRequest(++k, run->pid());
        });
        return *run;
    }

    test_support::DdhostProcess server{{"serve", "--hart-ip", "0"}};
    std::uint16_t port = 0;
    TempDirectory state;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<DdhostRun> run;
};

TEST_F(DownloadProcessTest, SigtermStopsTheDownloadOfARealSessionAndLocksTheDevice) {
    auto& session = Session([](int k, pid_t pid) {
        if (k == 4) ::kill(pid, SIGTERM);  // the first write
    });
    const int status = session.Wait();
    relay->Join();
    const std::string text = session.output;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_TRUE(Contains(text, "download interrupted by SIGTERM: nothing more is sent\n")) << text;
    EXPECT_TRUE(Contains(text, "download: 1 written, 3 left\nthe device is at LOCKED now\n")) << text;
    EXPECT_TRUE(Contains(text, "  written:     HMILCDCONTRAST\n  not written: descriptor, message, tag\n")) << text;

    const auto values = DeviceValues();
    EXPECT_EQ(values["HMISTATELOCKING"], 0);
    EXPECT_EQ(values["HMILCDCONTRAST"], 40);
    EXPECT_NE(values["tag"], "LOOP-7");
    EXPECT_TRUE(!std::filesystem::exists(state.path / "ddhost") || std::filesystem::is_empty(state.path / "ddhost"));
}

// Where nothing can run: killed outright, or a second SIGINT while the first
// is dealt with. The device stays open; the next connect says so, the next
// session offers to lock it and does.
TEST_F(DownloadProcessTest, ADeviceLeftOpenIsFoundByTheNextConnectAndLockedByTheNextSession) {
    struct Case {
        std::string name;
        std::function<void(int, pid_t)> onRequest;
        int endedBy;
    };
    const Case cases[] = {
        {"SIGKILL in the first write", [](int k, pid_t pid) { if (k == 4) ::kill(pid, SIGKILL); }, SIGKILL},
        {"SIGINT in the first write, again while locking",
         [](int k, pid_t pid) { if (k == 4 || k == 6) ::kill(pid, SIGINT); }, SIGINT},
    };
    for (const auto& [name, onRequest, endedBy] : cases) {
        SCOPED_TRACE(name);
        auto& session = Session(onRequest);
        const int status = session.Wait();
        relay->Join();
        ASSERT_TRUE(WIFSIGNALED(status)) << session.output;
        EXPECT_EQ(WTERMSIG(status), endedBy);
        EXPECT_EQ(DeviceValues()["HMISTATELOCKING"], 1);  // customer access: opened with the private code

        DdhostRun connect({"connect", Address(port)}, "", state.path);
        EXPECT_EQ(connect.Wait(), 0) << connect.output;
        EXPECT_TRUE(Contains(connect.output,
                             "ddhost: the device is at ACCESS CUSTOMER: a download did not end and left it so (it "
                             "found the device at LOCKED); ddhost session --device " +
                                 Address(port) + " offers to lock it again\n"))
            << connect.output;

        // Declined, it stays open and the note with it.
        DdhostRun declined({"session", "--device", Address(port), "--offline"}, "n\nquit\n", state.path);
        EXPECT_EQ(declined.Wait(), 0) << declined.output;
        EXPECT_TRUE(Contains(declined.output, "lock it again (__ZEMO__post_download)? [y/N] n\n"
                                              "left as it is; the next session asks again\n"))
            << declined.output;
        EXPECT_EQ(DeviceValues()["HMISTATELOCKING"], 1);

        DdhostRun locked({"session", "--device", Address(port), "--offline"}, "y\nquit\n", state.path);
        EXPECT_EQ(locked.Wait(), 0) << locked.output;
        EXPECT_TRUE(Contains(locked.output, "run __ZEMO__post_download")) << locked.output;
        EXPECT_TRUE(Contains(locked.output, "the device is at LOCKED now\n")) << locked.output;
        EXPECT_EQ(DeviceValues()["HMISTATELOCKING"], 0);

        // Nothing more to say once it is locked.
        DdhostRun again({"connect", Address(port)}, "", state.path);
        EXPECT_EQ(again.Wait(), 0);
        EXPECT_FALSE(Contains(again.output, "did not end")) << again.output;
    }
}

}  // namespace
}  // namespace veltra
