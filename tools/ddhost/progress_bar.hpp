// Progress for people: a bar on a terminal, one line on stderr redrawn; and
// the master's re-sends to a device that does not answer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "device_service/connection.hpp"
#include "link/master.hpp"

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

// The master's `retrying` for |err|: on a terminal one line, rewritten at each
// try and cleared when the tries are over; elsewhere a line a try. Nothing
// while the device answers at once.
inline std::function<void(const link::Retry&)> RetryLines(std::ostream& err, bool terminal) {
    auto drawn = std::make_shared<bool>(false);
    return [&err, terminal, drawn](const link::Retry& retry) {
        const bool over = retry.stage == link::Retry::Stage::Over;
        if (!terminal) {
            if (!over) err << "ddhost: " << device_service::RetryText(retry) << '\n' << std::flush;
        } else if (over) {
            if (*drawn) err << "\r\x1b[K" << std::flush;
            *drawn = false;
        } else {
            err << "\r\x1b[K" << device_service::RetryText(retry) << std::flush;
            *drawn = true;
        }
    };
}

}  // namespace veltra::ddhost
