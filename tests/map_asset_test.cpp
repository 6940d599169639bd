// Validates the shipped data/game.map against the map format and the facts
// play relies on: fixed rooms, kinds, reachability, sealed exits, door
// offsets, wall tiles under doors and spawn weights.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 25, kCols = 50, kFields = 100;
// One leading int, then 100 ints for each of the 25 x 50 cells: 4 + 500000 = 500004 bytes.
constexpr size_t kMapBytes = 4 + size_t(kRows) * kCols * kFields * 4;

struct Cell {
  int row, col;
};

// One door place: the wall (1..4) and the ring offset of its first segment.
struct DoorPlace {
  int wall, offset;
};

// Reads the map once for the whole suite and gives the tests 1-based access to its cells, with the
// walls of a room numbered 1 up, 2 left, 3 down and 4 right.
class MapAsset : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_.clear();
    FILE* f = std::fopen(PX_SOURCE_DIR "/data/game.map", "rb");
    // A file that does not open leaves the bytes empty, and SetUp then fails each test with its
    // message.
    if (!f) return;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes_.insert(bytes_.end(), buf, buf + n);
    std::fclose(f);
  }

  void SetUp() override {
    // A fatal failure here keeps the test body from running, so Int can index the bytes without a
    // check of its own.
    ASSERT_EQ(bytes_.size(), kMapBytes) << "data/game.map missing or of the wrong size";
  }

  static int32_t Int(size_t index) {  // index-th little-endian int of the file
    const uint8_t* p = &bytes_[index * 4];
    // Put together from single bytes as unsigned values, so the result does not depend on the
    // machine's byte order and no shift reaches a sign bit.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }
  // Field f (1-based) of the cell at row r, column c (1-based); 0 off the grid.
  static int F(int r, int c, int f) {
    // Lets callers look at a neighbour without checking for the edge of the grid: beyond it
    // everything reads as solid.
    if (r < 1 || r > kRows || c < 1 || c > kCols) return 0;
    // Int 0 is the magic, so the cells start at int 1. Row 14, column 50, field 1 is 1 + (13 * 50
    // + 49) * 100 = int 69901.
    return Int(1 + ((size_t(r - 1) * kCols + (c - 1)) * kFields) + (f - 1));
  }

  // Room id -> cell, every room cell of the grid.
  static std::map<int, Cell> Rooms() {
    std::map<int, Cell> out;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        if (F(r, c, 1) != 0) out[F(r, c, 1)] = {r, c};
    return out;
  }

  // The room behind wall d of the cell, through map passages (0: none).
  static int Link(Cell c, int d) {
    switch (d) {
      case 1: return F(c.row - 1, c.col, 4) == 1 ? F(c.row - 1, c.col, 1) : 0;
      case 2: return F(c.row, c.col - 1, 5) == 1 ? F(c.row, c.col - 1, 1) : 0;
      case 3: return F(c.row, c.col, 4) == 1 ? F(c.row + 1, c.col, 1) : 0;
      default: return F(c.row, c.col, 5) == 1 ? F(c.row, c.col + 1, 1) : 0;
    }
  }

  // The field holding the door offset of wall d. Unlike passages, each of the two rooms stores an
  // offset for its own side.
  static int DoorField(int d) { return d == 1 ? 22 : d == 2 ? 23 : d == 3 ? 6 : 7; }

  // Every door place of a room: the map's doors and the sealed exit a new
  // game adds.
  static std::vector<DoorPlace> DoorPlaces(int id, Cell c) {
    std::vector<DoorPlace> out;
    for (int d = 1; d <= 4; ++d)
      if (Link(c, d) != 0) out.push_back({d, F(c.row, c.col, DoorField(d))});
    for (const auto& e : kExits)
      if (e.room == id) out.push_back({e.wall, e.offset});
    return out;
  }

  struct Exit {
    int room, wall, offset;
  };
  // Room, wall and ring offset of the four outer exits. The map file itself must show no door at
  // these places, but its wall tiles must already leave room for one.
  static constexpr std::array<Exit, 4> kExits{{{176, 1, 4}, {255, 2, 28}, {183, 3, 36}, {1, 4, 56}}};

  static std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> MapAsset::bytes_;
constexpr std::array<MapAsset::Exit, 4> MapAsset::kExits;

// How many ring segments a wall tile covers, counted from the segment that holds its code.
int TileWidth(int code) {
  switch (code) {
    case 12: case 13: case 19: case 20: case 23: return 3;
    case 17: case 18: return 2;
    default: return 1;
  }
}

TEST_F(MapAsset, MagicAndRoomIdsAreUniqueInsideTheUsedArea) {
  EXPECT_EQ(Int(0), 414);
  std::set<int> seen;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      int id = F(r, c, 1);
      if (id == 0) continue;
      EXPECT_TRUE(r >= 1 && r <= 24 && c >= 5 && c <= 50) << "room " << id << " at " << r << "/" << c;
      EXPECT_TRUE(id >= 1 && id <= 255) << "id " << id << " at " << r << "/" << c;
      // The insertion reports false for an id already seen. Together with the range 1 to 255 and
      // the final count of 255, this proves that every id is used exactly once.
      EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
      int kind = F(r, c, 2);
      EXPECT_TRUE(kind >= 1 && kind <= 5) << "room " << id << " kind " << kind;
    }
  EXPECT_EQ(seen.size(), 255u);
}

