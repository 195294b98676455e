/*
 * Reads the session's lines either from a plain stream or from libedit on the terminal, and
 * computes Tab completion. TerminalInput owns one EditLine and one History. Its constructor stores
 * `this` as client data, so the static prompt and completion callbacks can find the object again
 * through Of. Read stores the prompt in prompt_ before el_gets, because the prompt callback reads
 * it from there during that call. Complete gives sorted, deduplicated matches and their longest
 * common beginning, and CompleteWord chooses from those whether to insert, extend or list.
 */
#include "tools/ddhost/session/line_input.hpp"

#include <histedit.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace veltra::ddhost {

std::optional<std::string> PlainInput::Read(std::string_view) {
    std::string line;
    // Any failed getline, end of input included, gives none; a last line without a newline is
    // still returned.
    if (!std::getline(in_, line)) return std::nullopt;
    // Only one trailing carriage return is removed, so "abc\r\n" from a CRLF script gives "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

Completion Complete(const std::vector<std::string>& words, std::string_view prefix) {
    Completion completion;
    for (const auto& word : words) {
        if (word.starts_with(prefix)) completion.matches.push_back(word);
    }
    // Sorting comes first because unique only drops adjacent equal entries; an empty prefix
    // matches every word.
    std::sort(completion.matches.begin(), completion.matches.end());
    completion.matches.erase(std::unique(completion.matches.begin(), completion.matches.end()),
                             completion.matches.end());
    if (completion.matches.empty()) return completion;
    completion.common = completion.matches.front();
    // Each match shortens common to the part it shares: words {"show","set","set"} with prefix "s"
    // give matches {"set","show"}, common starts as "set" and is cut to "s" where "show" differs.
    for (const auto& match : completion.matches) {
        const auto differs =
            std::mismatch(completion.common.begin(), completion.common.end(), match.begin(), match.end());
        completion.common.erase(differs.first, completion.common.end());
    }
    return completion;
}

namespace {

class TerminalInput final : public LineInput {
public:
    // History keeps at most 500 entries, and H_SETUNIQUE skips a line equal to the one entered
    // just before it.
    TerminalInput() : editor_(el_init("ddhost", stdin, stdout, stderr)), history_(history_init()) {
        HistEvent event;
        history(history_, &event, H_SETSIZE, 500);
        history(history_, &event, H_SETUNIQUE, 1);
        el_set(editor_, EL_EDITOR, "emacs");
        el_set(editor_, EL_HIST, history, history_);
        // Of reads this pointer back inside the prompt and completion callbacks, which is why
        // copying the object is deleted below.
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, &TerminalInput::PromptOf);
        // The wide form: the narrow one copies the two texts and never frees them.
        el_wset(editor_, EL_ADDFN, L"ddhost-complete", L"complete a name", &TerminalInput::CompleteWord);
        // Tab runs the added function, so completion comes from words_ and not from libedit's
        // default.
        el_set(editor_, EL_BIND, "^I", "ddhost-complete", nullptr);
    }
    ~TerminalInput() override {
        el_end(editor_);
        history_end(history_);
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    std::optional<std::string> Read(std::string_view prompt) override {
        prompt_ = prompt;
        int count = 0;
        // errno is cleared first so that an EINTR seen after el_gets comes from this read; a null
        // line or a zero count means end of input or an interrupt.
        errno = 0;
        const char* line = el_gets(editor_, &count);
        if (line == nullptr || count <= 0) {
            const bool interrupted = errno == EINTR;
            std::fputc('\n', stdout);  // the cursor leaves the prompt's line
            if (interrupted) throw LineInterrupted{};
            return std::nullopt;
        }
        // The length comes from count; every trailing LF and CR is then stripped.
        std::string text(line, static_cast<std::size_t>(count));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    std::optional<std::string> ReadAnswer(std::string_view prompt, bool secret) override {
        return secret ? ReadUnechoed(prompt) : Read(prompt);
    }

    void Remember(std::string_view line) override {
        // Empty lines and lines of only spaces are never entered into the history.
        if (line.find_first_not_of(' ') == std::string_view::npos) return;
        HistEvent event;
        history(history_, &event, H_ENTER, std::string(line).c_str());
    }

    void SetCompletions(std::vector<std::string> words) override { words_ = std::move(words); }
    bool Interactive() const override { return true; }

private:
    // The terminal's echo off while a secret is typed, as a password prompt
    // has it; back as it was however the read ends.
    class EchoOff {
    public:
        // off_ records whether tcgetattr worked, so on a stdin that is not a terminal nothing is
        // changed and nothing is restored.
        EchoOff() : saved_(), off_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            if (!off_) return;
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // ECHONL still echoes the newline, so the cursor moves on after the hidden answer.
            quiet.c_lflag |= ECHONL;
            // TCSAFLUSH discards input typed before the prompt, so it cannot become part of the
            // secret; off_ stays true only if the change took effect.
            off_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
        // What is typed after the answer is kept for the next read.
        ~EchoOff() {
            if (off_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        }
        EchoOff(const EchoOff&) = delete;
        EchoOff& operator=(const EchoOff&) = delete;

    private:
        termios saved_;
        bool off_;
    };

    // A line the terminal's own line discipline edits, without echo; not
    // through libedit, which draws every character typed.
    static std::optional<std::string> ReadUnechoed(std::string_view prompt) {
        // Off before the prompt shows: nothing typed after it is echoed.
        const EchoOff quiet;
        std::fwrite(prompt.data(), 1, prompt.size(), stdout);
        std::fflush(stdout);
        std::string text;
        while (true) {
            char c = 0;
            // Byte-by-byte reads from the descriptor bypass stdio buffering, so nothing past the
            // answer's newline is consumed.
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got < 0 && errno == EINTR) {
                std::fputc('\n', stdout);
                throw LineInterrupted{};
            }
            // End of input or a read error still returns the text typed so far; only an empty
            // answer gives none.
            if (got <= 0) {
                std::fputc('\n', stdout);
                if (text.empty()) return std::nullopt;
                return text;
            }
            if (c == '\n' || c == '\r') return text;
            text.push_back(c);
        }
    }

    static TerminalInput& Of(EditLine* editor) {
        void* self = nullptr;
        el_get(editor, EL_CLIENTDATA, &self);
        return *static_cast<TerminalInput*>(self);
    }

    // libedit calls this while drawing the line; the pointer stays valid until the next Read
    // assigns prompt_.
    static char* PromptOf(EditLine* editor) { return Of(editor).prompt_.data(); }

    static unsigned char CompleteWord(EditLine* editor, int) {
        TerminalInput& self = Of(editor);
        const LineInfo* line = el_line(editor);
        const char* start = line->cursor;
        while (start > line->buffer && start[-1] != ' ') --start;
        const std::string_view prefix(start, static_cast<std::size_t>(line->cursor - start));
        const Completion completion = Complete(self.words_, prefix);
        if (completion.matches.empty()) return CC_ERROR;
        // A single match is finished and followed by a space for the next word: prefix "sh" with
        // match "show" inserts "ow ".
        if (completion.matches.size() == 1) {
            const std::string rest = completion.matches.front().substr(prefix.size()) + " ";
            el_insertstr(editor, rest.c_str());
            return CC_REFRESH;
        }
        // With several matches, only their shared part beyond the prefix is inserted: "se" with
        // {"set","setup"} inserts "t".
        if (completion.common.size() > prefix.size()) {
            el_insertstr(editor, completion.common.substr(prefix.size()).c_str());
            return CC_REFRESH;
        }
        // Nothing more to insert: the matches are listed under the line, and CC_REDISPLAY redraws
        // the prompt and the line after them.
        std::fputc('\n', stdout);
        for (const auto& match : completion.matches) std::fprintf(stdout, "  %s\n", match.c_str());
        return CC_REDISPLAY;
    }

    EditLine* editor_;
    History* history_;
    std::string prompt_;
    std::vector<std::string> words_;
};

}  // namespace

std::unique_ptr<LineInput> OpenTerminalInput() { return std::make_unique<TerminalInput>(); }

}  // namespace veltra::ddhost
