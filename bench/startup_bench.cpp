// Start-up cost: registering the embedded files, decoding every picture and
// sound (the launcher's, the fonts and the game's), and the whole start-up
// to the first main-loop pass on the headless platform (virtual clock, so
// no timer waits). Prints the figures and the peak resident memory.
//
// Targets: decoding < 150 ms, peak RSS < 150 MB.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  constexpr int kRuns = 7;
  std::vector<double> reg, decode, startup;
  for (int run = 0; run < kRuns; ++run) {
    px::HeadlessPlatform platform;
    auto g = std::make_unique<px::Game>(&platform);
    auto t0 = Clock::now();
    px::RegisterEmbeddedFiles(*g);
    auto t1 = Clock::now();
    px::LoadLauncherAssets(*g);
    g->gfx.SetMaskColor(255, 0, 255);
    px::LoadFonts(*g);
    px::LoadGameAssets(*g);
    auto t2 = Clock::now();
    reg.push_back(Ms(t0, t1));
    decode.push_back(Ms(t1, t2));
  }
  for (int run = 0; run < kRuns; ++run) {
    px::HeadlessPlatform platform;
    auto g = std::make_unique<px::Game>(&platform);
    px::ProgramOptions options;
    options.runLauncherAtOnce = true;
    options.seedFromClock = false;
    auto t0 = Clock::now();
    px::Program program(*g, options);
    program.RunToMainLoop();
    startup.push_back(Ms(t0, Clock::now()));
  }
  std::printf("embedded files registered: %zu\n", px::kEmbeddedFileCount);
  std::printf("register all files:   median %8.3f ms  best %8.3f ms\n", Median(reg),
              *std::min_element(reg.begin(), reg.end()));
  std::printf("decode all assets:    median %8.3f ms  best %8.3f ms  (target < 150 ms)\n", Median(decode),
              *std::min_element(decode.begin(), decode.end()));
  std::printf("start-up to main loop: median %8.3f ms  best %8.3f ms  (headless, no timer waits)\n",
              Median(startup), *std::min_element(startup.begin(), startup.end()));
  std::printf("peak resident memory: %8.1f MB  (target < 150 MB)\n", PeakRssKb() / 1024.0);
  return 0;
}
