/*
 * Connects the demo options to a running program by hooking a recorder, a player or attract mode
 * into the game's input filters and the program's passes. Load must come before programOptions and
 * Attach, because both test whether it made a player. AfterStep then reports each outcome once,
 * with a flag for each, and Finish closes a recording that the program's end cut short.
 */
#include "shell/demo_modes.h"

#include <cstdio>

#include "demo/digest.h"

namespace px {

DemoModes::DemoModes(const CommandLine& options)
    : recordFile_(options.recordFile), attract_(!options.noAttract) {
  // With both options given, --timedemo wins and the --playdemo file is ignored.
  playFile_ = !options.timedemoFile.empty() ? options.timedemoFile : options.playdemoFile;
  timed_ = !options.timedemoFile.empty();
}

bool DemoModes::Load(Platform& platform) {
  if (playFile_.empty()) return true;
  Demo demo;
  std::string reason;
  if (!ReadDemo(platform, playFile_, demo, reason)) {
    std::fprintf(stderr, "%s\n", NotPlayableMessage(playFile_, reason).c_str());
    return false;
  }
  player_ = std::make_unique<DemoPlayer>(std::move(demo));
  return true;
}

ProgramOptions DemoModes::programOptions() const {
  ProgramOptions options;
  if (player_) {
    options.runLauncherAtOnce = true;
    options.writeApiFile = false;
    options.keepGame = false;
  }
  return options;
}

void DemoModes::Attach(Game& g, Program& program) {
  if (attract_ && !player_) {
    attractMode_ = std::make_unique<AttractMode>();
    // The filter and hook lists get plain pointers while this object keeps ownership, so it must
    // outlive their use of them.
    g.inputFilters.insert(g.inputFilters.begin(), attractMode_.get());
    program.AddHook(attractMode_.get());
  }
  // A played demo is not recorded again.
  if (!player_ && !recordFile_.empty()) {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    recorder_ = std::make_unique<DemoRecorder>(recordFile_, static_cast<uint32_t>(now));
    g.inputFilters.push_back(recorder_.get());
    program.AddHook(recorder_.get());
  }
  if (player_) {
    g.inputFilters.push_back(player_.get());
    program.AddHook(player_.get());
  }
}

bool DemoModes::AfterStep() {
  if (recorder_ && recorder_->continuedGameSeen() && !reportedContinued_) {
    reportedContinued_ = true;
    std::fprintf(stderr, "%s\n", ContinuedGameNotRecorded(recorder_->file()).c_str());
  }
  if (recorder_ && recorder_->finished() && !reportedRecording_) {
    reportedRecording_ = true;
    if (recorder_->written())
      std::printf("recorded %s: %u frames, digest %s\n", recorder_->file().c_str(), recorder_->frames(),
                  DigestHex(recorder_->digest()).c_str());
    else
      std::fprintf(stderr, "px719: %s: cannot write the demo\n", recorder_->file().c_str());
    std::fflush(stdout);
  }
  if (player_ && !timed_ && player_->done() && !reportedPlayback_) {
    // The end of a played demo, for a check against its stored digest.
    reportedPlayback_ = true;
    std::printf("digest %s\n", DigestHex(player_->digest()).c_str());
    std::fflush(stdout);
  }
  if (!timed_ || !player_) return false;
  // The clocks start at the first step that finds the player playing, so the launcher and the
  // loading screen do not count towards the frame rate.
  if (player_->playing() && !clockRunning_) {
    clockRunning_ = true;
    wallStart_ = std::chrono::steady_clock::now();
    cpuStart_ = std::clock();
  }
  if (!player_->done()) return false;
  ReportTimedemo();
  return true;
}

void DemoModes::ReportTimedemo() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart_) / CLOCKS_PER_SEC;
  const uint32_t frames = player_->framesPlayed();
  // A zero time or frame count prints as 0 instead of dividing by it. For example, 1000 frames in
  // 4 s with 2 s of processor time give 250.0 fps and 2.000 ms per frame.
  const double fps = seconds > 0 ? frames / seconds : 0;
  std::printf("timedemo: %u frames in %.2f s, %.1f fps, digest %s\n", frames, seconds, fps,
              DigestHex(player_->digest()).c_str());
  std::printf("timedemo: cpu %.3f ms per frame\n", frames > 0 ? 1000.0 * cpu / frames : 0.0);
  std::fflush(stdout);
}

int DemoModes::Finish(Game& g, int status) {
  if (recorder_ && recorder_->recording()) {
    recorder_->Finish(g);
    // The program takes no further steps, so this call is what prints the result of the recording
    // just closed.
    AfterStep();
  }
  return status;
}

}  // namespace px
