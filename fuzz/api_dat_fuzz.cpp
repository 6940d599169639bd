// api.dat: the fuzz bytes are the file. Reads it as the launcher does, then
// drives the launcher with the loaded choice: a drawn frame, a CHANGE MODE
// click, opening the game display, and writing the file back.
#include <cstddef>
#include <cstdint>

#include "fuzz_platform.h"
#include "input/input.h"
#include "shell/assets.h"
#include "shell/launcher.h"

namespace {

constexpr int32_t kMagic = 4321;

struct World {
  pxfuzz::MemoryPlatform platform;
  px::Game game{&platform};
  px::LauncherState launcher;
  px::Gfx gfx{&platform};
  px::Handles handles;
  World() {
    platform.keepFreedTextures = true;
    px::RegisterEmbeddedFiles(game);
    FUZZ_CHECK(px::OpenLauncher(game));
    launcher = game.launcher;
    gfx = game.gfx;
    handles = game.h;
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

// One launcher frame with the pointer at (x, y) and button 1 as given.
void Frame(World& w, int x, int y, bool button) {
  w.platform.mouseX = x;
  w.platform.mouseY = y;
  w.platform.buttons[1] = button;
  px::LauncherFrame(w.game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  px::Game& g = w.game;
  pxfuzz::MemoryPlatform& p = w.platform;
  g.launcher = w.launcher;
  g.gfx = w.gfx;
  g.h = w.handles;
  g.shell = px::ShellState{};
  px::ResetInput(g);
  p.files.clear();
  p.files["api.dat"].assign(data, data + size);
  p.openedDrivers.clear();
  p.modeExists = size % 2 == 0;

  const std::vector<int32_t> ints = pxfuzz::LeInts(data, size);
  const int expected = (ints.size() >= 2 && ints[0] == kMagic) ? ints[1] : w.launcher.launcherChoice;
  px::ReadApiFile(g);
  FUZZ_CHECK(g.launcher.launcherChoice == expected);

  // A frame away from the buttons draws the choice and changes nothing.
  const int before = p.draws;
  Frame(w, 20, 340, false);
  FUZZ_CHECK(p.draws > before);
  FUZZ_CHECK(g.launcher.launcherChoice == expected);
  FUZZ_CHECK(g.launcher.result == px::kLauncherRunning);

  // CHANGE MODE: 0 becomes 1, anything else 0.
  Frame(w, 240, 190, true);
  FUZZ_CHECK(g.launcher.launcherChoice == (expected == 0 ? 1 : 0));
  Frame(w, 240, 190, false);
  g.launcher.launcherChoice = expected;

  // The game display opens with one of the two back ends.
  FUZZ_CHECK(px::OpenGameDisplay(g));
  FUZZ_CHECK(p.openedDrivers.size() == 1);
  const int driver = p.openedDrivers[0];
  FUZZ_CHECK(driver == (expected == 0 ? 0 : 1));
  const int mode = g.run.displayMode;
  FUZZ_CHECK(mode == (expected == 0 ? 0 : (p.modeExists ? 1 : 2)));

  // Written back as 4321 and the choice, and read again unchanged.
  px::WriteApiFile(g);
  const std::vector<uint8_t>& out = p.files["api.dat"];
  FUZZ_CHECK(out.size() == 8);
  const std::vector<int32_t> back = pxfuzz::LeInts(out.data(), out.size());
  FUZZ_CHECK(back[0] == kMagic && back[1] == expected);
  g.launcher.launcherChoice = ~expected;
  px::ReadApiFile(g);
  FUZZ_CHECK(g.launcher.launcherChoice == expected);
  return 0;
}
