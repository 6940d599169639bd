// The narrow interface between the game and the machine: window and display,
// the drawing back end, clock and timer, raw input, sound, music and files.
// Two implementations exist: SDL (platform/sdl) and headless (platform/headless).
// No SDL type appears here; game code only ever sees this header and gfx.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace px {

enum class Blend { Mask, Alpha };

// One image draw as the game submits it, with the whole draw state in force.
// Positions are as the game passed them (before origin and handle); the back
// end applies origin, handle point, scale, mirroring, rotation and clipping.
struct DrawCall {
  int texture = 0;            // back-end texture id
  int srcX = 0, srcY = 0;     // frame cell inside the texture
  int srcW = 0, srcH = 0;
  const std::string* name = nullptr;  // registered name of the image
  int frame = 0;
  float x = 0, y = 0;         // position passed by the game
  float handleX = 0, handleY = 0;
  int r = 255, g = 255, b = 255;  // already clamped to 0..255
  float alpha = 1;
  Blend blend = Blend::Mask;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;         // degrees clockwise about the handle
  float originX = 0, originY = 0;
  int viewX = 0, viewY = 0, viewW = 1024, viewH = 768;
  bool opaque = false;        // the frame has no transparent pixel
};

// ---- gamepads: up to two, in slots 1..2, with buttons and axes numbered
// from 1 in the order of the common controller layout.
constexpr int kPadSlots = 2;
enum PadButton {
  PadA = 1, PadB, PadX, PadY, PadBack, PadGuide, PadStart, PadLeftStick, PadRightStick,
  PadLeftShoulder, PadRightShoulder, PadUp, PadDown, PadLeft, PadRight,
};
constexpr int kPadButtons = PadRight;
enum PadAxis { PadLeftX = 1, PadLeftY, PadRightX, PadRightY, PadLeftTrigger, PadRightTrigger };
constexpr int kPadAxes = PadRightTrigger;
constexpr int kPadAxisMin = -32768, kPadAxisMax = 32767;  // sticks; y grows downward

// One pad slot as the platform sees it now. A slot without a pad reads all up.
struct PadState {
  bool connected = false;
  int serial = 0;  // differs for every pad that takes the slot, even within one frame
  bool buttons[kPadButtons + 1] = {};
  int axes[kPadAxes + 1] = {};
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- display and windows
  virtual bool ModeExists(int w, int h, int depth, int refresh) = 0;
  // The launcher's small window (depth 0) with the default drawing driver.
  virtual bool OpenWindow(const std::string& title, int w, int h) = 0;
  // The 1024 x 768 game display. driver 0 = first back end ("OPENGL"),
  // 1 = second ("SOFTWARE" here). refresh 0 = the driver's default.
  virtual bool OpenDisplay(const std::string& title, int driver, int refresh) = 0;
  virtual void CloseWindow() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void HideCursor() = 0;
  // A window-close request since the last call (read and cleared).
  virtual bool TakeCloseRequest() = 0;
  // SIGTERM or SIGINT arrived: the program ends at once, as QUIT ends it
  // (stays set). A platform without signals never asks.
  virtual bool TerminationRequested() { return false; }
  // A request to pause play since the last call (read and cleared): the
  // window lost the keyboard focus, or a gamepad was unplugged.
  virtual bool TakePauseRequest() = 0;
  virtual void DesktopRect(int& left, int& top, int& right, int& bottom) = 0;
  virtual void WindowPos(int& x, int& y) = 0;
  virtual void MoveWindow(int x, int y) = 0;
  virtual void CursorDesktop(int& x, int& y) = 0;
  // Puts text on the desktop's clipboard (the online invite link); a
  // platform without one ignores it.
  virtual void SetClipboardText(const std::string&) {}

  // ---- drawing back end
  // rgba: w * h pixels, 0xAARRGGBB. Returns a texture id > 0, or 0 on failure.
  virtual int CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) = 0;
  virtual void DestroyTexture(int texture) = 0;
  virtual void Draw(const DrawCall& call) = 0;
  // The built-in debug font, drawn in the given colour at a screen position.
  virtual void DrawText(int x, int y, const std::string& text, int r, int g, int b) = 0;
  virtual void Clear() = 0;
  // Shows the frame, paced to 60 presents per second where the mode asks for it.
  virtual void Present() = 0;

  // ---- clock and 60 Hz timer
  virtual uint32_t Millis() = 0;
  // Blocks until at least one tick has passed since the previous wait;
  // returns the number of ticks that passed.
  virtual int WaitTick() = 0;

  // ---- raw input (Windows virtual-key codes 1..250, buttons 1..3)
  virtual void PumpEvents() = 0;
  virtual bool KeyDown(int vk) = 0;
  virtual bool ButtonDown(int button) = 0;
  // Mouse position in logical pixels of the current window.
  virtual void MousePos(int& x, int& y) = 0;
  // Gamepad slot 1..2 as of the last PumpEvents; unplugging a pad also
  // makes a pause request.
  virtual PadState Pad(int slot) = 0;

  // ---- sound effects
  virtual bool InitAudio() = 0;
  virtual int LoadSound(const uint8_t* bytes, size_t size, const std::string& name) = 0;
  // Plays on a new channel and returns it (0 when nothing could play).
  virtual int PlaySound(int sound) = 0;
  virtual bool ChannelPlaying(int channel) = 0;
  virtual void StopChannel(int channel) = 0;

  // ---- music stream
  virtual void MusicStop() = 0;
  virtual void MusicClose() = 0;
  virtual bool MusicOpen(const std::string& file) = 0;  // loop mode
  virtual void MusicPlay() = 0;

  // ---- files in the working directory
  virtual bool IsRegularFile(const std::string& name) = 0;
  virtual bool ReadFile(const std::string& name, std::vector<uint8_t>& out) = 0;
  virtual bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual bool RemoveFile(const std::string& name) = 0;
};

}  // namespace px
