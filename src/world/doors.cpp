// Door and panel zones, the passage rule and door damage.
#include "world/doors.h"

#include "world/map.h"

namespace px {

namespace {

// Segments outside 1..kSegments count as clear, so callers may add offsets to a door position
// without checking or wrapping.
bool Slimed(const Room& room, int s) { return s >= 1 && s <= kSegments && room.slime[s] == 1; }

int DoorLeft(const Game& g, int room, int d) { return g.world.RoomTable[room].info.door_at[d] * kSegmentWidth; }

}  // namespace

bool HasDoor(const Game& g, int room, int d) { return g.world.RoomTable[room].info.link[d] != 0; }

// Wall d must have a door, since link 0 is not tested here. An outer exit has no room behind it,
// so only this side is marked.
void BreakDoor(Game& g, int r, int d) {
  RoomInfo& info = g.world.RoomTable[r].info;
  info.door_broken[d] = 1;
  int behind = info.link[d];
  if (behind != kOuterExit) g.world.RoomTable[behind].info.door_broken[OppositeWall(d)] = 1;
}

bool DoorLetsThrough(const Game& g, int r, int d) {
  const RoomInfo& info = g.world.RoomTable[r].info;
  // A broken door makes up for a broken panel; slime and the outer exit still block.
  bool works = info.panel_broken[d] == 0 || info.door_broken[d] == 1;
  return works && !SlimeBlocksDoor(g, r, d) && info.link[d] != kOuterExit;
}

int OppositeWall(int d) {
  // Slot 0 is a filler for walls numbered from 1.
  static const int kOpposite[5] = {0, 3, 4, 1, 2};
  return (d >= 1 && d <= 4) ? kOpposite[d] : 0;
}

bool SlimeBlocksDoor(const Game& g, int room, int d) {
  const Room& rm = g.world.RoomTable[room];
  int o = rm.info.door_at[d];
  if (Slimed(rm, o + 1) || Slimed(rm, o + 2) || Slimed(rm, o + 3)) return true;
  return Slimed(rm, o + 4) && rm.info.door_broken[d] == 0;
}

bool InDoorZone(const Game& g, int room, int d, int x, int y) {
  if (!HasDoor(g, room, d)) return false;
  int left = DoorLeft(g, room, d);
  // For a door at offset 4 the left edge is 4 * 52 = 208, so x from 209 to 363 is inside.
  return x > left && x < left + kDoorWidth && y < kDoorZoneBottom;
}

bool InPanelZone(const Game& g, int room, int d, int x, int y) {
  if (!HasDoor(g, room, d)) return false;
  int left = DoorLeft(g, room, d) + kDoorWidth;
  return x > left && x < left + kPanelWidth && y > kPanelZoneTop && y < kPanelZoneBottom;
}

}  // namespace px
