// Windowed play against full screen, and the Alt+Enter switch, on the real
// SDL platform (run under an X server of 1920 x 1080, e.g. by
// scripts/display_bench):
//
//   display_bench DRIVER FRAMES SWITCHES
//
// DRIVER is the launcher choice (0 = OpenGL, 1 = software). The game runs to
// play with one player and idles there; FRAMES paced passes are measured in
// a 1024 x 768 window, then FRAMES full screen, each as process CPU time per
// pass (every thread, the GL driver's included). Then SWITCHES switches, each
// the F11 key event delivered to the platform as SDL delivers one: the time
// from the key to the end of the pass that switched, and the gap between the
// present before the key and the first one after the switch.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/program.h"

namespace {

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void PushF11() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_F11;
  e.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&e);
}

struct Cost {
  double cpuMsPerPass = 0, wallMsPerPass = 0;
};

Cost Measure(px::Program& program, int frames) {
  const double cpu0 = CpuMs(), wall0 = WallMs();
  for (int i = 0; i < frames; ++i) program.Step();
  return Cost{(CpuMs() - cpu0) / frames, (WallMs() - wall0) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: display_bench DRIVER FRAMES SWITCHES\n");
    return 2;
  }
  const int driver = std::atoi(argv[1]), frames = std::max(1, std::atoi(argv[2]));
  const int switches = std::max(0, std::atoi(argv[3]));
  px::SdlPlatform platform;
  px::DisplayConfig config;
  config.mode = px::DisplayMode::Windowed;
  config.windowW = 1024;
  config.windowH = 768;
  platform.UseDisplayConfig(config);
  auto game = std::make_unique<px::Game>(&platform);
  px::ProgramOptions options;
  options.runLauncherAtOnce = true;
  options.seedFromClock = false;
  px::Program program(*game, options);
  game->launcher.launcherChoice = driver;
  program.RunToMainLoop();
  game->shell.playerCount = 1;
  game->shell.pendingState = px::NewGameSetup;
  for (int i = 0; i < 120; ++i) program.Step();
  if (game->shell.screenState != px::Play || platform.Fullscreen()) {
    std::fprintf(stderr, "display_bench: play did not start in a window\n");
    return 1;
  }

  const Cost windowed = Measure(program, frames);
  PushF11();
  for (int i = 0; i < 60; ++i) program.Step();
  const Cost full = Measure(program, frames);
  std::printf("renderer %s\n", platform.RendererName().c_str());
  std::printf("window 1024 x 768: %.2f ms CPU per pass (%.2f ms wall)\n", windowed.cpuMsPerPass,
              windowed.wallMsPerPass);
  std::printf("full screen 1920 x 1080: %.2f ms CPU per pass (%.2f ms wall)\n", full.cpuMsPerPass,
              full.wallMsPerPass);
  std::printf("window / full screen: %.1f %%\n", 100.0 * windowed.cpuMsPerPass / full.cpuMsPerPass);

  std::vector<double> switchMs, gapMs;
  for (int s = 0; s < switches; ++s) {
    program.Step();
    const double lastPresent = WallMs();
    const bool wasFull = platform.Fullscreen();
    PushF11();
    const double key = WallMs();
    program.Step();
    const double after = WallMs();
    if (platform.Fullscreen() == wasFull) {
      std::fprintf(stderr, "display_bench: the switch did not happen\n");
      return 1;
    }
    switchMs.push_back(after - key);
    gapMs.push_back(after - lastPresent);
    for (int i = 0; i < 30; ++i) program.Step();
  }
  if (!switchMs.empty()) {
    std::sort(switchMs.begin(), switchMs.end());
    std::sort(gapMs.begin(), gapMs.end());
    std::printf("%d switches: key to switched present median %.1f ms, longest %.1f ms; "
                "longest gap between presents %.1f ms\n",
                switches, switchMs[switchMs.size() / 2], switchMs.back(), gapMs.back());
  }
  return 0;
}
