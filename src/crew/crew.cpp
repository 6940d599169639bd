// Crew and player tables, crew selection, the controlled crew member's turn
// and the upkeep of the whole crew.
#include "crew/crew.h"

#include "aliens/behaviour.h"
#include "crew/shooting.h"
#include "input/input.h"
#include "input/keys.h"
#include "panel/status_panel.h"
#include "world/map.h"

namespace px {

const char* const RosterNames[7] = {"", "Tarlow", "Dessen", "Brann", "Quaile", "Moreaux", "Vorne"};

namespace {

constexpr int kRoom69Bonus = 2000;
constexpr int kPlayer2StartCrew = 4;   // "Quaile"

// Direct-selection keys of a one-player game, in roster order: T D B Q M V.
constexpr int kSelectKeys[7] = {0, 84, 68, 66, 81, 77, 86};

bool TwoPlayers(const Game& g) { return g.shell.playerCount == 2; }

// Both rows are cleared whatever the player count. Entries run from 1 to 5, so index 0 is left
// alone.
void SetPlayerStats(Game& g) {
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= 5; ++i) g.crew.PlayerStats[p][i] = 0;
  g.crew.PlayerStats[1][4] = 1;   // the first attack wave
}

// CHANGE CHAR in a one-player game: the next crew member, 6 wraps to 1.
int NextCrew(int c) {
  // Dead crew members are not skipped, so the change key can land on one.
  int n = c + 1;
  return n == kCrewCount + 1 ? 1 : n;
}

// CHANGE CHAR in a two-player game: the next crew member the other player
// does not control.
int NextFreeCrew(int c, int other) {
  // The other player's crew member is tested again after the wrap. From 5 with the other on 6, n
  // goes 6, 7, then 1; from 6 with the other on 1, it goes 7, 1, then 2.
  int n = c + 1;
  if (n == other) ++n;
  if (n == kCrewCount + 1) {
    n = 1;
    if (n == other) ++n;
  }
  return n;
}

// Each key sets the same flag, so a diagonal costs no more than a straight move, and opposite keys
// cancel the movement but still count as exertion. Nothing is clamped here; KeepCrosshairInView
// must follow.
void MoveCrosshair(Game& g, int p, CrewMember& m, int speed) {
  if (KeyHeld(g, BoundKey(g, p, ActLeft))) { m.aim_x -= speed; g.crew.ExertionFlags[1] = 1; }
  if (KeyHeld(g, BoundKey(g, p, ActUp))) { m.aim_y -= speed; g.crew.ExertionFlags[1] = 1; }
  if (KeyHeld(g, BoundKey(g, p, ActRight))) { m.aim_x += speed; g.crew.ExertionFlags[1] = 1; }
  if (KeyHeld(g, BoundKey(g, p, ActDown))) { m.aim_y += speed; g.crew.ExertionFlags[1] = 1; }
}

// The crosshair stays in the view; pushing it against a side turns the view.
void KeepCrosshairInView(CrewMember& m, int speed) {
  if (m.aim_x < kAimMinX) { m.aim_x = kAimMinX; m.view_x -= speed; }
  if (m.aim_x > kAimMaxX) { m.aim_x = kAimMaxX; m.view_x += speed; }
  if (m.aim_y < kAimMinY) m.aim_y = kAimMinY;
  if (m.aim_y > kAimMaxY) m.aim_y = kAimMaxY;
  // One correction is enough, because the view turns by at most 14 pixels a frame.
  if (m.view_x < kViewMinX) m.view_x += kRingLength;
  if (m.view_x > kViewMaxX) m.view_x -= kRingLength;
}

// Costs of different actions add up within a frame, and stamina stops at 0. The exerted mark
// outlives the turn: UpkeepOne reads it to withhold regeneration.
void ChargeExertion(Game& g, CrewMember& m) {
  static const int kCost[4] = {0, MoveStaminaCost, ShotStaminaCost, DoorStaminaCost};
  m.exerted = 0;
  for (int i = 1; i <= 3; ++i) {
    if (!g.crew.ExertionFlags[i]) continue;
    m.exerted = 1;
    m.stamina -= kCost[i];
    if (m.stamina < 0) m.stamina = 0;
  }
}

// Expects a wrapped ring x. Each limit belongs to the lower quadrant: 832 gives 1, 833 gives 2.
int QuadrantOf(int aimX) {
  if (aimX <= 832) return 1;
  if (aimX <= 1664) return 2;
  if (aimX <= 2496) return 3;
  return 4;
}

bool Controlled(const Game& g, int c) { return c == g.crew.ActiveCrew[1] || c == g.crew.ActiveCrew[2]; }

void MarkThreat(Game& g, int c, CrewMember& m) {
  m.threatened = 0;
  int kind = g.world.RoomTable[m.room].occupant.kind;
  if (kind <= None || kind == Egg) return;
  m.threatened = 1;
  if (Controlled(g, c)) {
    g.crew.AlertFlags[1] = 1;
    // With two threatened players, the crew member later in the roster sets the level.
    g.aliens.alertLevel = AlertLevelOf(g, m.room);
  } else {
    g.crew.AlertFlags[2] = 1;
  }
}

void MarkVisit(Game& g, int r) {
  RoomInfo& info = g.world.RoomTable[r].info;
  if (info.visited != 0) return;
  info.visited = 1;
  // The visited mark makes this a single award, credited to player 1 whoever enters.
  if (r == kBonusRoom) g.crew.PlayerStats[1][StatScore] += kRoom69Bonus;
}

void UpkeepOne(Game& g, int c) {
  CrewMember& m = g.crew.CrewTable[c];
  int r = m.room;
  if (!m.dead && r == kEntryRoom) ++g.crew.extractionCount;
  MarkThreat(g, c, m);
  MarkVisit(g, r);
  if (r == kSupplyRoom) m.ammo = MaxAmmo;
  if (m.flash > 0) --m.flash;
  if (m.exerted == 0) {
    m.stamina += StaminaRegen;
    if (m.stamina > MaxStamina) m.stamina = MaxStamina;
  }
  // Moving the dead comes last, so the steps above still use the room held at the start of this
  // upkeep.
  if (m.dead) m.room = kDeadRoom;
}

int LivingCrew(const Game& g) {
  int n = 0;
  for (int c = 1; c <= kCrewCount; ++c)
    if (!g.crew.CrewTable[c].dead) ++n;
  return n;
}

}  // namespace

