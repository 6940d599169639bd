// A game with hand-built rooms for the occupant, behaviour, slime, wave and
// effect tests. The crew stands in room 1 unless a test moves it; player 1
// controls crew member 1, player 2 nobody.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aliens/occupants.h"
#include "game.h"
#include "platform/headless/headless_platform.h"

namespace px {

class AliensFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<Game>(&platform_);
    Game& g = *game_;
    InitAlienTables(g);
    g.shell.playerCount = 1;
    g.panel.panelSpeed = 75;
    for (int c = 1; c <= kCrewCount; ++c) {
      g.crew.CrewTable[c] = CrewMember();
      g.crew.CrewTable[c].room = 1;
      g.crew.CrewTable[c].stamina = MaxStamina;
      g.crew.CrewTable[c].ammo = MaxAmmo;
    }
    g.crew.ActiveCrew[1] = 1;
    g.crew.ActiveCrew[2] = 0;
    g.crew.PlayerStats[1][4] = 1;
    for (int r = 1; r <= 255; ++r) {
      g.world.RoomTable[r].info.id = r;
      g.world.RoomTable[r].info.room_kind = 2;
      g.world.RoomTable[r].slime_count_valid = 1;
    }
  }

  Game& g() { return *game_; }
  Room& room(int r) { return game_->world.RoomTable[r]; }
  Occupant& occ(int r) { return game_->world.RoomTable[r].occupant; }
  CrewMember& crew(int c) { return game_->crew.CrewTable[c]; }
  int& stats(int p, int field) { return game_->crew.PlayerStats[p][field]; }

  Occupant& Put(int r, int kind, int x, int facing = 1, int mode = Roaming) {
    Occupant& o = occ(r);
    o = Occupant();
    o.kind = kind;
    o.x = x;
    o.facing = facing;
    o.mode = mode;
    if (kind == Queen) o.hit_points = kQueenHitPoints;
    return o;
  }

  // Every crew member out of the station (as if dead), so no room holds one.
  void ClearCrew() {
    for (int c = 1; c <= kCrewCount; ++c) crew(c).room = kDeadRoom;
  }

  // Fills every room 1..255 with the given kind.
  void FillRooms(int kind) {
    for (int r = 1; r <= 255; ++r) Put(r, kind, 100);
  }

  // Registers a silent sound of the given length with the headless platform.
  int MakeSound(const std::string& name, int ms) {
    const uint32_t rate = 1000, bytes = static_cast<uint32_t>(ms);
    std::vector<uint8_t> wav(44 + bytes, 128);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint32_t v) {
      wav[at] = static_cast<uint8_t>(v);
      wav[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);      // PCM
    put16(22, 1);      // mono
    put32(24, rate);
    put32(28, rate);   // bytes per second
    put16(32, 1);      // block align
    put16(34, 8);      // bits
    std::memcpy(&wav[36], "data", 4);
    put32(40, bytes);
    return platform_.LoadSound(wav.data(), wav.size(), name);
  }

  // Sound handles for the alien sounds, with sound playback on.
  void LoadAlienSounds() {
    Handles& h = game_->h;
    for (int k = 1; k <= 3; ++k) {
      h.AttackSounds[k] = MakeSound("attack_" + std::to_string(k), 500);
      h.DeathSounds[k] = MakeSound("death_" + std::to_string(k), 500);
    }
    for (int l = 1; l <= 5; ++l) h.AlertSounds[l] = MakeSound("high_" + std::to_string(l), 100);
    h.AlertSounds[6] = MakeSound("low", 100);
    game_->Settings[2] = 1;
    platform_.TakeSoundLog();
  }

  HeadlessPlatform platform_;
  std::unique_ptr<Game> game_;
};

}  // namespace px
