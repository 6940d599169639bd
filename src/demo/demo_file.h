// Demo files: one game from NEW GAME to its end, as the header (game
// version, player count, settings, bindings, seed, the input tracker's
// start, what the game carries into a new game) and each frame's raw input stored as changes. docs/demos.md
// describes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"

namespace px {

constexpr uint32_t kDemoFormatVersion = 1;
constexpr int kDemoSettings = 10;             // Settings[1..10], as opt.dat keeps them
constexpr int kDemoBindingSlots = 8;          // KeyBindings[p][1..8]
constexpr uint32_t kMaxDemoFrames = 10u * 60 * 60 * 60;   // ten hours
constexpr int kDemoMouseW = 1024, kDemoMouseH = 768;

// One frame of input as a demo stores it: the tracker's raw input and the
// mouse position in display pixels.
struct DemoFrame {
  RawInput raw;
  int mouseX = 0, mouseY = 0;
};

struct DemoHeader {
  std::string gameVersion;
  int players = 1;
  int Settings[kDemoSettings + 1] = {};
  int KeyBindings[3][kDemoBindingSlots + 1] = {};
  uint32_t seed = 0;
  // The tracker's armed flags before the first frame: keys 1..250, buttons 1..3.
  bool keyArmed[kKeyCount + 1] = {};
  bool buttonArmed[4] = {};
  // The values the game carries into a new game (CarriedValues), in order.
  std::vector<int32_t> carried;
};

// A whole demo: the header and the encoded frame stream.
struct Demo {
  DemoHeader header;
  uint32_t frames = 0;
  std::vector<uint8_t> stream;
};

// Appends frames as changes against the previous one.
class DemoEncoder {
 public:
  void Add(const DemoFrame& frame);
  // The header and every frame added, as the bytes of a file.
  std::vector<uint8_t> Finish(const DemoHeader& header);
  uint32_t frames() const { return frames_; }

 private:
  void CloseRun();

  DemoFrame last_;
  std::vector<uint8_t> stream_;
  uint32_t frames_ = 0;
  uint32_t run_ = 0;   // frames of the open run, 0 before the first frame
};

// Reads the frames of a checked demo one after another.
class DemoCursor {
 public:
  explicit DemoCursor(const Demo& demo) : demo_(demo) {}
  bool Done() const { return played_ >= demo_.frames; }
  // The next frame; call only while !Done().
  const DemoFrame& Next();
  uint32_t played() const { return played_; }

 private:
  const Demo& demo_;
  DemoFrame frame_;
  size_t at_ = 0;
  uint32_t runLeft_ = 0;
  uint32_t played_ = 0;
};

// Checks and decodes a demo file's bytes; on failure `reason` says why in a
// few words.
bool DecodeDemo(const std::vector<uint8_t>& bytes, Demo& demo, std::string& reason);
// Reads and decodes a demo file through the platform.
bool ReadDemo(Platform& platform, const std::string& file, Demo& demo, std::string& reason);
// The message for a file that cannot be played: "px719: FILE: not a playable demo (REASON)".
std::string NotPlayableMessage(const std::string& file, const std::string& reason);

// The game's version as demos record it.
std::string DemoGameVersion();

}  // namespace px
