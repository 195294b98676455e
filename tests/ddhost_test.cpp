// ddhost as a person or a script calls it: what it prints, and how it refuses
// a malformed command line.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace veltra {
namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs ddhost with the arguments (already quoted for the shell).
Result Ddhost(const std::string& arguments) {
    const auto errFile = std::filesystem::temp_directory_path() / ("ddhost_test_" + std::to_string(::getpid()));
    const std::string command = std::string("'") + VELTRA_DDHOST + "' " + arguments + " 2>'" + errFile.string() + "'";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    std::filesystem::remove(errFile);
    return result;
}

TEST(DdhostTest, InfoShowsTheIdentityAsTheHostReceivesIt) {
    const Result info = Ddhost("info");
    EXPECT_EQ(info.exitCode, 0);
    for (const char* expected : {"\"Veltra / 50 / V1.06.0x\"", "\"Flow (Electromagnetic)\"", "\"Kalvion\"",
                                 "\"ZEMOKLV_HE13A0401.dll\"", "\" 1.4.188.39\""}) {
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(info.err, "");

    const auto json = nlohmann::json::parse(Ddhost("info --json").out);
    EXPECT_EQ(json["localVersion"], " 1.4.188.39");
    EXPECT_EQ(json["stdMenuEntry"]["7"], "");
    EXPECT_TRUE(json["stdMenuEntry"]["13"].is_null());
    EXPECT_EQ(json["deviceIcon"]["width"], 48);
    EXPECT_EQ(json["manufacturerIcon"]["height"], 32);
}

// No variable is named "Tag" (the variable is "tag"): no host call at all.
TEST(DdhostTest, ComputeOfANameWithoutMatchTracesNothing) {
    const Result trace = Ddhost("compute var Tag --trace");
    EXPECT_EQ(trace.exitCode, 0);
    EXPECT_EQ(trace.out, "");
    EXPECT_EQ(trace.err, "");

    const Result json = Ddhost("compute menu Tag --json");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"errors": []})"));
}

// For people: one language, the value with its unit and enumeration text.
TEST(DdhostTest, ShowsAVariableForPeopleInTheLanguageAsked) {
    const Result german = Ddhost("compute var MEASVARVOLFLOW --lang de --set SYSUNITVOLFLOW=11");
    EXPECT_EQ(german.exitCode, 0) << german.err;
    EXPECT_NE(german.out.find("VOLUMENFLUSS"), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("m³/d"), std::string::npos) << german.out;
    EXPECT_EQ(german.out.find("|"), std::string::npos) << german.out;

    const Result unlocked = Ddhost("compute var SYSUNITVOLFLOW --set HMISTATELOCKING=1 --set SYSUNITVOLFLOW=10");
    EXPECT_NE(unlocked.out.find("10 (m³/h)"), std::string::npos) << unlocked.out;
    EXPECT_NE(unlocked.out.find("writable   yes"), std::string::npos) << unlocked.out;

    const Result unknown = Ddhost("compute var tag --set NOSUCHVARIABLE=1");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("NOSUCHVARIABLE"), std::string::npos);
}

TEST(DdhostTest, RefusesAMalformedCommandLineWithOneLineAndExitCode2) {
    for (const char* arguments : {
             "compute variable tag",              // unknown kind
             "compute var tag --set 'x'",          // no '='
             "compute var tag --set '=1'",         // no name
             "compute var tag --set 'tag=1.2.3'",  // malformed value
             "compute var tag --set 'tag=99999999999'",
             "compute var tag --set 'tag=nan'",
             "compute var tag --json --trace",
             "frobnicate",
             "",
         }) {
        const Result result = Ddhost(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << arguments << ": " << result.err;
    }
}

}  // namespace
}  // namespace veltra
