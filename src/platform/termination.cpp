#include "platform/termination.h"

#include <csignal>

namespace px {

namespace {

volatile std::sig_atomic_t signalled = 0;

void OnTerminationSignal(int) { signalled = 1; }

// A signal ignored when the program started (SIGINT for a background job of
// a script, nohup) stays ignored.
void Catch(int signal) {
  if (std::signal(signal, OnTerminationSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
}

}  // namespace

void CatchTerminationSignals() {
  Catch(SIGTERM);
  Catch(SIGINT);
}

bool TerminationSignalled() { return signalled != 0; }

}  // namespace px
