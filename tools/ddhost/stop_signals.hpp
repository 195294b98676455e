// SIGINT and SIGTERM for a server that runs until one comes: held back from
// every thread started from here on, so that Wait() takes them and nothing
// else does.
#pragma once

#include <pthread.h>

#include <csignal>

namespace veltra::ddhost {

// SIGINT and SIGTERM held back from every thread started from here on (the
// server's inherits the mask), so that Wait() takes them and nothing else
// does. Made before anything else of the command: a signal that comes while
// the device is built waits, and the server stops as soon as it has started.
// The mask is kept to the end of the process, so that a second signal while
// the server stops changes nothing either.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal taken.
    int Wait() const {
        int signal = 0;
        while (sigwait(&signals_, &signal) != 0) {
        }
        return signal;
    }

private:
    sigset_t signals_{};
};

}  // namespace veltra::ddhost
