#include "demo/demo_game.h"

#include <cstring>

#include "audio/audio.h"
#include "ui/settings.h"

namespace px {

namespace {

void Silence(Game& g, int channel) {
  if (channel != 0 && g.platform->ChannelPlaying(channel)) g.platform->StopChannel(channel);
}

}  // namespace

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
  const bool musicWasOn = SettingOn(g, SetMusic);
  const bool fromPlay = g.shell.gameInProgress == 1;
  std::memcpy(g.Settings, setup.Settings, sizeof setup.Settings);
  std::memcpy(g.KeyBindings, setup.KeyBindings, sizeof setup.KeyBindings);
  Silence(g, g.aliens.highAlertChannel);
  Silence(g, g.aliens.lowAlertChannel);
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
