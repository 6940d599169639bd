// Room occupants: one per room, updated in full every frame.
#include "aliens/occupants.h"

#include <algorithm>

#include "aliens/behaviour.h"
#include "aliens/effects.h"
#include "aliens/slime.h"
#include "audio/audio.h"
#include "world/map.h"

namespace px {

const int OccupantY[7] = {0, 110, 264, 70, 216, 154, 0};
const int OccupantAttackY[7] = {0, 130, 240, 70, 0, 0, 0};

// Points per kill, indexed by occupant kind; KillCheck adds them only for shooters 1 and 2.
const int KindPoints[6] = {0, 100, 100, 600, 10, 0};

namespace {

constexpr int kEggSlimeThreshold = 17;    // slimed segments from which a room breeds eggs
constexpr int kMaxEggEntries = 85;
constexpr int kCalmSpawnRange = 100000;   // N of the spawn roll below the egg threshold
constexpr int kSlimySpawnRange = 20000;
constexpr int kFullDivisorWave = 4;       // from this wave on the divisor is 1
constexpr int kWaveThresholdStep = 2000;
constexpr int kDarkRoomPick = 35;         // RAND(1, 100) == 35 makes a room dark

Occupant& OccupantOf(Game& g, int r) { return g.world.RoomTable[r].occupant; }

// Starts the respawn delay but leaves position, mode and meter as they were; PlaceOccupant
// overwrites them when the room is filled again.
void Vacate(Occupant& o) {
  o.kind = None;
  o.respawn_delay = kRespawnDelay;
}

// The number of egg entries is the chance in percent that a spawn is an egg. At 17 slimed segments
// it is 2 * 17 + 25 = 59, leaving 41 warriors; from 30 segments on the cap of 85 holds.
void FillSpawnTable(Game& g, int s) {
  int* table = g.aliens.SpawnTable;
  int eggs = 0;
  if (s >= kEggSlimeThreshold) eggs = std::min(2 * s + 25, kMaxEggEntries);
  for (int i = 1; i <= 100; ++i) table[i] = i <= eggs ? Egg : Warrior;
}

void SetSpawnTable(Game& g, int kind) {
  for (int i = 1; i <= 100; ++i) g.aliens.SpawnTable[i] = kind;
}

void PlaceSpawned(Game& g, Occupant& o, int kind) {
  int x = RAND(g, 0, kRingLength);
  // An egg takes no random draw for its facing, so the sequence of draws depends on the kind.
  int facing = kind == Egg ? 1 : RAND(g, 1, 2);
  PlaceOccupant(o, kind, x, facing);
  o.hit_points = kind == Queen ? kQueenHitPoints : 0;
}

// The meter is rewritten each frame, so AlertLevelOf reads 200 and gives level 2. Being shot makes
// the survivor leave just as old age does, with no score, and hands over to RelocateSurvivor
// through survivorPending.
void SurvivorStep(Game& g, Occupant& o) {
  o.meter = kSurvivorMeter;
  o.age += 1;
  bool leaves = o.age >= kSurvivorLeaveAge || o.shot_by >= 1;
  if (!leaves) return;
  Vacate(o);
  g.aliens.survivorPending = 1;
  g.aliens.survivorWait = 0;
}

// The frame that brings the delay to 0 still returns, so the first spawn roll comes one frame
// later.
void EmptyRoomStep(Game& g, int r) {
  Occupant& o = OccupantOf(g, r);
  if (o.respawn_delay > 0) {
    o.respawn_delay -= 1;
    return;
  }
  if (r <= 3) return;   // rooms 1..3 never spawn
  SpawnRoll(g, r);
}

void AlienStep(Game& g, int r) {
  // The mode is read once: a RoamStep that switches to Attacking gets its first AttackStep in the
  // next frame.
  int mode = OccupantOf(g, r).mode;
  if (mode == Roaming) RoamStep(g, r);
  else if (mode == Attacking) AttackStep(g, r);
}

// The survivor's candidate rooms: 1..255 except 1 and 248.
void CollectSurvivorRooms(Game& g, bool relocating) {
  // RoomCandidates is scratch space shared with the wave queen and the slime scatter, so it must
  // be refilled right before a pick. Entries start at index 1.
  AlienState& a = g.aliens;
  a.candidateCount = 0;
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    if (r == kEntryRoom || r == kHiveRoom) continue;
    // Only a returning survivor avoids the players and queens. A room with another occupant stays
    // eligible, and PlaceOccupant then replaces that occupant.
    if (relocating && (PlayerCrewInRoom(g, r) || OccupantOf(g, r).kind == Queen)) continue;
    a.RoomCandidates[++a.candidateCount] = r;
  }
}

void PlaceSurvivorInPick(Game& g) {
  int r = PickRoom(g);
  if (r == 0) return;
  Occupant& o = OccupantOf(g, r);
  int x = RAND(g, 0, kRingLength);
  PlaceOccupant(o, Survivor, x, 1);
}

}  // namespace

