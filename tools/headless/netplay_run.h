// px719-headless --host PORT | --join HOST[:PORT]: one side of an online game
// on the recording platform, unpaced, to the end of the first game.
#pragma once

namespace px {

// True when the command line asks for the online mode (--host or --join).
bool WantsNetplay(int argc, char** argv);
// Runs the mode; the process's exit status.
int RunNetplay(int argc, char** argv);

}  // namespace px
