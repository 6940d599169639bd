#include "demo/player.h"

#include "demo/digest.h"
#include "input/key_codes.h"

namespace px {

namespace {


}  // namespace

void DemoPlayer::Filter(const Game&, RawInput& raw) {
  const bool esc = raw.keys[kKeyEsc];
  if (stage_ == Stage::Playing && esc && !liveEscDown_) escaped_ = true;
  liveEscDown_ = esc;
  if (stage_ != Stage::Playing || cursor_.Done()) return;
  raw = cursor_.Next().raw;
}

void DemoPlayer::AfterPass(Game& g) {
  if (stage_ == Stage::Waiting && g.shell.screenState == MainMenu) Begin(g);
  else if (stage_ == Stage::Playing && (escaped_ || cursor_.Done() || !InGameScreens(g))) End(g);
}

void DemoPlayer::Begin(Game& g) {
  const DemoHeader& h = demo_.header;
  own_ = SavePlayerSetup(g);
  for (int i = 1; i <= kDemoSettings; ++i) g.Settings[i] = h.Settings[i];
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) g.KeyBindings[p][a] = h.KeyBindings[p][a];
  for (int k = 1; k <= kKeyCount; ++k) g.input.KeyState[k][kTrackArmed] = h.keyArmed[k] ? 1 : 0;
  for (int b = 1; b <= 3; ++b) g.input.MouseState[b][kTrackArmed] = h.buttonArmed[b] ? 1 : 0;
  const std::vector<int*> carried = CarriedValues(g);
  for (size_t i = 0; i < carried.size() && i < h.carried.size(); ++i) *carried[i] = h.carried[i];
  g.shell.playerCount = h.players;
  g.rng.seed(h.seed);
  g.shell.screenState = NewGameSetup;
  g.shell.pendingState = 0;
  stage_ = Stage::Playing;
}

// The tracker took the demo's input until now: a key or button held on the
// keyboard or mouse as playback ends (the ESC that ended it) must be let go
// before it hits the menu.
void DemoPlayer::End(Game& g) {
  digest_ = PlayDigest(g);
  LeaveForMainMenu(g, own_);
  for (int k = 1; k <= kKeyCount; ++k) g.input.KeyState[k][kTrackArmed] = 0;
  for (int b = 1; b <= 3; ++b) g.input.MouseState[b][kTrackArmed] = 0;
  stage_ = Stage::Done;
}

}  // namespace px
