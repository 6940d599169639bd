#include "autopilot/pilot.h"

#include <algorithm>
#include <cstdlib>

#include "autopilot/aiming.h"
#include "autopilot/route.h"
#include "aliens/occupants.h"
#include "crew/crew.h"
#include "crew/shooting.h"
#include "world/doors.h"
#include "world/map.h"

namespace px {

using autopilot::Box;
using autopilot::Crosshair;

namespace {

constexpr int kReserveAmmo = 3;        // kept for the fights on the way
constexpr int kHiveLeaveAmmo = 8;      // the hive is left for the supply room with this little
constexpr int kAnyAmmo = 1 << 20;      // plans a route whatever its doors need
constexpr int kQueenSpareAmmo = 1;     // beyond her hit points, for a miss
constexpr int kRestBelow = 2000;       // a door and the full turning speed
constexpr int kRestUntil = 7500;
// Rooms that seldom breed a warrior are the places to rest in when the
// stamina is already half gone.
constexpr int kQuietSpawnWeight = 30;
constexpr int kRestInQuietBelow = 4500;
constexpr int kHiveEntryStamina = 7000; // the hive is entered rested: no rest in it
constexpr int kLateMeter = 450;        // a roaming alien this close to attacking is fought
constexpr int kSlimeAimY = 110;        // above the panel zone and the eggs and huggers
constexpr int kDoorAimY = 200;
constexpr int kAcidReach = 48;         // a warrior corpse this near a door bleeds into it
constexpr int kWarriorStep = 3;        // a roaming alien's move per frame

bool IsAlien(int kind) { return kind == Warrior || kind == Hugger || kind == Queen; }

Box MakeBox(int left, int top, int w, int h) { return autopilot::Reachable(Box{left, top, w, h, false}); }

// The part of a shot's hit box the crosshair can reach.
Box Aim(const HitBox& b) { return b.empty ? Box{} : MakeBox(b.left, b.top, b.w, b.h); }

Box Within(const Box& inner, const HitBox& outer) {
  if (outer.empty || inner.empty) return Box{};
  const int left = std::max(inner.left, outer.left), top = std::max(inner.top, outer.top);
  const int right = std::min(inner.left + inner.w, outer.left + outer.w);
  const int bottom = std::min(inner.top + inner.h, outer.top + outer.h);
  if (left > right || top > bottom) return Box{};
  return MakeBox(left, top, right - left, bottom - top);
}

// A part of the reach box outside the kill box: the alien attacks the
// shooter and can then be shot in its attack box, leaving no corpse.
Box ProvokeBox(const Occupant& o) {
  const bool right = o.facing != 2;
  const Box aim = o.kind == Queen ? Box{o.x - 60, 120, 120, 150, false}
                                  : Box{o.x + (right ? 10 : -40), 240, 30, 50, false};   // warrior, below the head
  return Within(aim, ReachBox(o));
}

Box SegmentBox(int s) { return MakeBox((s - 1) * kSegmentWidth + 6, kSlimeAimY - 10, kSegmentWidth - 12, 20); }

Box DoorBox(const Game& g, int room, int d) {
  const int x = g.world.RoomTable[room].info.door_at[d] * kSegmentWidth;
  return MakeBox(x + 6, kDoorAimY - 40, kDoorWidth - 12, 60);
}

// A warrior killed here would bleed acid into a door of the room.
bool CorpseNearDoor(const Game& g, int room, const Occupant& o) {
  const RoomInfo& info = g.world.RoomTable[room].info;
  for (int d = 1; d <= 4; ++d) {
    if (info.link[d] <= 0) continue;
    const int x = info.door_at[d] * kSegmentWidth;
    if (o.x + kAcidReach + 2 * kWarriorStep > x && o.x - kAcidReach - 2 * kWarriorStep < x + kDoorWidth) return true;
  }
  return false;
}

int HiveSlime(const Game& g) {
  int n = 0;
  for (int s = 1; s <= kSegments; ++s) n += g.world.RoomTable[kHiveRoom].slime[s];
  return n;
}

int NearestSlime(const Game& g, int room, int from, int to, int x) {
  const Room& rm = g.world.RoomTable[room];
  int best = 0, bestDist = 1 << 30;
  for (int s = from; s <= to; ++s) {
    if (rm.slime[s] == 0) continue;
    const int dist = std::abs(autopilot::RingDelta(x, (s - 1) * kSegmentWidth + kSegmentWidth / 2));
    if (dist < bestDist) best = s, bestDist = dist;
  }
  return best;
}

// Steers at the box's centre and acts when this frame's crosshair is on it.
struct Aimer {
  Crosshair at;
  int speed;

