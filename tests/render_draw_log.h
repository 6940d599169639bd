// Shared by the render tests: a Game with every asset loaded on a headless
// platform, and the parsed draw log of one presented frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"

namespace px {

// One "image" line of the draw log, with the "data\gfx\" prefix taken off the name.
struct Draw {
  std::string name;
  int frame = 0;
  float x = 0, y = 0;
  int r = 0, g = 0, b = 0;
  float alpha = 0;
  std::string blend;
  float sx = 0, sy = 0, rot = 0, ox = 0, oy = 0;
  int vx = 0, vy = 0, vw = 0, vh = 0;
};

inline Draw ParseDraw(const std::string& line) {
  Draw d;
  std::istringstream in(line);
  std::string word;
  in >> word >> d.name;
  const std::string prefix = "data\\gfx\\";
  if (d.name.compare(0, prefix.size(), prefix) == 0) d.name = d.name.substr(prefix.size());
  while (in >> word) {
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    for (char& ch : value) {
      if (ch == ',') ch = ' ';
    }
    std::istringstream v(value);
    if (key == "frame") v >> d.frame;
    if (key == "x") v >> d.x;
    if (key == "y") v >> d.y;
    if (key == "color") v >> d.r >> d.g >> d.b;
    if (key == "alpha") v >> d.alpha;
    if (key == "blend") v >> d.blend;
    if (key == "scale") v >> d.sx >> d.sy;
    if (key == "rot") v >> d.rot;
    if (key == "origin") v >> d.ox >> d.oy;
    if (key == "viewport") v >> d.vx >> d.vy >> d.vw >> d.vh;
  }
  return d;
}

inline std::vector<Draw> Named(const std::vector<Draw>& draws, const std::string& name) {
  std::vector<Draw> out;
  for (const Draw& d : draws) {
    if (d.name == name) out.push_back(d);
  }
  return out;
}

inline bool DrawnAt(const std::vector<Draw>& draws, const std::string& name, float x, float y) {
  for (const Draw& d : draws) {
    if (d.name == name && d.x == x && d.y == y) return true;
  }
  return false;
}

inline const Draw* FindAt(const std::vector<Draw>& draws, const std::string& name, float x, float y) {
  for (const Draw& d : draws) {
    if (d.name == name && d.x == x && d.y == y) return &d;
  }
  return nullptr;
}

// Loads every asset once per test binary; each test gets a fresh copy of that game.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (base_) return;
    platform_ = new HeadlessPlatform();
    base_ = new Game(platform_);
    RegisterEmbeddedFiles(*base_);
    LoadFonts(*base_);
    LoadGameAssets(*base_);
  }

  void SetUp() override {
    game_ = std::make_unique<Game>(*base_);
    game_->shell.playerCount = 1;
    game_->crew.ActiveCrew[1] = 1;
    for (int c = 1; c <= kCrewCount; ++c) {
      CrewMember& cm = game_->crew.CrewTable[c];
      cm.room = 1;
      cm.stamina = MaxStamina;
      cm.ammo = MaxAmmo;
      cm.aim_x = 512;
      cm.aim_y = 172;
      cm.quadrant = 4;
    }
    game_->gfx.Present();   // start from an empty log
  }

  Game& g() { return *game_; }
  HeadlessPlatform& platform() { return *platform_; }

  // Presents what was drawn and returns its image lines.
  std::vector<Draw> Frame() {
    game_->gfx.Present();
    std::vector<Draw> out;
    for (const std::string& line : platform_->LastFrameDraws()) {
      if (line.rfind("image ", 0) == 0) out.push_back(ParseDraw(line));
    }
    return out;
  }

  static HeadlessPlatform* platform_;
  static Game* base_;
  std::unique_ptr<Game> game_;
};

inline HeadlessPlatform* RenderTest::platform_ = nullptr;
inline Game* RenderTest::base_ = nullptr;

}  // namespace px
