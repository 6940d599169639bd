// A long seeded run of random play in one- and two-player games on the
// shipped map, checking after every frame that every table stays within the
// values the game can reach. Runs the play logic and the status panel, not
// the drawing (too slow under the sanitizers for this many frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "aliens/occupants.h"
#include "crew/play.h"
#include "crew/status_panel.h"
#include "game.h"
#include "input/input.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/program.h"

namespace px {
namespace {

constexpr int kSoakFrames = 200000;
constexpr int kBoostEvery = 3000;      // frames between score boosts
constexpr int kSlimeCheckEvery = 8;
constexpr int kPauseKey = 80;
constexpr int kSelectKeys[] = {84, 68, 66, 81, 77, 86};   // T D B Q M V

// Collects the broken invariants of one frame.
class Checker {
 public:
  explicit Checker(const Game& g) : g_(g) {}

  std::string Errors() const { return out_.str(); }

  // `at` names the room or crew member (0 = none); messages are built only
  // for a broken invariant, so a clean frame costs no allocation.
  void Expect(bool ok, const char* what, int at = 0) {
    if (!ok) out_ << what << " (at " << at << ")\n";
  }
  void Range(int v, int lo, int hi, const char* what, int at = 0) {
    if (v < lo || v > hi) out_ << what << " = " << v << " (at " << at << ")\n";
  }

  // The slime walls (64 segments a room) are summed only when `withSlime`:
  // at -O0 under the sanitizers that sum costs more than the frame itself.
  void CheckRooms(bool withSlime) {
    int survivors = 0;
    for (int r = 0; r < kRoomIds; ++r) {
      const Room& room = g_.world.RoomTable[r];
      const Occupant& o = room.occupant;
      const int at = r;
      if (r < 1 || r > 255) {
        Expect(o.kind == None, "no room, but an occupant", at);
        continue;
      }
      Range(o.kind, None, Survivor, "occupant kind", at);
      if (o.kind == Survivor) ++survivors;
      if (r == 248) Expect(o.kind == None || o.kind == Queen, "the hive holds something but a queen", at);
      if (r == 1) Expect(o.kind == None || o.kind == Queen, "the entry room holds something but a queen", at);
      if (r <= 3) Expect(o.kind != Warrior && o.kind != Egg && o.kind != Hugger, "never spawns", at);
      Range(o.respawn_delay, 0, kRespawnDelay, "respawn_delay", at);
      if (o.kind > None) CheckOccupant(o, at);
      if (withSlime) CheckSlime(room, at);
    }
    Expect(survivors <= 1, "more than one survivor", survivors);
    if (g_.aliens.survivorPending == 1) Expect(survivors == 0, "a survivor while one is pending");
  }

  void CheckOccupant(const Occupant& o, int at) {
    Range(o.x, 0, kRingLength, "x", at);
    Range(o.facing, 1, 2, "facing", at);
    Range(o.victim, 0, kCrewCount, "victim", at);
    Expect(o.shot_by == 0, "shot_by left over", at);
    switch (o.kind) {
      case Warrior:
      case Hugger:
      case Queen:
        Range(o.mode, Roaming, Attacking, "mode", at);
        if (o.mode == Roaming) {
          Range(o.meter, 0, 659, "roaming meter", at);
          Expect(o.victim == 0, "roaming with a victim", at);
        } else {
          Range(o.meter, 0, 69, "attacking meter", at);
          Range(o.victim, 1, kCrewCount, "attacking victim", at);
        }
        if (o.kind == Queen) Range(o.hit_points, 1, kQueenHitPoints, "queen hit_points", at);
        break;
      case Egg:
        Expect(o.mode == Roaming && o.meter == 0, "egg moved", at);
        Range(o.age, 0, 1199, "egg age", at);
        break;
      case Survivor:
        Expect(o.mode == Roaming, "survivor mode", at);
        Expect(o.meter == 0 || o.meter == kSurvivorMeter, "survivor meter", at);
        Range(o.age, 0, kSurvivorLeaveAge - 1, "survivor age", at);
        break;
    }
  }

  void CheckSlime(const Room& room, int at) {
    int n = 0, bits = 0;
    for (int s = 1; s <= kSegments; ++s) {
      n += room.slime[s];
      bits |= room.slime[s];
    }
    Expect((bits & ~1) == 0, "slime other than 0 and 1", at);
    Range(room.slime_count_valid, 0, 1, "slime_count_valid", at);
    if (room.slime_count_valid) Expect(room.slime_count == n, "stale slime_count", at);
    Range(room.info.slime_tick, 0, 59, "slime_tick", at);
    Range(room.info.dark, 0, 1, "dark", at);
    if (room.info.always_dark) Expect(room.info.dark == 1, "always dark but lit", at);
  }

