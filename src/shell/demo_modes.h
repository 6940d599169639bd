// The demo options of px719: --record FILE records the next game,
// --playdemo FILE plays one back at normal speed and prints its digest at
// the end, --timedemo FILE plays one flat out and prints its frame rate and
// digest, then ends the program.
// Without a demo to play, attract mode runs on the main menu unless
// --no-attract turns it off.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "demo/player.h"
#include "demo/recorder.h"
#include "game.h"
#include "shell/attract.h"
#include "shell/command_line.h"
#include "shell/program.h"

namespace px {

constexpr int kBadDemoStatus = 1;

class DemoModes {
 public:
  explicit DemoModes(const CommandLine& options);

  // Reads the demo to play, if any; false (with the message on stderr)
  // when it cannot be played.
  bool Load(Platform& platform);
  // The timedemo wants presents and timer waits without pacing.
  bool flatOut() const { return timed_; }
  // The program's options: a demo starts the game display at once and
  // leaves api.dat alone.
  ProgramOptions programOptions() const;
  // Puts attract mode in place (first among the input filters) and the
  // recorder or player (last).
  void Attach(Game& g, Program& program);
  // After every program step; true when the program should end now (the
  // timedemo is over).
  bool AfterStep();
  // When the program ends: writes an unfinished recording; the exit status.
  int Finish(Game& g, int status);

 private:
  void ReportTimedemo();

  std::string recordFile_;
  std::string playFile_;
  bool timed_ = false;
  bool attract_ = true;
  std::unique_ptr<AttractMode> attractMode_;
  std::unique_ptr<DemoRecorder> recorder_;
  std::unique_ptr<DemoPlayer> player_;
  bool reportedRecording_ = false;
  bool reportedPlayback_ = false;
  bool reportedContinued_ = false;
  bool clockRunning_ = false;
  std::chrono::steady_clock::time_point wallStart_;
  std::clock_t cpuStart_ = 0;
};

}  // namespace px
