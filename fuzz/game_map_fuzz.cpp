// game.map: the fuzz bytes are the map stream. Loads it into a fresh world
// and checks what the rest of the game relies on: every cell holds what the
// stream held (or 0 past its end or after a wrong magic), the border stays
// 0, the minimap is the mirrored grid, room ids and links stay inside the
// room table, and the minimap draws around rooms of the loaded map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_platform.h"
#include "render/instruments.h"
#include "shell/assets.h"
#include "shell/program.h"
#include "world/map.h"

namespace {

constexpr int kRows = 25, kColumns = 50, kFields = 100, kLastRoom = 255;

struct World {
  pxfuzz::MemoryPlatform platform;
  px::Game game{&platform};
  World() {
    px::RegisterEmbeddedFiles(game);
    game.gfx.SetMaskColor(255, 0, 255);
    px::InitGameTables(game);
    px::LoadGameAssets(game);
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

bool LinkInTable(int link) { return link >= 0 && link <= kLastRoom; }

void DrawMinimapAround(px::Game& g, int room) {
  g.crew.ActiveCrew[1] = 1;
  g.crew.CrewTable[1].room = room;
  g.crew.CrewTable[1].quadrant = room % 5;
  g.gfx.ResetState();
  px::DrawMinimap(g, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  px::Game& g = w.game;
  // A fresh world without reallocating the grids.
  std::memset(g.map.MapGrid.data(), 0, g.map.MapGrid.size() * sizeof(int32_t));
  std::memset(g.map.MinimapGrid.data(), 0, g.map.MinimapGrid.size() * sizeof(int32_t));
  for (px::Room& room : g.world.RoomTable) room = px::Room{};
  px::LoadMap(g, data, size);
  const px::WorldState& world = g.world;
  const px::MapGrids& map = g.map;

  // The grid as the stream holds it: 100 fields per cell, row by row,
  // inside a zero border; compared a cell at a time.
  const std::vector<int32_t> ints = pxfuzz::LeInts(data, size);
  const bool magic = !ints.empty() && ints[0] == px::kMapMagic;
  static std::vector<int32_t> expected(map.MapGrid.size());
  std::memset(expected.data(), 0, expected.size() * sizeof(int32_t));
  if (magic) {
    size_t next = 1;
    for (int row = 1; row <= kRows && next < ints.size(); ++row)
      for (int column = 1; column <= kColumns && next < ints.size(); ++column) {
        const size_t n = std::min<size_t>(kFields, ints.size() - next);
        std::memcpy(&expected[(size_t(row) * 52 + column) * 101 + 1], &ints[next], n * sizeof(int32_t));
        next += n;
      }
  }
  FUZZ_CHECK(std::memcmp(expected.data(), map.MapGrid.data(), expected.size() * sizeof(int32_t)) == 0);
  // The minimap is the grid with its columns mirrored.
  for (int row = 0; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      FUZZ_CHECK(std::memcmp(&map.MinimapGrid[(size_t(51 - column) * 26 + row) * 101],
                             &map.MapGrid[(size_t(row) * 52 + column) * 101],
                             (kFields + 1) * sizeof(int32_t)) == 0);

  // The room table: ids where a cell names them, links only to rooms.
  for (int r = 1; r < px::kRoomIds; ++r) {
    const px::RoomInfo& info = world.RoomTable[r].info;
    FUZZ_CHECK(info.id == 0 || info.id == r);
    FUZZ_CHECK(r <= kLastRoom || info.id == 0);
    for (int d = 1; d <= 4; ++d) {
      FUZZ_CHECK(LinkInTable(info.link[d]));
      if (info.link[d] != 0) FUZZ_CHECK(world.RoomTable[info.link[d]].info.id == info.link[d]);
    }
  }
  px::ResetRoomsForNewGame(g);
  px::SealOuterExits(g);
  for (int r = 1; r < px::kRoomIds; ++r)
    for (int d = 1; d <= 4; ++d) {
      const int link = world.RoomTable[r].info.link[d];
      FUZZ_CHECK(LinkInTable(link) || link == px::kOuterExit);
    }

  DrawMinimapAround(g, 1);
  DrawMinimapAround(g, 176);
  if (magic && ints.size() > 1) DrawMinimapAround(g, ints[1]);
  return 0;
}
