// A progress bar for people on a terminal: one line on stderr, redrawn.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.hpp"

namespace veltra::ddhost {

// One line on stderr, redrawn: a bar, the count, the item.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
    ~ProgressBar() { Clear(); }

    void Draw(std::size_t done, std::size_t total, std::string_view what) {
        if (!shown_ || total == 0) return;
        constexpr std::size_t kWidth = 30;
        const std::size_t filled = done * kWidth / total;
        err_ << "\r\x1b[K[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
             << '/' << total << ' ' << ShownLine(what).substr(0, 40) << std::flush;
        drawn_ = true;
    }
    void Clear() {
        if (drawn_) err_ << "\r\x1b[K" << std::flush;
        drawn_ = false;
    }

private:
    std::ostream& err_;
    bool shown_;
    bool drawn_ = false;
};

}  // namespace veltra::ddhost
