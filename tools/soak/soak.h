// The soak: seeded random play through the real new-game setup, the play
// frame, the status panel and the mission end screens, one game after
// another, with every invariant checked after every frame and the events
// of play tallied. Shared by px719-soak and the soak test.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens/slime.h"
#include "demo/digest.h"
#include "game.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "random_input.h"
#include "render/end_screens.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"
#include "state/invariants.h"
#include "world/map.h"

namespace px::soak {

struct Options {
  int players = 1;
  uint32_t seed = 1;
  bool draw = false;             // PlayStep with the views and the HUD, else the logic alone
  int gameFrameLimit = 160000;   // a game still running after this many frames is replaced by a new one
  // Score boosts raise the attack wave every few thousand frames, with its
  // queens and blackouts; each also refills the controlled crew members'
  // ammunition, as a visit to the supply room would, so that shooting goes on.
  int boostEvery = 3000;
  int boostPoints = 2000;
  int tableCheckEvery = 1;       // frames between the scans of room flags, slime, doors and start-up tables
};

// What happened in play, seen from the state before and after each frame.
struct Events {
  long kills[Survivor] = {};   // by kind: Warrior, Hugger, Queen, Egg
  long hatches = 0;
  long crewDeaths = 0, carriedOff = 0, acidDeaths = 0;
  long doorPassages = 0;
  long rescues = 0;
  long waves = 0;
  int highestWave = 1;
  long waveQueens = 0;
  long blackouts = 0;
  long hivesCleared = 0, extractions = 0;
  long accomplished = 0, failed = 0, cut = 0;   // how games ended
};

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options), game_(std::make_unique<Game>(&platform_)), input_(InputSeed(options.seed)) {
    Game& g = *game_;
    g.rng.seed(options.seed);
    RegisterEmbeddedFiles(g);
    InitGameTables(g);
    LoadEverything(g);
    g.Settings[1] = 0;   // no music
    g.Settings[2] = 1;   // sound effects on, so the alert channels are exercised
  }

  // Runs one frame; the broken invariants after it, empty when there are none.
  std::string Frame() {
    Game& g = *game_;
    if (!InGame() || gameFrames_ >= options_.gameFrameLimit) {
      if (InGame()) ++events_.cut;
      NewGame();
    }
    ++frame_;
    ++gameFrames_;
    input_.Frame(g, platform_);
    if (frame_ % options_.boostEvery == 0) Boost();
    const Before before = Snapshot();
    Step();
    if (frame_ % 1000 == 0) platform_.TakeSoundLog();
    Tally(before);
    InvariantChecker check(g);
    check.CheckFrame(frame_ % options_.tableCheckEvery == 0);
    return check.errors();
  }

  long frame() const { return frame_; }
  int games() const { return games_; }
  const Events& events() const { return events_; }
  uint64_t digest() const { return StateDigest(*game_); }

 private:
  // The input's own generator, seeded apart from the game's.
  static uint32_t InputSeed(uint32_t seed) { return seed * 2654435761u + 0x5eed; }

  bool InGame() const {
    const int s = game_->shell.screenState;
    return s == Play || s == MissionMessage || s == MissionFailed;
  }

  void NewGame() {
    Game& g = *game_;
    g.shell.playerCount = options_.players;
    g.shell.screenState = NewGameSetup;
    NewGameSetupStep(g);
    ++games_;
    gameFrames_ = 0;
  }

  // One main-loop pass of the current screen, as the program runs it.
  void Step() {
    Game& g = *game_;
    switch (g.shell.screenState) {
      case Play:
        if (options_.draw) PlayStep(g);
        else if (g.panel.panelOpen) StatusPanelStep(g);
        else PlayLogic(g);
        break;
      case MissionMessage: MissionMessageStep(g); break;
      case MissionFailed: MissionFailedStep(g); break;
      default: break;
    }
    g.gfx.Present();
    g.gfx.Clear();
  }

  void Boost() {
    Game& g = *game_;
    g.crew.PlayerStats[1][5] += options_.boostPoints;
    for (int p = 1; p <= options_.players; ++p) {
      const int c = g.crew.ActiveCrew[p];
      if (c >= 1 && c <= kCrewCount) g.crew.CrewTable[c].ammo = MaxAmmo;
    }
  }

  struct Before {
    bool simulated = false;   // the play logic runs in this frame
    std::array<Occupant, kLastRoom + 1> occupants;
    std::array<CrewMember, kCrewCount + 1> crew;
    int wave = 0, hive = 0, extraction = 0, blackoutCount = 0;
  };

  Before Snapshot() const {
    const Game& g = *game_;
    Before b;
    b.simulated = g.shell.screenState == Play && g.panel.panelOpen == 0;
    for (int r = kFirstRoom; r <= kLastRoom; ++r) b.occupants[r] = g.world.RoomTable[r].occupant;
    for (int c = 1; c <= kCrewCount; ++c) b.crew[c] = g.crew.CrewTable[c];
    b.wave = g.crew.PlayerStats[1][4];
    b.hive = g.crew.MissionFlags[1];
    b.extraction = g.crew.MissionFlags[2];
    b.blackoutCount = g.aliens.blackoutCount;
    return b;
  }

  void Tally(const Before& b) {
    const Game& g = *game_;
    if (b.simulated) {
      TallyRemains();
      TallyRooms(b);
      TallyCrew(b);
    }
    events_.waves += g.crew.PlayerStats[1][4] - b.wave;
    if (g.crew.PlayerStats[1][4] > events_.highestWave) events_.highestWave = g.crew.PlayerStats[1][4];
    const AlienState& a = g.aliens;
    if (a.blackoutCount != b.blackoutCount && a.blackoutCount == a.blackoutDelay) ++events_.blackouts;
    if (b.hive == 0 && g.crew.MissionFlags[1] == 1) ++events_.hivesCleared;
    if (b.extraction == 0 && g.crew.MissionFlags[2] == 1) ++events_.extractions;
    if (!InGame()) TallyEnd();
  }

  // Remains made in this frame have aged once: age 1. Hatched shells are
  // egg corpses too and are taken off again by TallyRooms.
  void TallyRemains() {
    const EffectState& e = game_->effects;
    for (const t_cor& c : e.CorpseList)
      if (c.age == 1 && c.kind >= Warrior && c.kind <= Egg) ++events_.kills[c.kind];
    for (const t_death& d : e.DeathList)
      if (d.age == 1 && d.kind >= Warrior && d.kind <= Queen) ++events_.kills[d.kind];
    for (const t_score& s : e.ScoreList)
      if (s.age == 1) ++events_.rescues;
  }

  void TallyRooms(const Before& b) {
    for (int r = kFirstRoom; r <= kLastRoom; ++r) {
      const int was = b.occupants[r].kind, now = game_->world.RoomTable[r].occupant.kind;
      if (was == Egg && now == Hugger) {
        ++events_.hatches;
        --events_.kills[Egg];
      }
      // The spawn roll makes queens only in the hive; elsewhere they come with a wave.
      if (r != kHiveRoom && was != Queen && now == Queen) ++events_.waveQueens;
    }
  }

  // A crew member dies in an attack that ends in this frame (an attacking
  // alien at meter 69), or by passing a door with acid on it.
  void TallyCrew(const Before& b) {
    for (int c = 1; c <= kCrewCount; ++c) {
      const CrewMember& was = b.crew[c];
      const CrewMember& now = game_->crew.CrewTable[c];
      if (was.dead == 0 && now.dead == 1) {
        ++events_.crewDeaths;
        ++(CarriedOff(b, now.death_room) ? events_.carriedOff : events_.acidDeaths);
      } else if (now.dead == 0 && now.room != was.room) {
        ++events_.doorPassages;
      }
    }
  }

  static bool CarriedOff(const Before& b, int room) {
    if (room < kFirstRoom || room > kLastRoom) return false;
    const Occupant& o = b.occupants[room];
    return o.kind >= Warrior && o.kind <= Queen && o.mode == Attacking && o.meter == 69;
  }

  void TallyEnd() {
    const Game& g = *game_;
    if (g.panel.allDead == 1) ++events_.failed;
    else if (g.crew.MissionFlags[3] == 2) ++events_.accomplished;
  }

  Options options_;
  HeadlessPlatform platform_;
  std::unique_ptr<Game> game_;
  RandomInput input_;
  Events events_;
  long frame_ = 0;
  long gameFrames_ = 0;
  int games_ = 0;
};

}  // namespace px::soak
