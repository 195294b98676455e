// A serial line to a HART modem, over POSIX termios: 1200 baud, 8 data bits,
// odd parity, one stop bit, no flow control, raw bytes.
//
//   auto port = link::SerialPort::Open("/dev/ttyUSB0", {});
//   port.Send(hart::Encode(request, 5));             // RTS up, write, drain, RTS down
//   link::LineInput input;
//   port.Read(input, std::chrono::steady_clock::now() + 500ms);
//
// Modem lines: a HART modem keys its carrier while RTS is up, and reports the
// carrier it hears on DCD. The line is opened with CLOCAL, so a missing carrier
// never blocks an open or a read; before sending, the port waits (a bounded
// time) for a carrier it hears to drop, so it does not talk over the device.
// Where the modem-line requests fail (a pseudo-terminal, a plain adapter), the
// port has no modem lines and sends at once.
//
// Damaged bytes: the kernel marks a byte received with a parity or framing
// error, and a break, in the input (PARMRK: FF 00 x, a real FF doubled). The
// port takes the marks out and reports which bytes were damaged, so a frame
// that holds one is known to be unreadable even where its check byte happens
// to agree. Dropping such bytes instead (IGNPAR) would shift the frame's bytes
// under its byte count, and the damage would show, if at all, only as some
// other fault further on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <termios.h>

#include "hart/frame_parser.hpp"

namespace veltra::link {

// The HART line from the settings a driver holds: raw bytes at 1200 baud,
// 8 data bits, odd parity (checked, damaged bytes marked), one stop bit, no
// flow control, receiver on, no carrier needed (CLOCAL).
termios HartLineSettings(const termios& current);

// Bytes from the line: as sent, the kernel's marks taken out, with the
// indices of those that arrived damaged.
struct LineInput {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> damaged;  // ascending indices into bytes

    void Clear() {
        bytes.clear();
        damaged.clear();
    }
};

// Takes the kernel's marks out of what a line with PARMRK set (and ISTRIP
// clear) delivers, across reads: FF FF is one FF; FF 00 x is x, damaged
// (FF 00 00 a break). A read may end inside a mark; the rest comes with the
// next.
class MarkDecoder {
public:
    void Decode(std::span<const std::uint8_t> received, LineInput& input);
    void Reset() { state_ = State::Plain; }

private:
    enum class State : std::uint8_t { Plain, Escape, Damaged };
    State state_ = State::Plain;
};

// Frames out of what a line delivers, in reads of any size: a frame that
// holds a damaged byte is an error ("damaged byte"), as a bad check byte is.
class LineFrameReader {
public:
    void Take(const LineInput& input);
    hart::FrameEvent Next();
    // The line went quiet: a frame begun is cut off (an error, as the
    // parser's Flush).
    std::optional<hart::WireError> Flush();

    // Bytes passed over outside frames.
    std::size_t SkippedBytes() const { return parser_.SkippedBytes(); }

private:
    // Damaged bytes kept at most; a line that damages more without a
    // readable frame or a pause in between loses the oldest.
    static constexpr std::size_t kMaxDamaged = 256;

    hart::FrameParser parser_;
    std::size_t fed_ = 0;                // bytes taken, the parser's offsets count from its first
    std::vector<std::size_t> damaged_;  // offsets of damaged bytes not yet behind a frame
};

struct SerialPortOptions {
    // How long a master waits for a carrier it hears (DCD) to drop before it
    // sends anyway; zero sends without looking (the device's side).
    std::chrono::milliseconds carrierWait{500};
};

class SerialPort {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr unsigned kBaudRate = 1200;

    // Opens the device file and sets the line up. LinkError, the path quoted,
    // with the reason, when it cannot be opened, is not a terminal, or does
    // not take the settings.
    static SerialPort Open(const std::string& path, const SerialPortOptions& options);

    // A descriptor already open and set up by its owner (the master side of
    // a pseudo-terminal): borrowed, not closed; read as it comes, no modem
    // lines, no marks.
    static SerialPort Borrow(int fd);

    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Throws away what was received and not read, and any mark begun.
    void DiscardInput();

    // Waits until bytes arrive or the deadline passes; appends what came to
    // `input` and returns how many bytes that was (0 at the deadline).
    // LinkError when the line is gone (hung up, unplugged).
    std::size_t Read(LineInput& input, Clock::time_point deadline);

    // The whole buffer out, with RTS up while it goes; returns when the last
    // byte has left. LinkError when the line is gone or does not take the
    // bytes within twice their time on the wire, plus a second.
    void Send(std::span<const std::uint8_t> bytes);

    bool HasModemLines() const { return hasModemLines_; }
    int Descriptor() const { return fd_; }

private:
    SerialPort(int fd, bool owned, std::string name, SerialPortOptions options);
    void Close() noexcept;
    void SetRts(bool on);
    void WaitForQuietLine();
    [[noreturn]] void Fail(const std::string& what, int error) const;

    int fd_ = -1;
    bool owned_ = false;
    bool hasModemLines_ = false;
    bool marked_ = false;  // the kernel marks damaged bytes (a line this port set up)
    std::string name_;
    SerialPortOptions options_;
    MarkDecoder decoder_;
};

}  // namespace veltra::link