  PilotKeys Towards(const Box& b, bool shoot, bool use) const {
    PilotKeys k;
    if (b.empty) return k;
    const autopilot::Steer s = autopilot::SteerTowards(at, speed, b.left + b.w / 2, b.top + b.h / 2);
    k.left = s.dx < 0, k.right = s.dx > 0, k.up = s.dy < 0, k.down = s.dy > 0;
    const Crosshair n = autopilot::Predict(at, s, speed);
    const bool on = autopilot::Overlaps(b, n.RingX(), n.aimY);
    k.shoot = shoot && on;
    k.use = use && on;
    return k;
  }
};

// A living crew member shares his room with a warrior, hugger or queen.
bool InDanger(const Game& g, int c) {
  const CrewMember& m = g.crew.CrewTable[c];
  return !m.dead && m.room >= kFirstRoom && m.room <= kLastRoom && IsAlien(g.world.RoomTable[m.room].occupant.kind);
}

// The hive's doors are cleared first, so that the way out stays open
// whatever the ammunition left; then the nearest slime.
int NextHiveSegment(const Game& g, int x) {
  const RoomInfo& info = g.world.RoomTable[kHiveRoom].info;
  for (int d = 1; d <= 4; ++d) {
    if (info.link[d] < kFirstRoom || info.link[d] > kLastRoom) continue;
    const int s = NearestSlime(g, kHiveRoom, info.door_at[d] + 1, info.door_at[d] + 4, x);
    if (s > 0) return s;
  }
  return NearestSlime(g, kHiveRoom, 1, kSegments, x);
}

PilotKeys ToDoor(const Game& g, const Aimer& aim, const CrewMember& m, int wall) {
  return aim.Towards(DoorBox(g, m.room, wall), false, m.stamina >= DoorStaminaCost);
}

}  // namespace

int Pilot::RouteWall(const Game& g, int c, int goal) {
  const CrewMember& m = g.crew.CrewTable[c];
  Plan& plan = plans_[c];
  const bool doorChanged = plan.wall > 0 && autopilot::ShotsToOpen(g, m.room, plan.wall) != plan.shots;
  if (plan.room != m.room || plan.goal != goal || plan.ammo != m.ammo || doorChanged) {
    const int x = autopilot::CrosshairOf(m).RingX();
    // Doors are opened with the shots beyond the reserve for fights, or with
    // every shot left when that is the only way.
    autopilot::Route route = autopilot::PlanRoute(g, m.room, x, goal, m.ammo - kReserveAmmo);
    if (route.wall == 0) route = autopilot::PlanRoute(g, m.room, x, goal, m.ammo);
    if (route.wall == 0) route = autopilot::PlanRoute(g, m.room, x, goal, kAnyAmmo);
    plan = Plan{m.room, goal, route.wall, m.ammo, route.wall > 0 ? autopilot::ShotsToOpen(g, m.room, route.wall) : 0};
  }
  return plan.wall;
}

bool Pilot::Busy(const Game& g, int c) const {
  const CrewMember& m = g.crew.CrewTable[c];
  if (m.dead || (resting_[c] && m.stamina < kRestUntil)) return false;
  return g.crew.MissionFlags[HiveFlag] == StageNotYet || m.room != kEntryRoom;
}

// One player, several crew members: whoever must fight for his life, else
// the one at work, else a runner who is rested; the others rest meanwhile.
int Pilot::ChooseCrew(const Game& g, int active) {
  const CrewState& crew = g.crew;
  auto alive = [&](int c) { return c >= 1 && c <= kCrewCount && crew.CrewTable[c].dead == 0; };
  for (int& runner : runners_) {
    if (alive(runner)) continue;
    runner = 0;
    for (int c = 1; c <= kCrewCount && runner == 0; ++c)
      if (alive(c) && c != runners_[0] && c != runners_[1]) runner = c;
  }
  if (alive(active) && InDanger(g, active)) return active;
  for (int c = 1; c <= kCrewCount; ++c)
    if (c != active && alive(c) && InDanger(g, c) && crew.CrewTable[c].ammo > 0) return c;
  if (IsRunner(active) && Busy(g, active)) return active;
  for (int runner : runners_)
    if (runner != 0 && Busy(g, runner)) return runner;
  if (alive(active)) return active;
  for (int runner : runners_)
    if (runner != 0) return runner;
  return active;
}

bool Pilot::IsRunner(int c) const { return c != 0 && (c == runners_[0] || c == runners_[1]); }

PilotKeys Pilot::Decide(const Game& g, int p) {
  PilotKeys none;
  const int active = g.crew.ActiveCrew[p];
  const bool squad = g.shell.playerCount != 2;
  if (squad) {
    const int c = ChooseCrew(g, active);
    if (c != active) {
      // A crew member left while exerted would not regain stamina: first
      // one frame without keys, then the switch.
      const bool exerted = active >= 1 && active <= kCrewCount && g.crew.CrewTable[active].exerted == 1 &&
                           g.crew.CrewTable[active].dead == 0;
      if (!exerted) none.select = c;
      return none;
    }
  }
  if (active < 1 || active > kCrewCount) return none;
  if (g.crew.CrewTable[active].dead) {
    none.change = true;   // take over the next crew member
    return none;
  }
  return Play(g, active, squad && !IsRunner(active));
}

PilotKeys Pilot::Play(const Game& g, int c, bool guarding) {
  PilotKeys none;
  const CrewMember& m = g.crew.CrewTable[c];
  const int r = m.room;
  if (r < kFirstRoom || r > kLastRoom) return none;
  const Room& room = g.world.RoomTable[r];
  const Occupant& o = room.occupant;
  const Aimer aim{autopilot::CrosshairOf(m), SpeedOf(m.stamina)};
  const bool canShoot = m.ammo >= 1 && m.stamina >= ShotStaminaCost;
  const bool lit = room.info.dark == 0;

  // An attack in the room: shoot the alien while there are shots for it,
  // else get out through the nearest way on.
  const int queenShots = o.kind == Queen ? o.hit_points : 1;
  const bool attacked = IsAlien(o.kind) && o.mode == Attacking;
  if (attacked && canShoot && m.ammo >= queenShots && m.stamina >= queenShots * ShotStaminaCost)
    return aim.Towards(Aim(AttackBox(o)), true, false);
  if (o.kind == Survivor && !guarding) return aim.Towards(Aim(RescueBox(o)), false, true);

  const bool hiveOpen = g.crew.MissionFlags[HiveFlag] == StageNotYet;
  int goal = kEntryRoom;
  // Once short of ammunition, the way leads to the supply room until it is refilled.
  bool& refilling = refilling_[c];
  if (m.ammo >= MaxAmmo) refilling = false;
  if (hiveOpen && m.ammo <= (r == kHiveRoom ? kHiveLeaveAmmo : kReserveAmmo)) refilling = true;
  if (hiveOpen) goal = refilling ? kSupplyRoom : kHiveRoom;
  if (guarding) goal = r;
  const bool clearing = r == kHiveRoom && goal == kHiveRoom && HiveSlime(g) > 0;
  const int wall = r == goal ? 0 : RouteWall(g, c, goal);
  const int doorShots = wall > 0 ? autopilot::ShotsToOpen(g, r, wall) : 0;
  if (attacked) return wall > 0 && doorShots == 0 ? ToDoor(g, aim, m, wall) : none;

  // Rest when tired, and before the hive so as not to rest in it; an alien
  // sharing the room is fought first.
  bool& resting = resting_[c];
  const bool intoHive = wall > 0 && room.info.link[wall] == kHiveRoom && goal == kHiveRoom;
  const bool quietRoom = room.info.spawn_weight <= kQuietSpawnWeight && !IsAlien(o.kind);
  if (m.stamina < kRestBelow || (intoHive && m.stamina < kHiveEntryStamina) ||
      (quietRoom && m.stamina < kRestInQuietBelow))
    resting = true;
  if (m.stamina >= kRestUntil) resting = false;
  const bool alien = IsAlien(o.kind);
  const bool restHere = resting && r != kHiveRoom;
  const bool staying = restHere || clearing || doorShots > 0 || r == goal;

  // A roaming alien: fought when the crew member stays, or when it is about to attack.
  if (alien && (staying || o.meter >= kLateMeter)) {
    if (o.kind == Queen) {
      const bool winnable = m.ammo >= o.hit_points + kQueenSpareAmmo &&
                            m.stamina >= (o.hit_points + kQueenSpareAmmo) * ShotStaminaCost;
      if (winnable && canShoot) return aim.Towards(ProvokeBox(o), true, false);
      // Not winnable: no shot in her room; move on.
    } else if (canShoot) {
      const bool headShot = o.kind == Hugger || !CorpseNearDoor(g, r, o);
      return aim.Towards(headShot ? Aim(KillBox(o)) : ProvokeBox(o), true, false);
    }
  }
  const bool queenWatching = o.kind == Queen;
  if (restHere) return none;
  if (clearing && canShoot && !queenWatching)
    return aim.Towards(SegmentBox(NextHiveSegment(g, aim.at.RingX())), true, false);
  if (wall == 0) return none;
  if (doorShots > 0) {
    if ((queenWatching && lit) || !canShoot) return none;
    const int o4 = room.info.door_at[wall];
    const int last = room.info.door_broken[wall] == 1 ? o4 + 3 : o4 + 4;
    const int s = NearestSlime(g, r, o4 + 1, last, aim.at.RingX());
    return aim.Towards(s > 0 ? SegmentBox(s) : DoorBox(g, r, wall), true, false);
  }
  return ToDoor(g, aim, m, wall);
}

}  // namespace px
