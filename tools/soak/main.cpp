// px719-soak [--frames N] [--players 1|2] [--seed S] [--draw]
// Seeded random play, game after game, with every invariant checked after
// every frame. Prints what happened and a digest of the final state; exits
// 1 at the first frame that breaks an invariant, 2 on a bad command line.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "parse_number.h"
#include "soak.h"

namespace {

using px::soak::ParseNumber;

// Exit statuses, kept apart so that a script can tell a broken invariant from a mistyped command.
constexpr int kBroken = 1, kUsage = 2;

struct Command {
  long frames = 1000000;
  px::soak::Options options;
};

int Usage() {
  std::cerr << "usage: px719-soak [--frames N] [--players 1|2] [--seed S] [--draw]\n";
  return kUsage;
}

// The value is consumed inside the condition. When ParseNumber rejects it, i has already moved on,
// but a still holds the option's name, so no later branch matches and the last else returns false.
bool Parse(int argc, char** argv, Command& cmd) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long long v = 0;
    if (a == "--draw") {
      // The only option without a value, so it is tested before the check that another argument
      // follows.
      cmd.options.draw = true;
    } else if (i + 1 >= argc) {
      return false;
    } else if (a == "--frames" && ParseNumber(argv[++i], 1, 1000000000000LL, v)) {
      cmd.frames = static_cast<long>(v);
    } else if (a == "--players" && ParseNumber(argv[++i], 1, 2, v)) {
      cmd.options.players = static_cast<int>(v);
    } else if (a == "--seed" && ParseNumber(argv[++i], 0, UINT32_MAX, v)) {
      cmd.options.seed = static_cast<uint32_t>(v);
    } else {
      return false;
    }
  }
  return true;
}

void Report(const px::soak::Soak& soak, double seconds) {
  const px::soak::Events& e = soak.events();
  std::printf("frames %ld\n", soak.frame());
  std::printf("games %d (accomplished %ld, failed %ld, cut at the frame limit %ld)\n", soak.games(),
              e.accomplished, e.failed, e.cut);
  std::printf("kills warrior %ld, hugger %ld, queen %ld, egg %ld\n", e.kills[px::Warrior], e.kills[px::Hugger],
              e.kills[px::Queen], e.kills[px::Egg]);
  std::printf("eggs hatched %ld\n", e.hatches);
  std::printf("crew deaths %ld (carried off %ld, acid %ld)\n", e.crewDeaths, e.carriedOff, e.acidDeaths);
  std::printf("door passages %ld\n", e.doorPassages);
  std::printf("rescues %ld\n", e.rescues);
  std::printf("waves %ld (highest %d)\n", e.waves, e.highestWave);
  std::printf("wave queens %ld\n", e.waveQueens);
  std::printf("blackouts %ld\n", e.blackouts);
  std::printf("hives cleared %ld\n", e.hivesCleared);
  std::printf("extractions %ld\n", e.extractions);
  std::printf("seconds %.1f\n", seconds);
  // A run too short for the clock to measure prints 0 instead of dividing by zero.
  std::printf("frames/s %.0f\n", seconds > 0 ? static_cast<double>(soak.frame()) / seconds : 0.0);
  // Padded to 16 digits, so digests of two runs can be compared as plain text.
  std::printf("digest %016" PRIx64 "\n", soak.digest());
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd;
  if (!Parse(argc, argv, cmd)) return Usage();
  px::soak::Soak soak(cmd.options);
  // Started after the Soak object is built, so its construction does not count towards frames per
  // second.
  const auto start = std::chrono::steady_clock::now();
  for (long f = 1; f <= cmd.frames; ++f) {
    // Frame hands back the broken invariants as text; an empty string means the frame passed.
    const std::string errors = soak.Frame();
    if (errors.empty()) continue;
    std::fprintf(stderr, "px719-soak: frame %ld (game %d) broke an invariant:\n%s", soak.frame(), soak.games(),
                 errors.c_str());
    // Leaves before Report, so a failed run prints no statistics or digest, only the message on
    // stderr.
    return kBroken;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  Report(soak, elapsed.count());
  return 0;
}
