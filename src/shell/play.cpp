// The one-pass new-game setup and one frame of play.
#include "shell/play.h"

#include "aliens/behaviour.h"
#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens/slime.h"
#include "audio/audio.h"
#include "crew/crew.h"
#include "input/input.h"
#include "panel/status_panel.h"
#include "render/end_screens.h"
#include "render/hud.h"
#include "render/instruments.h"
#include "render/views.h"
#include "settings/settings.h"
#include "world/map.h"
#include "input/key_codes.h"

namespace px {

namespace {


}  // namespace

// The order of the steps fixes the order of the random draws, and with it
// what a seed replays.
void NewGameSetupStep(Game& g) {
  ClearEffects(g);
  ResetRoomsForNewGame(g);
  ResetOccupantsForNewGame(g);
  ResetCrewForNewGame(g, g.shell.playerCount);   // with mission flags and player stats
  MakeDarkRooms(g);
  SealOuterExits(g);
  PlaceSurvivor(g);
  SeedHiveAndPowerRoom(g);
  ResetStatusPanel(g);
  ResetBioTraces(g);
  ScatterSlime(g);
  ResetWaveQueen(g);
  if (SettingOn(g, SetMusic)) SwitchMusic(g, kPlayTrack);
  g.shell.gameInProgress = 1;
  g.shell.screenState = Play;
}

void PlayLogic(Game& g) {
  SwitchCrew(g);
  // Losing the keyboard focus or a gamepad pauses play as P does.
  if (KeyHeld(g, kKeyP) || g.input.pauseRequested) OpenStatusPanel(g, 0);
  ControlCrew(g, 1);
  if (g.shell.playerCount == 2) ControlCrew(g, 2);
  CrewUpkeep(g);
  CheckMissionProgress(g);
  CountSlime(g);
  CheckAttackWave(g);
  PlayAlerts(g);
  UpdateOccupants(g);
  WaveQueenCountdown(g);
  RelocateSurvivor(g);
  GrowSlime(g);
  UpdateEffects(g);
  StepBioTraces(g);
  StepAnimationCounters(g);
  StepBlink(g);
  StepStaticNoise(g);
}

void PlayUpdate(Game& g) {
  if (KeyHit(g, kKeyEsc) && !g.panel.panelOpen) g.shell.screenState = MainMenu;
  if (g.panel.panelOpen) {
    StatusPanelStep(g);
  } else {
    PlayLogic(g);
  }
}

void DrawPlay(Game& g) {
  DrawViews(g);
  DrawHud(g);
}

void PlayStep(Game& g) {
  PlayUpdate(g);
  DrawPlay(g);
}

// A step that changes the screen hands on to the next one in the same pass,
// as the state blocks do (setup to play, play to the company's message).
void AdvanceGameScreens(Game& g) {
  const int& screen = g.shell.screenState;
  if (screen == NewGameSetup) NewGameSetupStep(g);
  if (screen == Play) PlayUpdate(g);
  if (screen == MissionMessage) MissionMessageLogic(g);
  if (screen == MissionFailed) MissionFailedLogic(g);
}

}  // namespace px
