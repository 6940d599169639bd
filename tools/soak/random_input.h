// Seeded random keys for both players, from a generator of its own (never
// the game's). Directions are held in short bursts, and not at all while
// the crew member is low on stamina (so that it both drains and recovers),
// SHOOT tapped now and then, USE often, crew changes and the pause key
// rarely. Now and then a player's crosshair is put on the occupant of his
// room and fired, on slime and fired, or on a door and USE pressed; an
// alien attacking his crew member is fired at often. So kills of every
// kind, remains, acid, cleared walls and door passages happen too. Most
// door choices lead towards the mission's goal of the moment (the hive,
// then the entry room), clearing the way through slimed or jammed doors.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "aliens/occupants.h"
#include "game.h"
#include "input/input.h"
#include "input/keys.h"
#include "platform/headless/headless_platform.h"
#include "world/map.h"

namespace px::soak {

class RandomInput {
 public:
  explicit RandomInput(uint32_t seed) : rng_(seed) {}

  // Sets the keys of this frame and updates the game's input tracker.
  void Frame(Game& g, HeadlessPlatform& platform) {
    for (int p = 1; p <= 2; ++p) {
      const bool rested = Stamina(g, p) >= kRestedStamina;
      for (int a = ActLeft; a <= ActDown; ++a) Hold(platform, g.KeyBindings[p][a], rested ? 0.01 : 0.0, 0.08);
      Tap(platform, g.KeyBindings[p][ActShoot], 0.002);
      Toggle(platform, g.KeyBindings[p][ActUse], 0.3);
      Tap(platform, g.KeyBindings[p][ActChange], 0.0002);
      if (g.crew.ActiveCrew[p] < 1) continue;
      if (Defend(g, platform, p)) continue;
      if (Chance(0.04)) Assist(g, platform, p);
      else if (Goal(g) != 0 && Chance(0.05)) Approach(g, platform, p, Goal(g));
    }
    Tap(platform, kPauseKey, 0.001);
    for (int key : kSelectKeys) Tap(platform, key, 0.00003);
    UpdateInput(g);
  }

 private:
  static constexpr int kPauseKey = 80;
  static constexpr int kRestedStamina = 1200;   // below it the player keeps still and recovers
  static constexpr int kSelectKeys[6] = {84, 68, 66, 81, 77, 86};   // T D B Q M V
  static constexpr int kSlimeShotTop = 100, kSlimeShotBottom = 260;

  // Plain arithmetic on the generator's output, so that a seed gives the
  // same keys with every standard library.
  bool Chance(double p) { return rng_() < p * 4294967296.0; }
  int Pick(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }

  static int Stamina(const Game& g, int p) {
    const int c = g.crew.ActiveCrew[p];
    return c >= 1 && c <= kCrewCount ? g.crew.CrewTable[c].stamina : 0;
  }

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
  // Presses a key so that this frame's update reports a hit; a key still
  // down since the last hit is let go instead (a hit needs it seen up).
  static void Press(Game& g, HeadlessPlatform& platform, int key) {
    constexpr int kArmed = 2;
    if (key > 0 && key <= kKeyCount) platform.SetKey(key, g.input.KeyState[key][kArmed] == 1);
  }

  void Assist(Game& g, HeadlessPlatform& platform, int p) {
    CrewMember& m = g.crew.CrewTable[g.crew.ActiveCrew[p]];
    if (m.room < 1 || m.room > 255) return;
    const Room& room = g.world.RoomTable[m.room];
    const Occupant& o = room.occupant;
    if (o.kind == Survivor && Chance(0.7)) {   // a rescue; otherwise she is shot at and flees
      AimAt(m, o.x + Pick(-20, 20), Pick(160, 290));
      Press(g, platform, g.KeyBindings[p][ActUse]);
      return;
    }
    if (o.kind > None) {
      const bool killable = o.kind == Warrior || o.kind == Hugger || o.kind == Egg;
      if (killable && Chance(0.5)) AimAtKillBox(m, o);
      else AimAt(m, o.x + Pick(-40, 40), Pick(120, 290));   // a miss in a lit room provokes an attack
      Press(g, platform, g.KeyBindings[p][ActShoot]);
      return;
    }
    if (Chance(0.5) && AimAtSlime(m, room, Pick(1, kSegments))) {
      Press(g, platform, g.KeyBindings[p][ActShoot]);
      return;
    }
    int d = Pick(1, 4);
    if (room.info.link[d] <= 0) return;
    AimAt(m, room.info.door_at[d] * kSegmentWidth + Pick(10, 146), Pick(100, 260));
    Press(g, platform, g.KeyBindings[p][ActUse]);
  }

