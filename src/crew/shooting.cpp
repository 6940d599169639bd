// One shot is tested in a fixed order and taken by the first thing it hits:
// the occupant, the slime, then a door or panel. USE on the survivor rescues
// her and skips the doors for this frame.
#include "crew/shooting.h"

#include "aliens/occupants.h"
#include "audio/audio.h"
#include "input/input.h"
#include "input/keys.h"
#include "ui/settings.h"
#include "world/doors.h"
#include "world/map.h"

namespace px {

namespace {

constexpr int kCrosshairSize = 2;
constexpr int kBlastLife = 10;
constexpr int kRespawnDelay = 100;

struct Box {
  int left[3];   // by facing 1 / 2, added to the occupant's x
  int top, w, h;
};

// Per occupant kind: the kill box (Warrior, Hugger, Egg), the reach box
// (Warrior, Hugger, Queen) and the attack box size (the three aliens).
struct HitBox {
  Box kill, reach;
  int attackW, attackH;
};
constexpr HitBox HitBoxes[6] = {
    {},
    {{{0, 4, -56}, 120, 50, 50}, {{0, -30, -63}, 110, 93, 197}, 60, 190},      // Warrior
    {{{0, 6, -84}, 265, 77, 33}, {{0, -121, -121}, 262, 243, 38}, 60, 50},     // Hugger
    {{}, {{0, -177, -177}, 70, 355, 267}, 120, 220},                            // Queen
    {{{0, -36, -36}, 216, 72, 85}, {}, 0, 0},                                   // Egg
    {},
};

bool IsAlien(int kind) { return kind == Warrior || kind == Hugger || kind == Queen; }

bool CrosshairOn(int aimX, int aimY, int left, int top, int w, int h) {
  return RectsOverlap(aimX, aimY, kCrosshairSize, kCrosshairSize, left, top, w, h);
}

bool CrosshairOnBox(const Box& b, const Occupant& o, int aimX, int aimY) {
  int facing = o.facing == 2 ? 2 : 1;
  return CrosshairOn(aimX, aimY, o.x + b.left[facing], b.top, b.w, b.h);
}

void StartAttack(Occupant& o, int c) {
  o.mode = Attacking;
  o.meter = 0;
  o.victim = c;
}

void Fire(Game& g, CrewMember& m, int r, int aimX, int aimY) {
  m.flash = kShotFlash;
  if (SettingOn(g, SetSound)) PlayEffect(g, g.h.ShootSounds[RAND(g, 1, 3)]);
  t_exp blast;
  blast.room = r;
  blast.x = aimX;
  blast.y = aimY;
  blast.life = kBlastLife;
  blast.angle = RAND(g, 1, 359);
  g.effects.ExplosionList.push_back(blast);
  g.crew.ExertionFlags[2] = 1;
  m.ammo -= 1;
}

// A roaming occupant: the kill box, then the reach box, and a lit room turns
// the alien onto the shooter. Returns whether the shot was taken.
bool ShootRoaming(Game& g, int p, int c, int r, int aimX, int aimY) {
  Occupant& o = g.world.RoomTable[r].occupant;
  bool taken = false;
  if ((o.kind == Warrior || o.kind == Hugger || o.kind == Egg) && CrosshairOnBox(HitBoxes[o.kind].kill, o, aimX, aimY)) {
    o.shot_by = p;
    taken = true;
  }
  if (IsAlien(o.kind)) {
    if (!taken && CrosshairOnBox(HitBoxes[o.kind].reach, o, aimX, aimY)) {
      StartAttack(o, c);
      taken = true;
    }
    if (g.world.RoomTable[r].info.dark == 0 && o.shot_by == 0) StartAttack(o, c);
  }
  if (o.kind == Survivor) o.shot_by = c;   // she flees from any shot in her room
  return taken;
}

// An attacking alien: its box grows with the meter as it closes in.
bool ShootAttacking(Game& g, int p, int r, int aimX, int aimY) {
  Occupant& o = g.world.RoomTable[r].occupant;
  if (!IsAlien(o.kind)) return false;
  float scale = static_cast<float>(o.meter) * 0.03f + 0.75f;
  float aw = static_cast<float>(HitBoxes[o.kind].attackW);
  float ah = static_cast<float>(HitBoxes[o.kind].attackH);
  int w = static_cast<int>(aw * scale);
  int h = static_cast<int>(scale * ah);
  int left = static_cast<int>(static_cast<float>(o.x) - aw * scale / 2.0f);
  int top = static_cast<int>(static_cast<float>(OccupantAttackY[o.kind]) - scale * 20.0f);
  if (!CrosshairOn(aimX, aimY, left, top, w, h)) return false;
  if (o.kind == Queen) {
    o.hit_points -= 1;
    if (o.hit_points < 1) o.shot_by = p;
  } else {
    o.shot_by = p;
  }
  return true;
}

bool ShootOccupant(Game& g, int p, int c, int r, int aimX, int aimY) {
  const Occupant& o = g.world.RoomTable[r].occupant;
  if (o.kind <= None) return false;
  if (o.mode == Roaming) return ShootRoaming(g, p, c, r, aimX, aimY);
  if (o.mode == Attacking) return ShootAttacking(g, p, r, aimX, aimY);
  return false;
}

bool ShootSlime(Game& g, int p, int r, int aimX, int aimY) {
  if (aimY >= kSlimeShotMaxY) return false;
  Room& room = g.world.RoomTable[r];
  int s = SegmentOf(aimX);
  if (room.slime[s] != 1) return false;
  room.slime[s] = 0;
  room.slime_count_valid = 0;
  g.crew.PlayerStats[p][5] += kSlimePoints;
  return true;
}

bool TryRescue(Game& g, int p, int r, int aimX, int aimY) {
  Occupant& o = g.world.RoomTable[r].occupant;
  if (o.kind != Survivor || !KeyHit(g, BoundKey(g, p, ActUse))) return false;
  if (!CrosshairOn(aimX, aimY, o.x - 24, 154, 49, 145)) return false;
  o.kind = None;
  o.respawn_delay = kRespawnDelay;
  g.crew.PlayerStats[p][5] += kRescuePoints;
  PlayEffect(g, g.h.RescueSound);
  t_score text;
  text.room = r;
  text.x = o.x;
  g.effects.ScoreList.push_back(text);
  return true;
}

}  // namespace

ShotResult FireAndResolve(Game& g, int p, int c, int r, int aimX, int aimY) {
  ShotResult res;
  CrewMember& m = g.crew.CrewTable[c];
  if (m.ammo >= 1 && m.stamina >= ShotStaminaCost && KeyHit(g, BoundKey(g, p, ActShoot))) {
    Fire(g, m, r, aimX, aimY);
    res.fired = res.pending = true;
  }
  if (res.pending && ShootOccupant(g, p, c, r, aimX, aimY)) res.pending = false;
  if (res.pending && ShootSlime(g, p, r, aimX, aimY)) res.pending = false;
  res.rescued = TryRescue(g, p, r, aimX, aimY);
  if (!res.rescued) {
    DoorResult door = DoorStep(g, c, p, r, aimX, aimY, res.pending);
    res.pending = door.shotPending;
    res.wallPassed = door.wallPassed;
  }
  return res;
}

}  // namespace px
