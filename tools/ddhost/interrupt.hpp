// SIGINT and SIGTERM while a session works with a device. The handler only
// notes the signal; the work asks between exchanges and stops where the device
// is left in order (a download closes its bracket first). A second signal of
// the same kind ends the process at once: the handler is reset as it runs.
#pragma once

#include <csignal>

namespace veltra::ddhost {

class InterruptNote {
public:
    // Catches SIGINT and SIGTERM from here on; the note starts empty.
    InterruptNote();
    // The dispositions found before are in effect again.
    ~InterruptNote();
    InterruptNote(const InterruptNote&) = delete;
    InterruptNote& operator=(const InterruptNote&) = delete;

    // The signal noted, 0 for none.
    int Noted() const;
    bool Stop() const { return Noted() != 0; }

    // A SIGINT that has been dealt with (Ctrl-C at a prompt): forgotten, and
    // the next one is caught again.
    void Rearm();

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// "SIGINT", "SIGTERM".
const char* SignalName(int signal);

}  // namespace veltra::ddhost
