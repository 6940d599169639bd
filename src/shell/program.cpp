/*
 * Runs the program as a chain of phases, one present per Step: launcher, fade-in, fade-out, main
 * loop, ended. Each phase handler sets the next phase itself, and every way out passes through
 * End, which hands the game to the keeper and stores the exit status. The tables and assets load
 * on the last fade-in frame and the kept game on the last fade-out frame, so the first main-loop
 * pass starts from complete state. A main-loop pass counts the frame, reads input, applies a
 * pending screen change, runs the state blocks and then presents.
 */
#include "shell/program.h"

#include <algorithm>

#include "aliens/behaviour.h"
#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "audio/audio.h"
#include "crew/crew.h"
#include "input/input.h"
#include "input/keys.h"
#include "render/end_screens.h"
#include "render/instruments.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/assets.h"
#include "shell/launcher.h"
#include "shell/play.h"
#include "ui/menus.h"
#include "world/map.h"

namespace px {

namespace {

constexpr int kStartPauseTicks = 100;
constexpr int kFadeFrames = 40;
// At 7 per frame the green reaches 252 on frame 36, so frames 37 to 40 of the fade-in hold at the
// 255 cap.
constexpr int kFadeStep = 7;
constexpr int kOverlayKey = 123;   // F12
constexpr int kFpsInterval = 1000;
// In this mode MainLoopPass calls WaitTick itself; in the others it starts without that wait.
constexpr int kUnpacedMode = 2;
constexpr int kExitOk = 0;

void DrawLoadingScreen(Game& g, int green) {
  g.gfx.SetColor(0, green, 0);
  DrawLargeText(g, 512, 344, "A GAME BY KOLMARO", 1);
  g.gfx.SetColor(0, green / 2, 0);
  DrawSmallText(g, 512, 396, "PLEASE STAND BY", 1);
  g.gfx.SetColor(255, 255, 255);
}

// A kept game counts as a game in progress: its music plays, as it does when
// play is left for the main menu.
void BootStep(Game& g) {
  // Must come first, because the music choice below depends on the settings it reads.
  ReadSettings(g);
  if (SettingOn(g, SetMusic)) SwitchMusic(g, g.shell.gameInProgress == 1 ? kPlayTrack : kMenuTrack);
  g.shell.screenState = MainMenu;
}

// Publishes the number of frames counted since fpsClock once more than a full interval has gone
// by. With fpsClock at 5000 the count goes on at 6000 and is published at 6001.
void CountFrame(Game& g) {
  RunState& s = g.run;
  s.frameCounter++;
  int64_t now = g.platform->Millis();
  if (s.fpsClock < now - kFpsInterval) {
    s.fps = s.frameCounter;
    s.frameCounter = 0;
    s.fpsClock = static_cast<int>(now);
  }
}

void DrawOverlay(Game& g) {
  // Set before the early return, so the draw colour is white after this call even when the overlay
  // is off.
  g.gfx.SetColor(255, 255, 255);
  if (g.run.debugOverlay != 1) return;
  g.gfx.DrawText(20, 20, "FPS: " + std::to_string(g.run.fps));
  g.gfx.DrawText(20, 40, "MODE: " + std::to_string(g.run.displayMode));
}

}  // namespace

void RunStateBlocks(Game& g) {
  using Block = void (*)(Game&);
  // The row order is behaviour: a block can hand over within the same pass only to a row below its
  // own.
  static const std::pair<int, Block> kBlocks[] = {
      {Boot, BootStep},
      {MainMenu, MainMenuStep},
      {NewGameMenu, NewGameMenuStep},
      {OptionsMenu, OptionsMenuStep},
      {KeysMenu, KeysMenuStep},
      {SettingsMenu, SettingsMenuStep},
      {BindingMenu, BindingMenuStep},
      {NewGameSetup, NewGameSetupStep},
      {Play, PlayStep},
      {MissionMessage, MissionMessageStep},
      {MissionFailed, MissionFailedStep},
  };
  for (const auto& [code, block] : kBlocks) {
    // screenState is read again for each row. Boot sets MainMenu, so the main menu runs in that
    // same pass, while a change to a row already gone by waits for the next pass.
    if (g.shell.screenState != code) continue;
    block(g);
    if (g.run.quitRequested) return;
  }
}

void ApplyPendingState(Game& g) {
  ShellState& s = g.shell;
  // Zero or less means that no change is waiting. Only this route puts menuSelection back to 1; a
  // block that assigns screenState directly leaves it alone.
  if (s.pendingState <= 0) return;
  s.screenState = s.pendingState;
  s.pendingState = 0;
  s.menuSelection = 1;
}

bool MainLoopPass(Game& g, const std::vector<PassHook*>& hooks) {
  RunState& s = g.run;
  if (s.displayMode == kUnpacedMode) g.platform->WaitTick();
  CountFrame(g);
  UpdateInput(g);
  // A window-close request is not acted on once the game display is open.
  g.platform->TakeCloseRequest();
  // Any value other than 1 counts as off, so the first press always gives 1.
  if (KeyHit(g, kOverlayKey)) s.debugOverlay = s.debugOverlay == 1 ? 0 : 1;
  ApplyPendingState(g);
  RunStateBlocks(g);
  // A quitting pass leaves before the hooks and the present, so its drawing is never shown and no
  // hook sees it.
  if (s.quitRequested) return false;
  for (PassHook* hook : hooks) hook->BeforePresent(g);
  DrawOverlay(g);
  g.gfx.Present();
  g.gfx.Clear();
  for (PassHook* hook : hooks) hook->AfterPass(g);
  return true;
}

void InitGameTables(Game& g) {
  // These are only start values: the kept game and the settings read by BootStep come later and
  // would be overwritten if this ran after them.
  ClearEffects(g);
  ResetInput(g);
  SetDefaultSettings(g);
  SetDefaultBindings(g);
  InitCrewAtStartup(g);
  InitAlienTables(g);
  ResetBioTraces(g);
  AllocateAlertChannels(g);
}

void LoadEverything(Game& g) {
  LoadGameAssets(g);
  // Without a registered game.map the map grids stay as they are.
  if (const RegisteredFile* map = FindFile(g, "game.map")) LoadMap(g, map->bytes, map->size);
}

Program::Program(Game& g, ProgramOptions options)
    : g_(g), options_(options), kept_(options.keepGame, options.keptGameNote) {
  RegisterEmbeddedFiles(g_);
  g_.platform->InitAudio();
  if (!OpenLauncher(g_)) End(kNoWindowStatus);
}

void Program::Step() {
  if (phase_ != Phase::Ended && g_.platform->TerminationRequested()) {
    // Gives End the same flag that a quit from inside a main-loop pass would have left.
    if (phase_ == Phase::MainLoop) g_.run.quitRequested = 1;
    return End(kExitOk);
  }
  switch (phase_) {
    case Phase::Launcher: LauncherStep(); break;
    case Phase::FadeIn: FadeInStep(); break;
    case Phase::FadeOut: FadeOutStep(); break;
    case Phase::MainLoop:
      // The keeper's AfterPass follows only a pass that goes on; a quitting pass reaches the
      // keeper through End instead.
      if (MainLoopPass(g_, hooks_))
        kept_.AfterPass(g_);
      else
        End(kExitOk);
      break;
    case Phase::Ended: break;
  }
}

void Program::KeepGame() {
  if (phase_ == Phase::MainLoop) kept_.AtEnd(g_);
}

void Program::RunToMainLoop() {
  while (phase_ != Phase::MainLoop && phase_ != Phase::Ended) Step();
}

int Program::Run() {
  while (!ended()) Step();
  return exitStatus_;
}

void Program::LauncherStep() {
  bool runNow = options_.runLauncherAtOnce && firstLauncherFrame_;
  // Cleared before the frame runs, so runLauncherAtOnce acts once and later frames wait for the
  // user.
  firstLauncherFrame_ = false;
  LauncherFrame(g_, runNow);
  if (g_.launcher.result == kLauncherQuit) return End(kExitOk);
  // If the display does not open, the phase stays Launcher and the next Step draws another
  // launcher frame, unless the result now reports that there is no window.
  if (g_.launcher.result == kLauncherRun && OpenGameDisplay(g_)) return StartGameDisplay();
  if (g_.launcher.result == kLauncherNoWindow) End(kNoWindowStatus);
}

// Start-up between the launcher and the loading screen: api.dat, the mask
// colour, the seed, the music and the fonts, then a pause on a clear screen.
void Program::StartGameDisplay() {
  Platform& p = *g_.platform;
  // The frame clock starts now: one wait drops the ticks counted while the launcher ran.
  p.WaitTick();
  p.HideCursor();
  if (options_.writeApiFile) WriteApiFile(g_);
  g_.gfx.SetMaskColor(255, 0, 255);
  // With seedFromClock off, the same seed gives the same random sequence on each run.
  g_.rng.seed(options_.seedFromClock ? p.Millis() : options_.seed);
  InitMusic(g_);
  LoadFonts(g_);
  g_.gfx.Clear();
  // Each wait counts as at least one tick, so the pause ends after at most 100 waits even if
  // WaitTick returns 0.
  for (int ticks = 0; ticks < kStartPauseTicks;) ticks += std::max(1, p.WaitTick());
  fadeFrame_ = 0;
  phase_ = Phase::FadeIn;
}

void Program::FadeInStep() {
  g_.platform->WaitTick();
  fadeFrame_++;
  DrawLoadingScreen(g_, std::min(kFadeStep * fadeFrame_, 255));
  g_.gfx.Present();
  g_.gfx.Clear();
  if (fadeFrame_ < kFadeFrames) return;
  // Between the two fades the tables and assets are loaded; nothing is presented meanwhile.
  InitGameTables(g_);
  LoadEverything(g_);
  // Takes effect only in the first main-loop pass, as the fade-out runs no state blocks.
  g_.shell.screenState = Boot;
  fadeFrame_ = kFadeFrames;
  phase_ = Phase::FadeOut;
}

void Program::FadeOutStep() {
  g_.platform->WaitTick();
  fadeFrame_--;
  DrawLoadingScreen(g_, kFadeStep * fadeFrame_);
  g_.gfx.Present();
  g_.gfx.Clear();
  if (fadeFrame_ > 0) return;
  // Has to follow InitGameTables, which would wipe what it loads, and precede the first pass,
  // where BootStep picks the music by gameInProgress.
  kept_.Load(g_);
  phase_ = Phase::MainLoop;
}

// Every quit path ends here, so this is where the game in progress is kept.
void Program::End(int status) {
  // A second call changes nothing, so the first exit status stands and the keeper's AtEnd runs
  // once from here.
  if (phase_ == Phase::Ended) return;
  kept_.AtEnd(g_);
  exitStatus_ = status;
  phase_ = Phase::Ended;
}

}  // namespace px
