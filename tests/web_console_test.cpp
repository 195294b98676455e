// The web console's service, called as the server calls it: menus, edits with
// their checks and actions, method runs whose prompts another caller answers,
// the trend's values, configurations, the audit trail, and a device that stops
// answering and comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "store/store.hpp"
#include "support/ddhost_process.hpp"
#include "tools/ddhost/web/console.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using veltra::ddhost::web::ApiReply;
using veltra::ddhost::web::ApiRequest;
using veltra::ddhost::web::Console;
using veltra::ddhost::web::FindRoute;

// Each test gets its own temporary folder and store file, and a single Console held in console_.
// The helpers below reach the console through FindRoute and Console::Call, so a test sees exactly
// the status and body the console builds.
class WebConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the current test's name, so tests and
        // concurrent test processes never share a store. In process 1234, test X uses
        // web_console_1234_X under the temporary directory.
        folder_ =
            fs::temp_directory_path() / ("web_console_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears a folder left behind by an earlier run that never reached TearDown, so each
        // test starts with an empty store and an empty audit trail.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The store file lives inside folder_, so TearDown's remove_all deletes it along with the
    // folder.
    std::string StorePath() const { return (folder_ / "store.sqlite").string(); }

    // Open replaces any earlier console, which the unique_ptr destroys, and then connects. A
    // failed Connect is only a non-fatal failure carrying the problem text, so the console is
    // still returned and the test runs on.
    Console& Open(const std::string& address = "sim:", bool offline = false) {
        console_ = std::make_unique<Console>(veltra::ddhost::web::ConsoleOptions{
            .address = address, .offline = offline, .store = StorePath()});
        std::string problem;
        EXPECT_TRUE(console_->Connect(&problem)) << problem;
        return *console_;
    }

    ApiReply Call(std::string_view method, std::string_view path, json body = nullptr,
                  std::map<std::string, std::string> query = {}) {
        // FindRoute gives null for a method and path pair it does not know. Throwing here makes a
        // mistyped path in a test an error, rather than a refusal that a test could mistake for
        // the console's own.
        const auto* route = FindRoute(method, path);
        if (!route) throw std::logic_error("no route " + std::string(path));
        // The query and body are moved into the request. Other ApiRequest fields, such as lang,
        // keep their defaults.
        return console_->Call(*route, ApiRequest{.query = std::move(query), .body = std::move(body)});
    }

    json Get(std::string_view path, std::map<std::string, std::string> query = {}) {
        auto reply = Call("GET", path, nullptr, std::move(query));
        // The status check does not stop the test, and the body is returned whatever the status,
        // so a caller indexing it can meet absent fields.
        EXPECT_EQ(reply.status, 200) << reply.body.dump();
        return reply.body;
    }

    // Edit always sends the value as text. The console does the parsing and the checks, so numbers
    // and enumerated choices are written as strings, for example "0" for a choice.
    json Edit(const std::string& name, const std::string& value) {
        auto reply = Call("POST", "/api/edit", {{"name", name}, {"value", value}});
        EXPECT_EQ(reply.status, 200) << name << " = " << value << ": " << reply.body.dump();
        return reply.body;
    }

    // The entry of the menu with this name.
    json Entry(const std::string& menu, const std::string& name) {
        // Entry reads the whole menu level on every call, so it reflects the current hidden and
        // edited flags. It returns null when no entry has that name.
        const auto level = Get("/api/menu", {{"name", menu}});
        for (const auto& entry : level["entries"])
            if (entry["name"] == name) return entry;
        return nullptr;
    }

    // The prompt the run waits at, once it waits at one (null when the run ended first).
    json NextPrompt(std::uint64_t after) {
        // The loop polls up to 2000 times at 10 ms, about 20 s in all. Only a prompt whose id
        // exceeds after is returned, so the prompt just answered is skipped while the console
        // still shows it.
        for (int k = 0; k < 2000; ++k) {
            const auto run = Get("/api/run");
            if (!run["prompt"].is_null() && run["prompt"]["id"].get<std::uint64_t>() > after)
                return run["prompt"];
            // Requiring k > 10 waits about 100 ms before a stopped run counts. A run started on
            // another thread may not be registered yet when polling begins.
            if (!run["running"].get<bool>() && k > 10) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    // The body always carries the prompt's id. A nullopt value leaves value out, which acknowledge
    // prompts use, and abort adds "abort": true.
    ApiReply Answer(const json& prompt, std::optional<std::string> value, bool abort = false) {
        json body{{"id", prompt["id"]}};
        if (value) body["value"] = *value;
        if (abort) body["abort"] = true;
        return Call("POST", "/api/run/answer", body);
    }

    // Each call opens a separate Store on the same file and returns its full history. Tests
    // compare its size before and after a step.
    std::vector<veltra::store::AuditEntry> Audit() { return veltra::store::Store(StorePath()).History(); }

    fs::path folder_;
    std::unique_ptr<Console> console_;
};

TEST_F(WebConsoleTest, StateNamesTheDeviceItsPlacesAndRefresh) {
    Open();
    const auto state = Get("/api/state");
    EXPECT_TRUE(state["connected"].get<bool>());
    EXPECT_EQ(state["root"], "root_menu");
    EXPECT_EQ(state["identity"]["manufacturer"], "0xE1");
    EXPECT_EQ(state["identity"]["tag"], "FT-1042");
    EXPECT_EQ(state["refresh"]["dynamicSeconds"], 10);
    EXPECT_EQ(state["refresh"]["staticSeconds"], 600);
    // The map is keyed by place number. operator[] yields an empty string for a number the state
    // does not list, so that EXPECT fails rather than throwing.
    std::map<int, std::string> places;
    for (const auto& place : state["places"]) places[place["place"]] = place["menu"];
    EXPECT_EQ(places[1], "UploadMenuDTM");
    EXPECT_EQ(places[3], "menu_Print_Online");
    EXPECT_EQ(places[4], "menuObserveTrend");
    EXPECT_EQ(places[12], "__ZEMO__connection_menu");
    EXPECT_EQ(state["header"]["access"], "LOCKED");
    EXPECT_EQ(state["header"]["status"], "System OK");
}

TEST_F(WebConsoleTest, UnknownNamesAndBadCallsAreRefusedWithTheirField) {
    Open();
    struct Case {
        std::string_view method, path;
        json body;
        std::map<std::string, std::string> query;
        int status;
        std::string field;
    };
    // Each case states the field the refusal must name. A 404 names the unknown value itself, such
    // as NOPE alone out of the names list. A 400 names the absent or ill-typed parameter.
    // Answering id 1 while no run waits gives 409 on id.
    const Case cases[] = {
        {"GET", "/api/menu", nullptr, {{"name", "root_menuu"}}, 404, "root_menuu"},
        {"GET", "/api/menu", nullptr, {}, 400, "name"},
        {"GET", "/api/variable", nullptr, {{"name", "root_menu"}}, 404, "root_menu"},
        {"POST", "/api/edit", {{"name", "tag"}}, {}, 400, "value"},
        {"POST", "/api/edit", {{"name", "tag"}, {"value", json::array()}}, {}, 400, "value"},
        {"POST", "/api/run", {{"method", "no_such_method"}}, {}, 404, "no_such_method"},
        {"GET", "/api/values", nullptr, {{"names", "MEASVARVOLFLOW,NOPE"}}, 404, "NOPE"},
        {"GET", "/api/configs/diff", nullptr, {{"a", "999"}, {"b", "device"}}, 404, "999"},
        {"POST", "/api/run/answer", {{"id", 1}, {"value", "1"}}, {}, 409, "id"},
    };
    for (const auto& c : cases) {
        const auto reply = Call(c.method, c.path, c.body, c.query);
        EXPECT_EQ(reply.status, c.status) << c.path << ": " << reply.body.dump();
        // value("field", "") yields "" when the reply has no field, and since every case expects a
        // non-empty field, that reply fails.
        EXPECT_EQ(reply.body.value("field", ""), c.field) << c.path;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << c.path;
    }
    // lang is set on ApiRequest directly because the Call helper has no parameter for it. An
    // unknown language code makes even the state call a 400.
    const auto lang = console_->Call(*FindRoute("GET", "/api/state"), {.lang = "xx"});
    EXPECT_EQ(lang.status, 400);
}

TEST_F(WebConsoleTest, AnEditIsCheckedSentReadBackAndAudited) {
    Open();
    // Locked: the assignment is read-only, and the reply says how to unlock.
    const auto locked = Call("POST", "/api/edit", {{"name", "CURROUTPASSIGN"}, {"value", "2"}});
    // Before unlocking, writing the assignment is refused with 422, and the error text tells the
    // user to enter an access code.
    EXPECT_EQ(locked.status, 422);
    EXPECT_NE(locked.body["error"].get<std::string>().find("access code"), std::string::npos);

    // The access-code edit is masked as "****" in its reply, raises the header's access value to
    // 2, and its transcript records the device command that was sent.
    const auto unlocked = Edit("HMIACCESSCODE_LOCAL", "8261");
    EXPECT_EQ(unlocked["shown"], "****");
    EXPECT_EQ(Get("/api/state")["header"]["accessValue"], 2);
    EXPECT_NE(unlocked["transcript"].dump().find("command 175"), std::string::npos);

    // This snapshot of the change counter proves that the refused edits below leave it untouched.
    const auto before = Get("/api/state")["changes"].get<int>();
    const auto options = Get("/api/variable", {{"name", "CURROUTPASSIGN"}});
    ASSERT_EQ(options["type"]["kind"], "enumerated");
    ASSERT_GE(options["type"]["choices"].size(), 2U);
    // Bad input of every kind: refused with the field named, nothing sent, nothing changed.
    const std::pair<std::string, std::string> bad[] = {
        {"CURROUTPASSIGN", "99"},         {"CURROUTPASSIGN", "no such choice"},
        {"tag", "TOO LONG A TAG FOR IT"}, {"CURROUTPTIMECONST", "not a number"},
        {"CURROUTPTIMECONST", "1000"},    {"HMIPRIVATECODE", "12345"},
    };
    // The refused edits must add no audit rows, so the count is taken before them. Each pair below
    // breaks a different check: enumerated value, choice text, length, number syntax, range, and a
    // code.
    const auto auditBefore = Audit().size();
    for (const auto& [name, value] : bad) {
        const auto reply = Call("POST", "/api/edit", {{"name", name}, {"value", value}});
        EXPECT_EQ(reply.status, 422) << name << " = " << value << ": " << reply.body.dump();
        EXPECT_EQ(reply.body["field"], name);
    }
    EXPECT_EQ(Get("/api/state")["changes"].get<int>(), before);
    EXPECT_EQ(Audit().size(), auditBefore);

    // The root menu's actual current follows the assignment: with the output off it is not valid.
    EXPECT_FALSE(Entry("root_menu", "CURROUTPNOMINALCURR")["hidden"].get<bool>());
    const auto choice = options["type"]["choices"][0];
    ASSERT_EQ(choice["text"], "OFF");
    // The edit sends "0" and expects the reply's shown text to contain the first choice's text.
    // This ties the value 0 to choices[0].
    const auto done = Edit("CURROUTPASSIGN", "0");
    EXPECT_TRUE(Entry("root_menu", "CURROUTPNOMINALCURR")["hidden"].get<bool>());
    EXPECT_EQ(done["responseCode"], 0);
    EXPECT_NE(done["shown"].get<std::string>().find(choice["text"].get<std::string>()), std::string::npos);
    EXPECT_GT(Get("/api/state")["changes"].get<int>(), before);
    // trail.back() is the newest row, which is the assignment edit. The loop checks that every
    // row, including the access-code edit, carries the web front end.
    const auto trail = Audit();
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().frontEnd, "web");
    EXPECT_EQ(trail.back().write.variable, "CURROUTPASSIGN");
    EXPECT_EQ(trail.back().write.how, "edit");
    for (const auto& row : trail) EXPECT_EQ(row.frontEnd, "web");
}

TEST_F(WebConsoleTest, AMethodsPromptsAreAnsweredFromAnotherCall) {
    Open();
    Edit("HMIACCESSCODE_LOCAL", "8261");
    // The trim, as its post-edit action, asks twice to go on and once for the current read.
    auto edit = std::async(std::launch::async, [&] {
        return Call("POST", "/api/edit", {{"name", "CURROUTPADJSEL"}, {"value", "4 mA"}});
    });
    auto prompt = NextPrompt(0);
    ASSERT_FALSE(prompt.is_null());
    EXPECT_EQ(prompt["kind"], "acknowledge");
    // While it waits, work on the device waits too: 409, and the state still answers.
    EXPECT_EQ(Call("GET", "/api/menu", nullptr, {{"name", "root_menu"}}).status, 409);
    EXPECT_EQ(Get("/api/state")["run"]["method"], "TrimmCurrOutp1");
    EXPECT_EQ(Answer(prompt, std::nullopt).status, 200);
    // prompt["id"] converts to uint64_t, so the next poll skips the prompt just acknowledged.
    prompt = NextPrompt(prompt["id"]);
    ASSERT_FALSE(prompt.is_null());
    EXPECT_EQ(Answer(prompt, std::nullopt).status, 200);
    prompt = NextPrompt(prompt["id"]);
    ASSERT_FALSE(prompt.is_null());
    ASSERT_EQ(prompt["kind"], "value");
    EXPECT_EQ(prompt["type"]["kind"], "float");
    // A non-numeric answer to a float prompt is refused with 422 on "value" and the prompt stays
    // open. That is why the same prompt can then be answered with 4.02.
    const auto wrong = Answer(prompt, "four");
    EXPECT_EQ(wrong.status, 422);
    EXPECT_EQ(wrong.body["field"], "value");
    const auto right = Answer(prompt, "4.02");
    EXPECT_EQ(right.status, 200) << right.body.dump() << prompt.dump();
    // get() waits for the edit's thread. Its transcript must show the entered value and no abort,
    // and menu reads must work again once the run has ended.
    const auto reply = edit.get();
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    const auto transcript = reply.body["transcript"].dump();
    EXPECT_NE(transcript.find("4.02"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("aborted"), std::string::npos) << transcript;
    EXPECT_EQ(Get("/api/menu", {{"name", "root_menu"}})["name"], "root_menu");
}

TEST_F(WebConsoleTest, AbortEndsTheRunAtItsNextCheck) {
    Open();
    Edit("HMIACCESSCODE_LOCAL", "8261");
    auto run = std::async(std::launch::async, [&] {
        return Call("POST", "/api/run", {{"method", "TrimmCurrOutp1"}});
    });
    const auto prompt = NextPrompt(0);
    ASSERT_FALSE(prompt.is_null());
    // Aborting at the first prompt still ends the run call with 200. An abort is a normal end
    // reported as end "aborted", not an error status.
    EXPECT_EQ(Call("POST", "/api/run/abort").status, 200);
    const auto reply = run.get();
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["end"], "aborted") << reply.body.dump();
    EXPECT_FALSE(Get("/api/run")["running"].get<bool>());
}

TEST_F(WebConsoleTest, OfflineEditsAreKeptThenDownloaded) {
    Open("sim:", true);
    EXPECT_EQ(Get("/api/state")["root"], "offline_root_menu");
    // A download with no kept edits is refused with 409.
    EXPECT_EQ(Call("POST", "/api/download").status, 409);  // nothing edited
    // The access code's method reaches the device offline too, as in the session.
    Edit("HMIACCESSCODE_LOCAL", "8261");
    EXPECT_EQ(Get("/api/state")["header"]["accessValue"], 2);
    // Offline, the tag edit is kept for a later download, and its menu entry is flagged edited
    // until the download writes it.
    EXPECT_EQ(Edit("tag", "OFFLINE")["kept"], "download");
    EXPECT_TRUE(Entry("DeviceData_Menu", "tag")["edited"].get<bool>());
    const auto done = Call("POST", "/api/download");
    ASSERT_EQ(done.status, 200) << done.body.dump();
    // written holds only the tag, so the access-code edit was not kept for download. After the
    // download the edited flag clears, and the audit row names a method as how the write was made.
    ASSERT_EQ(done.body["written"].size(), 1U);
    EXPECT_EQ(done.body["written"][0]["variable"], "tag");
    EXPECT_FALSE(Entry("DeviceData_Menu", "tag")["edited"].get<bool>());
    EXPECT_EQ(Audit().back().write.how, "method __ZEMO__post_download");
}

TEST_F(WebConsoleTest, TrendValuesAndStatusAreReadFromTheDevice) {
    Open();
    // This builds a comma-separated list of the trend menu's variable entries; for entries A and B
    // it gives "A,B".
    std::string names;
    const auto trend = Get("/api/menu", {{"name", "menuObserveTrend"}});
    for (const auto& entry : trend["entries"])
        if (entry["kind"] == "variable")
            names += (names.empty() ? "" : ",") + entry["name"].get<std::string>();
    ASSERT_FALSE(names.empty());
    const auto first = Get("/api/values", {{"names", names}});
    // The values reply carries a positive time stamp. Every requested value must have non-empty
    // shown text, and units come through as UTF-8 text.
    EXPECT_GT(first["time"].get<std::int64_t>(), 0);
    for (const auto& [name, value] : first["values"].items())
        EXPECT_FALSE(value["shown"].get<std::string>().empty()) << name;
    EXPECT_EQ(first["values"]["MEASVARVOLFLOW"]["unit"], "m³/h");
    const auto status = Get("/api/status");
    EXPECT_TRUE(status["bits"].is_array());
    EXPECT_FALSE(status["header"]["status"].get<std::string>().empty());
}

TEST_F(WebConsoleTest, SaveChangeCompareRestoreCompare) {
    Open();
    Edit("HMIACCESSCODE_LOCAL", "8261");
    const auto saved = Call("POST", "/api/configs/save", {{"name", "before"}});
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    // The id comes back as an integer but query parameters are strings, so it is turned into text
    // for the diff and restore calls.
    const std::string id = std::to_string(saved.body["id"].get<std::int64_t>());
    EXPECT_EQ(Get("/api/configs")["configurations"].size(), 1U);
    Edit("tag", "CHANGED");
    // "device" as b compares the saved configuration with the device's current values. After the
    // tag edit, exactly one difference must appear.
    const auto differ = Get("/api/configs/diff", {{"a", id}, {"b", "device"}});
    EXPECT_FALSE(differ["same"].get<bool>());
    ASSERT_EQ(differ["differences"].size(), 1U) << differ.dump();
    EXPECT_EQ(differ["differences"][0]["variable"], "tag");
    // A dry run returns the planned writes without sending them. Then a real restore follows,
    // after which the diff must report the two as the same.
    const auto plan = Call("POST", "/api/configs/restore", {{"id", id}, {"dryRun", true}});
    ASSERT_EQ(plan.status, 200) << plan.body.dump();
    ASSERT_EQ(plan.body["writes"].size(), 1U);
    EXPECT_EQ(plan.body["writes"][0]["variable"], "tag");
    const auto restored = Call("POST", "/api/configs/restore", {{"id", id}, {"dryRun", false}});
    ASSERT_EQ(restored.status, 200) << restored.body.dump();
    const auto after = Get("/api/configs/diff", {{"a", id}, {"b", "device"}});
    EXPECT_TRUE(after["same"].get<bool>()) << after.dump();
    // The audit rows are scanned for a restore of the tag, so the restore's write is recorded with
    // how = "restore".
    bool restoreRow = false;
    for (const auto& row : Audit())
        restoreRow = restoreRow || (row.write.how == "restore" && row.write.variable == "tag");
    EXPECT_TRUE(restoreRow);
}

TEST_F(WebConsoleTest, ADeviceThatStopsAnsweringShowsAndComesBack) {
    // A separate ddhost process serves HART-IP on port 0, letting the system choose the port. Its
    // first output line announces the address.
    auto served = std::make_unique<veltra::test_support::DdhostProcess>(
        std::vector<std::string>{"serve", "--hart-ip", "0"});
    const auto& line = served->firstLine();
    const auto at = line.find("hart-ip://");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string address = line.substr(at, line.find(' ', at) - at);
    // The port is the text after the last colon. It is kept so the server can be restarted on the
    // same port and the console's address still reaches it.
    const std::string port = address.substr(address.rfind(':') + 1);
    Open(address);
    // With refresh on connect off, connecting again takes the values stored
    // for the device, not those the device holds now.
    const auto saved = Call("POST", "/api/configs/save", {{"name", "stored"}});
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    // A second ddhost process writes the tag straight to the served device, so the device's tag
    // now differs from the one saved in the store.
    const auto changed = veltra::test_support::RunDdhost(
        "connect " + address + " --write HMIACCESSCODE=8261 --write 'tag=\"CHANGED\"'");
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    // With refresh on connect off, reconnecting shows the stored tag FT-1042. Once it is back on,
    // the device's changed tag is shown.
    Edit("__ZEMO__RefreshOnConnect", "0");
    EXPECT_EQ(Call("POST", "/api/connect").body["identity"]["tag"], "FT-1042");
    Edit("__ZEMO__RefreshOnConnect", "1");
    EXPECT_EQ(Call("POST", "/api/connect").body["identity"]["tag"], "CHANGED");

    served->Stop();
    // With the served process stopped, a value read fails with 503, and the state reports
    // disconnected with linkLost set.
    const auto lost = Call("GET", "/api/values", nullptr, {{"names", "MEASVARVOLFLOW"}});
    EXPECT_EQ(lost.status, 503) << lost.body.dump();
    const auto state = Get("/api/state");
    EXPECT_FALSE(state["connected"].get<bool>());
    EXPECT_TRUE(state["linkLost"].get<bool>());
    // Still usable: what the host holds answers.
    EXPECT_EQ(Get("/api/menu", {{"name", "root_menu"}})["name"], "root_menu");
    // The server is restarted on the saved port, so a plain connect call restores the link and
    // value reads succeed again.
    served = std::make_unique<veltra::test_support::DdhostProcess>(
        std::vector<std::string>{"serve", "--hart-ip", port});
    const auto again = Call("POST", "/api/connect");
    ASSERT_EQ(again.status, 200) << again.body.dump();
    EXPECT_TRUE(again.body["connected"].get<bool>());
    EXPECT_EQ(Call("GET", "/api/values", nullptr, {{"names", "MEASVARVOLFLOW"}}).status, 200);
}

}  // namespace
