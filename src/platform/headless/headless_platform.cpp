/*
 * Stands in for a real screen, clock, sound device and input, so that the game can run from a
 * script and be checked by its logs. Scripted setters change key, mouse and pad state, which the
 * game reads back through the polling calls. Each drawing call is recorded twice, as a text line
 * and as an operation; Present closes the frame, and a screenshot replays the operations of the
 * last closed one. Time is a millisecond counter moved on by Present and WaitTick, and sound
 * channels end by that same counter.
 */
#include "platform/headless/headless_platform.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/pacing.h"

namespace px {

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kTicksPerSecond = 60;
constexpr int kFarOff = 1 << 20;   // pointer and window positions are kept within this

bool ValidSlot(int slot) { return slot >= 1 && slot <= kPadSlots; }

// Rounds down, so a tick counts once it is complete: 16 ms is tick 0 and 17 ms is tick 1. The
// 64-bit product keeps long runs from overflowing.
int64_t TicksAt(uint32_t ms) { return int64_t(ms) * kTicksPerSecond / 1000; }

// The top byte is made unsigned before the shift, since a byte of 128 or more would not fit a
// signed int there.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Duration of an uncompressed WAV file from its fmt and data chunks, rounded
// up to whole milliseconds. False when the header is not a usable WAV.
bool WavDurationMs(const uint8_t* bytes, size_t size, uint32_t& ms) {
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) || std::memcmp(bytes + 8, "WAVE", 4))
    return false;
  uint32_t rate = 0, blockAlign = 0;
  // Walks the chunks after the 12-byte header; each has a 4-byte name and a 4-byte length, which
  // must fit in what is left.
  for (size_t pos = 12; pos + 8 <= size;) {
    const uint8_t* chunk = bytes + pos;
    const uint32_t len = Le32(chunk + 4);
    // The rate lies 4 bytes and the block size 12 bytes into the chunk's body, which itself starts
    // 8 bytes in.
    if (!std::memcmp(chunk, "fmt ", 4) && len >= 16 && pos + 8 + 16 <= size) {
      rate = Le32(chunk + 12);
      blockAlign = Le16(chunk + 20);
    } else if (!std::memcmp(chunk, "data", 4)) {
      // Data that comes before a usable format chunk is refused; this also keeps the divisions
      // below from dividing by zero.
      if (rate == 0 || blockAlign == 0) return false;
      // The stated length may exceed the bytes really there, so the smaller of the two counts.
      const uint64_t dataBytes = std::min<uint64_t>(len, size - pos - 8);
      const uint64_t frames = dataBytes / blockAlign;
      // Adding rate - 1 rounds up: 1000 frames at 22050 Hz last 45.35 ms and give 46.
      ms = static_cast<uint32_t>((frames * 1000 + rate - 1) / rate);
      return true;
    }
    // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    pos += 8 + uint64_t(len) + (len & 1);
  }
  return false;
}

bool WritePngRgb(const std::string& file, const uint32_t* argb, int w, int h, int pitch) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // The pitch is in bytes and may be wider than the picture, so rows are found by byte address.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(argb) + size_t(y) * pitch);
    for (int x = 0; x < w; ++x) {
      uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
      out[0] = (row[x] >> 16) & 0xFF;
      out[1] = (row[x] >> 8) & 0xFF;
      out[2] = row[x] & 0xFF;
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed without gaps, as `rgb` is.
  const int ok = png_image_write_to_file(&image, NativePath(file).c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

void AppendInt(std::string& out, long long v) {
  char buf[24];
  // 24 characters hold the longest 64-bit number with its sign, so the conversion cannot run out
  // of room.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void AppendNumber(std::string& out, double v) {
  // Whole values take the integer path, which prints no decimal point and turns -0.0 into "0".
  // Below 1e15 the cast to long long is exact and in range.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    AppendInt(out, static_cast<long long>(v));
    return;
  }
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.4f", v);
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) {
    out += buf;  // inf, nan or a huge value: as printed
    return;
  }
  // Zeros are cut only after a decimal point: "1.2500" becomes "1.25", and 2.00001 goes from
  // "2.0000" through "2." to "2".
  if (std::strchr(buf, '.')) {
    while (buf[n - 1] == '0') --n;
    if (buf[n - 1] == '.') --n;
  }
  // A tiny negative such as -0.00001 has shrunk to "-0" by now; it is written as "0" so that the
  // logs do not differ by a sign.
  if (n == 2 && buf[0] == '-' && buf[1] == '0') {
    out += '0';
    return;
  }
  out.append(buf, n);
}

}  // namespace

