// A Platform that lives entirely in memory, for the fuzz targets: files are
// a name -> bytes map, textures are remembered by size only, and every draw
// is checked against the texture it reads from. Nothing touches the disk,
// a window or an audio device.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// Aborts with a message when an invariant does not hold; libFuzzer reports
// the abort as a crash and keeps the input.
#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

namespace pxfuzz {

class MemoryPlatform : public px::Platform {
 public:
  struct Texture {
    int w = 0, h = 0;
  };

  std::map<std::string, std::vector<uint8_t>> files;
  std::map<int, Texture> textures;
  int nextTexture = 1;
  int draws = 0;
  std::vector<int> openedDrivers;   // the driver argument of every OpenDisplay
  bool modeExists = true;
  int mouseX = 0, mouseY = 0;
  bool keys[256] = {};
  bool buttons[4] = {};
  // Targets that restore a saved Gfx keep freed textures alive, so that the
  // restored images still point at live textures.
  bool keepFreedTextures = false;

  // ---- display and windows
  bool ModeExists(int, int, int, int) override { return modeExists; }
  bool OpenWindow(const std::string&, int, int) override { return true; }
  bool OpenDisplay(const std::string&, int driver, int) override {
    openedDrivers.push_back(driver);
    return true;
  }
  void CloseWindow() override {}
  void SetTitle(const std::string&) override {}
  void HideCursor() override {}
  bool TakeCloseRequest() override { return false; }
  void DesktopRect(int& left, int& top, int& right, int& bottom) override {
    left = top = 0;
    right = 1920;
    bottom = 1080;
  }
  bool TakePauseRequest() override { return false; }
  void WindowPos(int& x, int& y) override { x = y = 0; }
  void MoveWindow(int, int) override {}
  void CursorDesktop(int& x, int& y) override {
    x = mouseX;
    y = mouseY;
  }

  // ---- drawing: every texture the game creates must match its pixel count,
  // and every draw must read a cell inside a live texture.
  int CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool) override {
    FUZZ_CHECK(w > 0 && h > 0);
    FUZZ_CHECK(argb.size() == size_t(w) * size_t(h));
    const int id = nextTexture++;
    textures[id] = Texture{w, h};
    return id;
  }
  void DestroyTexture(int texture) override {
    if (!keepFreedTextures) textures.erase(texture);
  }
  void Draw(const px::DrawCall& c) override {
    auto it = textures.find(c.texture);
    FUZZ_CHECK(it != textures.end());
    FUZZ_CHECK(c.srcX >= 0 && c.srcY >= 0 && c.srcW > 0 && c.srcH > 0);
    FUZZ_CHECK(c.srcX + c.srcW <= it->second.w);
    FUZZ_CHECK(c.srcY + c.srcH <= it->second.h);
    ++draws;
  }
  void DrawText(int, int, const std::string&, int, int, int) override {}
  void Clear() override {}
  void Present() override {}

  // ---- clock
  uint32_t Millis() override { return 0; }
  int WaitTick() override { return 1; }

  // ---- input
  void PumpEvents() override {}
  bool KeyDown(int vk) override { return vk >= 0 && vk < 256 && keys[vk]; }
  bool ButtonDown(int button) override { return button >= 1 && button <= 3 && buttons[button]; }
  void MousePos(int& x, int& y) override {
    x = mouseX;
    y = mouseY;
  }
  px::PadState Pad(int) override { return {}; }

  // ---- sound and music: silent
  bool InitAudio() override { return true; }
  int LoadSound(const uint8_t*, size_t, const std::string&) override { return 0; }
  int PlaySound(int) override { return 0; }
  bool ChannelPlaying(int) override { return false; }
  void StopChannel(int) override {}
  void MusicStop() override {}
  void MusicClose() override {}
  bool MusicOpen(const std::string&) override { return false; }
  void MusicPlay() override {}

  // ---- files
  bool IsRegularFile(const std::string& name) override { return files.count(name) != 0; }
  bool ReadFile(const std::string& name, std::vector<uint8_t>& out) override {
    auto it = files.find(name);
    if (it == files.end()) return false;
    out = it->second;
    return true;
  }
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) override {
    files[name] = bytes;
    return true;
  }
  bool RemoveFile(const std::string& name) override { return files.erase(name) != 0; }
};

// Little-endian 32-bit integers of a byte buffer, whole ones only.
inline std::vector<int32_t> LeInts(const uint8_t* data, size_t size) {
  std::vector<int32_t> ints;
  for (size_t i = 0; i + 4 <= size; i += 4)
    ints.push_back(static_cast<int32_t>(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                                        uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24));
  return ints;
}

}  // namespace pxfuzz
