// Plays a demo back: starts its game from the main menu with the demo's
// player count, settings, bindings, seed and tracker flags, replaces each
// frame's raw input with the demo's, and returns to the main menu with the
// player's own settings and bindings when the game or the demo ends, or
// when ESC is pressed on the keyboard (any other live input is ignored).
#pragma once

#include <cstdint>

#include "demo/demo_file.h"
#include "demo/demo_game.h"
#include "game.h"
#include "pass_hook.h"

namespace px {

class DemoPlayer : public InputFilter, public PassHook {
 public:
  explicit DemoPlayer(Demo demo) : demo_(std::move(demo)), cursor_(demo_) {}
  DemoPlayer(const DemoPlayer&) = delete;
  DemoPlayer& operator=(const DemoPlayer&) = delete;

  void Filter(const Game& g, RawInput& raw) override;
  // Begins at the first main-menu pass; ends as described above.
  void AfterPass(Game& g) override;

  bool playing() const { return stage_ == Stage::Playing; }
  bool done() const { return stage_ == Stage::Done; }
  bool escaped() const { return escaped_; }
  uint32_t framesPlayed() const { return cursor_.played(); }
  uint32_t frames() const { return demo_.frames; }
  uint64_t digest() const { return digest_; }   // PlayDigest when playback ended

 private:
  enum class Stage { Waiting, Playing, Done };

  void Begin(Game& g);
  void End(Game& g);

  Demo demo_;
  DemoCursor cursor_;
  Stage stage_ = Stage::Waiting;
  PlayerSetup own_;
  bool liveEscDown_ = true;   // ESC must be seen up before it ends playback
  bool escaped_ = false;
  uint64_t digest_ = 0;
};

}  // namespace px
