// The main loop's hook, beside the input filter of game.h: what sees every
// pass (demo recording and playback, attract mode) knows only this, not the
// loop that runs it.
#pragma once

namespace px {

struct Game;

// Sees every main-loop pass: draws over its frame before the present, and
// acts on the state once the pass is done. Not run in a pass that ends the
// program.
class PassHook {
 public:
  virtual ~PassHook() = default;
  virtual void BeforePresent(Game&) {}
  virtual void AfterPass(Game&) {}
};

}  // namespace px
