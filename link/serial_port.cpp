#include "link/serial_port.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hart/quote.hpp"
#include "link/channel.hpp"

namespace veltra::link {
namespace {

// A character on the wire: start bit, 8 data bits, parity, stop bit.
constexpr unsigned kBitsPerCharacter = 11;
constexpr auto kCarrierPollStep = std::chrono::milliseconds(1);

std::string Reason(int error) { return std::system_category().message(error); }

// Milliseconds to the deadline for poll, rounded up so a wait never ends
// early; 0 once it has passed.
int MillisecondsTo(SerialPort::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SerialPort::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

std::chrono::milliseconds TimeOnTheWire(std::size_t bytes) {
    return std::chrono::milliseconds(bytes * kBitsPerCharacter * 1000 / SerialPort::kBaudRate + 1);
}

bool ModemLines(int fd, int& bits) { return ::ioctl(fd, TIOCMGET, &bits) == 0; }

}  // namespace

void MarkDecoder::Decode(std::span<const std::uint8_t> received, LineInput& input) {
    constexpr std::uint8_t kMark = 0xFF;
    for (const std::uint8_t byte : received) {
        switch (state_) {
            case State::Plain:
                if (byte == kMark) {
                    state_ = State::Escape;
                } else {
                    input.bytes.push_back(byte);
                }
                break;
            case State::Escape:
                if (byte == 0x00) {
                    state_ = State::Damaged;
                    break;
                }
                // FF FF is a received FF. The kernel makes no other pair;
                // should one come, both bytes are kept as they came.
                input.bytes.push_back(kMark);
                if (byte != kMark) input.bytes.push_back(byte);
                state_ = State::Plain;
                break;
            case State::Damaged:
                input.damaged.push_back(input.bytes.size());
                input.bytes.push_back(byte);
                state_ = State::Plain;
                break;
        }
    }
}

void LineFrameReader::Take(const LineInput& input) {
    for (const std::size_t index : input.damaged) {
        if (damaged_.size() == kMaxDamaged) damaged_.erase(damaged_.begin());
        damaged_.push_back(fed_ + index);
    }
    parser_.Feed(input.bytes);
    fed_ += input.bytes.size();
}

hart::FrameEvent LineFrameReader::Next() {
    auto event = parser_.Next();
    if (const auto* received = std::get_if<hart::ReceivedFrame>(&event)) {
        const std::size_t start = received->offset;
        const std::size_t end = start + hart::HeaderSize(received->frame.Delimiter()) + received->frame.data.size() + 1;
        const auto first = std::lower_bound(damaged_.begin(), damaged_.end(), start);
        const bool damaged = first != damaged_.end() && *first < end;
        const std::size_t offset = damaged ? *first : 0;
        // Nothing before the frame's end is looked at again.
        damaged_.erase(damaged_.begin(), std::lower_bound(damaged_.begin(), damaged_.end(), end));
        if (damaged) return hart::WireError(offset, "damaged byte (parity or framing error, or a break)");
    }
    return event;
}

std::optional<hart::WireError> LineFrameReader::Flush() {
    damaged_.clear();
    return parser_.Flush();
}

termios HartLineSettings(const termios& current) {
    termios settings = current;
    // No break signal, no stripping, no translation, no software flow
    // control; parity checked, damaged bytes marked.
    settings.c_iflag = INPCK | PARMRK;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    // Whether DTR drops on close stays as the platform has it.
    settings.c_cflag = (current.c_cflag & HUPCL) | CS8 | PARENB | PARODD | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B1200);
    cfsetospeed(&settings, B1200);
    return settings;
}

SerialPort::SerialPort(int fd, bool owned, std::string name, SerialPortOptions options)
    : fd_(fd), owned_(owned), name_(std::move(name)), options_(options) {}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owned_(other.owned_),
      hasModemLines_(other.hasModemLines_),
      marked_(other.marked_),
      name_(std::move(other.name_)),
      options_(other.options_),
      decoder_(other.decoder_) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
        hasModemLines_ = other.hasModemLines_;
        marked_ = other.marked_;
        name_ = std::move(other.name_);
        options_ = other.options_;
        decoder_ = other.decoder_;
    }
    return *this;
}

SerialPort::~SerialPort() { Close(); }

void SerialPort::Close() noexcept {
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
}

void SerialPort::Fail(const std::string& what, int error) const {
    std::string message = "serial line " + hart::Quote(name_) + ": " + what;
    if (error != 0) message += ": " + Reason(error);
    throw LinkError(message);
}

