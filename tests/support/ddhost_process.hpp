// ddhost as the tests run it: as a command that runs to its end, or as a
// server that runs until the test ends it. VELTRA_DDHOST is the program's path.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace veltra::test_support {

struct DdhostResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs ddhost with the arguments (already quoted for the shell) to its end.
// Its output goes to |output| when given (">/dev/full", "| true"), else it is
// captured.
inline DdhostResult RunDdhost(const std::string& arguments, const std::string& output = "") {
    const auto stem = std::filesystem::temp_directory_path() / ("ddhost_run_" + std::to_string(::getpid()));
    const auto errFile = stem.string() + ".err";
    const auto codeFile = stem.string() + ".code";
    const std::string command = std::string("( '") + VELTRA_DDHOST + "' " + arguments + " 2>'" + errFile +
                                "'; echo $? >'" + codeFile + "' ) " + output;
    DdhostResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    ::pclose(pipe);
    result.err = ReadWholeFile(errFile);
    const std::string code = ReadWholeFile(codeFile);
    if (!code.empty()) result.exitCode = std::stoi(code);
    std::filesystem::remove(errFile);
    std::filesystem::remove(codeFile);
    return result;
}

// ddhost started with these arguments (`serve ...`), kept running; its first
// line of output read within a bound (a sanitizer build starts slowly).
// Stop() sends SIGTERM and gives the exit code; the destructor stops it too.
class DdhostProcess {
public:
    explicit DdhostProcess(std::vector<std::string> arguments) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = VELTRA_DDHOST;
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char c = 0;
        pollfd entry{.fd = out[0], .events = POLLIN, .revents = 0};
        while (::poll(&entry, 1, 20000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
        ::close(out[0]);
    }
    ~DdhostProcess() { Stop(); }
    DdhostProcess(const DdhostProcess&) = delete;
    DdhostProcess& operator=(const DdhostProcess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& firstLine() const { return firstLine_; }

    // The exit code; -1 when it ended by a signal or was not running.
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = 0;
    std::string firstLine_;
};

}  // namespace veltra::test_support
