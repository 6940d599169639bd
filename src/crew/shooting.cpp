// One shot is tested in a fixed order and taken by the first thing it hits:
// the occupant, the slime, then a door or panel. USE on the survivor rescues
// her and skips the doors for this frame.
#include "crew/shooting.h"

#include "aliens/occupants.h"
#include "audio/audio.h"
#include "crew/doorway.h"
#include "input/input.h"
#include "input/keys.h"
#include "settings/settings.h"
#include "world/map.h"

namespace px {

namespace {


// A box of one occupant kind: its left edge by facing 1 / 2, added to the
// occupant's x.
struct KindBox {
  int left[3];
  int top, w, h;
};

// Per occupant kind: the kill box (Warrior, Hugger, Egg), the reach box
// (Warrior, Hugger, Queen) and the attack box size (the three aliens).
struct KindBoxes {
  KindBox kill, reach;
  int attackW, attackH;
};
constexpr KindBoxes HitBoxes[6] = {
    {},
    {{{0, 4, -56}, 120, 50, 50}, {{0, -30, -63}, 110, 93, 197}, 60, 190},      // Warrior
    {{{0, 6, -84}, 265, 77, 33}, {{0, -121, -121}, 262, 243, 38}, 60, 50},     // Hugger
    {{}, {{0, -177, -177}, 70, 355, 267}, 120, 220},                            // Queen
    {{{0, -36, -36}, 216, 72, 85}, {}, 0, 0},                                   // Egg
    {},
};

bool IsAlien(int kind) { return kind == Warrior || kind == Hugger || kind == Queen; }

HitBox Placed(const KindBox& b, const Occupant& o) {
  const int facing = o.facing == 2 ? 2 : 1;
  return HitBox{o.x + b.left[facing], b.top, b.w, b.h, false};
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
  if (CrosshairOn(KillBox(o), aimX, aimY)) {
    o.shot_by = p;
    taken = true;
  }
  if (IsAlien(o.kind)) {
    if (!taken && CrosshairOn(ReachBox(o), aimX, aimY)) {
      StartAttack(o, c);
      taken = true;
    }
    if (g.world.RoomTable[r].info.dark == 0 && o.shot_by == 0) StartAttack(o, c);
  }
  if (o.kind == Survivor) o.shot_by = c;   // she flees from any shot in her room
  return taken;
}

// An attacking alien: a shot in its attack box kills it (a queen loses a hit point).
bool ShootAttacking(Game& g, int p, int r, int aimX, int aimY) {
  Occupant& o = g.world.RoomTable[r].occupant;
  if (!CrosshairOn(AttackBox(o), aimX, aimY)) return false;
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
  g.crew.PlayerStats[p][StatScore] += kSlimePoints;
  return true;
}

bool TryRescue(Game& g, int p, int r, int aimX, int aimY) {
  Occupant& o = g.world.RoomTable[r].occupant;
  if (o.kind != Survivor || !KeyHit(g, BoundKey(g, p, ActUse))) return false;
  if (!CrosshairOn(RescueBox(o), aimX, aimY)) return false;
  o.kind = None;
  o.respawn_delay = kRespawnDelay;
  g.crew.PlayerStats[p][StatScore] += kRescuePoints;
  PlayEffect(g, g.h.RescueSound);
  t_score text;
  text.room = r;
  text.x = o.x;
  g.effects.ScoreList.push_back(text);
  return true;
}

}  // namespace

HitBox KillBox(const Occupant& o) {
  const bool killable = o.kind == Warrior || o.kind == Hugger || o.kind == Egg;
  return killable ? Placed(HitBoxes[o.kind].kill, o) : HitBox{};
}

HitBox ReachBox(const Occupant& o) { return IsAlien(o.kind) ? Placed(HitBoxes[o.kind].reach, o) : HitBox{}; }

HitBox AttackBox(const Occupant& o) {
  if (!IsAlien(o.kind)) return HitBox{};
  const float scale = static_cast<float>(o.meter) * 0.03f + 0.75f;
  const float aw = static_cast<float>(HitBoxes[o.kind].attackW);
  const float ah = static_cast<float>(HitBoxes[o.kind].attackH);
  const int w = static_cast<int>(aw * scale);
  const int h = static_cast<int>(scale * ah);
  const int left = static_cast<int>(static_cast<float>(o.x) - aw * scale / 2.0f);
  const int top = static_cast<int>(static_cast<float>(OccupantAttackY[o.kind]) - scale * 20.0f);
  return HitBox{left, top, w, h, false};
}

HitBox RescueBox(const Occupant& o) {
  return o.kind == Survivor ? HitBox{o.x - 24, 154, 49, 145, false} : HitBox{};
}

bool CrosshairOn(const HitBox& b, int aimX, int aimY) {
  return !b.empty && RectsOverlap(aimX, aimY, kCrosshairSize, kCrosshairSize, b.left, b.top, b.w, b.h);
}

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
