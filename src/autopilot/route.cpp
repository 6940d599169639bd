#include "autopilot/route.h"

#include <cstdlib>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "autopilot/aiming.h"
#include "aliens/occupants.h"
#include "world/doors.h"
#include "world/map.h"

namespace px::autopilot {

namespace {

constexpr int kWalls = 4;
// Costs in frames, with the rest that pays back the stamina spent.
constexpr int kDoorFrames = 135;          // 400 stamina at 3 a frame, and the pass
constexpr int kShotFrames = 400;          // a shot: aiming, stamina, and the ammunition it uses up
constexpr int kTurnPixelsPerFrame = 6;    // 14 px a frame, plus the rest for 4 stamina a frame
constexpr int kAlienRoomFrames = 150;     // a warrior or hugger that may have to be fought
constexpr int kQueenRoomFrames = 3000;    // a queen: avoided unless there is no other way
// The first visit of the bonus room brings an attack wave closer: faster
// breeding everywhere for the rest of the game.
constexpr int kBonusRoomFrames = 3000;
constexpr int kUnreached = 1 << 30;

int RoomPenalty(const Game& g, int room) {
  const Occupant& o = g.world.RoomTable[room].occupant;
  if (o.kind == Queen) return kQueenRoomFrames;
  if (o.kind == Warrior || o.kind == Hugger) return kAlienRoomFrames;
  if (room == kBonusRoom && g.world.RoomTable[room].info.visited == 0) return kBonusRoomFrames;
  return 0;
}

int TurnFrames(int fromX, int toX) { return std::abs(RingDelta(fromX, toX)) / kTurnPixelsPerFrame; }

}  // namespace

bool AcidAt(const Game& g, int room, int d) {
  for (const t_acid& a : g.effects.AcidList)
    if (a.room == room && a.wall == d) return true;
  return false;
}

int DoorCentre(const Game& g, int room, int d) {
  return g.world.RoomTable[room].info.door_at[d] * kSegmentWidth + kDoorWidth / 2;
}

int ShotsToOpen(const Game& g, int room, int d) {
  const Room& rm = g.world.RoomTable[room];
  const int link = rm.info.link[d];
  if (link < kFirstRoom || link > kLastRoom || AcidAt(g, room, d)) return -1;
  const int o = rm.info.door_at[d];
  int shots = 0;
  for (int s = o + 1; s <= o + 3; ++s) shots += rm.slime[s];
  const bool broken = rm.info.door_broken[d] == 1;
  if (!broken) {
    shots += rm.slime[o + 4];
    if (rm.info.panel_broken[d] == 1) ++shots;   // break the door itself
  }
  return shots;
}

// Dijkstra over (room, wall entered by); the crosshair keeps its ring x
// through a door, so a crew member entering by wall d stands at that door's x.
// The shots a route needs are summed along it and kept within the ammunition.
Route PlanRoute(const Game& g, int room, int aimX, int goal, int ammo) {
  if (room == goal) return Route{0, 0};
  if (room < kFirstRoom || room > kLastRoom) return Route{};
  constexpr int kNodes = (kLastRoom + 1) * (kWalls + 1);
  std::vector<int> best(kNodes, kUnreached), firstWall(kNodes, 0), entryX(kNodes, 0), spent(kNodes, 0);
  using Item = std::pair<int, int>;   // cost, node
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  const int start = room * (kWalls + 1);
  best[start] = 0;
  entryX[start] = aimX;
  open.push({0, start});
  while (!open.empty()) {
    const auto [cost, node] = open.top();
    open.pop();
    if (cost != best[node]) continue;
    const int r = node / (kWalls + 1);
    if (r == goal) return Route{firstWall[node], cost, spent[node]};
    for (int d = 1; d <= kWalls; ++d) {
      const int shots = ShotsToOpen(g, r, d);
      if (shots < 0 || spent[node] + shots > ammo) continue;
      const int next = g.world.RoomTable[r].info.link[d];
      const int x = DoorCentre(g, r, d);
      const int c = cost + kDoorFrames + shots * kShotFrames + TurnFrames(entryX[node], x) + RoomPenalty(g, next);
      const int n = next * (kWalls + 1) + d;
      if (c >= best[n]) continue;
      best[n] = c;
      entryX[n] = x;
      spent[n] = spent[node] + shots;
      firstWall[n] = node == start ? d : firstWall[node];
      open.push({c, n});
    }
  }
  return Route{};
}

}  // namespace px::autopilot