void InitAlienTables(Game& g) {
  AlienState& a = g.aliens;
  for (int r = 0; r < kRoomIds; ++r) a.SlimeGrows[r] = 0;
  for (int r = kFirstRoom; r <= kLastRoom; ++r) a.SlimeGrows[r] = 1;
  // Must follow the loop above, which switches growth on for these rooms too.
  for (int r : {1, 2, 3, kPowerRoom, kHiveRoom}) a.SlimeGrows[r] = 0;
  for (int n = 1; n <= kLastWave; ++n) a.WaveThreshold[n] = kWaveThresholdStep * n;
}

void ResetOccupantsForNewGame(Game& g) {
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    Occupant& o = OccupantOf(g, r);
    o.kind = None;
    o.x = RAND(g, 0, kRingLength);
    o.facing = RAND(g, 1, 2);
    o.mode = 0;
    o.meter = 0;
    o.victim = 0;
    o.shot_by = 0;
    o.respawn_delay = 0;
    o.age = 0;
  }
}

void MakeDarkRooms(Game& g) {
  for (int r = 4; r <= kLastRoom; ++r) {
    if (r == kSupplyRoom || r == kHiveRoom) continue;
    if (RAND(g, 1, 100) != kDarkRoomPick) continue;
    g.world.RoomTable[r].info.dark = 1;
    // always_dark keeps LightRooms from lighting the room when the power room has no slime.
    g.world.RoomTable[r].info.always_dark = 1;
  }
}

void PlaceSurvivor(Game& g) {
  CollectSurvivorRooms(g, false);
  PlaceSurvivorInPick(g);
}

void ResetWaveQueen(Game& g) {
  AlienState& a = g.aliens;
  // A countdown, due flag or trigger left from the last game would send a queen into the new one.
  a.waveQueenDelay = 0;
  a.waveQueenDue = 0;
  a.waveQueenTrigger = 0;
  // A survivor who was away when the last game was abandoned must not come
  // back as a second survivor in this one.
  a.survivorPending = 0;
  a.survivorWait = 0;
}

void UpdateOccupants(Game& g) {
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    // The kind is read before the step runs, so an alien that spawns or hatches here first acts in
    // the next frame.
    switch (OccupantOf(g, r).kind) {
      case Warrior:
      case Hugger:
      case Queen: AlienStep(g, r); break;
      case Egg: EggStep(g, r); break;
      case Survivor: SurvivorStep(g, OccupantOf(g, r)); break;
      default:
        if (OccupantOf(g, r).kind <= 0) EmptyRoomStep(g, r);
        break;
    }
  }
}

int SpawnDivisor(int wave) { return wave < kFullDivisorWave ? 5 - wave : 1; }

