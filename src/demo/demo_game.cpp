/*
 * Handles what must outlast or be undone after a game run from a demo or attract mode. One part
 * lists the variables that leak from one game into the next, so a demo can store them; the other
 * copies the settings and bindings aside and puts them back on the way to the main menu.
 * SavePlayerSetup has to run before the game's own settings are loaded, or LeaveForMainMenu
 * restores the wrong ones.
 */
#include "demo/demo_game.h"

#include <cstring>
#include <memory>

#include "audio/audio.h"
#include "settings/settings.h"

namespace px {

namespace {

void Silence(Game& g, int channel) {
  if (channel != 0 && g.platform->ChannelPlaying(channel)) g.platform->StopChannel(channel);
}

}  // namespace

// The pointers lead into g and are valid only as long as it is. Their order is the order in the
// demo file: swapping two keeps the count, so ReadHeader would not notice.
std::vector<int*> CarriedValues(Game& g) {
  std::vector<int*> v;
  CrewState& c = g.crew;
  for (int m = 1; m <= kCrewCount; ++m) v.push_back(&c.CrewTable[m].quadrant);
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= 4; ++i) v.push_back(&c.ShownStats[p][i]);
  for (int* f : {&c.AimX, &c.AimY, &c.ExertionFlags[1], &c.ExertionFlags[2], &c.ExertionFlags[3], &c.AlertFlags[1],
                 &c.AlertFlags[2]})
    v.push_back(f);
  PanelState& p = g.panel;
  for (int* f : {&p.panelPulse, &p.panelPulseUp, &p.waveFlash, &p.tallying}) v.push_back(f);
  AlienState& a = g.aliens;
  for (int* f : {&a.meterToggle, &a.meterStep, &a.alertLevel, &a.blackoutDelay, &a.blackoutCount}) v.push_back(f);
  RenderState& r = g.render;
  for (int* f : {&r.walkPhase, &r.walkClock, &r.attackFrame, &r.attackClock, &r.blinkLevel, &r.blinkFalling})
    v.push_back(f);
  for (int room = 1; room <= 255; ++room) v.push_back(&g.world.RoomTable[room].occupant.hit_points);
  return v;
}

int CarriedCount() {
  // Counted once, on a throwaway Game without a platform, as CarriedValues only takes addresses.
  static const int count = [] {
    auto probe = std::make_unique<Game>(nullptr);
    return static_cast<int>(CarriedValues(*probe).size());
  }();
  return count;
}

bool InGameScreens(const Game& g) {
  const int s = g.shell.screenState;
  return s == NewGameSetup || s == Play || s == MissionMessage || s == MissionFailed;
}

PlayerSetup SavePlayerSetup(const Game& g) {
  PlayerSetup setup;
  std::memcpy(setup.Settings, g.Settings, sizeof setup.Settings);
  std::memcpy(setup.KeyBindings, g.KeyBindings, sizeof setup.KeyBindings);
  return setup;
}

void LeaveForMainMenu(Game& g, const PlayerSetup& setup) {
  // Both are read first, because the lines below overwrite the settings and clear gameInProgress.
  const bool musicWasOn = SettingOn(g, SetMusic);
  const bool fromPlay = g.shell.gameInProgress == 1;
  std::memcpy(g.Settings, setup.Settings, sizeof setup.Settings);
  std::memcpy(g.KeyBindings, setup.KeyBindings, sizeof setup.KeyBindings);
  Silence(g, g.alerts.highAlertChannel);
  Silence(g, g.alerts.lowAlertChannel);
  // The report pages already switched to the menu music under the game's setting.
  if (fromPlay || SettingOn(g, SetMusic) != musicWasOn) {
    if (SettingOn(g, SetMusic))
      SwitchMusic(g, kMenuTrack);
    else
      MusicOff(g);
  }
  g.shell.gameInProgress = 0;
  g.shell.screenState = MainMenu;
  g.shell.pendingState = 0;
  g.shell.menuSelection = 1;
}

}  // namespace px
