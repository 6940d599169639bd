// px719-headless --autopilot: a new game played by the autopilot to its end.
#pragma once

namespace px {

// True when the command line asks for the autopilot mode.
bool WantsAutopilot(int argc, char** argv);
// Runs the mode; the process's exit status.
int RunAutopilot(int argc, char** argv);

}  // namespace px
