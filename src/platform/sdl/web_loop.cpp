#include "platform/sdl/web_loop.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <memory>

#include "platform/step_clock.h"

extern "C" void px_web_program_ended();  // web/library_px719.js

namespace px {

namespace {

struct BrowserLoop {
  BrowserProgram program;
  StepClock clock;
  double lastFrameMs = 0;   // the page's last frame callback
  long timer = 0;   // the background timer, when there is one
};

std::unique_ptr<BrowserLoop> gLoop;
// Display frames that showed a new picture, and steps run, since the page loaded.
double gFramesShown = 0;
double gSteps = 0;

void End() {
  emscripten_cancel_main_loop();
  if (gLoop->timer) emscripten_clear_interval(gLoop->timer);
  std::unique_ptr<BrowserLoop> loop = std::move(gLoop);
  loop->program.ended();
  loop.reset();
  px_web_program_ended();
}

// Flat out, each display frame steps for this long without drawing, then
// runs one more step that draws.
constexpr double kFlatOutBudgetMs = 12;

bool Step(bool shown) {
  gSteps += 1;
  if (gLoop->program.frame(shown)) return true;
  End();
  return false;
}

// A background timer's period, and how long the page's frame callbacks must
// have been missing before it steps. A hidden tab's timers run once a second
// or so: the steps due then catch up as after a stall.
constexpr double kTimerMs = 50;
constexpr double kNoFramesMs = 200;

void Callback() {
  gLoop->lastFrameMs = emscripten_get_now();
  if (gLoop->program.flatOut) {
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

// The steps due while the page runs no frame callbacks, with nothing drawn
// (nothing is seen).
void TimerCallback(void*) {
  const double now = emscripten_get_now();
  if (!gLoop || now - gLoop->lastFrameMs < kNoFramesMs) return;
  const int steps = gLoop->clock.StepsDue(now);
  for (int i = 0; i < steps; ++i)
    if (!Step(false)) return;
}

}  // namespace

void RunInBrowser(BrowserProgram program) {
  gLoop = std::make_unique<BrowserLoop>();
  gLoop->program = std::move(program);
  gLoop->lastFrameMs = emscripten_get_now();
  if (gLoop->program.background) gLoop->timer = emscripten_set_interval(TimerCallback, kTimerMs, nullptr);
  emscripten_set_main_loop(Callback, 0, 0);  // the browser's animation frames
}

}  // namespace px

// The page is being closed, reloaded or hidden (between two frames).
extern "C" EMSCRIPTEN_KEEPALIVE void px_web_page_left() {
  if (px::gLoop) px::gLoop->program.left();
}

// 1 when the game reads the key (its key code) now; without a program, 0.
extern "C" EMSCRIPTEN_KEEPALIVE int px_web_key_in_use(int code) {
  return px::gLoop && px::gLoop->program.keyInUse(code) ? 1 : 0;
}

// For the page's frame-rate measurements.
extern "C" EMSCRIPTEN_KEEPALIVE double px_web_frames_shown() { return px::gFramesShown; }
extern "C" EMSCRIPTEN_KEEPALIVE double px_web_steps() { return px::gSteps; }
