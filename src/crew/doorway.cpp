// A crew member at a door: a shot breaks the door or its panel, USE passes
// the door, into acid if a corpse bleeds into it.
#include "crew/doorway.h"

#include "aliens/effects.h"
#include "input/input.h"
#include "input/keys.h"
#include "world/doors.h"

namespace px {

DoorResult DoorStep(Game& g, int c, int p, int r, int x, int y, bool shotPending) {
  CrewMember& m = g.crew.CrewTable[c];
  bool usePressed = KeyHit(g, BoundKey(g, p, ActUse));
  int chosen = 0;
  for (int d = 1; d <= 4; ++d) {
    if (!HasDoor(g, r, d)) continue;
    if (InDoorZone(g, r, d, x, y)) {
      if (shotPending) {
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
    m.room = g.world.RoomTable[r].info.link[chosen];
    g.crew.ExertionFlags[3] = 1;
  }
  return {chosen, shotPending};
}

}  // namespace px