TEST_F(MapAsset, FixedRoomsSitAtTheirCells) {
  struct Fixed {
    int id, row, col;
  };
  const Fixed fixed[] = {{1, 14, 50}, {2, 14, 49}, {28, 14, 42}, {69, 14, 36}, {174, 2, 27},
                         {176, 1, 27}, {183, 24, 27}, {255, 14, 5}, {248, 14, 9}};
  for (const auto& f : fixed) EXPECT_EQ(F(f.row, f.col, 1), f.id) << "room " << f.id;
  auto rooms = Rooms();
  // room 1's only neighbour on the spine is room 2, through its wall-2 door
  EXPECT_EQ(Link(rooms[1], 2), 2);
  // the north exit room is entered only from the power room below it
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(Link(rooms[176], d), d == 3 ? 174 : 0) << "wall " << d;
}

TEST_F(MapAsset, RoomKindCounts) {
  std::map<int, int> count;
  for (const auto& [id, c] : Rooms()) count[F(c.row, c.col, 2)]++;
  // The counts add up to 255, the number of rooms. Comparing whole maps also catches a kind that
  // is not listed.
  const std::map<int, int> want{{1, 44}, {2, 107}, {3, 34}, {4, 33}, {5, 37}};
  EXPECT_EQ(count, want);
}

TEST_F(MapAsset, PassagesJoinTwoRoomsAndReachEveryRoomFromTheEntry) {
  auto rooms = Rooms();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      int down = F(r, c, 4), right = F(r, c, 5);
      EXPECT_TRUE(down == 0 || down == 1) << r << "/" << c;
      EXPECT_TRUE(right == 0 || right == 1) << r << "/" << c;
      if (down == 1) {
        EXPECT_NE(F(r, c, 1), 0) << "passage down from a solid cell " << r << "/" << c;
        // F gives 0 off the grid, so a passage leading out of the last row fails here as well.
        EXPECT_NE(F(r + 1, c, 1), 0) << "passage down into a solid cell " << r << "/" << c;
      }
      if (right == 1) {
        EXPECT_NE(F(r, c, 1), 0) << "passage right from a solid cell " << r << "/" << c;
        EXPECT_NE(F(r, c + 1, 1), 0) << "passage right into a solid cell " << r << "/" << c;
      }
    }
  // Breadth-first search from room 1. A room is marked when it is queued, not when it is taken
  // out, so none is queued twice even where passages form loops.
  std::set<int> seen{1};
  std::deque<int> queue{1};
  while (!queue.empty()) {
    int id = queue.front();
    queue.pop_front();
    for (int d = 1; d <= 4; ++d) {
      int next = Link(rooms[id], d);
      if (next != 0 && seen.insert(next).second) queue.push_back(next);
    }
  }
  EXPECT_EQ(seen.size(), 255u);
}

TEST_F(MapAsset, OuterExitsHaveNoRoomBehindThem) {
  auto rooms = Rooms();
  for (const auto& e : kExits) {
    Cell c = rooms[e.room];
    // One step outwards through the exit's wall; the cell there must be solid or off the grid.
    int dr = e.wall == 1 ? -1 : e.wall == 3 ? 1 : 0;
    int dc = e.wall == 2 ? -1 : e.wall == 4 ? 1 : 0;
    EXPECT_EQ(F(c.row + dr, c.col + dc, 1), 0) << "room " << e.room << " wall " << e.wall;
    EXPECT_EQ(Link(c, e.wall), 0) << "room " << e.room << " wall " << e.wall;
    EXPECT_EQ(F(c.row, c.col, DoorField(e.wall)), 0) << "room " << e.room << " wall " << e.wall;
  }
}