  void CheckCrew(int playerCount) {
    const CrewState& c = g_.crew;
    for (int m = 1; m <= kCrewCount; ++m) {
      const CrewMember& cm = c.CrewTable[m];
      const int at = m;
      Expect((cm.room >= 1 && cm.room <= 255) || cm.room == kDeadRoom, "crew room out of range", at);
      // The upkeep moves the dead to room 275, except in the frame the last one dies.
      if (!g_.panel.allDead) Expect((cm.dead == 1) == (cm.room == kDeadRoom), "dead/room mismatch", at);
      Range(cm.stamina, 0, MaxStamina, "stamina", at);
      Range(cm.ammo, 0, MaxAmmo, "ammo", at);
      Range(cm.flash, 0, 10, "flash", at);
      Range(cm.aim_x, 148, 876, "aim_x", at);
      Range(cm.aim_y, 93, 316, "aim_y", at);
      Range(cm.view_x, -390, 2938, "view_x", at);
      Range(cm.death_room, 0, 255, "death_room", at);
    }
    Range(c.ActiveCrew[1], 1, kCrewCount, "ActiveCrew[1]");
    if (playerCount == 2) {
      Range(c.ActiveCrew[2], 1, kCrewCount, "ActiveCrew[2]");
      Expect(c.ActiveCrew[1] != c.ActiveCrew[2], "both players control one crew member");
    } else {
      Expect(c.ActiveCrew[2] == 0, "player 2 controls someone in a one-player game");
    }
    Range(c.PlayerStats[1][4], 1, 50, "wave");
    Range(c.PlayerStats[2][4], 0, 49, "player 2 wave");
    for (int p = 1; p <= 2; ++p)
      for (int f = 1; f <= 5; ++f) Expect(c.PlayerStats[p][f] >= 0, "negative PlayerStats");
    if (playerCount == 1) Expect(c.PlayerStats[2][5] == 0, "player 2 scored in a one-player game");
  }

  void CheckAlienState() {
    const AlienState& a = g_.aliens;
    Range(a.survivorPending, 0, 1, "survivorPending");
    Range(a.survivorWait, 0, kSurvivorReturnWait, "survivorWait");
    Range(a.meterToggle, 0, 1, "meterToggle");
    Range(a.meterStep, 0, 2, "meterStep");
    Range(a.alertLevel, 0, 5, "alertLevel");
    Range(a.waveQueenTrigger, 0, 1, "waveQueenTrigger");
    Range(a.waveQueenDelay, 0, 140, "waveQueenDelay");
    Range(a.waveQueenDue, 0, 1, "waveQueenDue");
    Range(a.blackoutDelay, 0, 1500, "blackoutDelay");
    Range(a.blackoutCount, 0, a.blackoutDelay, "blackoutCount");
    Range(a.candidateCount, 0, 300, "candidateCount");
  }

  void CheckEffects() {
    const EffectState& e = g_.effects;
    for (const t_exp& o : e.ExplosionList) {
      Range(o.room, 1, 255, "blast room");
      Range(o.x, 0, kRingLength - 1, "blast x");
      Range(o.life, 1, 9, "blast life");
      Range(o.angle, 1, 359, "blast angle");
    }
    for (const t_death& o : e.DeathList) {
      Range(o.room, 1, 255, "death room");
      Range(o.x, 0, kRingLength, "death x");
      Range(o.age, 1, 19, "death age");
      Range(o.kind, Warrior, Queen, "death kind");
      Expect(o.drop >= 0 && o.drop <= 133, "death drop");
      Expect(o.scale >= 0.75f && o.scale <= 2.85f, "death scale");
    }
    for (const t_cor& o : e.CorpseList) {
      Range(o.room, 1, 255, "corpse room");
      Range(o.x, 0, kRingLength, "corpse x");
      Range(o.age, 1, 399, "corpse age");
      Range(o.kind, Warrior, Egg, "corpse kind");
      Range(o.facing, 1, 2, "corpse facing");
    }
    for (const t_acid& o : e.AcidList) {
      Range(o.room, 1, 255, "acid room");
      Range(o.x, 0, kRingLength, "acid x");
      Range(o.age, 1, 2999, "acid age");
      Range(o.wall, 1, 4, "acid wall");
      Range(o.pulse, 0, 10, "acid pulse");
      Range(o.pulse_down, 0, 1, "acid pulse_down");
    }
    for (const t_score& o : e.ScoreList) {
      Range(o.room, 1, 255, "score room");
      Range(o.age, 1, 59, "score age");
    }
    // Lifetimes bound the lists: at most a few objects per frame of their life.
    Expect(e.ExplosionList.size() <= 2 * 9, "too many blasts");
    Expect(e.CorpseList.size() <= 2 * 399 + 255, "too many corpses");
    Expect(e.AcidList.size() <= 4 * e.CorpseList.size() + 4 * 2999, "too many acids");
  }

