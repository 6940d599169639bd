/*
 * Turns script lines into timed state writes: `frame` lines add up into a pending wait, which the
 * next `set` line takes over and clears.
 */
#include "shell/setup_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace px {

std::vector<SetupStep> ReadSetupScript(const std::string& file) {
  std::vector<SetupStep> steps;
  std::ifstream in(file);
  int wait = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string cmd, path, value;
    words >> cmd >> path;
    std::getline(words >> std::ws, value);
    if (cmd == "frame") {
      wait += path.empty() ? 1 : std::atoi(path.c_str());
    } else if (cmd == "set" && !path.empty()) {
      steps.push_back(SetupStep{wait, path, value});
      // After `frame 2` and `frame`, two sets get waits 3 and 0.
      wait = 0;
    }
  }
  return steps;
}

}  // namespace px
