#include "interrupt.hpp"

namespace veltra::ddhost {
namespace {

// The one value a signal handler may set: the signal that arrived. Global
// because a handler reaches nothing else.
volatile std::sig_atomic_t gNoted = 0;

extern "C" void NoteSignal(int signal) { gNoted = signal; }

void Catch(int signal, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for input ends, so that the prompt sees the signal.
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, previous);
}

}  // namespace

InterruptNote::InterruptNote() {
    gNoted = 0;
    Catch(SIGINT, &previousInt_);
    Catch(SIGTERM, &previousTerm_);
}

InterruptNote::~InterruptNote() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    gNoted = 0;
}

int InterruptNote::Noted() const { return gNoted; }

void InterruptNote::Rearm() {
    if (gNoted == SIGINT) gNoted = 0;
    Catch(SIGINT, nullptr);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

}  // namespace veltra::ddhost
