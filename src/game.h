// A running game: the simulation state (sim_state.h), what is fixed once
// a game starts, and the running program's own parts (platform, pictures,
// sound channels, screens, filters). Subsystems are free functions over a
// Game. Tables keep 1-based indices (size n + 1) so that every index reads
// as the game's own numbering.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/platform.h"
#include "sim_state.h"

namespace px {

// ---------------------------------------------------------------- the running program
// The frame-rate count, the overlay, the display mode and a quit request:
// the running program's, never the game's.
struct RunState {
  int debugOverlay = 0;
  int displayMode = 0;
  int fps = 0;
  int frameCounter = 0;
  int fpsClock = 0;
  int quitRequested = 0;   // a quit path was taken; the driver ends the program
};

// The channels this machine's sound back end gave the alert loops.
struct AlertChannels {
  int highAlertChannel = 0;
  int lowAlertChannel = 0;
};

// ---------------------------------------------------------------- launcher
struct LauncherState {
  int launcherChoice = 0;
  int LauncherHover[6] = {};
  int result = 0;         // 0 running, 1 run the game, 3 quit
  int modeError = 0;
  int windowX = 0, windowY = 0;
  int dragging = 0;
  int grabX = 0, grabY = 0;
};

// ---------------------------------------------------------------- input
// Gamepads as they are turned into keys: per pad slot and pad control (the
// buttons, then the left stick's four directions), the key the control
// stood for when it went down; 0 while it is up, -1 while it stands for
// nothing. A held control gives its key only while that key stays the same,
// so a button held across a change of screen gives nothing new.
constexpr int kPadControls = kPadButtons + 4;
struct PadTracking {
  int pressKey[kPadSlots + 1][kPadControls + 1] = {};
  int serial[kPadSlots + 1] = {};  // the pad in the slot at the last update; 0 for none
};

// One frame of raw input as the tracker takes it in.
struct RawInput {
  bool keys[kKeyCount + 1] = {};  // 1..250
  bool buttons[4] = {};           // 1..3
  bool pause = false;             // the platform asked for a pause
};

struct Game;

// Sees or changes each frame's raw input before the tracker takes it: a demo
// recorder or player, or a program that plays. It may read the game; it
// never writes it.
class InputFilter {
 public:
  virtual ~InputFilter() = default;
  virtual void Filter(const Game& g, RawInput& raw) = 0;
};

// ---------------------------------------------------------------- fixed for the game
// The map grids: MapGrid[row 0..26][column 0..51][field 0..100] (border rows
// and columns stay 0); MinimapGrid[column' 0..50][row 0..25][field 0..100],
// columns mirrored. Filled from the embedded map at start-up.
struct MapGrids {
  std::vector<int32_t> MapGrid = std::vector<int32_t>(27 * 52 * 101, 0);
  std::vector<int32_t> MinimapGrid = std::vector<int32_t>(51 * 26 * 101, 0);

  int& Map(int row, int column, int field) { return MapGrid[(row * 52 + column) * 101 + field]; }
  int Map(int row, int column, int field) const { return MapGrid[(row * 52 + column) * 101 + field]; }
  int& Minimap(int column, int row, int field) { return MinimapGrid[(column * 26 + row) * 101 + field]; }
  int Minimap(int column, int row, int field) const { return MinimapGrid[(column * 26 + row) * 101 + field]; }
};

// What stays the same through a game once it starts: the settings, the key
// bindings (both changed only in the menus) and the map grids (1.1 MB, never
// copied per frame).
struct GameFixed {
  int Settings[11] = {};
  int KeyBindings[3][9] = {};
  MapGrids map;
};

// ---------------------------------------------------------------- loaded handles
struct Handles {
  // launcher
  int launcherBack = 0, launcherTab = 0, launcherTicker = 0, launcherBlack = 0, launcherFont = 0;
  // fonts
  int largeFont = 0, smallFont = 0, numberFont = 0;
  // menus and frames
  int backer = 0, black = 0, splitter = 0, board = 0, floor = 0, blast = 0;
  int title = 0, mouse = 0;
  int Board2Images[3] = {};
  int SightImages[3] = {};
  int TileImages[51] = {};
  int slime = 0;
  int DoorImages[5] = {};
  int MinimapImages[7] = {};
  int indicator = 0, bald = 0;
  int barSt = 0, barStx = 0, barAm = 0, barAmx = 0;
  int TabImages[3] = {};
  int nametab = 0, scoretab = 0;
  int FaceImages[8] = {};
  int viiva = 0, piste = 0, piste2 = 0, dot = 0;
  int SliderImages[3] = {};
  int pausetab = 0;
  int BorderImages[3] = {};
  int SpriteImages[6][5][8] = {};
  int AcidImages[2] = {};
  // sounds
  int TickSound = 0;
  int PanelSounds[3] = {};
  int ShootSounds[4] = {};
  int AlertSounds[7] = {};
  int RescueSound = 0;
  int AttackSounds[5] = {};
  int DeathSounds[5] = {};
};

// ---------------------------------------------------------------- embedded files
struct RegisteredFile {
  std::string name;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

// ---------------------------------------------------------------- kept game
struct KeptGameState {
  // The screen CONTINUE GAME enters for a game loaded from save.dat that has
  // not been continued yet (Play, or the end screen it was left on); 0 otherwise.
  int resumeState = 0;
  int continued = 0;   // a loaded game was continued in this run
  // Set while the game in progress is not the player's own (attract mode,
  // online play): it is not kept when the program ends.
  int notKept = 0;
};

// ---------------------------------------------------------------- the game
// The SimState base is the simulation: `static_cast<SimState&>(g)` is what
// rollback copies. The GameFixed base is fixed while a game plays; the
// members below belong to the running program.
struct Game : SimState, GameFixed {
  explicit Game(Platform* platform) : platform(platform), gfx(platform) {}

  Platform* platform;
  Gfx gfx;

  RunState run;
  AlertChannels alerts;
  LauncherState launcher;
  PadTracking pads;   // this machine's own pads: never saved, sent or rolled back
  Handles h;
  std::vector<RegisteredFile> registry;
  KeptGameState kept;
  std::vector<InputFilter*> inputFilters;  // applied in order; not owned
};

// RAND(min, max): min + (next mod (max - min + 1)) from the one MT19937.
inline int RAND(Game& g, int min, int max) {
  uint32_t span = static_cast<uint32_t>(max - min + 1);
  return min + static_cast<int>(g.rng() % span);
}

// Inclusive-edge rectangle overlap, shared by the launcher, menus and shot tests.
inline bool RectsOverlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
  return !(x1 > x2 + w2 || x1 + w1 < x2 || y1 > y2 + h2 || y1 + h1 < y2);
}

}  // namespace px
