/*
 * Plays a demo through the program on the headless platform, or records a game that another driver
 * steps. Either way one object is registered twice, as an input filter on the game and as a hook
 * on the program. For a recording, Attach comes before the passes to be recorded and Finish after
 * them. Success prints a digest in both modes, so a recording can be compared with its playback.
 */
#include "demo_modes.h"

#include <iostream>

#include "demo/demo_file.h"
#include "demo/digest.h"
#include "demo/player.h"
#include "platform/headless/headless_platform.h"

namespace headless {

namespace {

constexpr int kFailed = 1;

}  // namespace

int PlayDemo(const std::string& file) {
  px::HeadlessPlatform platform;
  px::Demo demo;
  std::string reason;
  if (!px::ReadDemo(platform, file, demo, reason)) {
    std::cerr << px::NotPlayableMessage(file, reason) << "\n";
    return kFailed;
  }
  px::ProgramOptions options;
  options.runLauncherAtOnce = true;
  options.seedFromClock = false;
  options.writeApiFile = false;
  options.keepGame = false;
  auto game = std::make_unique<px::Game>(&platform);
  px::Program program(*game, options);
  px::DemoPlayer player(std::move(demo));
  game->inputFilters.push_back(&player);
  program.AddHook(&player);
  while (!program.ended() && !player.done()) program.Step();
  // Asking the player, not the program, lets a demo count as complete when both end in the same
  // pass.
  if (!player.done()) {
    std::cerr << "px719-headless: " << file << ": the program ended before the demo\n";
    return kFailed;
  }
  std::cout << "digest " << px::DigestHex(player.digest()) << "\n";
  return 0;
}

void Recording::Attach(px::Game& g, px::Program& program) {
  g.inputFilters.push_back(&recorder_);
  program.AddHook(&recorder_);
}

int Recording::Finish(px::Game& g) {
  if (recorder_.continuedGameSeen()) std::cerr << px::ContinuedGameNotRecorded(recorder_.file()) << "\n";
  recorder_.Finish(g);
  // The two tests run in this order so that a run without a game is not reported as a write error.
  if (!recorder_.finished()) {
    std::cerr << "px719-headless: " << recorder_.file() << ": no game was started, nothing recorded\n";
    return kFailed;
  }
  if (!recorder_.written()) {
    std::cerr << "px719-headless: " << recorder_.file() << ": cannot write the demo\n";
    return kFailed;
  }
  std::cout << "recorded " << recorder_.file() << ": " << recorder_.frames() << " frames, digest "
            << px::DigestHex(recorder_.digest()) << "\n";
  return 0;
}

}  // namespace headless
