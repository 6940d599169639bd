#include "platform/sdl/web_loop.h"

#include <emscripten.h>

#include <memory>

#include "platform/step_clock.h"

extern "C" void px_web_program_ended();  // web/library_px719.js

namespace px {

namespace {

struct BrowserLoop {
  std::function<bool()> frame;
  std::function<void()> ended;
  bool flatOut = false;
  StepClock clock;
};

std::unique_ptr<BrowserLoop> gLoop;

void End() {
  emscripten_cancel_main_loop();
  std::unique_ptr<BrowserLoop> loop = std::move(gLoop);
  loop->ended();
  loop.reset();
  px_web_program_ended();
}

void Callback() {
  const int steps = gLoop->flatOut ? 1 : gLoop->clock.StepsDue(emscripten_get_now());
  for (int i = 0; i < steps; ++i)
    if (!gLoop->frame()) return End();
}

}  // namespace

void RunInBrowser(std::function<bool()> frame, std::function<void()> ended, bool flatOut) {
  gLoop = std::make_unique<BrowserLoop>();
  gLoop->frame = std::move(frame);
  gLoop->ended = std::move(ended);
  gLoop->flatOut = flatOut;
  // Animation frames; flat out, a message loop that runs as fast as it can
  // while the browser still shows frames between its calls.
  emscripten_set_main_loop(Callback, 0, 0);
  if (flatOut) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

}  // namespace px
