// The one game state: every table of every subsystem, grouped by subsystem.
// Subsystems are free functions over a Game. Tables keep 1-based indices
// (size n + 1) so that every index reads as the game's own numbering.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/platform.h"

namespace px {

// ---------------------------------------------------------------- shell
enum ScreenState {
  Boot = 2000,
  MainMenu = 1,
  NewGameMenu = 2,
  OptionsMenu = 6,
  KeysMenu = 3,
  SettingsMenu = 7,
  BindingMenu = 8,
  NewGameSetup = 40,
  Play = 4,
  MissionMessage = 5,
  MissionFailed = 15,
};

struct ShellState {
  int screenState = 0;
  int pendingState = 0;
  int menuSelection = 0;
  int gameInProgress = 0;
  int playerCount = 0;
  int debugOverlay = 0;
  int displayMode = 0;
  int fps = 0;
  int frameCounter = 0;
  int fpsClock = 0;
  int quitRequested = 0;   // a quit path was taken; the driver ends the program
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
constexpr int kKeyCount = 250;
struct InputState {
  int KeyState[251][3] = {};
  int MouseState[4][3] = {};
  int KeyDownNow[251] = {};
  int pauseRequested = 0;  // the platform asked for a pause in this frame
};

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

// ---------------------------------------------------------------- menus and settings
struct MenuState {
  std::string MenuLabels[16];
  std::string MenuTitle;
  int itemCount = 0;
  int boxHeight = 0;
  int firstRowY = 0;
  int pulseValue = 0;
  int pulseRising = 0;    // 0 = falling, 1 = rising
  int lastMouseX = 0, lastMouseY = 0;
  int bindingsPlayer = 1;
  int captureRow = 0;
};

// ---------------------------------------------------------------- world
constexpr int kRoomIds = 301;        // room ids 0..300
constexpr int kOuterExit = 300;
constexpr int kDeadRoom = 275;
constexpr int kSegments = 64;
constexpr int kSegmentWidth = 52;
constexpr int kRingLength = 3328;

struct RoomInfo {
  int id = 0;
  int room_kind = 0;
  int link[5] = {};
  int door_at[5] = {};
  int door_broken[5] = {};
  int panel_broken[5] = {};
  int dark = 0;
  int spawn_weight = 0;
  int slime_tick = 0;
  int visited = 0;
  int always_dark = 0;
};

enum OccupantKind { None = 0, Warrior = 1, Hugger = 2, Queen = 3, Egg = 4, Survivor = 5 };
enum OccupantMode { Roaming = 1, Attacking = 2 };

struct Occupant {
  int kind = 0;
  int x = 0;
  int facing = 0;
  int mode = 0;
  int meter = 0;
  int victim = 0;
  int shot_by = 0;
  int respawn_delay = 0;
  int age = 0;
  int hit_points = 0;
};

struct Room {
  RoomInfo info;
  int wall[65] = {};
  int slime[65] = {};
  int slime_count = 0;
  int slime_count_valid = 0;
  Occupant occupant;
};

struct WorldState {
  // MapGrid[row 0..26][column 0..51][field 0..100]; border rows/columns stay 0.
  std::vector<int32_t> MapGrid = std::vector<int32_t>(27 * 52 * 101, 0);
  // MinimapGrid[column' 0..50][row 0..25][field 0..100], columns mirrored.
  std::vector<int32_t> MinimapGrid = std::vector<int32_t>(51 * 26 * 101, 0);
  Room RoomTable[kRoomIds];

