// Attract mode: after a minute on the main menu with no game in progress and
// no key, click or pad input, the autopilot plays a game with a fresh seed
// under a blinking "DEMO". Any key, click or pad button ends it at once and
// brings the main menu back as it was, with no game to continue.
#pragma once

#include <cstdint>
#include <memory>

#include "autopilot/autopilot.h"
#include "demo/demo_game.h"
#include "game.h"
#include "pass_hook.h"

namespace px {

constexpr int kAttractIdleFrames = 60 * 60;     // one minute on the main menu
constexpr int kAttractGameFrames = 30 * 60 * 60;   // an attract game ends after half an hour

class AttractMode : public InputFilter, public PassHook {
 public:
  // Placed first among the input filters, so that it sees the player's own
  // input before its autopilot adds the keys it plays.
  void Filter(const Game& g, RawInput& raw) override;
  void BeforePresent(Game& g) override;
  void AfterPass(Game& g) override;

  bool running() const { return pilot_ != nullptr; }

 private:
  void Start(Game& g);
  void Stop(Game& g);

  std::unique_ptr<Autopilot> pilot_;
  int idleFrames_ = 0;
  int gameFrames_ = 0;
  int games_ = 0;
  bool interrupted_ = false;
  PlayerSetup own_;
};

}  // namespace px
