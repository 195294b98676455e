// The web console over loopback, as the page calls it: one request and its
// answer on a kept connection through httplib's client, against the server
// and the console on the simulated Veltra 50. Counter: the answer's bytes.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tools/ddhost/web/console.hpp"
#include "tools/ddhost/web/server.hpp"

namespace veltra::ddhost::web {
namespace {

// The meter's private code: ACCESS CUSTOMER, which opens the settings.
constexpr std::string_view kCustomerCode = "50";

class Served {
public:
    Served() {
        console_.Connect();
        serving_ = std::thread([this] { server_.Serve(); });
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);  // as browsers do
        client_.set_bearer_token_auth(token_.c_str());
    }
    ~Served() {
        server_.Stop();
        serving_.join();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

    // The answer's body, or "" when it was no 200.
    std::string Get(const std::string& target) {
        const auto result = client_.Get(target.c_str());
        return result && result->status == 200 ? result->body : std::string();
    }
    std::string Post(const std::string& target, const nlohmann::json& body) {
        const auto result = client_.Post(target.c_str(), body.dump(), "application/json");
        return result && result->status == 200 ? result->body : std::string();
    }

private:
    // A store of its own, removed once the console has closed it: an edit is
    // kept in its audit trail, with an fsync.
    struct Store {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("veltra_web_bench_" + std::to_string(::getpid()) + ".sqlite");
        ~Store() { std::filesystem::remove(path); }
    } store_;
    Console console_{{.address = "sim:", .store = store_.path.string()}};
    std::string token_ = NewToken();
    WebServer server_{console_, {.bind = "127.0.0.1", .port = 0, .token = token_}};
    std::uint16_t port_ = server_.Bind();
    httplib::Client client_{"127.0.0.1", port_};
    std::thread serving_;
};

void Repeat(benchmark::State& state, Served& served, const std::string& target) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = served.Get(target);
        if (body.empty()) return state.SkipWithError(("no answer to " + target).c_str());
        bytes = body.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Page(benchmark::State& state) {
    Served served;
    Repeat(state, served, "/");
}
BENCHMARK(BM_Page)->UseRealTime();

void BM_MenuLevel(benchmark::State& state) {
    Served served;
    Repeat(state, served, "/api/menu?name=root_menu");
}
BENCHMARK(BM_MenuLevel)->UseRealTime();

void BM_Variable(benchmark::State& state) {
    Served served;
    Repeat(state, served, "/api/variable?name=HMIDAMPING");
}
BENCHMARK(BM_Variable)->UseRealTime();

// Unlocked with the customer code, the damping edited to one value and back:
// checked, sent, read back, for each iteration.
void BM_EditRoundTrip(benchmark::State& state) {
    Served served;
    if (served.Post("/api/edit", {{"name", "HMIACCESSCODE_LOCAL"}, {"value", kCustomerCode}}).empty()) {
        return state.SkipWithError("the meter could not be unlocked");
    }
    const std::string values[] = {"4", "5"};
    std::size_t next = 0;
    for (auto _ : state) {
        if (served.Post("/api/edit", {{"name", "HMIDAMPING"}, {"value", values[next]}}).empty()) {
            return state.SkipWithError("the edit was refused");
        }
        next ^= 1;
    }
}
BENCHMARK(BM_EditRoundTrip)->UseRealTime();

// The trend's variables (menuObserveTrend), read from the device at once.
void BM_TrendValues(benchmark::State& state) {
    Served served;
    const auto menu = nlohmann::json::parse(served.Get("/api/menu?name=menuObserveTrend"), nullptr, false);
    std::string names;
    if (menu.is_object() && menu.contains("entries")) {
        for (const auto& entry : menu["entries"]) {
            if (entry.value("kind", "") != "variable") continue;
            if (!names.empty()) names += ',';
            names += entry.value("name", "");
        }
    }
    if (names.empty()) return state.SkipWithError("no trend variables");
    state.SetLabel(names);
    Repeat(state, served, "/api/values?names=" + names);
}
BENCHMARK(BM_TrendValues)->UseRealTime();

}  // namespace
}  // namespace veltra::ddhost::web
