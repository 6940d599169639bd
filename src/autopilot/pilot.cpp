#include "autopilot/pilot.h"

#include <cstdlib>

#include "autopilot/aiming.h"
#include "autopilot/route.h"
#include "aliens/occupants.h"
#include "crew/crew.h"
#include "render/views.h"
#include "world/doors.h"
#include "world/map.h"

namespace px {

using autopilot::Box;
using autopilot::Crosshair;

namespace {

constexpr int kReserveAmmo = 3;        // kept for the fights on the way
constexpr int kQueenSpareAmmo = 1;     // beyond her hit points, for a miss
constexpr int kRestBelow = 2000;       // a door and the full turning speed
constexpr int kRestUntil = 7500;
constexpr int kLateMeter = 450;        // a roaming alien this close to attacking is fought
constexpr int kSlimeAimY = 110;        // above the panel zone and the eggs and huggers
constexpr int kDoorAimY = 200;
constexpr int kAcidReach = 48;         // a warrior corpse this near a door bleeds into it
constexpr int kWarriorStep = 3;        // a roaming alien's move per frame

bool IsAlien(int kind) { return kind == Warrior || kind == Hugger || kind == Queen; }

Box MakeBox(int left, int top, int w, int h) { return autopilot::Reachable(Box{left, top, w, h, false}); }

// The attack box of an attacking alien, as the shot test sizes it.
Box AttackBox(const Occupant& o) {
  static const int kW[4] = {0, 60, 60, 120}, kH[4] = {0, 190, 50, 220};
  const float scale = static_cast<float>(o.meter) * 0.03f + 0.75f;
  const float aw = static_cast<float>(kW[o.kind]), ah = static_cast<float>(kH[o.kind]);
  const int w = static_cast<int>(aw * scale), h = static_cast<int>(scale * ah);
  const int left = static_cast<int>(static_cast<float>(o.x) - aw * scale / 2.0f);
  const int top = static_cast<int>(static_cast<float>(OccupantAttackY[o.kind]) - scale * 20.0f);
  return MakeBox(left, top, w, h);
}

// Kill boxes of roaming warriors, huggers and eggs (left by facing 1 / 2).
Box KillBox(const Occupant& o) {
  const bool right = o.facing != 2;
  switch (o.kind) {
    case Warrior: return MakeBox(o.x + (right ? 4 : -56), 120, 50, 50);
    case Hugger: return MakeBox(o.x + (right ? 6 : -84), 265, 77, 33);
    case Egg: return MakeBox(o.x - 36, 216, 72, 85);
    default: return Box{};
  }
}

// A point of the reach box outside the kill box: the alien attacks the
// shooter and can then be shot in its attack box, leaving no corpse.
Box ProvokeBox(const Occupant& o) {
  const bool right = o.facing != 2;
  if (o.kind == Queen) return MakeBox(o.x - 60, 120, 120, 150);
  return MakeBox(o.x + (right ? 10 : -40), 240, 30, 50);   // warrior, below the head
}

Box RescueBox(const Occupant& o) { return MakeBox(o.x - 24, 154, 49, 145); }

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

int Pilot::RouteWall(const Game& g, const CrewMember& m, int goal) {
  const bool doorChanged = plan_.wall > 0 && autopilot::ShotsToOpen(g, m.room, plan_.wall) != plan_.shots;
  if (plan_.room != m.room || plan_.goal != goal || plan_.ammo != m.ammo || doorChanged) {
    const Crosshair at = autopilot::CrosshairOf(m);
    const int wall = autopilot::PlanRoute(g, m.room, at.RingX(), goal, m.ammo).wall;
    plan_ = Plan{m.room, goal, wall, m.ammo, wall > 0 ? autopilot::ShotsToOpen(g, m.room, wall) : 0};
  }
  return plan_.wall;
}

PilotKeys Pilot::Decide(const Game& g, int p) {
  PilotKeys none;
  const int c = g.crew.ActiveCrew[p];
  if (c < 1 || c > kCrewCount) return none;
  const CrewMember& m = g.crew.CrewTable[c];
  if (m.dead) {
    none.change = true;   // take over the next crew member
    return none;
  }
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
    return aim.Towards(AttackBox(o), true, false);
  if (o.kind == Survivor) return aim.Towards(RescueBox(o), false, true);

  const bool hiveOpen = g.crew.MissionFlags[1] == 0;
  int goal = kEntryRoom;
  if (hiveOpen) goal = m.ammo <= kReserveAmmo && r != kSupplyRoom ? kSupplyRoom : kHiveRoom;
  const bool clearing = r == kHiveRoom && hiveOpen && HiveSlime(g) > 0 && m.ammo > kReserveAmmo;
  if (m.stamina < kRestBelow) resting_ = true;
  if (m.stamina >= kRestUntil) resting_ = false;
  const int wall = r == goal ? 0 : RouteWall(g, m, goal);
  const int doorShots = wall > 0 ? autopilot::ShotsToOpen(g, r, wall) : 0;
  if (attacked) return wall > 0 && doorShots == 0 ? ToDoor(g, aim, m, wall) : none;
  const bool staying = resting_ || clearing || doorShots > 0 || r == goal;

  // A roaming alien: fought when the crew member stays, or when it is about to attack.
  if (IsAlien(o.kind) && (staying || o.meter >= kLateMeter)) {
    if (o.kind == Queen) {
      const bool winnable = m.ammo >= o.hit_points + kQueenSpareAmmo &&
                            m.stamina >= (o.hit_points + kQueenSpareAmmo) * ShotStaminaCost;
      if (winnable && canShoot) return aim.Towards(ProvokeBox(o), true, false);
      // Not winnable: no shot in her room; move on.
    } else if (canShoot) {
      const bool headShot = o.kind == Hugger || !CorpseNearDoor(g, r, o);
      return aim.Towards(headShot ? KillBox(o) : ProvokeBox(o), true, false);
    }
  }
  const bool queenWatching = o.kind == Queen && lit;
  if (resting_ && !queenWatching) {
    if (o.kind == Egg && canShoot) return aim.Towards(KillBox(o), true, false);
    return none;
  }
  if (clearing && canShoot && !queenWatching) return aim.Towards(SegmentBox(NextHiveSegment(g, aim.at.RingX())), true, false);
  if (wall == 0) return none;
  if (doorShots > 0) {
    if (queenWatching || !canShoot) return none;
    const int o4 = room.info.door_at[wall];
    const int last = room.info.door_broken[wall] == 1 ? o4 + 3 : o4 + 4;
    const int s = NearestSlime(g, r, o4 + 1, last, aim.at.RingX());
    return aim.Towards(s > 0 ? SegmentBox(s) : DoorBox(g, r, wall), true, false);
  }
  return ToDoor(g, aim, m, wall);
}

}  // namespace px
