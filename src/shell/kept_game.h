// The kept game: when the program ends with a game in progress it is kept in
// save.dat (beside opt.dat), and the next start offers it as CONTINUE GAME,
// going on from the very frame it was left. A new game or the end of the
// game removes the file; a file that cannot be continued is set aside as
// save.dat.bad.
#pragma once

#include <functional>
#include <string>

#include "game.h"

namespace px {

constexpr const char* kKeptGameFile = "save.dat";
constexpr const char* kRefusedGameFile = "save.dat.bad";

// One line about a refused or unwritable kept game (the --verbose output).
using KeptGameNote = std::function<void(const std::string&)>;

class KeptGame {
 public:
  // A disabled one (demo playback, the autopilot) neither reads nor writes save.dat.
  KeptGame(bool enabled, KeptGameNote note) : enabled_(enabled), note_(std::move(note)) {}

  // While suspended (an online game runs: the two machines' game, not this
  // one's) nothing is read from save.dat or written to it.
  void Suspend(bool suspended) { suspended_ = suspended; }

  // Once the start-up tables are in place, before the first main-loop pass:
  // loads save.dat as the game in progress. True when a game was loaded.
  bool Load(Game& g);
  // After every main-loop pass: a new game about to begin, or a game that
  // ended, takes save.dat away.
  void AfterPass(Game& g);
  // When the program ends, whichever quit path ends it: keeps the game in
  // progress, or removes the file of a game that has ended. Play may also
  // go on after it (a browser page left and come back to).
  void AtEnd(Game& g);

 private:
  void Refuse(Game& g, const std::vector<uint8_t>& bytes, const std::string& why);
  void Remove(Game& g);
  void Note(const std::string& text) const {
    if (note_) note_(text);
  }

  bool active() const { return enabled_ && !suspended_; }

  bool enabled_;
  bool suspended_ = false;
  KeptGameNote note_;
  bool onDisk_ = false;   // save.dat holds the game in progress (or the one just ended)
};

// The end screens of a game that is over: the mission-failed screen and the
// report pages.
bool GameOver(const Game& g);

}  // namespace px
