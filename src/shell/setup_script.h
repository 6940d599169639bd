// Reading a setup script: `set PATH VALUE` lines over the state paths, with
// `frame N` lines that delay the sets after them by N passes of play. The
// real game's PX719_SETUP_SCRIPT hook and the frame-cost bench share it.
#pragma once

#include <string>
#include <vector>

namespace px {

struct SetupStep {
  int wait;           // passes of play to wait before this set
  std::string path, value;
};

// The steps of a script file, in order; a missing file gives none.
std::vector<SetupStep> ReadSetupScript(const std::string& file);

}  // namespace px
