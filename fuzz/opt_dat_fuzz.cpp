// opt.dat: the fuzz bytes are the file. Reads it through the Boot state as
// the game does, then uses every loaded value where the game uses it: the
// settings gates, BoundKey and the input tracker, key names, the settings
// screen and both binding screens (with and without a capture running),
// and finally writes the file back and compares it with the tables.
#include <cstddef>
#include <cstdint>

#include "fuzz_platform.h"
#include "input/input.h"
#include "input/keys.h"
#include "settings/settings.h"
#include "shell/assets.h"
#include "shell/program.h"
#include "ui/menus.h"

namespace {

constexpr int32_t kMagic = 2992;
constexpr int kStoredInts = 26;   // Settings[1..10], then 2 x 8 binding slots

struct World {
  pxfuzz::MemoryPlatform platform;
  px::Game game{&platform};
  World() {
    px::RegisterEmbeddedFiles(game);
    game.gfx.SetMaskColor(255, 0, 255);
    px::LoadFonts(game);                 // so the screens lay out real glyphs
    px::LoadLauncherAssets(game);        // the tick sound handle, among others
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

int* Slot(px::Game& g, int i) {
  return i < 10 ? &g.Settings[i + 1] : &g.KeyBindings[(i - 10) / 8 + 1][(i - 10) % 8 + 1];
}

void Frame(px::Game& g, void (*step)(px::Game&)) {
  px::UpdateInput(g);
  step(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  px::Game& g = w.game;
  pxfuzz::MemoryPlatform& p = w.platform;
  p.files.clear();
  p.files["opt.dat"].assign(data, data + size);
  for (bool& k : p.keys) k = false;
  g.shell = px::ShellState{};
  g.menu = px::MenuState{};
  px::ResetInput(g);
  px::SetDefaultSettings(g);
  px::SetDefaultBindings(g);
  g.gfx.ResetState();

  // What the file must leave in the tables: the values it holds after a
  // right magic, the defaults for everything it does not reach.
  int expected[kStoredInts];
  for (int i = 0; i < kStoredInts; ++i) expected[i] = *Slot(g, i);
  const std::vector<int32_t> ints = pxfuzz::LeInts(data, size);
  if (!ints.empty() && ints[0] == kMagic)
    for (int i = 0; i < kStoredInts && i + 1 < int(ints.size()); ++i) expected[i] = ints[i + 1];

  g.shell.screenState = px::Boot;
  px::RunStateBlocks(g);
  FUZZ_CHECK(g.shell.screenState == px::MainMenu);
  for (int i = 0; i < kStoredInts; ++i) FUZZ_CHECK(*Slot(g, i) == expected[i]);

  for (int s = 0; s <= 12; ++s) FUZZ_CHECK(px::SettingOn(g, s) == (s >= 1 && s <= 10 && g.Settings[s] == 1));

  // Every binding acts as its code when that is a key, else as no key.
  for (int player = 1; player <= 2; ++player) {
    for (int a = 1; a <= px::kBindingSlots; ++a) {
      const int raw = g.KeyBindings[player][a];
      const int k = px::BoundKey(g, player, a);
      FUZZ_CHECK(k == ((raw >= 1 && raw <= px::kKeyCount) ? raw : 0));
      const std::string& name = px::KeyName(raw);
      FUZZ_CHECK(raw >= 0 && raw <= 300 ? true : name.empty());
      if (k != 0) p.keys[k] = true;
    }
  }
  px::UpdateInput(g);
  for (int player = 1; player <= 2; ++player)
    for (int a = 1; a <= px::kBindingSlots; ++a) {
      const int k = px::BoundKey(g, player, a);
      FUZZ_CHECK(px::KeyHeld(g, k) == (k != 0));
      (void)px::KeyHit(g, k);
    }
  for (bool& k : p.keys) k = false;

  // The screens that show the loaded values.
  g.shell.screenState = px::SettingsMenu;
  Frame(g, px::SettingsMenuStep);
  for (int player = 1; player <= 2; ++player) {
    g.menu.bindingsPlayer = player;
    g.menu.captureRow = 0;
    Frame(g, px::BindingMenuStep);
    // One row waiting for its key (every other row still shows its name).
    const int row = 1 + int((size + player) % px::kBoundActions);
    g.menu.captureRow = row;
    Frame(g, px::BindingMenuStep);
    FUZZ_CHECK(g.menu.captureRow == row);   // no key is down: still capturing
  }
  g.menu.captureRow = 0;
  for (int i = 0; i < kStoredInts; ++i) FUZZ_CHECK(*Slot(g, i) == expected[i]);

  // Written back whole: 27 integers, the magic first.
  px::WriteSettings(g);
  const std::vector<uint8_t>& out = p.files["opt.dat"];
  FUZZ_CHECK(out.size() == 4 * (kStoredInts + 1));
  const std::vector<int32_t> back = pxfuzz::LeInts(out.data(), out.size());
  FUZZ_CHECK(back[0] == kMagic);
  for (int i = 0; i < kStoredInts; ++i) FUZZ_CHECK(back[i + 1] == expected[i]);
  return 0;
}
