// Writes the replayed trace of the Linux build to standard output.
#include <iostream>

#include "trace/replay.hpp"

int main() {
    std::cout << veltra::trace::Replay();
    return 0;
}
