#include "autopilot/route.h"

#include <array>
#include <cstdint>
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
constexpr int kMapRows = 25, kMapColumns = 50, kRoomIdField = 1;

int RoomPenalty(const Game& g, int room) {
  const Occupant& o = g.world.RoomTable[room].occupant;
  if (o.kind == Queen) return kQueenRoomFrames;
  if (o.kind == Warrior || o.kind == Hugger) return kAlienRoomFrames;
  if (room == kBonusRoom && g.world.RoomTable[room].info.visited == 0) return kBonusRoomFrames;
  return 0;
}

// The grid cell of every room, from the map.
struct Cells {
  int row[kLastRoom + 1] = {}, column[kLastRoom + 1] = {};
  explicit Cells(const Game& g) {
    for (int rw = 1; rw <= kMapRows; ++rw)
      for (int cl = 1; cl <= kMapColumns; ++cl) {
        const int id = g.map.Map(rw, cl, kRoomIdField);
        if (id >= kFirstRoom && id <= kLastRoom) row[id] = rw, column[id] = cl;
      }
  }
  // No route from a to b passes fewer doors than the cells between them.
  int DoorsBetween(int a, int b) const { return std::abs(row[a] - row[b]) + std::abs(column[a] - column[b]); }
};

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

namespace {

// Shots for the door of wall d, acid aside.
int ShotsThroughSlime(const Game& g, int room, int d) {
  const Room& rm = g.world.RoomTable[room];
  const int link = rm.info.link[d];
  if (link < kFirstRoom || link > kLastRoom) return -1;
  const int o = rm.info.door_at[d];
  int shots = 0;
  for (int s = o + 1; s <= o + 3; ++s) shots += rm.slime[s];
  if (rm.info.door_broken[d] == 0) {
    shots += rm.slime[o + 4];
    if (rm.info.panel_broken[d] == 1) ++shots;   // break the door itself
  }
  return shots;
}

}  // namespace

int ShotsToOpen(const Game& g, int room, int d) {
  if (AcidAt(g, room, d)) return -1;
  return ShotsThroughSlime(g, room, d);
}

// A* over (room, wall entered by), the doors still to pass as the
// estimate; the crosshair keeps its ring x through a door, so a crew member
// entering by wall d stands at that door's x.
// The shots a route needs are summed along it and kept within the ammunition.
Route PlanRoute(const Game& g, int room, int aimX, int goal, int ammo) {
  if (room == goal) return Route{0, 0};
  if (room < kFirstRoom || room > kLastRoom) return Route{};
  constexpr int kNodes = (kLastRoom + 1) * (kWalls + 1);
  struct Node {
    int best = kUnreached, firstWall = 0, entryX = 0, spent = 0;
  };
  std::array<Node, kNodes> nodes{};
  const Cells cells(g);
  // The doorways with acid, one pass over the acids: bit d of a room.
  std::array<uint8_t, kLastRoom + 1> acid{};
  for (const t_acid& a : g.effects.AcidList)
    if (a.room >= kFirstRoom && a.room <= kLastRoom && a.wall >= 1 && a.wall <= kWalls) acid[a.room] |= 1 << a.wall;
  auto estimate = [&](int r) { return cells.DoorsBetween(r, goal) * kDoorFrames; };
  using Item = std::pair<int, int>;   // cost + estimate, node
  std::vector<Item> heap;
  heap.reserve(kNodes);
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open(std::greater<Item>(), std::move(heap));
  const int start = room * (kWalls + 1);
  nodes[start].best = 0;
  nodes[start].entryX = aimX;
  open.push({estimate(room), start});
  while (!open.empty()) {
    const auto [key, node] = open.top();
    open.pop();
    const Node& at = nodes[node];
    const int r = node / (kWalls + 1);
    const int cost = at.best;
    if (key != cost + estimate(r)) continue;
    if (r == goal) return Route{at.firstWall, cost, at.spent};
    for (int d = 1; d <= kWalls; ++d) {
      const int shots = (acid[r] >> d & 1) != 0 ? -1 : ShotsThroughSlime(g, r, d);
      if (shots < 0 || at.spent + shots > ammo) continue;
      const int next = g.world.RoomTable[r].info.link[d];
      const int x = DoorCentre(g, r, d);
      const int c = cost + kDoorFrames + shots * kShotFrames + TurnFrames(at.entryX, x) + RoomPenalty(g, next);
      const int n = next * (kWalls + 1) + d;
      if (c >= nodes[n].best) continue;
      nodes[n] = Node{c, node == start ? d : at.firstWall, x, at.spent + shots};
      open.push({c + estimate(next), n});
    }
  }
  return Route{};
}

}  // namespace px::autopilot