  // The room the mission needs next: the hive until its slime is gone, then
  // the entry room; 0 while neither.
  static int Goal(const Game& g) {
    if (g.crew.MissionFlags[1] == 0) return kHiveRoom;
    if (g.crew.MissionFlags[1] == 2) return kEntryRoom;
    return 0;
  }

  // One step towards the goal: in the hive, a shot at its slime; in the
  // entry room, the crosshair below the doors; elsewhere, the way through
  // the door that leads closer.
  void Approach(Game& g, HeadlessPlatform& platform, int p, int goal) {
    CrewMember& m = g.crew.CrewTable[g.crew.ActiveCrew[p]];
    if (m.room < kFirstRoom || m.room > kLastRoom) return;
    const Room& room = g.world.RoomTable[m.room];
    if (m.room == goal) {
      if (goal == kHiveRoom && AimAtSlime(m, room, 1)) Press(g, platform, g.KeyBindings[p][ActShoot]);
      else m.aim_y = 300;
      return;
    }
    const std::array<int, kRoomIds> far = DoorsAway(g, goal);
    for (int d = 1; d <= 4; ++d) {
      const int next = room.info.link[d];
      if (next >= kFirstRoom && next <= kLastRoom && far[next] < far[m.room]) {
        ThroughDoor(g, platform, p, d);
        return;
      }
    }
  }

  // Doors to pass from every room to `goal` (breadth first over the links).
  static std::array<int, kRoomIds> DoorsAway(const Game& g, int goal) {
    std::array<int, kRoomIds> far;
    far.fill(kRoomIds);
    std::array<int, kRoomIds> queue{};
    int head = 0, tail = 0;
    far[goal] = 0;
    queue[tail++] = goal;
    while (head < tail) {
      const int r = queue[head++];
      for (int d = 1; d <= 4; ++d) {
        const int next = g.world.RoomTable[r].info.link[d];
        if (next < kFirstRoom || next > kLastRoom || far[next] <= far[r] + 1) continue;
        far[next] = far[r] + 1;
        queue[tail++] = next;
      }
    }
    return far;
  }

  // Clears the slime off door d, breaks it open when its panel is gone, or
  // works it with USE.
  void ThroughDoor(Game& g, HeadlessPlatform& platform, int p, int d) {
    CrewMember& m = g.crew.CrewTable[g.crew.ActiveCrew[p]];
    const Room& room = g.world.RoomTable[m.room];
    const int o = room.info.door_at[d];
    const int lastBlocking = std::min(room.info.door_broken[d] ? o + 3 : o + 4, kSegments);
    for (int s = std::max(o + 1, 1); s <= lastBlocking; ++s) {
      if (room.slime[s] != 1) continue;
      AimAtSegment(m, s);
      Press(g, platform, g.KeyBindings[p][ActShoot]);
      return;
    }
    AimAt(m, o * kSegmentWidth + Pick(10, 146), Pick(100, 260));
    const bool jammed = room.info.panel_broken[d] == 1 && room.info.door_broken[d] == 0;
    Press(g, platform, g.KeyBindings[p][jammed ? ActShoot : ActUse]);
  }

  // The middle of the box a shot kills a roaming warrior, hugger or egg in.
  void AimAtKillBox(CrewMember& m, const Occupant& o) {
    static constexpr int kLeft[2][5] = {{0, 29, 44, 0, 0}, {0, -31, -46, 0, 0}};   // by facing, kind
    static constexpr int kMiddleY[5] = {0, 145, 281, 0, 258};
    const int facing = o.facing == 2 ? 1 : 0;
    AimAt(m, o.x + kLeft[facing][o.kind] + Pick(-8, 8), kMiddleY[o.kind] + Pick(-8, 8));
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
    Press(g, platform, g.KeyBindings[p][ActShoot]);
    return true;
  }

  // Puts the crosshair on the first slimed segment from `from` on round the
  // ring; false when the room is clean.
  bool AimAtSlime(CrewMember& m, const Room& room, int from) {
    for (int i = 0; i < kSegments; ++i) {
      const int s = (from - 1 + i) % kSegments + 1;
      if (room.slime[s] != 1) continue;
      AimAtSegment(m, s);
      return true;
    }
    return false;
  }

  // Slime takes a shot above y 270.
  void AimAtSegment(CrewMember& m, int s) {
    AimAt(m, (s - 1) * kSegmentWidth + Pick(4, kSegmentWidth - 4), Pick(kSlimeShotTop, kSlimeShotBottom));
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