 private:
  const Game& g_;
  std::ostringstream out_;
};

// Random keys for both players: directions held for a while, SHOOT tapped
// now and then (ammunition is refilled only in room 28), USE often, crew
// changes and the pause key rarely. Now and then a player's crosshair is
// put on the occupant of his room and fired, or on a door and USE pressed,
// so that kills, remains, acid and door passages happen as well.
class RandomInput {
 public:
  explicit RandomInput(uint32_t seed) : rng_(seed) {}

  void Frame(Game& g, HeadlessPlatform& platform) {
    for (int p = 1; p <= 2; ++p) {
      for (int a = 1; a <= 4; ++a) Toggle(platform, g.KeyBindings[p][a], 0.05);
      Tap(platform, g.KeyBindings[p][5], 0.01);
      Toggle(platform, g.KeyBindings[p][6], 0.3);
      Tap(platform, g.KeyBindings[p][7], 0.003);
      if (g.crew.ActiveCrew[p] >= 1 && Chance(0.03)) Assist(g, platform, p);
    }
    Tap(platform, kPauseKey, 0.001);
    for (int key : kSelectKeys) Tap(platform, key, 0.0005);
    UpdateInput(g);
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  void Toggle(HeadlessPlatform& platform, int key, double p) {
    if (key > 0 && Chance(p)) platform.SetKey(key, !platform.KeyDown(key));
  }
  void Tap(HeadlessPlatform& platform, int key, double p) {
    if (key > 0) platform.SetKey(key, Chance(p));
  }
  // Presses a key so that it is hit in this frame's update when it was up.
  void Press(HeadlessPlatform& platform, int key) {
    if (key > 0) platform.SetKey(key, !platform.KeyDown(key));
  }

  void Assist(Game& g, HeadlessPlatform& platform, int p) {
    CrewMember& m = g.crew.CrewTable[g.crew.ActiveCrew[p]];
    if (m.room < 1 || m.room > 255) return;
    const Room& room = g.world.RoomTable[m.room];
    const Occupant& o = room.occupant;
    if (o.kind == Survivor && Chance(0.7)) {   // a rescue; otherwise she is shot at and flees
      AimAt(m, o.x + Pick(-20, 20), Pick(160, 290));
      Press(platform, g.KeyBindings[p][6]);
      return;
    }
    if (o.kind > None) {
      AimAt(m, o.x + Pick(-40, 40), Pick(120, 290));
      Press(platform, g.KeyBindings[p][5]);
      return;
    }
    int d = Pick(1, 4);
    if (room.info.link[d] <= 0) return;
    AimAt(m, room.info.door_at[d] * kSegmentWidth + Pick(10, 146), Pick(100, 260));
    Press(platform, g.KeyBindings[p][6]);
  }

  // Turns the view so that the crosshair, in the middle of the view, lies on
  // ring position x.
  static void AimAt(CrewMember& m, int x, int y) {
    m.aim_x = 512;
    m.aim_y = y;
    m.view_x = x - (512 - 122);
    while (m.view_x < -390) m.view_x += kRingLength;
    while (m.view_x > 2938) m.view_x -= kRingLength;
  }

  std::mt19937 rng_;
};

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomPlayKeepsEveryTableInRange) {
  const int playerCount = GetParam();
  HeadlessPlatform platform;
  Game g(&platform);
  g.rng.seed(1000 + playerCount);
  RegisterEmbeddedFiles(g);
  InitGameTables(g);
  LoadEverything(g);
  g.Settings[1] = 0;   // no music
  g.Settings[2] = 1;   // sound effects on, so the alert channels are exercised
  RandomInput input(77 + playerCount);

  int games = 0, maxWave = 1;
  long remains = 0;   // corpse and death frames seen: kills did happen
  for (int frame = 1; frame <= kSoakFrames; ++frame) {
    if (g.shell.screenState != Play) {
      g.shell.playerCount = playerCount;
      NewGameSetupStep(g);
      ++games;
    }
    input.Frame(g, platform);
    // Score boosts drive the game through all fifty waves, their queens and blackouts.
    if (frame % kBoostEvery == 0) g.crew.PlayerStats[1][5] += 2000;
    if (g.panel.panelOpen) StatusPanelStep(g);
    else PlayLogic(g);
    platform.Present();
    if (frame % 1000 == 0) platform.TakeSoundLog();

    Checker check(g);
    check.CheckRooms(frame % kSlimeCheckEvery == 0);
    check.CheckCrew(playerCount);
    check.CheckAlienState();
    check.CheckEffects();
    std::string errors = check.Errors();
    ASSERT_TRUE(errors.empty()) << "frame " << frame << " of game " << games << ":\n" << errors;
    maxWave = std::max(maxWave, g.crew.PlayerStats[1][4]);
    remains += static_cast<long>(g.effects.CorpseList.size() + g.effects.DeathList.size());
  }
  EXPECT_GE(games, 1);
  EXPECT_GE(maxWave, 5);
  EXPECT_GT(remains, 0);
}

INSTANTIATE_TEST_SUITE_P(Players, Soak, ::testing::Values(1, 2));

}  // namespace
}  // namespace px
