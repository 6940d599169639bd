// Loading game.map, the map-derived half of the room table, ring geometry
// and the room part of a new game.
#include "world/map.h"

#include "platform/le_bytes.h"

namespace px {

namespace {

constexpr int kMapRows = 25;
constexpr int kMapColumns = 50;
constexpr int kCellFields = 100;

// Reads little-endian 32-bit integers from a byte stream; past the end it
// reports failure and reads nothing.
struct IntReader {
  const uint8_t* bytes;
  size_t size;
  size_t pos = 0;

  bool Next(int32_t& out) {
    // pos never passes size, so the unsigned subtraction cannot wrap; one to three leftover bytes
    // count as the end.
    if (bytes == nullptr || size - pos < 4) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(GetLe(bytes + pos, 4)));
    pos += 4;
    return true;
  }
};

// The stream order is row, column, field. A short stream stops the whole read, keeping the cells
// already stored.
void ReadCells(MapGrids& m, IntReader& in) {
  for (int row = 1; row <= kMapRows; ++row)
    for (int column = 1; column <= kMapColumns; ++column)
      for (int field = 1; field <= kCellFields; ++field) {
        int32_t v;
        if (!in.Next(v)) return;
        m.Map(row, column, field) = v;
      }
}

// Turns the map a quarter: the column, mirrored, becomes the first index and the row the second,
// so cell (3, 10) lands at (41, 3).
void BuildMinimap(MapGrids& m) {
  for (int row = 1; row <= kMapRows; ++row)
    for (int column = 1; column <= kMapColumns; ++column)
      for (int field = 1; field <= kCellFields; ++field)
        m.Minimap(51 - column, row, field) = m.Map(row, column, field);
}

// The room id of a cell; ids outside 1..255 are no rooms, so a damaged map
// can never index the room table out of range.
int RoomIdAt(const MapGrids& m, int row, int column) {
  int id = m.Map(row, column, 1);
  return (id >= 1 && id <= kLastRoom) ? id : 0;
}

void DeriveRoom(const MapGrids& m, WorldState& w, int row, int column) {
  int r = RoomIdAt(m, row, column);
  if (r == 0) return;
  RoomInfo& info = w.RoomTable[r].info;
  info.id = r;
  info.room_kind = m.Map(row, column, 2);
  // Each cell stores only the passages to the next row (field 4) and next column (field 5). Walls
  // 1 and 2 therefore read the neighbour's flag, so one flag links both rooms.
  if (m.Map(row - 1, column, 4) == 1) info.link[1] = RoomIdAt(m, row - 1, column);
  if (m.Map(row, column - 1, 5) == 1) info.link[2] = RoomIdAt(m, row, column - 1);
  if (m.Map(row, column, 4) == 1) info.link[3] = RoomIdAt(m, row + 1, column);
  if (m.Map(row, column, 5) == 1) info.link[4] = RoomIdAt(m, row, column + 1);
  info.door_at[1] = m.Map(row, column, 22);
  info.door_at[2] = m.Map(row, column, 23);
  info.door_at[3] = m.Map(row, column, 6);
  info.door_at[4] = m.Map(row, column, 7);
  info.spawn_weight = m.Map(row, column, 30);
  // Wall tiles follow field 36: segment 1 comes from field 37, segment 64 from field 100, the last
  // of a cell.
  for (int s = 1; s <= kSegments; ++s) w.RoomTable[r].wall[s] = m.Map(row, column, 36 + s);
}

void SealExit(Room& room, int d, int offset, int doorBroken) {
  room.info.link[d] = kOuterExit;
  room.info.door_at[d] = offset;
  room.info.panel_broken[d] = 1;
  if (doorBroken) room.info.door_broken[d] = 1;
}

}  // namespace

void LoadMap(Game& g, const uint8_t* bytes, size_t size) {
  IntReader in{bytes, size};
  int32_t magic;
  // A wrong magic skips the cells only; the minimap and rooms are still derived from whatever the
  // grid holds.
  if (in.Next(magic) && magic == kMapMagic) ReadCells(g.map, in);
  BuildMinimap(g.map);
  for (int row = 1; row <= kMapRows; ++row)
    for (int column = 1; column <= kMapColumns; ++column) DeriveRoom(g.map, g.world, row, column);
}

// Keeps what came from the map, such as links and door positions. It clears broken panels and
// doors, so SealOuterExits must run afterwards or its seals are lost.
void ResetRoomsForNewGame(Game& g) {
  for (int r = 1; r <= kLastRoom; ++r) {
    Room& room = g.world.RoomTable[r];
    RoomInfo& info = room.info;
    for (int d = 1; d <= 4; ++d) {
      info.door_broken[d] = 0;
      info.panel_broken[d] = 0;
    }
    info.dark = 0;
    info.slime_tick = 0;
    info.visited = 0;
    info.always_dark = 0;
    for (int s = 1; s <= kSegments; ++s) room.slime[s] = 0;
    room.slime_count = 0;
    room.slime_count_valid = 0;
  }
}

void SealOuterExits(Game& g) {
  Room* rooms = g.world.RoomTable;
  SealExit(rooms[176], 1, 4, 0);
  SealExit(rooms[255], 2, 28, 0);
  SealExit(rooms[183], 3, 36, 0);
  // The entry room's exit is the only one sealed with its door already broken.
  SealExit(rooms[kEntryRoom], 4, 56, 1);
}

// The remainder of a negative number is negative in C++, so -1 needs the added length and becomes
// 3327.
int WrapRing(int x) {
  int w = x % kRingLength;
  return w < 0 ? w + kRingLength : w;
}

// Segments count from 1: x 51 is in segment 1, x 52 in segment 2, and -1 wraps to 3327 in segment
// 64.
int SegmentOf(int x) { return WrapRing(x) / kSegmentWidth + 1; }

bool TileShowsThroughSlime(int code) {
  switch (code) {
    case 12: case 13: case 17: case 18: case 19: case 20: case 23:
      return true;
    default:
      return false;
  }
}

}  // namespace px
