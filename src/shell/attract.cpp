#include "shell/attract.h"

#include "render/text.h"

namespace px {

namespace {

constexpr int kBlinkFrames = 30;   // "DEMO" shows for half a second, then hides as long
constexpr int kDemoTextX = 512, kDemoTextY = 60;

bool AnyInput(const RawInput& raw) {
  for (int k = 1; k <= kKeyCount; ++k)
    if (raw.keys[k]) return true;
  return raw.buttons[1] || raw.buttons[2] || raw.buttons[3];
}

bool IdleScreen(const Game& g) { return g.shell.screenState == MainMenu && g.shell.gameInProgress == 0; }

}  // namespace

void AttractMode::Filter(const Game& g, RawInput& raw) {
  const bool input = AnyInput(raw);
  if (running()) {
    // The player's keys pass through in this last frame, so that the tracker
    // sees them held and they do not act again in the main menu.
    if (input) interrupted_ = true;
    else pilot_->Filter(g, raw);
    return;
  }
  idleFrames_ = IdleScreen(g) && !input ? idleFrames_ + 1 : 0;
}

void AttractMode::BeforePresent(Game& g) {
  if (!running() || (gameFrames_ / kBlinkFrames) % 2 == 1) return;
  g.gfx.SetColor(255, 40, 40);
  DrawLargeText(g, kDemoTextX, kDemoTextY, "DEMO", 1);
  g.gfx.SetColor(255, 255, 255);
}

void AttractMode::AfterPass(Game& g) {
  if (!running()) {
    if (idleFrames_ >= kAttractIdleFrames && IdleScreen(g)) Start(g);
    return;
  }
  ++gameFrames_;
  if (interrupted_ || !InGameScreens(g) || gameFrames_ >= kAttractGameFrames) Stop(g);
}

// One player and two players in turn, each game from a seed of its own.
void AttractMode::Start(Game& g) {
  own_ = SavePlayerSetup(g);
  const int players = games_ % 2 == 0 ? 1 : 2;
  ++games_;
  pilot_ = std::make_unique<Autopilot>(players);
  g.rng.seed(g.platform->Millis() + 7919u * static_cast<uint32_t>(games_));
  g.shell.playerCount = players;
  g.shell.screenState = NewGameSetup;
  g.shell.pendingState = 0;
  g.kept.notKept = 1;   // the attract game is not the player's to continue
  gameFrames_ = 0;
  interrupted_ = false;
}

void AttractMode::Stop(Game& g) {
  LeaveForMainMenu(g, own_);
  g.kept.notKept = 0;
  pilot_.reset();
  idleFrames_ = 0;
}

}  // namespace px
