// Every `console` block of the README and docs/ runs as written, and prints what
// the manual shows. A block is one or more commands, each a line starting with
// "$ " (continued by a trailing backslash, or by a here-document whose lines
// follow it), then the output it prints, stdout and stderr together. A line
// "..." stands for lines left out; a line ending in " ..." for a line cut
// there. Blocks marked other than `console` (`sh`, `text`) are not run. A `cpp`
// block whose first line is "// file: PATH" shows that file of the tree whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Command {
    std::string text;  // as the shell reads it, here-document included
    std::vector<std::string> expected;
};

struct Block {
    std::string where;  // file:line of the block's first command
    std::vector<Command> commands;
};

bool StartsWith(const std::string& line, std::string_view prefix) { return line.starts_with(prefix); }

std::string TrimRight(std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The word ending a here-document opened on |line| (<<'END', <<END), or "".
std::string HereDocumentEnd(const std::string& line) {
    const auto at = line.find("<<");
    if (at == std::string::npos) return "";
    std::string word = line.substr(at + 2);
    if (!word.empty() && word.front() == '-') word.erase(0, 1);
    word.erase(std::remove(word.begin(), word.end(), '\''), word.end());
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    const auto space = word.find_first_of(" \t|;&>");
    return space == std::string::npos ? word : word.substr(0, space);
}

std::vector<Block> ReadBlocks(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Block> blocks;
    std::string line;
    int number = 0;
    bool inConsole = false;
    bool inOther = false;
    while (std::getline(in, line)) {
        ++number;
        if (!inConsole && !inOther) {
            if (line == "```console") {
                inConsole = true;
                blocks.push_back({file.filename().string() + ":" + std::to_string(number + 1), {}});
            } else if (StartsWith(line, "```")) {
                inOther = true;
            }
            continue;
        }
        if (StartsWith(line, "```")) {
            inConsole = inOther = false;
            continue;
        }
        if (inOther) continue;
        Block& block = blocks.back();
        if (StartsWith(line, "$ ")) {
            Command command{line.substr(2), {}};
            while (!command.text.empty() && command.text.back() == '\\' && std::getline(in, line)) {
                ++number;
                command.text += "\n" + line;
            }
            if (const std::string end = HereDocumentEnd(command.text); !end.empty()) {
                while (std::getline(in, line)) {
                    ++number;
                    command.text += "\n" + line;
                    if (line == end) break;
                }
            }
            block.commands.push_back(std::move(command));
        } else if (!block.commands.empty()) {
            block.commands.back().expected.push_back(TrimRight(line));
        }
    }
    return blocks;
}

// Runs |text| with sh in |directory|, ddhost's folder first on PATH, $? set to
// |lastCode| first; stdout and stderr together, and the exit code.
std::pair<std::vector<std::string>, int> RunCommand(const std::string& text, const fs::path& directory,
                                                    int lastCode) {
    const fs::path script = directory / ".command.sh";
    {
        std::ofstream out(script);
        out << "(exit " << lastCode << ")\n" << text << '\n';
    }
    const std::string ddhostFolder = fs::path(VELTRA_DDHOST).parent_path().string();
    const std::string shell = "cd '" + directory.string() + "' && HOME='" + directory.string() +
                              "' XDG_STATE_HOME='" + directory.string() + "/state' XDG_DATA_HOME='" +
                              directory.string() + "/data' PATH='" + ddhostFolder +
                              "':\"$PATH\" sh .command.sh </dev/null 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(shell.c_str(), "r");
    if (!pipe) return {lines, -1};
    std::string all;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) all.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    std::istringstream split(all);
    for (std::string line; std::getline(split, line);) lines.push_back(TrimRight(line));
    return {lines, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool LineMatches(const std::string& expected, const std::string& actual) {
    if (expected.size() > 4 && expected.ends_with(" ...")) {
        return actual.starts_with(expected.substr(0, expected.size() - 4));
    }
    return expected == actual;
}

bool IsGap(const std::string& line) {
    return line.find_first_not_of(' ') != std::string::npos &&
           line.substr(line.find_first_not_of(' ')) == "...";
}

// Whether |actual| is |expected| with each gap standing for any lines.
bool Matches(const std::vector<std::string>& expected, std::size_t e, const std::vector<std::string>& actual,
             std::size_t a) {
    if (e == expected.size()) return a == actual.size();
    if (IsGap(expected[e])) {
        for (std::size_t from = a; from <= actual.size(); ++from) {
            if (Matches(expected, e + 1, actual, from)) return true;
        }
        return false;
    }
    return a < actual.size() && LineMatches(expected[e], actual[a]) &&
           Matches(expected, e + 1, actual, a + 1);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  | " + line + "\n";
    return text;
}

std::vector<fs::path> Manuals() {
    std::vector<fs::path> files{fs::path(VELTRA_SOURCE_DIR) / "README.md"};
    for (const auto& entry : fs::directory_iterator(fs::path(VELTRA_SOURCE_DIR) / "docs")) {
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    }
    std::sort(files.begin() + 1, files.end());
    return files;
}

// The `cpp` blocks that show a file of the tree: where, the path, the text shown.
struct ShownFile {
    std::string where;
    std::string path;
    std::string text;
};

std::vector<ShownFile> ReadShownFiles(const fs::path& file) {
    std::ifstream in(file);
    std::vector<ShownFile> shown;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line != "```cpp" || !std::getline(in, line)) continue;
        ++number;
        if (!line.starts_with("// file: ")) continue;
        ShownFile entry{file.filename().string() + ":" + std::to_string(number), line.substr(9), ""};
        while (std::getline(in, line) && line != "```") {
            ++number;
            entry.text += line + "\n";
        }
        shown.push_back(std::move(entry));
    }
    return shown;
}

TEST(DocsExamples, CodeShownIsTheFileOfTheTree) {
    for (const auto& file : Manuals()) {
        for (const ShownFile& shown : ReadShownFiles(file)) {
            std::ifstream source(fs::path(VELTRA_SOURCE_DIR) / shown.path);
            ASSERT_TRUE(source) << shown.where << ": no file " << shown.path;
            std::stringstream text;
            text << source.rdbuf();
            EXPECT_EQ(shown.text, text.str()) << shown.where << " differs from " << shown.path;
        }
    }
}

TEST(DocsExamples, EveryConsoleBlockPrintsWhatTheManualShows) {
    std::size_t commands = 0;
    for (const auto& file : Manuals()) {
        for (const Block& block : ReadBlocks(file)) {
            const fs::path directory =
                fs::temp_directory_path() /
                ("docs_examples_" + std::to_string(::getpid()) + "_" + std::to_string(commands));
            fs::create_directories(directory);
            int lastCode = 0;
            for (const Command& command : block.commands) {
                ++commands;
                auto [actual, code] = RunCommand(command.text, directory, lastCode);
                lastCode = code;
                EXPECT_TRUE(Matches(command.expected, 0, actual, 0))
                    << block.where << ": $ " << command.text << "\nthe manual shows:\n"
                    << Joined(command.expected) << "ddhost printed:\n"
                    << Joined(actual);
            }
            fs::remove_all(directory);
        }
    }
    EXPECT_GT(commands, 0u) << "no console block found";
}

}  // namespace
