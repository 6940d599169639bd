// The sliding status panel: the pause of play, the tally of the counters and
// the way on to the mission screens.
#include "panel/status_panel.h"

#include "audio/audio.h"
#include "input/input.h"
#include "input/keys.h"
#include "world/map.h"

namespace px {

namespace {

constexpr int kPulseLow = 35, kPulseHigh = 100, kPulseStep = 5;
constexpr int kFixedPanelKeys[4] = {80, 32, 13, 27};   // P, Space, Enter, ESC
constexpr int kTallyCounters = 4;

int Shoot(const Game& g, int p) { return BoundKey(g, p, ActShoot); }

// Raises every shown counter by one towards its player's value; true if any moved.
bool TallyStep(Game& g) {
  // Each call moves a counter by one at most, so the largest gap sets the length of the tally: a
  // gap of 3 gives three true results, then false.
  bool raised = false;
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= kTallyCounters; ++i)
      if (g.crew.ShownStats[p][i] < g.crew.PlayerStats[p][i]) {
        ++g.crew.ShownStats[p][i];
        raised = true;
      }
  return raised;
}

// Only marks the panel as closing; StatusPanelStep slides it out over the following steps. The
// failed mission takes precedence over the message, and with neither the screen stays as it is.
void CloseOnKey(Game& g) {
  PanelState& s = g.panel;
  s.panelClosing = 1;
  if (s.allDead) {
    g.shell.screenState = MissionFailed;
  } else if (g.crew.MissionFlags[2] == 1) {
    g.shell.screenState = MissionMessage;
  }
  PlayEffect(g, g.h.PanelSounds[2]);
}

bool HiveClear(const Game& g) {
  const Room& hive = g.world.RoomTable[kHiveRoom];
  for (int s = 1; s <= kSegments; ++s)
    if (hive.slime[s] == 1) return false;
  return true;
}

}  // namespace

void ResetStatusPanel(Game& g) {
  PanelState& s = g.panel;
  s.panelOpen = 0;
  s.panelClosing = 0;
  s.panelSlide = 0;
  s.panelSpeed = kPanelRestSpeed;
  s.allDead = 0;
  UpdatePanelX(g);
}

// Shown counters restart at 0 so that the tally counts up again. The slide is not touched: a panel
// opened while closing turns round where it stands.
void OpenStatusPanel(Game& g, int flashValue) {
  g.panel.panelOpen = 1;
  g.panel.panelClosing = 0;
  PlayEffect(g, g.h.PanelSounds[1]);
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= kTallyCounters; ++i) g.crew.ShownStats[p][i] = 0;
  g.panel.waveFlash = flashValue;
}

// Swings between 35 and 100 in steps of 5, so 13 steps each way; a value below the range is lifted
// into it first.
void PanelPulseStep(Game& g) {
  PanelState& s = g.panel;
  if (s.panelPulse < kPulseLow) s.panelPulse = kPulseLow;
  if (s.panelPulseUp) {
    s.panelPulse += kPulseStep;
    if (s.panelPulse >= kPulseHigh) s.panelPulseUp = 0;
  } else {
    s.panelPulse -= kPulseStep;
    if (s.panelPulse <= kPulseLow) s.panelPulseUp = 1;
  }
}

// Gains 19% speed a step up to the rest speed, which is also restored at the end because the next
// slide in starts from it.
void SlideOutStep(Game& g) {
  PanelState& s = g.panel;
  if (s.panelSlide > 0) {
    s.panelSpeed *= 1.19f;
    if (s.panelSpeed > kPanelRestSpeed) s.panelSpeed = kPanelRestSpeed;
    s.panelSlide = static_cast<int>(static_cast<float>(s.panelSlide) - s.panelSpeed);
  }
  if (s.panelSlide < 1) {
    s.panelSpeed = kPanelRestSpeed;
    s.panelSlide = 0;
  }
}

void SlideInStep(Game& g) {
  PanelState& s = g.panel;
  if (s.panelSlide >= kPanelOpenSlide) return;
  s.panelSpeed *= 0.853f;
  // The position is cut to a whole number, so a speed below 1 would stop the panel short: 100 +
  // 0.9 gives 100 again, while 100 + 1.0 gives 101.
  if (s.panelSpeed < 1.0f) s.panelSpeed = 1.0f;
  s.panelSlide = static_cast<int>(static_cast<float>(s.panelSlide) + s.panelSpeed);
  if (s.panelSlide > kPanelOpenSlide) s.panelSlide = kPanelOpenSlide;
}

// The halves move in mirror image: a slide of 0 puts them at -300 and 1324, a slide of 300 at 0
// and 1024.
void UpdatePanelX(Game& g) {
  g.panel.panelLeftX = g.panel.panelSlide - 300;
  g.panel.panelRightX = 1324 - g.panel.panelSlide;
}

// Asks for keys held, not newly hit, so a key kept down during the tally closes the panel as soon
// as the counting is done.
bool ClosingKeyHeld(const Game& g) {
  for (int k : kFixedPanelKeys)
    if (KeyHeld(g, k)) return true;
  return KeyHeld(g, Shoot(g, 1)) || KeyHeld(g, Shoot(g, 2));
}

bool ConfirmKeyHit(const Game& g) {
  for (int k : kFixedPanelKeys)
    if (KeyHit(g, k)) return true;
  return KeyHit(g, Shoot(g, 1)) || KeyHit(g, Shoot(g, 2));
}

void StatusPanelStep(Game& g) {
  PanelState& s = g.panel;
  PanelPulseStep(g);
  if (s.panelClosing) {
    SlideOutStep(g);
    if (s.panelSlide < 1) {
      s.panelOpen = 0;
      s.panelClosing = 0;
    }
  } else {
    SlideInStep(g);
  }
  // Worked out anew each step, and set only with the panel fully open; the key test below relies
  // on it.
  s.tallying = 0;
  if (s.panelSlide == kPanelOpenSlide) {
    if (g.crew.MissionFlags[1] != 1) {
      s.tallying = TallyStep(g) ? 1 : 0;
    } else {
      g.shell.screenState = MissionMessage;   // the company's message follows at once
      // Counts as tallying so that a held key cannot close the panel in the step that changes the
      // screen.
      s.tallying = 1;
    }
  }
  UpdatePanelX(g);
  if (s.panelSlide == kPanelOpenSlide && s.tallying == 0 && ClosingKeyHeld(g)) CloseOnKey(g);
}

// Moving the flag from 0 to 1 makes this happen once. StatusPanelStep finds the 1 when the panel
// is fully open and goes to the message instead of the tally.
void CheckMissionProgress(Game& g) {
  if (g.crew.MissionFlags[1] != 0 || !HiveClear(g)) return;
  g.crew.MissionFlags[1] = 1;
  OpenStatusPanel(g, 0);
}

}  // namespace px
