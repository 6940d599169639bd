// Door and panel zones, the passage rule and door damage.
#include "world/doors.h"

#include "aliens/effects.h"
#include "input/input.h"
#include "input/keys.h"
#include "world/map.h"

namespace px {

namespace {

// Decides what a crew member's shot or USE key does at the four walls of a room. DoorStep tries
// each wall, using the zone tests for position and DoorLetsThrough for passage, and changes the
// room table and the crew member. A link of 0 means no door, and kOuterExit marks a door with no
// room behind it, so it must not be used as a room index.
bool Slimed(const Room& room, int s) { return s >= 1 && s <= kSegments && room.slime[s] == 1; }

// door_at counts the segments before the door: 4 puts its left edge at 4 * 52 = 208.
int DoorLeft(const Game& g, int room, int d) { return g.world.RoomTable[room].info.door_at[d] * kSegmentWidth; }

bool HasDoor(const Game& g, int room, int d) { return g.world.RoomTable[room].info.link[d] != 0; }

void BreakDoor(Game& g, int r, int d) {
  RoomInfo& info = g.world.RoomTable[r].info;
  info.door_broken[d] = 1;
  int behind = info.link[d];
  // Both rooms keep their own flag for the shared door, so both must change together.
  if (behind != kOuterExit) g.world.RoomTable[behind].info.door_broken[OppositeWall(d)] = 1;
}

// The passage rule for wall d of room r; true when the crew member may pass.
bool DoorLetsThrough(const Game& g, int r, int d) {
  const RoomInfo& info = g.world.RoomTable[r].info;
  // A broken panel locks an intact door, but a broken door opens whatever its panel's state.
  bool works = info.panel_broken[d] == 0 || info.door_broken[d] == 1;
  return works && !SlimeBlocksDoor(g, r, d) && info.link[d] != kOuterExit;
}

}  // namespace

int OppositeWall(int d) {
  static const int kOpposite[5] = {0, 3, 4, 1, 2};
  return (d >= 1 && d <= 4) ? kOpposite[d] : 0;
}

bool SlimeBlocksDoor(const Game& g, int room, int d) {
  const Room& rm = g.world.RoomTable[room];
  int o = rm.info.door_at[d];
  // With door_at 4 the body is segments 5 to 7 and the panel is 8.
  if (Slimed(rm, o + 1) || Slimed(rm, o + 2) || Slimed(rm, o + 3)) return true;
  return Slimed(rm, o + 4) && rm.info.door_broken[d] == 0;
}

bool InDoorZone(const Game& g, int room, int d, int x, int y) {
  if (!HasDoor(g, room, d)) return false;
  int left = DoorLeft(g, room, d);
  return x > left && x < left + kDoorWidth && y < kDoorZoneBottom;
}

bool InPanelZone(const Game& g, int room, int d, int x, int y) {
  if (!HasDoor(g, room, d)) return false;
  int left = DoorLeft(g, room, d) + kDoorWidth;
  return x > left && x < left + kPanelWidth && y > kPanelZoneTop && y < kPanelZoneBottom;
}

DoorResult DoorStep(Game& g, int c, int p, int r, int x, int y, bool shotPending) {
  CrewMember& m = g.crew.CrewTable[c];
  bool usePressed = KeyHit(g, BoundKey(g, p, ActUse));
  int chosen = 0;
  for (int d = 1; d <= 4; ++d) {
    if (!HasDoor(g, r, d)) continue;
    if (InDoorZone(g, r, d, x, y)) {
      if (shotPending) {
        // Breaking comes before the USE test, so a shot and USE in one frame can pass a door whose
        // panel is broken. Clearing shotPending lets one shot hit one target only.
        BreakDoor(g, r, d);
        shotPending = false;
      }
      if (m.stamina >= DoorStaminaCost && usePressed && DoorLetsThrough(g, r, d)) {
        chosen = d;
        if (AcidAtDoor(g, r, d)) {
          m.dead = 1;   // he still passes; the upkeep moves him to the dead room
          m.death_room = r;
        }
      }
    }
    if (InPanelZone(g, r, d, x, y) && shotPending) {
      g.world.RoomTable[r].info.panel_broken[d] = 1;
      shotPending = false;
    }
  }
  if (chosen > 0) {
    // The move uses the wall chosen in the loop; death_room keeps the room he left.
    m.room = g.world.RoomTable[r].info.link[chosen];
    g.crew.ExertionFlags[3] = 1;
  }
  return {chosen, shotPending};
}

}  // namespace px
