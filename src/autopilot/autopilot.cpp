#include "autopilot/autopilot.h"

#include "input/input.h"
#include "input/key_codes.h"

namespace px {

namespace {

// T, D, B, Q, M, V: the one-player game's keys that take over crew member 1..6.
constexpr int kSelectKeys[kCrewCount + 1] = {0, 84, 68, 66, 81, 77, 86};
enum Action { ActLeft = 1, ActUp, ActRight, ActDown, ActShoot, ActUse, ActChange };

bool Armed(const Game& g, int key) { return key >= 1 && key <= kKeyCount && g.input.KeyState[key][kTrackArmed] == 1; }

void Set(RawInput& raw, int key, bool down) {
  if (key >= 1 && key <= kKeyCount) raw.keys[key] = down;
}

// A key that acts on its hit goes down only when it will hit; otherwise it
// stays up this frame so that it can hit in the next.
void Press(const Game& g, RawInput& raw, int key, bool want) { Set(raw, key, want && Armed(g, key)); }

}  // namespace

Autopilot::Autopilot(int players) : players_(players == 2 ? 2 : 1) {}

void Autopilot::Filter(const Game& g, RawInput& raw) {
  const int state = g.shell.screenState;
  if (state == MissionMessage || state == MissionFailed) {
    Press(g, raw, kKeySpace, true);
    return;
  }
  if (state != Play) return;
  const bool panel = g.panel.panelOpen == 1;
  // The panel closes on a held key once it has counted everything up.
  Set(raw, kKeySpace, panel && g.panel.panelClosing == 0);
  for (int p = 1; p <= players_; ++p) {
    const int* keys = g.KeyBindings[p];
    const PilotKeys k = panel ? PilotKeys{} : pilots_[p].Decide(g, p);
    Set(raw, keys[ActLeft], k.left);
    Set(raw, keys[ActUp], k.up);
    Set(raw, keys[ActRight], k.right);
    Set(raw, keys[ActDown], k.down);
    Press(g, raw, keys[ActShoot], k.shoot);
    Press(g, raw, keys[ActUse], k.use);
    Press(g, raw, keys[ActChange], k.change);
    // Only the wanted selection key is written: the others may be bound.
    if (players_ == 1 && g.shell.playerCount != 2 && k.select >= 1 && k.select <= kCrewCount)
      Press(g, raw, kSelectKeys[k.select], true);
  }
}

}  // namespace px
