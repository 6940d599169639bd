// Records the next game as a demo: placed last among the input filters, it
// sees the raw input of each frame as the tracker takes it (keyboard, pads
// and any program that plays, alike) and writes the file when the game ends.
#pragma once

#include <cstdint>
#include <string>

#include "demo/demo_file.h"
#include "game.h"
#include "pass_hook.h"

namespace px {

// The line for --record when a kept game is continued instead.
std::string ContinuedGameNotRecorded(const std::string& file);

class DemoRecorder : public InputFilter, public PassHook {
 public:
  // `seed` seeds RAND at NEW GAME and is stored, so playback starts alike.
  DemoRecorder(std::string file, uint32_t seed) : file_(std::move(file)), seed_(seed) {}

  // Records the frame while a game is being recorded.
  void Filter(const Game& g, RawInput& raw) override;
  // Begins once NEW GAME is chosen in the menus; finishes when the game has
  // left its screens (main menu through ESC, the report pages or the
  // failure screen).
  void AfterPass(Game& g) override;

  // Begins the recording now, for a driver that enters the new-game setup
  // itself: the next pass is the demo's first frame.
  void Begin(Game& g);
  // Writes the file (also when the program stops in the middle of a game).
  // Does nothing unless recording.
  void Finish(Game& g);

  bool recording() const { return stage_ == Stage::Recording; }
  bool finished() const { return stage_ == Stage::Finished; }
  bool written() const { return written_; }
  // A kept game was continued while waiting for NEW GAME: a demo starts
  // from a new game, so that game was not recorded.
  bool continuedGameSeen() const { return continuedSeen_; }
  uint32_t frames() const { return encoder_.frames(); }
  uint64_t digest() const { return digest_; }   // PlayDigest at the end of the game
  const std::string& file() const { return file_; }

 private:
  enum class Stage { Waiting, Recording, Finished };

  std::string file_;
  uint32_t seed_;
  Stage stage_ = Stage::Waiting;
  DemoHeader header_;
  DemoEncoder encoder_;
  bool written_ = false;
  bool continuedSeen_ = false;
  uint64_t digest_ = 0;
};

}  // namespace px