void InitCrewAtStartup(Game& g) {
  for (int c = 1; c <= kCrewCount; ++c) {
    CrewMember m;
    m.view_x = RAND(g, 500, 1800);
    m.aim_x = 390;
    m.aim_y = 136;
    m.room = kEntryRoom;
    m.stamina = MaxStamina;
    m.ammo = MaxAmmo;
    g.crew.CrewTable[c] = m;
  }
  g.crew.ActiveCrew[1] = 1;
  g.crew.ActiveCrew[2] = g.shell.playerCount != 1 ? kPlayer2StartCrew : 0;
  SetPlayerStats(g);
}

void ResetCrewForNewGame(Game& g, int playerCount) {
  for (int c = 1; c <= kCrewCount; ++c) {
    CrewMember& m = g.crew.CrewTable[c];
    m.view_x = RAND(g, 0, 1024);
    m.aim_x = 512;
    m.aim_y = 172;
    m.room = kEntryRoom;
    m.flash = 0;
    m.stamina = MaxStamina;
    m.ammo = MaxAmmo;
    m.dead = 0;
    m.exerted = 0;
    m.threatened = 0;
    m.death_room = 0;
  }
  for (int i = 1; i <= 3; ++i) g.crew.MissionFlags[i] = 0;
  SetPlayerStats(g);
  g.crew.ActiveCrew[1] = 1;
  g.crew.ActiveCrew[2] = playerCount == 2 ? kPlayer2StartCrew : 0;
}

int SpeedOf(int stamina) {
  // The casts matter: integer division would give 0 for anything below full stamina, and so the
  // slowest speed.
  float percent = static_cast<float>(stamina) / static_cast<float>(MaxStamina) * 100.0f;
  if (percent >= 20.0f) return 14;
  if (percent >= 3.0f) return 7;
  return 3;
}

void SwitchCrew(Game& g) {
  int* active = g.crew.ActiveCrew;
  if (!TwoPlayers(g)) {
    for (int c = 1; c <= kCrewCount; ++c)
      if (KeyHit(g, kSelectKeys[c])) active[1] = c;
    // Runs after the direct keys and steps on from their choice: selecting 3 and pressing change
    // together ends on 4.
    if (KeyHit(g, BoundKey(g, 1, ActChange))) active[1] = NextCrew(active[1]);
    return;
  }
  // Player 1 moves first and player 2 avoids the new choice. From 5 and 6, both pressing change,
  // player 1 gets 1 and player 2 gets 2.
  for (int p = 1; p <= 2; ++p) {
    int o = 3 - p;
    if (KeyHit(g, BoundKey(g, p, ActChange))) active[p] = NextFreeCrew(active[p], active[o]);
  }
}

void ControlCrew(Game& g, int p) {
  // The flags are shared by both players, so they are cleared each turn to keep one player's
  // actions off the other's stamina.
  for (int i = 1; i <= 3; ++i) g.crew.ExertionFlags[i] = 0;
  int c = g.crew.ActiveCrew[p];
  if (c < 1 || c > kCrewCount) return;
  CrewMember& m = g.crew.CrewTable[c];
  if (m.dead) return;
  int r = m.room;
  // Speed is taken before the costs are charged, so tiring slows the crosshair from the next turn.
  int speed = SpeedOf(m.stamina);
  MoveCrosshair(g, p, m, speed);
  KeepCrosshairInView(m, speed);
  // Turns a screen position into a ring position: view_x 500 and aim_x 390 give 500 + 390 - 122 =
  // 768.
  g.crew.AimX = WrapRing(m.view_x + m.aim_x - kViewLeft);
  g.crew.AimY = m.aim_y;
  FireAndResolve(g, p, c, r, g.crew.AimX, g.crew.AimY);
  ChargeExertion(g, m);
  m.quadrant = QuadrantOf(g.crew.AimX);
}

void CrewUpkeep(Game& g) {
  g.crew.AlertFlags[1] = 0;
  g.crew.AlertFlags[2] = 0;
  g.crew.extractionCount = 0;
  int living = LivingCrew(g);
  if (living == 0) {
    g.panel.allDead = 1;
    OpenStatusPanel(g, 0);
    return;
  }
  for (int c = 1; c <= kCrewCount; ++c) UpkeepOne(g, c);
  // The count must be complete, so this follows the loop. At least one member is alive here, so 0
  // never matches 0.
  if (g.crew.MissionFlags[HiveFlag] == StageAcknowledged && g.crew.extractionCount == living) {
    g.crew.MissionFlags[ExtractionFlag] = StageJustNow;
    OpenStatusPanel(g, 0);
  }
}

}  // namespace px
