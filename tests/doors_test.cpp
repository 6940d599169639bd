/*
 * Checks which points of a room view count as a wall's door or panel, when a crew member may walk
 * through, what a shot breaks and where slime blocks the way. Most tests prepare room, crew and
 * acid state, press USE with Hit if wanted, then call DoorStep, whose last argument says whether a
 * shot is pending. They read the outcome both from the returned DoorResult and from the rooms and
 * crew it changed. The table tests with room state run SetUp again for every row.
 */
#include <gtest/gtest.h>

#include "crew_fixture.h"
#include "crew/doorway.h"
#include "world/doors.h"

namespace px {
namespace {

using DoorTest = CrewFixture;

// Room 10's wall-1 door is at offset 4: body x 208..364, panel 364..416.
TEST_F(DoorTest, ZonesExcludeTheirEdges) {
  struct Case { int x, y; bool door, panel; };
  // Both zones leave out their end points, so x 364, where body and panel meet, belongs to
  // neither. The heights differ too: the door takes y up to 273 and even -20, the panel just 150
  // to 194.
  const Case cases[] = {
      {208, 172, false, false}, {209, 172, true, false},  {363, 172, true, false},
      {364, 172, false, false}, {365, 172, false, true},  {415, 172, false, true},
      {416, 172, false, false}, {300, 273, true, false},  {300, 274, false, false},
      {300, -20, true, false},  {370, 149, false, false}, {370, 150, false, true},
      {370, 194, false, true},  {370, 195, false, false}, {900, 172, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    EXPECT_EQ(InDoorZone(g(), kRoom, 1, c.x, c.y), c.door);
    EXPECT_EQ(InPanelZone(g(), kRoom, 1, c.x, c.y), c.panel);
  }
  // Wall 2 of room 10 has no door, so its offset-0 span has no zones at all.
  EXPECT_FALSE(InDoorZone(g(), kRoom, 2, 100, 172));
  // Shifting wall 1's spans back by its offset (4 x 52 = 208) gives a body of 0..156 and a panel
  // of 156..208. So x 100 and x 180 would hit if a missing door were taken for one at offset 0.
  EXPECT_FALSE(InPanelZone(g(), kRoom, 2, 180, 172));
}

TEST(Doors, OppositeWall) {
  // Walls count from 1, so entry 0 is a filler that the loop skips. The pairs are 1 with 3 and 2
  // with 4.
  const int expected[5] = {0, 3, 4, 1, 2};
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(OppositeWall(d), expected[d]) << d;
}

TEST_F(DoorTest, PassageRule) {
  struct Case {
    const char* name;
    int wall;
    int panelBroken, doorBroken;
    int slimeSegment;   // 0 = none
    int stamina;
    bool use, acid;
    bool passes;
  };
  // Wall 1: body segments 5, 6, 7, panel segment 8. Wall 4 leads outside.
  const Case cases[] = {
      {"intact door, intact panel", 1, 0, 0, 0, 8000, true, false, true},
      {"no USE", 1, 0, 0, 0, 8000, false, false, false},
      {"broken panel, intact door", 1, 1, 0, 0, 8000, true, false, false},
      {"broken panel, broken door", 1, 1, 1, 0, 8000, true, false, true},
      {"slime on first body segment", 1, 0, 0, 5, 8000, true, false, false},
      {"slime on last body segment of a broken door", 1, 0, 1, 7, 8000, true, false, false},
      {"slime on the panel of an intact door", 1, 0, 0, 8, 8000, true, false, false},
      {"slime on the panel of a broken door", 1, 0, 1, 8, 8000, true, false, true},
      {"slime next to the door", 1, 0, 0, 4, 8000, true, false, true},
      {"stamina 400", 1, 0, 0, 0, 400, true, false, true},
      {"stamina 399", 1, 0, 0, 0, 399, true, false, false},
      {"outer exit, broken door", 4, 1, 1, 0, 8000, true, false, false},
      {"acid kills but passes", 1, 0, 0, 0, 8000, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines below add slime, acid and a key hit but never take them away. Without a fresh
    // start the slime of segment 5 would still block the later rows that expect a passage.
    SetUp();
    Room& r = room(kRoom);
    r.info.panel_broken[c.wall] = c.panelBroken;
    r.info.door_broken[c.wall] = c.doorBroken;
    if (c.slimeSegment) r.slime[c.slimeSegment + (c.wall == 4 ? 52 : 0)] = 1;
    if (c.acid) {
      t_acid acid;
      acid.room = kRoom;
      acid.wall = c.wall;
      g().effects.AcidList.push_back(acid);
    }
    crew(1).room = kRoom;
    crew(1).stamina = c.stamina;
    if (c.use) Hit(kUse);
    // x 300 lies in wall 1's door body and x 3000 in wall 4's, as one x axis runs across the walls
    // of a room.
    int x = c.wall == 1 ? 300 : 3000;
    DoorResult res = DoorStep(g(), 1, 1, kRoom, x, 172, false);
    EXPECT_EQ(res.wallPassed, c.passes ? c.wall : 0);
    // In the acid row the crew member is dead and yet already in the linked room, while death_room
    // keeps the room where the acid was.
    EXPECT_EQ(crew(1).room, c.passes ? r.info.link[c.wall] : kRoom);
    EXPECT_EQ(g().crew.ExertionFlags[3], c.passes ? 1 : 0);
    EXPECT_EQ(crew(1).dead, c.acid ? 1 : 0);
    EXPECT_EQ(crew(1).death_room, c.acid ? kRoom : 0);
    EXPECT_EQ(crew(1).stamina, c.stamina);   // the cost is charged by the crew's turn
  }
}

// Acid counts when room and wall both match the door being used, here wall 1 of kRoom. The first
// entry has the right room but wall 4, the second has wall 1 but of the room being entered.
TEST_F(DoorTest, AcidOnAnotherWallOrRoomIsHarmless) {
  t_acid other;
  other.room = kRoom;
  other.wall = 4;
  g().effects.AcidList.push_back(other);
  other.room = kNorth;
  other.wall = 1;
  g().effects.AcidList.push_back(other);
  crew(1).room = kRoom;
  Hit(kUse);
  DoorStep(g(), 1, 1, kRoom, 300, 172, false);
  EXPECT_EQ(crew(1).room, kNorth);
  EXPECT_EQ(crew(1).dead, 0);
}

TEST_F(DoorTest, ShotBreaksTheDoorOnBothSidesAndThePanelOnOne) {
  DoorResult res = DoorStep(g(), 1, 1, kRoom, 300, 172, true);
  EXPECT_FALSE(res.shotPending);
  EXPECT_EQ(room(kRoom).info.door_broken[1], 1);
  EXPECT_EQ(room(kNorth).info.door_broken[3], 1);

  // x 390 is in the panel zone. Unlike the door, which is shared by both rooms, the panel belongs
  // to one side, so kNorth's own panel must stay whole.
  res = DoorStep(g(), 1, 1, kRoom, 390, 172, true);
  EXPECT_FALSE(res.shotPending);
  EXPECT_EQ(room(kRoom).info.panel_broken[1], 1);
  EXPECT_EQ(room(kNorth).info.panel_broken[3], 0);

  // Already broken, still takes the shot.
  EXPECT_FALSE(DoorStep(g(), 1, 1, kRoom, 300, 172, true).shotPending);
  EXPECT_FALSE(DoorStep(g(), 1, 1, kRoom, 390, 172, true).shotPending);
  // A shot elsewhere stays pending; no shot breaks nothing.
  EXPECT_TRUE(DoorStep(g(), 1, 1, kRoom, 1000, 172, true).shotPending);
  DoorStep(g(), 1, 1, kNorth, 1900, 172, false);
  EXPECT_EQ(room(kNorth).info.panel_broken[3], 0);
}

TEST_F(DoorTest, OuterExitBreaksWithoutARoomBehind) {
  // For an inner door the shot also marks the opposite wall of the linked room, which for wall 4
  // would be wall 2. The copy taken beforehand shows that none of the outer exit's walls changed.
  Room before = room(kOuterExit);
  DoorStep(g(), 1, 1, kRoom, 3000, 172, true);
  EXPECT_EQ(room(kRoom).info.door_broken[4], 1);
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(room(kOuterExit).info.door_broken[d], before.info.door_broken[d]);
}

TEST_F(DoorTest, ShootingAndUsingInOneFrameFindsTheDoorBroken) {
  // A broken panel with an intact door refuses passage, so getting through proves that DoorStep
  // applies the shot before it tests the passage.
  room(kRoom).info.panel_broken[1] = 1;
  crew(1).room = kRoom;
  Hit(kUse);
  DoorResult res = DoorStep(g(), 1, 1, kRoom, 300, 172, true);
  EXPECT_EQ(res.wallPassed, 1);
  EXPECT_EQ(crew(1).room, kNorth);
}

TEST_F(DoorTest, SlimeBlocksDoor) {
  struct Case { int segment, doorBroken; bool blocks; };
  // Body segments 5 to 7 block whether or not the door is broken; panel segment 8 blocks just
  // while it is intact. Segments 4 and 9 are the clean-side neighbours, and 0 means no slime.
  const Case cases[] = {{0, 0, false}, {4, 0, false}, {5, 0, true}, {6, 1, true}, {7, 1, true},
                        {8, 0, true},  {8, 1, false}, {9, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " broken " << c.doorBroken);
    SetUp();
    if (c.segment) room(kRoom).slime[c.segment] = 1;
    room(kRoom).info.door_broken[1] = c.doorBroken;
    EXPECT_EQ(SlimeBlocksDoor(g(), kRoom, 1), c.blocks);
  }
}

// A door offset past the map's values reaches beyond segment 64; those
// segments count as clean instead of reading past the ring.
TEST_F(DoorTest, DoorAtTheEndOfTheRingReadsNoFurther) {
  // Offset 4 gives body segments 5 to 7, so offset 62 gives 63 to 65 with the panel at 66. Segment
  // 64 is still on the ring and must block, while 65 and 66 lie past its end.
  Link(kRoom, 4, 62, kOuterExit);
  EXPECT_FALSE(SlimeBlocksDoor(g(), kRoom, 4));
  room(kRoom).slime[64] = 1;
  EXPECT_TRUE(SlimeBlocksDoor(g(), kRoom, 4));
}

}  // namespace
}  // namespace px
