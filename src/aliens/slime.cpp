// Slime on the walls, eggs, the power room's blackouts and the attack waves.
#include "aliens/slime.h"

#include <algorithm>

#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "panel/status_panel.h"
#include "world/map.h"

namespace px {

namespace {

constexpr int kFirstQueenWave = 4;     // from this wave on every wave sends a queen
constexpr int kPartialBlackoutWave = 4;
constexpr int kFullBlackoutWave = 5;

// Adding the entries gives a count only because each slimed segment is stored as 1.
int CountSegments(const Room& room) {
  int n = 0;
  for (int s = 1; s <= kSegments; ++s) n += room.slime[s];
  return n;
}

// Undoes a blackout, but rooms picked by MakeDarkRooms keep their darkness.
void LightRooms(Game& g) {
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    RoomInfo& info = g.world.RoomTable[r].info;
    if (info.always_dark == 0) info.dark = 0;
  }
}

// Wave 4 darkens the rooms of kinds 3 and 5, wave 5 every room.
void BlackOut(Game& g, int wave) {
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    RoomInfo& info = g.world.RoomTable[r].info;
    if (wave == kFullBlackoutWave || info.room_kind == 3 || info.room_kind == 5) info.dark = 1;
  }
}

// Both players' wave numbers rise together, since the rest of the wave code reads player 1's
// alone. Clearing blackoutCount lets wave 5 have its own blackout after wave 4's.
void StartWave(Game& g) {
  AlienState& a = g.aliens;
  g.crew.PlayerStats[1][4] += 1;
  g.crew.PlayerStats[2][4] += 1;
  OpenStatusPanel(g, 1);
  a.blackoutCount = 0;
  a.blackoutDelay = RAND(g, 500, 1500);
  if (g.crew.PlayerStats[1][4] >= kFirstQueenWave) a.waveQueenTrigger = 1;
}

// Counts only calls made while the power room has slime; cleaning it pauses the count without
// resetting it. Once the count reaches the delay the early return holds, so a wave blacks out at
// most once.
void CountTowardsBlackout(Game& g) {
  AlienState& a = g.aliens;
  int wave = g.crew.PlayerStats[1][4];
  if (a.powerRoomSlime <= 0) return;
  if (wave != kPartialBlackoutWave && wave != kFullBlackoutWave) return;
  if (a.blackoutCount >= a.blackoutDelay) return;
  a.blackoutCount += 1;
  if (a.blackoutCount == a.blackoutDelay) BlackOut(g, wave);
}

// Unlike the ordinary spawn roll, this accepts rooms 1..3 and ignores a running respawn delay.
void CollectQueenRooms(Game& g) {
  AlienState& a = g.aliens;
  a.candidateCount = 0;
  for (int r = kFirstRoom; r <= kLastRoom; ++r)
    if (r != kHiveRoom && g.world.RoomTable[r].occupant.kind <= 0) a.RoomCandidates[++a.candidateCount] = r;
}

void PlaceWaveQueen(Game& g, int r) {
  int x = RAND(g, 0, kRingLength);
  int facing = RAND(g, 1, 2);
  Occupant& o = g.world.RoomTable[r].occupant;
  PlaceOccupant(o, Queen, x, facing);
  o.hit_points = kQueenHitPoints;
}

void Hatch(Game& g, int r) {
  Occupant& o = g.world.RoomTable[r].occupant;
  // Must come before PlaceOccupant, which replaces the facing the egg's remains need.
  AddCorpse(g, r, o.x, Egg, o.facing);
  // shot_by goes back to 0 too: a shot that hit the egg in this frame is lost.
  PlaceOccupant(o, Hugger, o.x, RAND(g, 1, 2));
}

}  // namespace

void SlimeBand(Room& room, int band) {
  for (int s = kBandSegments * (band - 1) + 1; s <= kBandSegments * band; ++s) room.slime[s] = 1;
  // Makes the next CountSlime recount this room; without it slime_count would keep its old value
  // and spawning would ignore the new band.
  room.slime_count_valid = 0;
}

// GrowSlime skips both rooms, so their slime has to be laid here.
void SeedHiveAndPowerRoom(Game& g) {
  Room& hive = g.world.RoomTable[kHiveRoom];
  for (int band = 1; band <= 4; ++band) SlimeBand(hive, band);
  SlimeBand(g.world.RoomTable[kPowerRoom], 1);
}

