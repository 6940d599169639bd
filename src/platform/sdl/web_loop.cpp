#include "platform/sdl/web_loop.h"

#include <emscripten.h>

#include <memory>

#include "platform/step_clock.h"

extern "C" void px_web_program_ended();  // web/library_px719.js

namespace px {

namespace {

struct BrowserLoop {
  std::function<bool(bool)> frame;
  std::function<void()> ended;
  bool flatOut = false;
  StepClock clock;
};

std::unique_ptr<BrowserLoop> gLoop;
// Display frames that showed a new picture, and steps run, since the page loaded.
double gFramesShown = 0;
double gSteps = 0;

void End() {
  emscripten_cancel_main_loop();
  std::unique_ptr<BrowserLoop> loop = std::move(gLoop);
  loop->ended();
  loop.reset();
  px_web_program_ended();
}

// Flat out, each display frame steps for this long without drawing, then
// runs one more step that draws.
constexpr double kFlatOutBudgetMs = 12;

bool Step(bool shown) {
  gSteps += 1;
  if (gLoop->frame(shown)) return true;
  End();
  return false;
}

void Callback() {
  if (gLoop->flatOut) {
    const double until = emscripten_get_now() + kFlatOutBudgetMs;
    while (emscripten_get_now() < until)
      if (!Step(false)) return;
    gFramesShown += 1;
    Step(true);
    return;
  }
  const int steps = gLoop->clock.StepsDue(emscripten_get_now());
  if (steps > 0) gFramesShown += 1;
  for (int i = 0; i < steps; ++i)
    if (!Step(i == steps - 1)) return;
}

}  // namespace

void RunInBrowser(std::function<bool(bool)> frame, std::function<void()> ended, bool flatOut) {
  gLoop = std::make_unique<BrowserLoop>();
  gLoop->frame = std::move(frame);
  gLoop->ended = std::move(ended);
  gLoop->flatOut = flatOut;
  emscripten_set_main_loop(Callback, 0, 0);  // the browser's animation frames
}

}  // namespace px

// For the page's frame-rate measurements.
extern "C" EMSCRIPTEN_KEEPALIVE double px_web_frames_shown() { return px::gFramesShown; }
extern "C" EMSCRIPTEN_KEEPALIVE double px_web_steps() { return px::gSteps; }
