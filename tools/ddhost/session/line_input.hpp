// Where the interactive session reads its lines: a terminal with line editing,
// history and completion of names (libedit), or a plain stream for scripts.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::ddhost {

// Thrown by Read when Ctrl-C (SIGINT) ended the wait at a terminal: what was
// typed is dropped.
struct LineInterrupted {};

class LineInput {
public:
    virtual ~LineInput() = default;
    // One line, without its end; none at the end of input, and when a signal
    // ended the wait for a plain stream.
    virtual std::optional<std::string> Read(std::string_view prompt) = 0;
    // An answer to a prompt (a value, a method's question): read as Read does,
    // but never kept in the history. A secret is not echoed at a terminal.
    virtual std::optional<std::string> ReadAnswer(std::string_view prompt, bool /*secret*/) {
        return Read(prompt);
    }
    // A command line for the history (Up recalls it); what Read took is not kept by itself.
    virtual void Remember(std::string_view /*line*/) {}
    // The words Tab completes from, until they are set again.
    virtual void SetCompletions(std::vector<std::string> words) = 0;
    // A person at a terminal: prompts are shown, a bar may be drawn.
    virtual bool Interactive() const = 0;
};

// Lines from a stream, no prompts shown: what a script pipes in.
class PlainInput final : public LineInput {
public:
    explicit PlainInput(std::istream& in) : in_(in) {}
    std::optional<std::string> Read(std::string_view prompt) override;
    void SetCompletions(std::vector<std::string>) override {}
    bool Interactive() const override { return false; }

private:
    std::istream& in_;
};

// libedit on the process's terminal (stdin, stdout): emacs keys, history, Tab
// completes a word from the completions, a second Tab lists them.
std::unique_ptr<LineInput> OpenTerminalInput();

// The words of |words| that begin with |prefix|, and their longest common beginning.
struct Completion {
    std::vector<std::string> matches;
    std::string common;
};
Completion Complete(const std::vector<std::string>& words, std::string_view prefix);

}  // namespace veltra::ddhost