  int& Map(int row, int column, int field) { return MapGrid[(row * 52 + column) * 101 + field]; }
  int Map(int row, int column, int field) const { return MapGrid[(row * 52 + column) * 101 + field]; }
  int& Minimap(int column, int row, int field) { return MinimapGrid[(column * 26 + row) * 101 + field]; }
  int Minimap(int column, int row, int field) const { return MinimapGrid[(column * 26 + row) * 101 + field]; }
};

// ---------------------------------------------------------------- crew
constexpr int kCrewCount = 6;
constexpr int MaxStamina = 8000;
constexpr int MaxAmmo = 48;
constexpr int DoorStaminaCost = 400;
constexpr int ShotStaminaCost = 60;
constexpr int MoveStaminaCost = 4;
constexpr int StaminaRegen = 3;

struct CrewMember {
  int view_x = 0;
  int aim_x = 0;
  int aim_y = 0;
  int room = 0;
  int flash = 0;
  int quadrant = 0;
  int stamina = 0;
  int ammo = 0;
  int dead = 0;
  int exerted = 0;
  int threatened = 0;
  int death_room = 0;
};

struct CrewState {
  CrewMember CrewTable[7];
  int ActiveCrew[3] = {};
  int PlayerStats[3][6] = {};
  int ShownStats[3][5] = {};
  int MissionFlags[4] = {};
  int ExertionFlags[4] = {};
  int AlertFlags[3] = {};
  int AimX = 0, AimY = 0;
  int extractionCount = 0;   // living crew members in room 1, counted by the upkeep
};

// ---------------------------------------------------------------- status panel
struct PanelState {
  int panelOpen = 0;
  int panelClosing = 0;
  int panelSlide = 0;
  float panelSpeed = 75;
  int panelLeftX = 0, panelRightX = 0;
  int panelPulse = 0;
  int panelPulseUp = 0;   // 0 = moving down, 1 = moving up
  int waveFlash = 0;
  int tallying = 0;
  int allDead = 0;
};

// ---------------------------------------------------------------- aliens
struct AlienState {
  int SpawnTable[101] = {};
  int RoomCandidates[301] = {};
  int candidateCount = 0;
  int survivorPending = 0;
  int survivorWait = 0;
  int meterToggle = 0;
  int meterStep = 0;
  int alertLevel = 0;
  int highAlertChannel = 0;
  int lowAlertChannel = 0;
  int SlimeGrows[301] = {};
  int WaveThreshold[51] = {};
  int waveQueenTrigger = 0;
  int waveQueenDelay = 0;
  int waveQueenDue = 0;
  int blackoutDelay = 0;
  int blackoutCount = 0;
  int powerRoomSlime = 0;   // slimed segments of room 174, counted each frame
};

// ---------------------------------------------------------------- effect objects
struct t_exp { int room = 0; int x = 0; int y = 0; int life = 0; int angle = 0; };
struct t_death { int room = 0; int x = 0; float drop = 0; float scale = 0; int age = 0; int kind = 0; };
struct t_cor { int room = 0; int x = 0; int age = 0; int kind = 0; int facing = 0; };
struct t_acid { int room = 0; int x = 0; int age = 0; int wall = 0; int pulse_down = 0; int pulse = 0; };
struct t_score { int room = 0; int x = 0; int age = 0; };

struct EffectState {
  std::vector<t_exp> ExplosionList;
  std::vector<t_death> DeathList;
  std::vector<t_cor> CorpseList;
  std::vector<t_acid> AcidList;
  std::vector<t_score> ScoreList;
};

// ---------------------------------------------------------------- presentation
struct RenderState {
  int walkPhase = 0, walkClock = 0;
  int attackFrame = 0, attackClock = 0;
  int StaticNoise[501][4] = {};
  int blinkLevel = 0;
  int blinkFalling = 0;
  int BioTrace[191] = {};
  int BioTraces[3][191] = {};
  int traceDivider = 0;
  std::string SurvivorNames[7];   // the report's survivors, entries 1..6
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
struct Game {
  explicit Game(Platform* platform) : platform(platform), gfx(platform) {}

  Platform* platform;
  Gfx gfx;
  std::mt19937 rng{1};

  ShellState shell;
  LauncherState launcher;
  InputState input;
  PadTracking pads;
  MenuState menu;
  int Settings[11] = {};
  int KeyBindings[3][9] = {};
  WorldState world;
  CrewState crew;
  PanelState panel;
  AlienState aliens;
  EffectState effects;
  RenderState render;
  Handles h;
  std::vector<RegisteredFile> registry;
  int musicStream = 0;   // 1 while a music stream is open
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