// Rolls once for an empty room. With spawn_weight 120 in wave 2 the divisor is 3, so the chance is
// 40 in 100000, or 40 in 20000 from 17 slimed segments on. A weight of 0 spawns nothing, since the
// roll starts at 1.
void SpawnRoll(Game& g, int r) {
  Room& room = g.world.RoomTable[r];
  int s = room.slime_count;
  FillSpawnTable(g, s);
  if (PlayerCrewInRoom(g, r)) {
    SetSpawnTable(g, Warrior);
    s = 0;
  }
  // Checked after the player test so that the hive yields a queen even with a player inside.
  // Setting s to 0 selects the calm range in both cases.
  if (r == kHiveRoom) {
    SetSpawnTable(g, Queen);
    s = 0;
  }
  int range = s < kEggSlimeThreshold ? kCalmSpawnRange : kSlimySpawnRange;
  int divisor = SpawnDivisor(g.crew.PlayerStats[1][4]);
  if (RAND(g, 1, range) > room.info.spawn_weight / divisor) return;
  int kind = g.aliens.SpawnTable[RAND(g, 1, 100)];
  PlaceSpawned(g, room.occupant, kind);
}

// Any shot_by above 0 kills at once; hit_points is not consulted here, not even for a queen.
// Values above 2 kill without scoring for a player.
bool KillCheck(Game& g, int r, Remains remains) {
  Occupant& o = OccupantOf(g, r);
  int p = o.shot_by;
  if (p <= 0) return false;
  if (p <= 2) {
    // Eggs are tallied in column 2 instead of under their own kind; column 4 of the same row holds
    // the wave number.
    int column = o.kind == Egg ? 2 : o.kind;
    g.crew.PlayerStats[p][StatScore] += KindPoints[o.kind];
    g.crew.PlayerStats[p][column] += 1;
  }
  o.shot_by = 0;
  if (remains == Remains::Corpse) {
    AddCorpse(g, r, o.x, o.kind, o.facing);
  } else {
    PlayEffect(g, g.h.DeathSounds[o.kind]);
    // The scale follows the attack meter, so the remains match the picture's size: meter 40 gives
    // 1.95. Kind and meter must be read before Vacate clears the kind.
    AddDeath(g, r, o.x, AttackScale(o.meter), o.kind);
  }
  Vacate(o);
  return true;
}

void RelocateSurvivor(Game& g) {
  AlienState& a = g.aliens;
  if (a.survivorPending != 1) return;
  if (a.survivorWait < kSurvivorReturnWait) a.survivorWait += 1;
  // The wait stays at its limit when no room qualifies, so the search repeats on the next call
  // without waiting again.
  if (a.survivorWait < kSurvivorReturnWait) return;
  CollectSurvivorRooms(g, true);
  if (a.candidateCount == 0) return;   // stays pending; tried again next frame
  a.survivorWait = 0;
  a.survivorPending = 0;
  PlaceSurvivorInPick(g);
}

int PickRoom(Game& g) {
  AlienState& a = g.aliens;
  if (a.candidateCount < 1) return 0;
  return a.RoomCandidates[RAND(g, 1, a.candidateCount)];
}

void PlaceOccupant(Occupant& o, int kind, int x, int facing) {
  o.kind = kind;
  o.x = x;
  o.facing = facing;
  o.mode = Roaming;
  o.meter = 0;
  o.victim = 0;
  o.shot_by = 0;
  o.respawn_delay = 0;
  o.age = 0;
}

bool CrewInRoom(const Game& g, int c, int r) {
  // The range test comes first because it guards the CrewTable index; an ActiveCrew entry outside
  // 1..6 therefore counts as being in no room.
  return c >= 1 && c <= kCrewCount && g.crew.CrewTable[c].room == r;
}

bool PlayerCrewInRoom(const Game& g, int r) {
  return CrewInRoom(g, g.crew.ActiveCrew[1], r) || CrewInRoom(g, g.crew.ActiveCrew[2], r);
}

}  // namespace px