TEST_F(MapAsset, DoorOffsetsMatchTheirWalls) {
  // Indexed by wall, row 0 being filler. Each wall has 16 segments, so wall d starts at (d - 1) *
  // 16: doors begin 4 or 8 segments into walls 1 and 3, and 8 or 12 into walls 2 and 4. For wall 2
  // that is 16 + 8 = 24 or 16 + 12 = 28.
  const int choices[5][2] = {{0, 0}, {4, 8}, {24, 28}, {36, 40}, {56, 60}};
  for (const auto& [id, c] : Rooms())
    for (int d = 1; d <= 4; ++d) {
      int o = F(c.row, c.col, DoorField(d));
      if (Link(c, d) != 0) {
        EXPECT_TRUE(o == choices[d][0] || o == choices[d][1]) << "room " << id << " wall " << d << " offset " << o;
      } else {
        EXPECT_EQ(o, 0) << "room " << id << " wall " << d << " has no door";
      }
    }
}

TEST_F(MapAsset, WallTilesLeaveDoorsClearAndWideTilesFit) {
  for (const auto& [id, c] : Rooms()) {
    std::array<int, 64> ring;
    // Fields 37 to 100 are the 64 wall segments. They are counted from 0 here and from 1 in the
    // failure messages.
    for (int s = 0; s < 64; ++s) ring[s] = F(c.row, c.col, 37 + s);
    std::array<bool, 64> door{};
    for (const auto& p : DoorPlaces(id, c)) {
      // A door takes four segments of one wall. Offset 28 on wall 2 just fits, as 28 + 4 = 32 is
      // where that wall ends. This check is fatal because the loop below indexes the ring with the
      // offset.
      ASSERT_TRUE(p.offset >= (p.wall - 1) * 16 && p.offset + 4 <= p.wall * 16)
          << "room " << id << " door of wall " << p.wall << " at " << p.offset;
      EXPECT_EQ(ring[p.offset], 50) << "room " << id << " first door segment, wall " << p.wall;
      for (int k = 0; k < 4; ++k) {
        if (k > 0) {
          EXPECT_EQ(ring[p.offset + k], 0) << "room " << id << " segment " << p.offset + k + 1;
        }
        EXPECT_FALSE(door[p.offset + k]) << "room " << id << " doors overlap";
        // Marked after the overlap check, so two doors sharing a segment are noticed; the tile
        // checks below use the same marks.
        door[p.offset + k] = true;
      }
    }
    for (int s = 0; s < 64; ++s) {
      int code = ring[s];
      EXPECT_TRUE((code >= 0 && code <= 25) || code == 50) << "room " << id << " segment " << s + 1 << " code " << code;
      if (code == 50) {
        // The other three segments of a door were found to be 0 above, so a 50 that passes here is
        // at the start of a door.
        EXPECT_TRUE(door[s]) << "room " << id << " code 50 away from a door at segment " << s + 1;
      }
      int w = TileWidth(code);
      if (w == 1) continue;
      // A tile 3 wide may start at position 13 of a wall (13 + 3 = 16) but not at 14, where it
      // would run round the corner.
      EXPECT_LE(s % 16 + w, 16) << "room " << id << " tile " << code << " crosses a wall at segment " << s + 1;
      // The check above does not stop the test, so the loop needs its own limit at the end of the
      // ring.
      for (int k = 0; k < w && s + k < 64; ++k) {
        EXPECT_FALSE(door[s + k]) << "room " << id << " tile " << code << " over a door at segment " << s + k + 1;
        if (k > 0) {
          EXPECT_EQ(ring[s + k], 0) << "room " << id << " tile " << code << " not followed by 0";
        }
      }
    }
  }
}

TEST_F(MapAsset, SpawnWeights) {
  for (const auto& [id, c] : Rooms()) {
    int w = F(c.row, c.col, 30);
    EXPECT_TRUE(w >= 0 && w <= 170) << "room " << id << " weight " << w;
    // Rooms 1 to 3, next to the entry, must have no spawn weight at all.
    if (id <= 3) {
      EXPECT_EQ(w, 0) << "room " << id;
    }
  }
  auto rooms = Rooms();
  EXPECT_EQ(F(rooms[248].row, rooms[248].col, 30), 170);
  // rooms near the entry (east) are quieter than rooms near the hive (west)
  double east = 0, west = 0;
  int ne = 0, nw = 0;
  for (const auto& [id, c] : rooms) {
    // Columns 40 to 50 against columns 5 to 15, since rooms start at column 5. The rooms between
    // them count for neither side.
    if (c.col >= 40) east += F(c.row, c.col, 30), ++ne;
    if (c.col <= 15) west += F(c.row, c.col, 30), ++nw;
  }
  ASSERT_GT(ne, 0);
  ASSERT_GT(nw, 0);
  // Averages, as the two sides may hold different numbers of rooms: the western one must be more
  // than twice the eastern one.
  EXPECT_LT(east / ne * 2, west / nw);
}

}  // namespace