std::string FormatNumber(double v) {
  std::string s;
  AppendNumber(s, v);
  return s;
}

// ---------------------------------------------------------------- screenshots

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

const uint32_t* HeadlessPlatform::RenderLastFrame(int& pitch) {
  // Draws the last closed frame, not the one being recorded. Without a replay there are no pixels,
  // and Screenshot returns false.
  return replay_ ? replay_->Render(lastOps_, textures_, pitch) : nullptr;
}

bool HeadlessPlatform::Screenshot(const std::string& pngFile) {
  int pitch = 0;
  const uint32_t* pixels = RenderLastFrame(pitch);
  return pixels && WritePngRgb(pngFile, pixels, kScreenW, kScreenH, pitch);
}

// ---------------------------------------------------------------- scripted input

void HeadlessPlatform::SetKey(int vk, bool down) {
  // Codes outside the table are ignored here and read as not pressed in KeyDown.
  if (vk >= 0 && vk < 256) keys_[vk] = down;
}

void HeadlessPlatform::SetButton(int button, bool down) {
  if (button >= 1 && button <= 3) buttons_[button] = down;
}

// A script may give any position; the platform keeps pointer and window
// within a million pixels of the desktop, as a real one stays on it, so
// that desktop positions (window + pointer) and the launcher's drag
// arithmetic cannot overflow.
void HeadlessPlatform::SetMouse(int x, int y) {
  mouseX_ = std::clamp(x, -kFarOff, kFarOff);
  mouseY_ = std::clamp(y, -kFarOff, kFarOff);
}

void HeadlessPlatform::RequestClose() { closeRequested_ = true; }
void HeadlessPlatform::RequestPause() { pauseRequested_ = true; }
void HeadlessPlatform::SetNoDisplay(bool noDisplay) { noDisplay_ = noDisplay; }

bool HeadlessPlatform::KeyDown(int vk) { return vk >= 0 && vk < 256 && keys_[vk]; }
bool HeadlessPlatform::ButtonDown(int button) { return button >= 1 && button <= 3 && buttons_[button]; }

void HeadlessPlatform::MousePos(int& x, int& y) {
  x = mouseX_;
  y = mouseY_;
}

// Only a change counts: pulling a connected pad asks for a pause, and a new connection gets a
// fresh serial number. Repeating the current state does neither.
void HeadlessPlatform::PlugPad(int slot, bool plugged) {
  if (!ValidSlot(slot)) return;
  if (pads_[slot].connected && !plugged) pauseRequested_ = true;
  if (!pads_[slot].connected && plugged) pads_[slot].serial = ++padSerial_;
  pads_[slot].connected = plugged;
}

void HeadlessPlatform::SetPadButton(int slot, int button, bool down) {
  if (ValidSlot(slot) && button >= 1 && button <= kPadButtons) pads_[slot].buttons[button] = down;
}

void HeadlessPlatform::SetPadAxis(int slot, int axis, int value) {
  if (ValidSlot(slot) && axis >= 1 && axis <= kPadAxes)
    pads_[slot].axes[axis] = std::clamp(value, kPadAxisMin, kPadAxisMax);
}

PadState HeadlessPlatform::Pad(int slot) {
  // An unplugged pad reads as a blank state, whatever buttons and axes were set on its slot.
  if (!ValidSlot(slot) || !pads_[slot].connected) return PadState{};
  return pads_[slot];
}

// ---------------------------------------------------------------- windows

bool HeadlessPlatform::ModeExists(int, int, int, int) { return !noDisplay_; }

bool HeadlessPlatform::OpenWindow(const std::string& title, int w, int h) {
  title_ = title;
  windowX_ = windowY_ = 0;
  windowW_ = w;
  windowH_ = h;
  displayOpen_ = false;
  return true;
}

// The requested size is ignored: the display has the fixed frame size that screenshots use.
bool HeadlessPlatform::OpenDisplay(const std::string& title, int, int) {
  title_ = title;
  windowX_ = windowY_ = 0;
  windowW_ = kScreenW;
  windowH_ = kScreenH;
  displayOpen_ = true;
  return true;
}

void HeadlessPlatform::CloseWindow() {
  windowW_ = windowH_ = 0;
  displayOpen_ = false;
}

