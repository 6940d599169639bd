// SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C in a terminal) as a
// request to end the program: the handler only sets a flag, which the
// platform reports and the program acts on as a QUIT, so that every quit
// path ends the same way.
#pragma once

namespace px {

// Installs the handler for both signals, unless the signal was ignored when
// the program started.
void CatchTerminationSignals();
// One of the signals arrived since CatchTerminationSignals (stays set).
bool TerminationSignalled();

}  // namespace px
