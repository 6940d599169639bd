// PX-719: creates the SDL platform and runs the program until a quit path.
//
// Test hook: PX719_EXIT_AFTER_FRAMES=N ends the program with status 0 after
// N presents (launcher, loading and main-loop frames alike), so that window
// tests can run the real binary unattended.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/sdl/sdl_platform.h"
#include "shell/program.h"

namespace {

long FrameLimit() {
  const char* limit = std::getenv("PX719_EXIT_AFTER_FRAMES");
  return limit != nullptr ? std::strtol(limit, nullptr, 10) : 0;
}

}  // namespace

int main(int, char**) {
  px::SdlPlatform platform;
  auto game = std::make_unique<px::Game>(&platform);
  px::Program program(*game, px::ProgramOptions{});
  const long limit = FrameLimit();
  for (long frames = 0; !program.ended(); ++frames) {
    if (limit > 0 && frames >= limit) return 0;
    program.Step();
  }
  if (program.exitStatus() == px::kNoWindowStatus) std::fprintf(stderr, "px719: no window could be opened\n");
  return program.exitStatus();
}
