/*
 * Runs the device's side of a serial line and builds a pseudo-terminal pair to carry it. Run reads
 * the port in slices of at most kQuietTime, feeds each read to a LineFrameReader, and answers each
 * complete request frame at once with the responder's reply, encoded with the configured
 * preambles. An empty slice counts as a pause and flushes any frame begun. PseudoTerminal opens
 * and unlocks a master, names its subordinate side, and keeps that side open and raw; a failing
 * step closes what was opened and throws LinkError with the errno text.
 */
#include "link/serial_server.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace veltra::link {

SerialServer::SerialServer(SerialPort& port, FrameResponder responder, SerialServerOptions options)
    : port_(&port), responder_(std::move(responder)), options_(options) {}

SerialServer::SerialServer(int fd, FrameResponder responder, SerialServerOptions options)
    : borrowed_(SerialPort::Borrow(fd)), port_(&*borrowed_), responder_(std::move(responder)), options_(options) {}

void SerialServer::Run() {
    LineFrameReader reader;
    LineInput input;
    std::vector<std::uint8_t> outgoing;
    while (!stopping_.load(std::memory_order_relaxed)) {
        input.Clear();
        // Zero bytes means kQuietTime passed with nothing heard, so a frame cut off part-way is
        // dropped rather than joined to the next one; the error Flush returns is not used.
        if (port_->Read(input, SerialPort::Clock::now() + kQuietTime) == 0) {
            reader.Flush();
            continue;
        }
        reader.Take(input);
        // Only NeedMoreBytes ends the loop; errors, skipped bytes and reply frames come out as
        // other events and are passed over below.
        for (auto event = reader.Next(); !std::holds_alternative<hart::NeedMoreBytes>(event); event = reader.Next()) {
            const auto* received = std::get_if<hart::ReceivedFrame>(&event);
            if (received == nullptr || received->frame.kind != hart::FrameKind::Request) continue;
            const auto reply = responder_(received->frame);
            // A responder that gives no reply leaves the request unanswered and uncounted.
            if (!reply) continue;
            outgoing.clear();
            hart::AppendEncoded(outgoing, *reply, options_.preambles);
            port_->Send(outgoing);
            ++answered_;
        }
    }
}

namespace {

[[noreturn]] void FailPseudoTerminal(const std::string& what) {
    // errno is copied before the message is built, since building it could change errno.
    const int error = errno;
    throw LinkError("pseudo-terminal: " + what + ": " + std::system_category().message(error));
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) FailPseudoTerminal("cannot open one");
    try {
        std::array<char, 128> name{};
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) FailPseudoTerminal("cannot unlock it");
        if (::ptsname_r(master_, name.data(), name.size()) != 0) FailPseudoTerminal("has no name");
        path_ = name.data();
        const int flags = ::fcntl(master_, F_GETFL);
        if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) FailPseudoTerminal("cannot set it up");

        subordinate_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (subordinate_ < 0) FailPseudoTerminal("cannot open its other side");
        termios raw{};
        if (::tcgetattr(subordinate_, &raw) != 0) FailPseudoTerminal("cannot read its settings");
        raw.c_iflag = 0;
        raw.c_oflag = 0;
        raw.c_lflag = 0;
        raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8 | CREAD | CLOCAL;
        if (::tcsetattr(subordinate_, TCSANOW, &raw) != 0) FailPseudoTerminal("cannot set it raw");
    } catch (...) {
        if (subordinate_ >= 0) ::close(subordinate_);
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    ::close(subordinate_);
    ::close(master_);
}

}  // namespace veltra::link
