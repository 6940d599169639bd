// Seeded random keys for both players, from a generator of its own (never
// the game's). Directions are held in short bursts (so that stamina both
// drains and recovers), SHOOT tapped now and then, USE often, crew changes
// and the pause key rarely. Now and then a player's crosshair is put on the
// occupant of his room and fired, on slime and fired, or on a door and USE
// pressed; an alien attacking his crew member is fired at often. So kills
// of every kind, remains, acid, cleared walls and door passages happen too.
#pragma once

#include <cstdint>
#include <random>

#include "aliens/slime.h"
#include "game.h"
#include "input/input.h"
#include "input/keys.h"
#include "platform/headless/headless_platform.h"

namespace px::soak {

class RandomInput {
 public:
  explicit RandomInput(uint32_t seed) : rng_(seed) {}

  // Sets the keys of this frame and updates the game's input tracker.
  void Frame(Game& g, HeadlessPlatform& platform) {
    for (int p = 1; p <= 2; ++p) {
      for (int a = ActLeft; a <= ActDown; ++a) Hold(platform, g.KeyBindings[p][a], 0.01, 0.08);
      Tap(platform, g.KeyBindings[p][ActShoot], 0.004);
      Toggle(platform, g.KeyBindings[p][ActUse], 0.3);
      Tap(platform, g.KeyBindings[p][ActChange], 0.003);
      if (g.crew.ActiveCrew[p] < 1) continue;
      if (Defend(g, platform, p)) continue;
      if (Chance(0.04)) Assist(g, platform, p);
    }
    Tap(platform, kPauseKey, 0.001);
    for (int key : kSelectKeys) Tap(platform, key, 0.0005);
    UpdateInput(g);
  }

 private:
  static constexpr int kPauseKey = 80;
  static constexpr int kSelectKeys[6] = {84, 68, 66, 81, 77, 86};   // T D B Q M V
  static constexpr int kSlimeShotTop = 100, kSlimeShotBottom = 260;  // slime takes shots above y 270

  // Plain arithmetic on the generator's output, so that a seed gives the
  // same keys with every standard library.
  bool Chance(double p) { return rng_() < p * 4294967296.0; }
  int Pick(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }

  // A key goes down with chance `down` and back up with chance `up`.
  void Hold(HeadlessPlatform& platform, int key, double down, double up) {
    if (key > 0) platform.SetKey(key, platform.KeyDown(key) ? !Chance(up) : Chance(down));
  }
  void Toggle(HeadlessPlatform& platform, int key, double p) {
    if (key > 0 && Chance(p)) platform.SetKey(key, !platform.KeyDown(key));
  }
  void Tap(HeadlessPlatform& platform, int key, double p) {
    if (key > 0) platform.SetKey(key, Chance(p));
  }
  // Presses a key so that it is hit in this frame's update when it was up.
  static void Press(HeadlessPlatform& platform, int key) {
    if (key > 0) platform.SetKey(key, !platform.KeyDown(key));
  }

  void Assist(Game& g, HeadlessPlatform& platform, int p) {
    CrewMember& m = g.crew.CrewTable[g.crew.ActiveCrew[p]];
    if (m.room < 1 || m.room > 255) return;
    const Room& room = g.world.RoomTable[m.room];
    const Occupant& o = room.occupant;
    if (o.kind == Survivor && Chance(0.7)) {   // a rescue; otherwise she is shot at and flees
      AimAt(m, o.x + Pick(-20, 20), Pick(160, 290));
      Press(platform, g.KeyBindings[p][ActUse]);
      return;
    }
    if (o.kind > None) {
      AimAt(m, o.x + Pick(-40, 40), Pick(120, 290));
      Press(platform, g.KeyBindings[p][ActShoot]);
      return;
    }
    if (Chance(0.5) && AimAtSlime(m, room)) {
      Press(platform, g.KeyBindings[p][ActShoot]);
      return;
    }
    int d = Pick(1, 4);
    if (room.info.link[d] <= 0) return;
    AimAt(m, room.info.door_at[d] * kSegmentWidth + Pick(10, 146), Pick(100, 260));
    Press(platform, g.KeyBindings[p][ActUse]);
  }

  // Fires, often, at an alien that attacks the player's crew member: at the
  // body of its growing picture (the attack box). True when it fired.
  bool Defend(Game& g, HeadlessPlatform& platform, int p) {
    const int c = g.crew.ActiveCrew[p];
    CrewMember& m = g.crew.CrewTable[c];
    if (m.room < 1 || m.room > 255) return false;
    const Occupant& o = g.world.RoomTable[m.room].occupant;
    if (o.kind < Warrior || o.kind > Queen || o.mode != Attacking || o.victim != c || !Chance(0.25)) return false;
    static constexpr int kBodyTop[4] = {0, 150, 236, 100}, kBodyBottom[4] = {0, 250, 262, 250};
    AimAt(m, o.x + Pick(-12, 12), Pick(kBodyTop[o.kind], kBodyBottom[o.kind]));
    Press(platform, g.KeyBindings[p][ActShoot]);
    return true;
  }

  // Puts the crosshair on a slimed segment picked at random; false when the
  // pick is clean.
  bool AimAtSlime(CrewMember& m, const Room& room) {
    const int s = Pick(1, kSegments);
    if (room.slime[s] != 1) return false;
    AimAt(m, (s - 1) * kSegmentWidth + Pick(4, kSegmentWidth - 4), Pick(kSlimeShotTop, kSlimeShotBottom));
    return true;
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

}  // namespace px::soak
