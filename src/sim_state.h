// The simulation state: everything a frame of play reads or writes, and
// nothing else (no platform, pictures, sound channels, settings or map
// grids). Rollback copies it whole by assignment; src/sim_fields.h
// names each of its fields with what is done with it (saved, hashed).
// Tables keep 1-based indices (size n + 1) so that every index reads as the
// game's own numbering. The numbers that bound its values (rooms, the
// crosshair's box, lifetimes ...) are named here beside their records, so
// that the table of fields can give them as ranges.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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
};

// ---------------------------------------------------------------- input
constexpr int kKeyCount = 250;
// KeyState[key][field] and MouseState[button][field]: the hit of this
// frame, and armed (seen up since its last hit, so that a press will hit).
constexpr int kTrackHit = 1, kTrackArmed = 2;
struct InputState {
  int KeyState[251][3] = {};
  int MouseState[4][3] = {};
  int KeyDownNow[251] = {};
  int pauseRequested = 0;  // the platform asked for a pause in this frame
};

// ---------------------------------------------------------------- menus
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
constexpr int kFirstRoom = 1;        // the station's rooms: 1..255
constexpr int kLastRoom = 255;
constexpr int kOuterExit = 300;
constexpr int kDeadRoom = 275;
constexpr int kSegments = 64;
constexpr int kSegmentWidth = 52;
constexpr int kRingLength = 3328;
constexpr int kSlimeTickFrames = 60;   // frames between growth chances
constexpr int kBandSegments = 16;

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
constexpr int kRespawnDelay = 100;       // frames a room stays empty after a kill
constexpr int kSurvivorReturnWait = 1000;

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

// The rooms as play changes them; the map grids they were built from are
// fixed for the game (GameFixed).
struct WorldState {
  Room RoomTable[kRoomIds];
};

// ---------------------------------------------------------------- crew
constexpr int kCrewCount = 6;
constexpr int MaxStamina = 8000;
constexpr int MaxAmmo = 48;
constexpr int DoorStaminaCost = 400;
constexpr int ShotStaminaCost = 60;
constexpr int MoveStaminaCost = 4;
constexpr int StaminaRegen = 3;
constexpr int kShotFlash = 10;        // frames of muzzle flash
constexpr int kViewMinX = -390;      // view_x is kept in -390..2938
constexpr int kViewMaxX = 2938;
constexpr int kAimMinX = 148, kAimMaxX = 876;   // the crosshair's box on the screen
constexpr int kAimMinY = 93, kAimMaxY = 316;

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

// PlayerStats[player][stat].
enum PlayerStat { StatWarriors = 1, StatEggsAndHuggers = 2, StatQueens = 3, StatWave = 4, StatScore = 5 };
// MissionFlags[flag]: the hive cleared and the extraction each go from not
// yet to just now (the panel is open) to acknowledged; the third is the
// page of the mission-accomplished screen.
enum MissionFlag { HiveFlag = 1, ExtractionFlag = 2, AccomplishedPage = 3 };
enum MissionStage { StageNotYet = 0, StageJustNow = 1, StageAcknowledged = 2 };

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
constexpr int kPanelOpenSlide = 422;   // panelSlide of a fully open panel
constexpr float kPanelRestSpeed = 75;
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
// Lifetimes in frames.
constexpr int kBlastLife = 10;
constexpr int kCorpseLife = 400;
constexpr int kAcidLife = 3000;
constexpr int kDeathLife = 20;
constexpr int kScoreLife = 60;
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

// ---------------------------------------------------------------- counters play steps for the pictures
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

// ---------------------------------------------------------------- the simulation state
struct SimState {
  std::mt19937 rng{1};   // first: play draws from it thousands of times a frame
  ShellState shell;
  InputState input;
  MenuState menu;
  WorldState world;
  CrewState crew;
  PanelState panel;
  AlienState aliens;
  EffectState effects;
  RenderState render;
  int musicStream = 0;   // 1 while a music stream is open
};

// Every member of SimState, in order: a member added above and not here
// fails the size check below, so that no table of fields can miss it.
#define PX_SIM_STATE_MEMBERS(X) \
  X(rng) X(shell) X(input) X(menu) X(world) X(crew) X(panel) X(aliens) X(effects) X(render) X(musicStream)

namespace sim_layout {
constexpr size_t RoundUp(size_t n, size_t align) { return (n + align - 1) / align * align; }
#define PX_SIM_MEMBER_END(m) at = RoundUp(at, alignof(decltype(SimState::m))) + sizeof(SimState::m);
constexpr size_t MembersSize() {
  size_t at = 0;
  PX_SIM_STATE_MEMBERS(PX_SIM_MEMBER_END)
  return RoundUp(at, alignof(SimState));
}
#undef PX_SIM_MEMBER_END
}  // namespace sim_layout
static_assert(sim_layout::MembersSize() == sizeof(SimState), "a SimState member missing from PX_SIM_STATE_MEMBERS");

}  // namespace px