SerialPort SerialPort::Open(const std::string& path, const SerialPortOptions& options) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    SerialPort port(fd, true, path, options);
    if (fd < 0) port.Fail("cannot open", errno);
    if (!::isatty(fd)) port.Fail("not a terminal", 0);

    // Where the modem-line requests fail there are none to drive (a
    // pseudo-terminal).
    int bits = 0;
    port.hasModemLines_ = ModemLines(fd, bits);

    termios current{};
    if (::tcgetattr(fd, &current) != 0) port.Fail("cannot read the line settings", errno);
    termios wanted = HartLineSettings(current);
    if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
        // A pseudo-terminal keeps no parity; the C library reports the parity
        // the kernel dropped as an invalid setting.
        if (errno != EINVAL || port.hasModemLines_) port.Fail("cannot set the line", errno);
        wanted.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        if (::tcsetattr(fd, TCSANOW, &wanted) != 0) port.Fail("cannot set the line", errno);
    }
    // Opening raised RTS; the modem listens with it down.
    port.SetRts(false);

    // A driver may take settings it cannot honour without a word. A line
    // without modem lines carries bytes, not bits, and keeps no parity.
    termios taken{};
    if (::tcgetattr(fd, &taken) != 0) port.Fail("cannot read the line settings", errno);
    const bool speed = cfgetospeed(&taken) == B1200 && (cfgetispeed(&taken) == B1200 || cfgetispeed(&taken) == B0);
    const bool character = (taken.c_cflag & (CSIZE | CSTOPB)) == CS8;
    const bool parity = !port.hasModemLines_ || (taken.c_cflag & (PARENB | PARODD)) == (PARENB | PARODD);
    if (!speed || !character || !parity) port.Fail("does not take 1200 baud, 8 data bits, odd parity, 1 stop bit", 0);
    port.marked_ = (taken.c_iflag & PARMRK) != 0 && (taken.c_iflag & ISTRIP) == 0;

    port.DiscardInput();
    return port;
}

SerialPort SerialPort::Borrow(int fd) { return SerialPort(fd, false, "fd " + std::to_string(fd), {.carrierWait{}}); }

void SerialPort::DiscardInput() {
    if (::tcflush(fd_, TCIFLUSH) != 0) Fail("cannot discard input", errno);
    decoder_.Reset();
}

std::size_t SerialPort::Read(LineInput& input, Clock::time_point deadline) {
    std::array<std::uint8_t, 256> buffer{};
    for (;;) {
        pollfd wait{.fd = fd_, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&wait, 1, MillisecondsTo(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            Fail("cannot wait for input", errno);
        }
        if (ready == 0) return 0;

        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count > 0) {
            const std::size_t before = input.bytes.size();
            const auto received = std::span(buffer).first(static_cast<std::size_t>(count));
            if (marked_) {
                decoder_.Decode(received, input);
            } else {
                input.bytes.insert(input.bytes.end(), received.begin(), received.end());
            }
            // A read that ends inside a mark may bring no byte yet.
            if (input.bytes.size() > before) return input.bytes.size() - before;
            continue;
        }
        if (count == 0) Fail("hung up", 0);
        const bool gone = (wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if ((errno == EAGAIN || errno == EINTR) && !gone) continue;
        Fail("cannot read", errno == EAGAIN ? 0 : errno);
    }
}

void SerialPort::SetRts(bool on) {
    if (!hasModemLines_) return;
    const int bit = TIOCM_RTS;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) Fail(on ? "cannot raise RTS" : "cannot drop RTS", errno);
}

void SerialPort::WaitForQuietLine() {
    if (!hasModemLines_ || options_.carrierWait.count() <= 0) return;
    const auto deadline = Clock::now() + options_.carrierWait;
    int bits = 0;
    // Past the bound the carrier is taken for stuck, and the request goes out:
    // a collision costs a retry, never sending costs the line.
    while (ModemLines(fd_, bits) && (bits & TIOCM_CD) != 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(kCarrierPollStep);
    }
}

void SerialPort::Send(std::span<const std::uint8_t> bytes) {
    WaitForQuietLine();
    SetRts(true);
    try {
        const auto deadline = Clock::now() + 2 * TimeOnTheWire(bytes.size()) + std::chrono::seconds(1);
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(written));
                continue;
            }
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno != EAGAIN) Fail("cannot write", errno);
            pollfd wait{.fd = fd_, .events = POLLOUT, .revents = 0};
            const int ready = ::poll(&wait, 1, MillisecondsTo(deadline));
            if (ready < 0 && errno != EINTR) Fail("cannot wait to write", errno);
            if (ready == 0) Fail("does not take the bytes sent", 0);
        }
        while (::tcdrain(fd_) != 0) {
            if (errno != EINTR) Fail("cannot wait for the bytes to go out", errno);
        }
    } catch (...) {
        // The modem must not stay keyed: the line would be deaf.
        if (hasModemLines_) {
            const int bit = TIOCM_RTS;
            ::ioctl(fd_, TIOCMBIC, &bit);
        }
        throw;
    }
    SetRts(false);
}

}  // namespace veltra::link
