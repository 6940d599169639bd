/*
 * Builds map files in memory, loads them with LoadMap into a new Game and compares the room table,
 * raw grid and minimap with the cells that were set. MapImage supplies the bytes and Fresh a game
 * apart from the fixture's own, so what is found afterwards came from the image. Other tests run
 * the per-game reset and the sealing of the outer exits on the fixture's game, or check ring
 * arithmetic and slime tiles with no game at all. The last one loads the real data file and is
 * skipped when that is absent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "crew_fixture.h"
#include "world/map.h"

namespace px {
namespace {

// A game.map image: magic followed by 25 x 50 x 100 integers, all 0.
class MapImage {
 public:
  // A zero cell holds no room, so a test sets just the cells it needs.
  MapImage() : ints_(1 + 125000, 0) { ints_[0] = kMapMagic; }
  void Set(int row, int column, int field, int32_t v) {
    // Rows, columns and fields count from 1, and slot 0 holds the magic. Cell (5, 10) field 1
    // lands at 1 + (4 * 50 + 9) * 100 = 20901, and (25, 50) field 100 at 125000, the last slot.
    // The index is not checked, so arguments must stay within 25, 50 and 100.
    ints_[1 + ((row - 1) * 50 + (column - 1)) * 100 + (field - 1)] = v;
  }
  void SetMagic(int32_t v) { ints_[0] = v; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    // Low byte first, whatever the host's byte order. The cast to unsigned lets negative values
    // shift as plain bits: -5 gives FB FF FF FF.
    for (int32_t v : ints_)
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
  }

 private:
  std::vector<int32_t> ints_;
};

using MapTest = CrewFixture;

// The holder owns the game, so the reference is good only until the holder is filled again or
// leaves scope.
Game& Fresh(std::unique_ptr<Game>& holder, Platform* platform) {
  holder = std::make_unique<Game>(platform);
  return *holder;
}

TEST_F(MapTest, LoadsCellsLinksDoorsAndWalls) {
  MapImage map;
  // Field 1 is the room id and 2 its kind. Fields 4 and 5 flag a passage down and to the right,
  // and 6 and 7 give those doors' offsets, read back as door_at[3] and door_at[4].
  map.Set(5, 10, 1, 7);    // room 7 with a passage down and one to the right
  map.Set(5, 10, 2, 3);
  map.Set(5, 10, 4, 1);
  map.Set(5, 10, 5, 1);
  map.Set(5, 10, 6, 40);
  map.Set(5, 10, 7, 60);
  // Offsets for the upper and left walls, door_at[1] and door_at[2]; they load even though neither
  // wall has a passage here.
  map.Set(5, 10, 22, 8);
  map.Set(5, 10, 23, 24);
  map.Set(5, 10, 30, 170);
  // Fields 37 to 100 fill wall[1] to wall[64], so both ends of the range are set.
  map.Set(5, 10, 37, 12);
  map.Set(5, 10, 100, 25);
  map.Set(6, 10, 1, 8);    // below
  map.Set(5, 11, 1, 9);    // right
  map.Set(6, 10, 77, -5);
  std::unique_ptr<Game> holder;
  Game& fresh = Fresh(holder, &platform_);
  std::vector<uint8_t> bytes = map.Bytes();
  LoadMap(fresh, bytes.data(), bytes.size());

  const RoomInfo& r7 = fresh.world.RoomTable[7].info;
  EXPECT_EQ(r7.id, 7);
  EXPECT_EQ(r7.room_kind, 3);
  // Walls are numbered 1 up, 2 left, 3 down, 4 right. No cell above or to the left flags a
  // passage, so these two stay 0.
  EXPECT_EQ(r7.link[1], 0);
  EXPECT_EQ(r7.link[2], 0);
  EXPECT_EQ(r7.link[3], 8);
  EXPECT_EQ(r7.link[4], 9);
  EXPECT_EQ(r7.door_at[1], 8);
  EXPECT_EQ(r7.door_at[2], 24);
  EXPECT_EQ(r7.door_at[3], 40);
  EXPECT_EQ(r7.door_at[4], 60);
  EXPECT_EQ(r7.spawn_weight, 170);
  EXPECT_EQ(fresh.world.RoomTable[7].wall[1], 12);
  EXPECT_EQ(fresh.world.RoomTable[7].wall[64], 25);
  // The passage is stored once, in the upper or left cell, and links both rooms.
  EXPECT_EQ(fresh.world.RoomTable[8].info.link[1], 7);
  EXPECT_EQ(fresh.world.RoomTable[9].info.link[2], 7);
  EXPECT_EQ(fresh.map.Map(6, 10, 77), -5);
  // Border rows and columns stay 0.
  EXPECT_EQ(fresh.map.Map(0, 10, 1), 0);
  // The grid can be indexed one cell beyond the 25 x 50 map on each side, which lets a neighbour
  // lookup at the edge read 0.
  EXPECT_EQ(fresh.map.Map(26, 51, 1), 0);
}

TEST_F(MapTest, MinimapIsMirrored) {
  MapImage map;
  map.Set(3, 1, 1, 20);
  map.Set(3, 50, 1, 21);
  map.Set(3, 50, 100, 99);
  std::unique_ptr<Game> holder;
  Game& fresh = Fresh(holder, &platform_);
  std::vector<uint8_t> bytes = map.Bytes();
  LoadMap(fresh, bytes.data(), bytes.size());
  // Minimap takes the mirrored column first, then the row: column c is found at 51 - c. Fields
  // keep their numbers, as field 100 shows.
  EXPECT_EQ(fresh.map.Minimap(50, 3, 1), 20);
  EXPECT_EQ(fresh.map.Minimap(1, 3, 1), 21);
  EXPECT_EQ(fresh.map.Minimap(1, 3, 100), 99);
}

TEST_F(MapTest, PassageIntoTheBorderIsNoDoor) {
  MapImage map;
  map.Set(25, 4, 1, 30);   // bottom row, passage flag down
  map.Set(25, 4, 4, 1);
  map.Set(2, 50, 1, 31);   // rightmost column, passage flag right
  map.Set(2, 50, 5, 1);
  std::unique_ptr<Game> holder;
  Game& fresh = Fresh(holder, &platform_);
  std::vector<uint8_t> bytes = map.Bytes();
  LoadMap(fresh, bytes.data(), bytes.size());
  // The neighbour would be row 26, a border cell with id 0, so the flag alone makes no link.
  EXPECT_EQ(fresh.world.RoomTable[30].info.link[3], 0);
  EXPECT_EQ(fresh.world.RoomTable[31].info.link[4], 0);
}

TEST_F(MapTest, RoomIdsOutsideTheTableAreNoRooms) {
  MapImage map;
  map.Set(4, 4, 1, 4000);
  map.Set(4, 4, 5, 1);
  map.Set(4, 5, 1, 12);
  map.Set(4, 6, 1, -3);
  std::unique_ptr<Game> holder;
  Game& fresh = Fresh(holder, &platform_);
  std::vector<uint8_t> bytes = map.Bytes();
  LoadMap(fresh, bytes.data(), bytes.size());
  // Cell (4, 4) flags a passage to the right, into room 12, but 4000 has no table entry to link
  // with, so room 12 gets no link back either.
  EXPECT_EQ(fresh.world.RoomTable[12].info.link[2], 0);
  EXPECT_EQ(fresh.map.Map(4, 4, 1), 4000);   // still read into the raw grid
}

TEST_F(MapTest, WrongMagicOrShortStreamLeavesTheRestEmpty) {
  struct Case {
    const char* name;
    int32_t magic;
    size_t keepBytes;     // bytes of the image handed over
    bool firstCellRead;
  };
  const size_t full = 4 * (1 + 125000);
  const Case cases[] = {
      {"wrong magic", 415, full, false},
      {"empty", kMapMagic, 0, false},
      {"half a magic", kMapMagic, 2, false},
      {"magic only", kMapMagic, 4, false},
      {"first cell and a torn integer", kMapMagic, 4 + 400 + 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapImage map;
    map.SetMagic(c.magic);
    map.Set(1, 1, 1, 5);
    map.Set(1, 1, 100, 9);
    map.Set(1, 2, 1, 6);   // not in the short streams
    std::unique_ptr<Game> holder;
    Game& fresh = Fresh(holder, &platform_);
    std::vector<uint8_t> bytes = map.Bytes();
    // Cuts the image to the length under test. In the torn case bytes 404 to 406 are 06 00 00, the
    // start of room 6's id; padding them with zero would yield 6, so the checks below prove that
    // an incomplete integer is dropped.
    bytes.resize(c.keepBytes);
    LoadMap(fresh, bytes.data(), bytes.size());
    EXPECT_EQ(fresh.world.RoomTable[5].info.id, c.firstCellRead ? 5 : 0);
    EXPECT_EQ(fresh.map.Map(1, 1, 100), c.firstCellRead ? 9 : 0);
    EXPECT_EQ(fresh.world.RoomTable[6].info.id, 0);
    EXPECT_EQ(fresh.map.Map(1, 2, 1), 0);
  }
  std::unique_ptr<Game> holder;
  // A null pointer with size 0 must be accepted as an empty stream.
  LoadMap(Fresh(holder, &platform_), nullptr, 0);
  EXPECT_EQ(holder->world.RoomTable[1].info.id, 0);
}

TEST_F(MapTest, NewGameClearsPerGameFieldsAndSealsTheOuterExits) {
  Room& r = room(kRoom);
  r.info.door_broken[1] = 1;
  r.info.panel_broken[4] = 1;
  r.info.dark = 1;
  r.info.always_dark = 1;
  r.info.slime_tick = 30;
  r.info.visited = 1;
  r.slime[64] = 1;
  r.slime_count = 1;
  r.slime_count_valid = 1;
  ResetRoomsForNewGame(g());
  EXPECT_EQ(r.info.door_broken[1], 0);
  EXPECT_EQ(r.info.panel_broken[4], 0);
  EXPECT_EQ(r.info.dark + r.info.always_dark + r.info.slime_tick + r.info.visited, 0);
  EXPECT_EQ(r.slime[64], 0);
  EXPECT_EQ(r.slime_count, 0);
  EXPECT_EQ(r.slime_count_valid, 0);
  EXPECT_EQ(r.info.link[1], kNorth);   // the map's half stays

  // Sealing comes after the reset, which clears the same broken flags that sealing sets.
  SealOuterExits(g());
  struct Exit { int room, wall, offset, doorBroken; };
  // Each exit is a room, the wall it opens, the door's offset and whether the door counts as
  // broken. The panel is broken at all four, the door only at room 1.
  const Exit exits[] = {{176, 1, 4, 0}, {255, 2, 28, 0}, {183, 3, 36, 0}, {1, 4, 56, 1}};
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.room);
    EXPECT_EQ(room(e.room).info.link[e.wall], kOuterExit);
    EXPECT_EQ(room(e.room).info.door_at[e.wall], e.offset);
    EXPECT_EQ(room(e.room).info.panel_broken[e.wall], 1);
    EXPECT_EQ(room(e.room).info.door_broken[e.wall], e.doorBroken);
  }
}

TEST(Ring, WrapAndSegment) {
  struct Case { int x, wrapped, segment; };
  // The ring has 64 segments of 52 positions, 3328 in all. For example -390 wraps to 2938, and
  // 2938 / 52 = 56 makes segment 57. Negative input must wrap upward, where a plain % would leave
  // it negative.
  const Case cases[] = {{0, 0, 1},       {51, 51, 1},      {52, 52, 2},     {3327, 3327, 64},
                        {3328, 0, 1},    {-1, 3327, 64},   {-390, 2938, 57}, {6656, 0, 1},
                        {-3328, 0, 1},   {-3329, 3327, 64}, {3692, 364, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(WrapRing(c.x), c.wrapped);
    EXPECT_EQ(SegmentOf(c.x), c.segment);
  }
}

TEST(Ring, TilesThatShowThroughSlime) {
  // The count over -1 to 60 together with the seven codes named below fixes the exact set, so an
  // extra code in that range fails too.
  int shown = 0;
  for (int code = -1; code <= 60; ++code) shown += TileShowsThroughSlime(code) ? 1 : 0;
  EXPECT_EQ(shown, 7);
  for (int code : {12, 13, 17, 18, 19, 20, 23}) EXPECT_TRUE(TileShowsThroughSlime(code)) << code;
  for (int code : {0, 1, 11, 14, 21, 22, 24, 50}) EXPECT_FALSE(TileShowsThroughSlime(code)) << code;
}

// The shipped map keeps the facts play relies on.
TEST(ShippedMap, FixedRoomsAndExits) {
  std::ifstream in(PX_SOURCE_DIR "/data/game.map", std::ios::binary);
  if (!in) GTEST_SKIP() << "data/game.map not generated yet";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 4 * (1 + 125000) bytes. It is an ASSERT because the checks below mean nothing on a partial
  // map.
  ASSERT_EQ(bytes.size(), 500004u);
  HeadlessPlatform platform;
  auto game = std::make_unique<Game>(&platform);
  Game& g = *game;
  LoadMap(g, bytes.data(), bytes.size());
  struct Fixed { int id, row, column; };
  const Fixed fixed[] = {{176, 1, 27}, {183, 24, 27}, {255, 14, 5}, {1, 14, 50},
                         {248, 14, 9}, {174, 2, 27},  {28, 14, 42}, {69, 14, 36}};
  for (const Fixed& f : fixed) EXPECT_EQ(g.map.Map(f.row, f.column, 1), f.id) << f.id;
  // Indexed by kind 1 to 5, slot 0 unused. The ASSERTs in the loop keep k inside the array, and
  // the five expected counts add up to 255, one per room.
  int kinds[6] = {};
  for (int r = 1; r <= 255; ++r) {
    int k = g.world.RoomTable[r].info.room_kind;
    ASSERT_EQ(g.world.RoomTable[r].info.id, r);
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 5);
    ++kinds[k];
  }
  EXPECT_EQ(kinds[1], 44);
  EXPECT_EQ(kinds[2], 107);
  EXPECT_EQ(kinds[3], 34);
  EXPECT_EQ(kinds[4], 33);
  EXPECT_EQ(kinds[5], 37);
  EXPECT_EQ(g.world.RoomTable[1].info.link[2], 2);
  // In the file the outer exit is a plain wall; the link appears only through SealOuterExits, so
  // this check must precede that call.
  EXPECT_EQ(g.world.RoomTable[176].info.link[1], 0);
  EXPECT_NE(g.world.RoomTable[176].info.link[3], 0);
  SealOuterExits(g);
  EXPECT_EQ(g.world.RoomTable[1].info.link[4], kOuterExit);
  EXPECT_EQ(g.world.RoomTable[1].info.door_at[4], 56);
  EXPECT_EQ(g.world.RoomTable[176].info.door_at[1], 4);
  // Every door lies at one of its wall's two offsets and links back.
  const int offsets[5][2] = {{}, {4, 8}, {24, 28}, {36, 40}, {56, 60}};
  for (int r = 1; r <= 255; ++r)
    for (int d = 1; d <= 4; ++d) {
      const RoomInfo& info = g.world.RoomTable[r].info;
      // An outer exit leads to no room, so its link value must not be used as a table index below.
      if (info.link[d] == 0 || info.link[d] == kOuterExit) continue;
      EXPECT_TRUE(info.door_at[d] == offsets[d][0] || info.door_at[d] == offsets[d][1]) << r << " " << d;
      // The opposite wall: 1 pairs with 3 and 2 with 4. Room 1 links left to room 2, so room 2
      // must link right to room 1.
      EXPECT_EQ(g.world.RoomTable[info.link[d]].info.link[d == 1 ? 3 : d == 2 ? 4 : d == 3 ? 1 : 2], r);
    }
}

}  // namespace
}  // namespace px
