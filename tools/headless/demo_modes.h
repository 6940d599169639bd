// The demo modes of px719-headless:
//   --playdemo FILE  plays a demo without a window and prints "digest HEX"
//   --record FILE    records the game the script plays (seeded with --seed)
#pragma once

#include <memory>
#include <string>

#include "demo/recorder.h"
#include "game.h"
#include "shell/program.h"

namespace headless {

// Plays the demo in FILE; exit status 0, or 1 for a file that is no playable demo.
int PlayDemo(const std::string& file);

// Records the next game of a scripted run into a file.
class Recording {
 public:
  Recording(const std::string& file, uint32_t seed) : recorder_(file, seed) {}
  void Attach(px::Game& g, px::Program& program);
  // For a driver that starts the new-game setup itself: the next pass is
  // the demo's first frame.
  void Begin(px::Game& g) { recorder_.Begin(g); }
  // Writes a game still in progress and prints what was recorded; the exit
  // status, 1 when the file could not be written or no game was recorded.
  int Finish(px::Game& g);

 private:
  px::DemoRecorder recorder_;
};

}  // namespace headless
