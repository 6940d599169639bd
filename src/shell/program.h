// The program driver: start-up, the launcher, the loading screen and the
// main loop, stepped one present at a time so that a driver (the real
// game's main or the headless driver) can advance any phase frame by frame.
#pragma once

#include <cstdint>
#include <vector>

#include "game.h"
#include "pass_hook.h"
#include "shell/kept_game.h"

namespace px {

struct ProgramOptions {
  bool runLauncherAtOnce = false;  // the first launcher frame acts as RUN GAME
  bool seedFromClock = true;       // else `seed`
  uint32_t seed = 1;
  bool writeApiFile = true;        // off while a demo plays: playback leaves api.dat alone
  bool keepGame = true;            // save.dat: off while a demo plays or the autopilot runs
  KeptGameNote keptGameNote;       // where a refused or unwritable save.dat is reported
};

enum class Phase { Launcher, FadeIn, FadeOut, MainLoop, Ended };

constexpr int kNoWindowStatus = 1;

class Program {
 public:
  // Registers the embedded files, initialises the platform and opens the
  // launcher; when no window can be opened the program has ended at once
  // with kNoWindowStatus.
  Program(Game& g, ProgramOptions options);

  // Runs one present: a launcher frame, a loading-screen frame or a
  // main-loop pass. Does nothing once the program has ended. A termination
  // request from the platform ends it first, with status 0, in any phase.
  void Step();
  // Keeps the game in progress as an end of the program would, without
  // ending it: a browser page that is closed, reloaded or hidden may never
  // run another frame.
  void KeepGame();
  // Steps until the next main-loop pass is about to run (or the program ended).
  void RunToMainLoop();
  // Steps until a quit path ends the program; returns the exit status.
  int Run();

  Phase phase() const { return phase_; }
  bool ended() const { return phase_ == Phase::Ended; }
  int exitStatus() const { return exitStatus_; }
  // Neither reads nor writes save.dat while suspended (an online game runs).
  void SuspendKeeping(bool suspended) { kept_.Suspend(suspended); }
  // Adds a hook to every later main-loop pass, after those added before (not owned).
  void AddHook(PassHook* hook) { hooks_.push_back(hook); }

 private:
  void LauncherStep();
  void StartGameDisplay();
  void FadeInStep();
  void FadeOutStep();
  void End(int status);

  Game& g_;
  ProgramOptions options_;
  Phase phase_ = Phase::Launcher;
  int fadeFrame_ = 0;
  bool firstLauncherFrame_ = true;
  int exitStatus_ = 0;
  std::vector<PassHook*> hooks_;
  KeptGame kept_;
};

// One pass of the main loop (without the pacing of the loading screen).
// Returns false when a quit path ended the program in this pass.
bool MainLoopPass(Game& g, const std::vector<PassHook*>& hooks = {});
// A screen change asked for in the last pass takes effect (the start of a pass).
void ApplyPendingState(Game& g);
// The state blocks in their fixed order; a block that assigns screenState
// lets a later block run in the same pass.
void RunStateBlocks(Game& g);

// Start-up between the two fades of the loading screen: every table with its
// start values, every image and sound, and the map.
void InitGameTables(Game& g);
void LoadEverything(Game& g);

}  // namespace px