void ScatterSlime(Game& g) {
  AlienState& a = g.aliens;
  a.candidateCount = 0;
  for (int r = 4; r <= kLastRoom; ++r)
    if (r != kPowerRoom && r != kHiveRoom) a.RoomCandidates[++a.candidateCount] = r;
  // Draws without replacement, so the chosen rooms are distinct and each gets one band.
  for (int n = 0; n < kScatteredSlimeRooms && a.candidateCount > 0; ++n) {
    int i = RAND(g, 1, a.candidateCount);
    int band = RAND(g, 1, 4);
    SlimeBand(g.world.RoomTable[a.RoomCandidates[i]], band);
    // Closes the gap: picking entry 2 of 4, 5, 6 leaves 4, 6. The last read is at candidateCount,
    // still inside the filled part.
    for (int j = i; j < a.candidateCount; ++j) a.RoomCandidates[j] = a.RoomCandidates[j + 1];
    a.candidateCount -= 1;
  }
}

// The power room is counted on every call, so the lights return as soon as its slime is gone. The
// other counts are cached, and code that changes slime must clear slime_count_valid.
void CountSlime(Game& g) {
  g.aliens.powerRoomSlime = CountSegments(g.world.RoomTable[kPowerRoom]);
  if (g.aliens.powerRoomSlime == 0) LightRooms(g);
  for (int r = kFirstRoom; r <= kLastRoom; ++r) {
    Room& room = g.world.RoomTable[r];
    if (room.slime_count_valid != 0) continue;
    room.slime_count_valid = 1;
    room.slime_count = CountSegments(room);
  }
}

// Wave 1 gives 1050 and waves from 5 on give 850. The floor also keeps kGrowthPick within the
// range of the draw.
int GrowthRange(int wave) { return std::max(850, 1100 - 50 * wave); }

void GrowSlime(Game& g) {
  int K = GrowthRange(g.crew.PlayerStats[1][4]);
  for (int r = 4; r <= kLastRoom; ++r) {
    // A player's presence pauses the room's tick without resetting it.
    if (g.aliens.SlimeGrows[r] != 1 || PlayerCrewInRoom(g, r)) continue;
    Room& room = g.world.RoomTable[r];
    room.info.slime_tick += 1;
    if (room.info.slime_tick < kSlimeTickFrames) continue;
    room.info.slime_tick = 0;
    if (RAND(g, 1, K) == kGrowthPick) SlimeBand(room, RAND(g, 1, 4));
  }
}

void EggStep(Game& g, int r) {
  Occupant& o = g.world.RoomTable[r].occupant;
  o.age += 1;
  // Hatching first means KillCheck finds shot_by at 0 in that frame, so the new hugger survives
  // it.
  if (o.age >= kEggHatchAge) Hatch(g, r);
  KillCheck(g, r, Remains::Corpse);
}

// Advances at most one wave per call. A joint score of 5000 in wave 1 passes 2000 now and 4000 on
// the next call, then stops at wave 3, which needs 6000.
void CheckAttackWave(Game& g) {
  AlienState& a = g.aliens;
  int w = g.crew.PlayerStats[1][4];
  int score = g.crew.PlayerStats[1][5] + g.crew.PlayerStats[2][5];
  if (w >= 1 && w < kLastWave && score >= a.WaveThreshold[w]) StartWave(g);
  if (a.waveQueenTrigger == 1) {
    a.waveQueenTrigger = 0;
    a.waveQueenDelay = RAND(g, 20, 140);
  }
  CountTowardsBlackout(g);
}

void WaveQueenCountdown(Game& g) {
  AlienState& a = g.aliens;
  if (a.waveQueenDelay > 0) {
    a.waveQueenDelay -= 1;
    if (a.waveQueenDelay == 0) a.waveQueenDue = 1;
  }
  // The call that ends the countdown already tries to place the queen.
  if (a.waveQueenDue != 1) return;
  CollectQueenRooms(g);
  int r = PickRoom(g);
  if (r == 0) return;   // no empty room: the queen stays due
  a.waveQueenDue = 0;
  PlaceWaveQueen(g, r);
}

}  // namespace px
