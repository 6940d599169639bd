// A game on the headless platform with a few hand-built rooms, for the
// world and crew tests. Keys are set straight into the input tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless_platform.h"

namespace px {

class CrewFixture : public ::testing::Test {
 protected:
  // Room 10 has a door in wall 1 at offset 4 to room 11 (whose door is in
  // wall 3 at offset 36) and a door in wall 4 at offset 56 to the outside.
  static constexpr int kRoom = 10;
  static constexpr int kNorth = 11;

  // Player 1 keys (the default bindings).
  static constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
  static constexpr int kShoot = 163, kUse = 161, kChange = 189;
  // Player 2 keys.
  static constexpr int kShoot2 = 220, kUse2 = 9, kChange2 = 81;

  void SetUp() override {
    game_ = std::make_unique<Game>(&platform_);
    Game& g = *game_;
    const int bindings[3][8] = {{}, {0, 37, 38, 39, 40, 163, 161, 189}, {0, 65, 87, 68, 83, 220, 9, 81}};
    for (int p = 1; p <= 2; ++p)
      for (int a = 1; a <= 7; ++a) g.KeyBindings[p][a] = bindings[p][a];
    g.Settings[1] = 0;   // music off
    g.Settings[2] = 1;   // sound on
    g.shell.playerCount = 1;
    g.shell.screenState = Play;
    g.panel.panelSpeed = 75;
    for (int c = 1; c <= kCrewCount; ++c) {
      CrewMember& m = g.crew.CrewTable[c];
      m = CrewMember();
      m.view_x = 0;
      m.aim_x = 512;
      m.aim_y = 172;
      m.room = 1;
      m.stamina = MaxStamina;
      m.ammo = MaxAmmo;
    }
    g.crew.ActiveCrew[1] = 1;
    g.crew.ActiveCrew[2] = 0;
    for (int r = 1; r <= 255; ++r) g.world.RoomTable[r].info.id = r;
    Link(kRoom, 1, 4, kNorth);
    Link(kNorth, 3, 36, kRoom);
    Link(kRoom, 4, 56, kOuterExit);
    game_->world.RoomTable[248].slime[1] = 1;   // the hive is not cleared yet
  }

  Game& g() { return *game_; }
  Room& room(int r) { return game_->world.RoomTable[r]; }
  CrewMember& crew(int c) { return game_->crew.CrewTable[c]; }

  void Link(int r, int d, int offset, int to) {
    room(r).info.link[d] = to;
    room(r).info.door_at[d] = offset;
  }
  void Hit(int key) { game_->input.KeyState[key][1] = 1; }
  void Hold(int key) { game_->input.KeyDownNow[key] = 1; }
  void ReleaseAll() {
    for (int k = 0; k <= kKeyCount; ++k) {
      game_->input.KeyState[k][1] = 0;
      game_->input.KeyDownNow[k] = 0;
    }
  }
  // Puts crew member c in room r with the crosshair's ring position at (x, y).
  void AimAt(int c, int r, int x, int y) {
    CrewMember& m = crew(c);
    m.room = r;
    m.aim_x = 512;
    m.aim_y = y;
    m.view_x = x - 512 + 122;
  }
  Occupant& Place(int r, int kind, int x, int facing = 1, int mode = Roaming) {
    Occupant& o = room(r).occupant;
    o = Occupant();
    o.kind = kind;
    o.x = x;
    o.facing = facing;
    o.mode = mode;
    return o;
  }

  // Short silent sounds in the handle tables, so the sound log names them.
  void LoadSounds() {
    Handles& h = game_->h;
    h.PanelSounds[1] = FakeSound("pausein");
    h.PanelSounds[2] = FakeSound("pauseout");
    for (int i = 1; i <= 3; ++i) h.ShootSounds[i] = FakeSound("shoot_" + std::to_string(i));
    h.RescueSound = FakeSound("rescue");
    platform_.TakeSoundLog();
  }
  int FakeSound(const std::string& name) {
    // RIFF/WAVE, 8-bit mono at 1000 Hz, ten samples.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 46, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                16,  0,   0,   0,   1, 0, 1, 0, 0xE8, 3, 0, 0, 0xE8, 3, 0, 0,
                                1,   0,   8,   0,   'd', 'a', 't', 'a', 10, 0, 0, 0};
    wav.resize(wav.size() + 10, 128);
    return platform_.LoadSound(wav.data(), wav.size(), name);
  }
  std::vector<std::string> Sounds() { return platform_.TakeSoundLog(); }

  HeadlessPlatform platform_;
  std::unique_ptr<Game> game_;
};

}  // namespace px