void HeadlessPlatform::SetTitle(const std::string& title) { title_ = title; }
void HeadlessPlatform::HideCursor() { cursorHidden_ = true; }

// Reading a request clears it, so one request is reported once; several made before the read count
// as one.
bool HeadlessPlatform::TakeCloseRequest() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

// Set by RequestPause and by pulling a connected pad, and cleared by reading in the same way.
bool HeadlessPlatform::TakePauseRequest() {
  const bool requested = pauseRequested_;
  pauseRequested_ = false;
  return requested;
}

void HeadlessPlatform::DesktopRect(int& left, int& top, int& right, int& bottom) {
  left = top = 0;
  right = kDesktopW;
  bottom = kDesktopH;
}

void HeadlessPlatform::WindowPos(int& x, int& y) {
  x = windowX_;
  y = windowY_;
}

void HeadlessPlatform::MoveWindow(int x, int y) {
  windowX_ = std::clamp(x, -kFarOff, kFarOff);
  windowY_ = std::clamp(y, -kFarOff, kFarOff);
}

// The scripted mouse is in window pixels; the desktop position follows the window.
void HeadlessPlatform::CursorDesktop(int& x, int& y) {
  x = windowX_ + mouseX_;
  y = windowY_ + mouseY_;
}

// ---------------------------------------------------------------- drawing

int HeadlessPlatform::CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) {
  // 0 means failure. The pixel count must match the size exactly, because a replay is given the
  // pixels together with w and h.
  if (w <= 0 || h <= 0 || argb.size() != size_t(w) * h) return 0;
  const int id = nextTexture_++;
  textures_[id] = TextureData{argb, w, h, filtered};
  return id;
}

const std::vector<uint32_t>* HeadlessPlatform::TexturePixels(int texture) const {
  auto it = textures_.find(texture);
  // The pointer refers to the stored texture itself and is no longer valid once that texture is
  // destroyed.
  return it == textures_.end() ? nullptr : &it->second.argb;
}

void HeadlessPlatform::DestroyTexture(int texture) {
  textures_.erase(texture);
  // The replay has to drop whatever it keeps under this id.
  if (replay_) replay_->Forget(texture);
}

// The text line has a fixed field order and number format, so that equal draws give equal lines.
// The operation beside it keeps the full call for rendering.
void HeadlessPlatform::Draw(const DrawCall& c) {
  std::string line;
  line.reserve(192);
  line += "image ";
  if (c.name) line += *c.name;
  line += " frame=";
  AppendInt(line, c.frame);
  line += " x=";
  AppendNumber(line, c.x);
  line += " y=";
  AppendNumber(line, c.y);
  line += " color=";
  AppendInt(line, c.r);
  line += ',';
  AppendInt(line, c.g);
  line += ',';
  AppendInt(line, c.b);
  line += " alpha=";
  AppendNumber(line, c.alpha);
  line += c.blend == Blend::Mask ? " blend=mask" : " blend=alpha";
  line += " scale=";
  AppendNumber(line, c.scaleX);
  line += ',';
  AppendNumber(line, c.scaleY);
  line += " rot=";
  AppendNumber(line, c.rotation);
  line += " origin=";
  AppendNumber(line, c.originX);
  line += ',';
  AppendNumber(line, c.originY);
  line += " viewport=";
  AppendInt(line, c.viewX);
  line += ',';
  AppendInt(line, c.viewY);
  line += ',';
  AppendInt(line, c.viewW);
  line += ',';
  AppendInt(line, c.viewH);
  draws_.push_back(std::move(line));

  Op op;
  op.kind = Op::Image;
  op.call = c;
  op.call.name = nullptr;  // the image may be gone by the time of a screenshot
  ops_.push_back(std::move(op));
}

void HeadlessPlatform::DrawText(int x, int y, const std::string& text, int r, int g, int b) {
  draws_.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"");
  Op op;
  op.kind = Op::Text;
  op.x = x;
  op.y = y;
  op.text = text;
  op.r = r;
  op.g = g;
  op.b = b;
  ops_.push_back(std::move(op));
}

void HeadlessPlatform::Clear() {
  draws_.push_back("clear");
  Op op;
  op.kind = Op::ClearScreen;
  ops_.push_back(std::move(op));
}

