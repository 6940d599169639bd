// px719-headless --seed N --autopilot PLAYERS [--frames MAX] [--record FILE]
// Starts a new game for one or two players and lets the autopilot play it
// through the real program, with the soak's invariants checked after every
// frame. Prints "autopilot: accomplished|failed|timeout frames=N score=S";
// status 0 for all three, 1 for a broken invariant, 2 for a bad command line.
#include "autopilot_run.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "state/invariants.h"
#include "../soak/parse_number.h"
#include "autopilot/autopilot.h"
#include "demo_modes.h"
#include "platform/headless/headless_platform.h"
#include "shell/program.h"

namespace px {

namespace {

using soak::ParseNumber;

constexpr int kBroken = 1, kUsage = 2;
constexpr long kDefaultFrames = 108000;   // 30 minutes of play
constexpr int kBootPasses = 10;           // passes allowed to reach the main menu

struct Command {
  uint32_t seed = 1;
  int players = 0;
  long frames = kDefaultFrames;
  std::string recordFile;
};

bool Parse(int argc, char** argv, Command& cmd) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long long v = 0;
    if (i + 1 >= argc) return false;
    if (a == "--seed" && ParseNumber(argv[++i], 0, UINT32_MAX, v)) cmd.seed = static_cast<uint32_t>(v);
    else if (a == "--autopilot" && ParseNumber(argv[++i], 1, 2, v)) cmd.players = static_cast<int>(v);
    else if (a == "--frames" && ParseNumber(argv[++i], 1, 1000000000LL, v)) cmd.frames = static_cast<long>(v);
    else if (a == "--record") cmd.recordFile = argv[++i];
    else return false;
  }
  return cmd.players != 0;
}

int Usage() {
  std::cerr << "usage: px719-headless [--seed N] --autopilot 1|2 [--frames MAX] [--record FILE]\n";
  return kUsage;
}

bool InGame(const Game& g) {
  const int s = g.shell.screenState;
  return s == Play || s == MissionMessage || s == MissionFailed || s == NewGameSetup;
}

const char* Outcome(const Game& g) {
  if (g.crew.MissionFlags[3] == 2) return "accomplished";
  if (g.panel.allDead == 1) return "failed";
  return "timeout";
}

}  // namespace

bool WantsAutopilot(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--autopilot") return true;
  return false;
}

int RunAutopilot(int argc, char** argv) {
  Command cmd;
  if (!Parse(argc, argv, cmd)) return Usage();
  ProgramOptions options;
  options.seedFromClock = false;
  options.seed = cmd.seed;
  options.runLauncherAtOnce = true;
  options.keepGame = false;   // the autopilot's game is not the player's
  HeadlessPlatform platform;
  auto game = std::make_unique<Game>(&platform);
  Game& g = *game;
  Program program(g, options);
  program.RunToMainLoop();
  for (int i = 0; i < kBootPasses && !program.ended() && g.shell.screenState != MainMenu; ++i) program.Step();
  if (program.ended() || g.shell.screenState != MainMenu) {
    std::cerr << "px719-headless: the program did not reach the main menu\n";
    return kBroken;
  }
  // NEW GAME with the player count, as the new-game menu starts it.
  g.shell.playerCount = cmd.players;
  g.shell.pendingState = NewGameSetup;
  Autopilot pilot(cmd.players);
  g.inputFilters.push_back(&pilot);
  std::unique_ptr<headless::Recording> recording;
  if (!cmd.recordFile.empty()) {
    recording = std::make_unique<headless::Recording>(cmd.recordFile, cmd.seed);
    recording->Attach(g, program);
    recording->Begin(g);
  }
  long frames = 0;
  bool started = false;
  while (frames < cmd.frames && !program.ended()) {
    program.Step();
    if (!InGame(g) && started) break;
    started = started || InGame(g);
    ++frames;
    InvariantChecker check(g);
    check.CheckFrame(true);
    if (!check.ok()) {
      std::cerr << "px719-headless: frame " << frames << " broke an invariant:\n" << check.errors();
      return kBroken;
    }
  }
  const int score = g.crew.PlayerStats[1][5] + g.crew.PlayerStats[2][5];
  const int recordStatus = recording ? recording->Finish(g) : 0;
  std::cout << "autopilot: " << Outcome(g) << " frames=" << frames << " score=" << score << "\n";
  return recordStatus;
}

}  // namespace px