// The "present" line is added before the frame is closed, so it ends that frame's own log. The
// count goes up before the clock step is asked for, so the first frame asks for step 1.
void HeadlessPlatform::Present() {
  draws_.push_back("present");
  EndFrame();
  ++presents_;
  millis_ += static_cast<uint32_t>(PresentStepMs(presents_));
}

void HeadlessPlatform::EndFrame() {
  // Swapping makes the finished frame the last one and leaves the older frame's lists to be
  // emptied for the next recording.
  lastDraws_.swap(draws_);
  draws_.clear();
  lastOps_.swap(ops_);
  ops_.clear();
}

// ---------------------------------------------------------------- clock

// Returns the ticks the virtual clock passed since the previous wait; when
// none passed, the wait "blocks": the clock moves on to the next tick.
int HeadlessPlatform::WaitTick() {
  int64_t now = TicksAt(millis_);
  if (now <= lastWaitTick_) {
    now = lastWaitTick_ + 1;
    // Rounds up so that TicksAt gives the same tick back. After tick 3 at 50 ms, the wait moves to
    // tick 4: 4000 / 60 becomes 67 ms, while 66 ms would still count as tick 3.
    millis_ = static_cast<uint32_t>((now * 1000 + kTicksPerSecond - 1) / kTicksPerSecond);
  }
  // Can be more than one: with the last wait at tick 3 and the clock at 100 ms, tick 6, it returns
  // 3.
  const int passed = static_cast<int>(now - lastWaitTick_);
  lastWaitTick_ = now;
  return passed;
}

// ---------------------------------------------------------------- sound

int HeadlessPlatform::LoadSound(const uint8_t* bytes, size_t size, const std::string& name) {
  uint32_t ms = 0;
  // Nothing is decoded or kept but the length, which decides how long a channel counts as playing.
  // 0 means the bytes could not be used.
  if (!WavDurationMs(bytes, size, ms)) return 0;
  sounds_.push_back(Sound{name, ms});
  return static_cast<int>(sounds_.size()) - 1;
}

int HeadlessPlatform::PlaySound(int sound) {
  if (sound <= 0 || sound >= static_cast<int>(sounds_.size())) return 0;
  // Each play appends a new channel, so an old channel number does not come to mean a later sound.
  channels_.push_back(Channel{millis_ + sounds_[sound].durationMs, false});
  const int channel = static_cast<int>(channels_.size()) - 1;
  soundLog_.push_back("sound " + sounds_[sound].name + " channel=" + std::to_string(channel));
  return channel;
}

bool HeadlessPlatform::ChannelPlaying(int channel) {
  if (channel <= 0 || channel >= static_cast<int>(channels_.size())) return false;
  const Channel& c = channels_[channel];
  // The end is exclusive: a 46 ms sound started at 100 ms is still playing at 145 and over at 146.
  return !c.stopped && millis_ < c.endMs;
}

void HeadlessPlatform::StopChannel(int channel) {
  // The stop is logged even for a number that names no channel, so the log shows what the game
  // asked for.
  soundLog_.push_back("stop channel=" + std::to_string(channel));
  if (channel > 0 && channel < static_cast<int>(channels_.size())) channels_[channel].stopped = true;
}

std::vector<std::string> HeadlessPlatform::TakeSoundLog() {
  std::vector<std::string> log;
  // The swap hands over the lines and leaves the log empty, so each call returns what was added
  // since the one before.
  log.swap(soundLog_);
  return log;
}

void HeadlessPlatform::MusicStop() { soundLog_.push_back("music stop"); }
void HeadlessPlatform::MusicClose() { soundLog_.push_back("music close"); }

bool HeadlessPlatform::MusicOpen(const std::string& file) {
  // Checks just that the file is there; its contents are not opened or decoded.
  const bool ok = FileIsRegular(file);
  soundLog_.push_back("music open " + file + (ok ? " ok" : " missing"));
  return ok;
}

void HeadlessPlatform::MusicPlay() { soundLog_.push_back("music play"); }

// ---------------------------------------------------------------- files

bool HeadlessPlatform::IsRegularFile(const std::string& name) { return FileIsRegular(name); }
// File calls go straight to the working directory, with no FileLocations in between.
bool HeadlessPlatform::ReadFile(const std::string& name, std::vector<uint8_t>& out) {
  return FileRead(name, out);
}
bool HeadlessPlatform::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return FileWrite(name, bytes);
}
bool HeadlessPlatform::RemoveFile(const std::string& name) { return FileRemove(name); }

}  // namespace px
