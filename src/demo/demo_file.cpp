// Byte layout (little-endian): magic, format version, game version text,
// player count, Settings[1..10], KeyBindings[1..2][1..8], seed, the armed
// flags as a 256-bit set, the count and values carried into the new game,
// the frame count, then the frame stream. The stream
// is a list of runs: the changes that make a frame from the one before it
// (opcodes 1..250 toggle a key, 251..253 a button, 254 the pause request,
// 255 sets the mouse position from two 16-bit numbers), then opcode 0 and
// the number of frames that hold that input (a base-128 varint). The first
// frame changes a frame with nothing down and the mouse at 0, 0.
#include "demo/demo_file.h"

#include <cstring>

#include "demo/demo_game.h"
#include "platform/le_bytes.h"

#ifndef PX_VERSION
// Used when the build sets no version. ReadHeader refuses an empty version text, so a fallback
// needs at least one printable character.
#define PX_VERSION "0"
#endif

namespace px {

namespace {

constexpr char kMagic[8] = {'P', 'X', '7', '1', '9', 'D', 'E', 'M'};
// PutHeader cuts the text to this length and ReadHeader refuses a longer one. It must stay below
// 256, as the length is stored in one byte.
constexpr size_t kMaxVersionText = 32;
constexpr int kButtons = 3;
constexpr uint8_t kEndOfChanges = 0;
// Button ops follow straight after the key ops, so this has to stay kKeyCount + 1. ReadRun tells
// keys from buttons by range alone.
constexpr uint8_t kFirstButtonOp = 251;
constexpr uint8_t kPauseOp = 254;
constexpr uint8_t kMouseOp = 255;
constexpr int kArmedBytes = 32;
// Five groups of seven bits make 35, enough for a 32-bit number; four would give only 28.
constexpr int kVarintMaxBytes = 5;

// ---------------------------------------------------------------- writing

void PutU8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }

void PutU16(std::vector<uint8_t>& out, uint32_t v) { PutLe(out, v, 2); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) { PutLe(out, v, 4); }

// Low seven bits go first, and a set high bit says another byte follows. 300 is written as AC 02:
// the low bits 2C with the high bit set, then 300 >> 7 = 2.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Bit i of the set: key i for 1..250, button i - 250 for 251..253.
void PutArmed(std::vector<uint8_t>& out, const DemoHeader& h) {
  uint8_t bits[kArmedBytes] = {};
  // Button 1 is bit 251, which lands in byte 31 as bit 3.
  const auto set = [&](int i) { bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | (1u << (i % 8))); };
  for (int k = 1; k <= kKeyCount; ++k)
    if (h.keyArmed[k]) set(k);
  for (int b = 1; b <= kButtons; ++b)
    if (h.buttonArmed[b]) set(kKeyCount + b);
  out.insert(out.end(), bits, bits + kArmedBytes);
}

// The fields have no tags, so this order must match ReadHeader step for step. Changing either one
// alone makes the reader take one field's bytes for another's.
void PutHeader(std::vector<uint8_t>& out, const DemoHeader& h, uint32_t frames) {
  for (char c : kMagic) out.push_back(static_cast<uint8_t>(c));
  PutU32(out, kDemoFormatVersion);
  const std::string version = h.gameVersion.substr(0, kMaxVersionText);
  PutU8(out, static_cast<uint32_t>(version.size()));
  out.insert(out.end(), version.begin(), version.end());
  PutU8(out, static_cast<uint32_t>(h.players));
  // Negative values survive the trip: the cast to unsigned keeps the bit pattern and ReadHeader
  // casts it back to int32_t.
  for (int i = 1; i <= kDemoSettings; ++i) PutU32(out, static_cast<uint32_t>(h.Settings[i]));
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) PutU32(out, static_cast<uint32_t>(h.KeyBindings[p][a]));
  PutU32(out, h.seed);
  PutArmed(out, h);
  PutU16(out, static_cast<uint32_t>(h.carried.size()));
  for (int32_t v : h.carried) PutU32(out, static_cast<uint32_t>(v));
  PutU32(out, frames);
}

// Limits v to 0..size - 1: with size 1024, -5 becomes 0 and 1024 becomes 1023.
int ClampTo(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

// ---------------------------------------------------------------- reading

class Reader {
 public:
  // Keeps a reference to the bytes, not a copy, so they must outlive the reader. A read that would
  // run past the end returns false and leaves both the position and the output as they were.
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool U8(uint32_t& v) {
    if (at_ + 1 > bytes_.size()) return false;
    v = bytes_[at_++];
    return true;
  }
  bool U16(uint32_t& v) {
    if (at_ + 2 > bytes_.size()) return false;
    v = static_cast<uint32_t>(GetLe(bytes_.data() + at_, 2));
    at_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (at_ + 4 > bytes_.size()) return false;
    v = static_cast<uint32_t>(GetLe(bytes_.data() + at_, 4));
    at_ += 4;
    return true;
  }
  bool Bytes(uint8_t* out, size_t n) {
    if (at_ + n > bytes_.size()) return false;
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  size_t at() const { return at_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// Reads a varint; false when the bytes end first. One longer than five
// bytes reads as the largest number, which the range checks refuse.
bool GetVarint(const std::vector<uint8_t>& s, size_t& at, uint32_t& v) {
  v = 0;
  for (int i = 0; i < kVarintMaxBytes; ++i) {
    if (at >= s.size()) return false;
    const uint8_t b = s[at++];
    // Each byte's seven bits land above those already read: AC 02 gives 44 + (2 << 7) = 300.
    v |= uint32_t(b & 0x7f) << (7 * i);
    if ((b & 0x80) == 0) return true;
  }
  v = UINT32_MAX;
  return true;
}

// Returns false in every case, so a caller can set the reason and leave in one statement.
bool Fail(std::string& reason, const std::string& why) {
  reason = why;
  return false;
}

bool ReadArmed(Reader& in, DemoHeader& h, std::string& reason) {
  uint8_t bits[kArmedBytes];
  if (!in.Bytes(bits, kArmedBytes)) return Fail(reason, "truncated header");
  const auto bit = [&](int i) { return (bits[i / 8] >> (i % 8)) & 1; };
  // Bits 0, 254 and 255 belong to no key or button. PutArmed leaves them clear, so a set one means
  // the bytes did not come from it.
  if (bit(0) || bit(kKeyCount + kButtons + 1) || bit(kKeyCount + kButtons + 2))
    return Fail(reason, "unknown input in the start state");
  for (int k = 1; k <= kKeyCount; ++k) h.keyArmed[k] = bit(k);
  for (int b = 1; b <= kButtons; ++b) h.buttonArmed[b] = bit(kKeyCount + b);
  return true;
}

// Fills demo as it goes, so a failure leaves it half read; DecodeDemo passes a local one for that
// reason.
bool ReadHeader(Reader& in, Demo& demo, std::string& reason) {
  DemoHeader& h = demo.header;
  char magic[sizeof kMagic];
  if (!in.Bytes(reinterpret_cast<uint8_t*>(magic), sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return Fail(reason, "not a demo");
  uint32_t version = 0;
  if (!in.U32(version)) return Fail(reason, "truncated header");
  // Checked before any later field is read, because the layout of what follows depends on it.
  if (version != kDemoFormatVersion)
    return Fail(reason, "format version " + std::to_string(version) + ", this game plays version " +
                            std::to_string(kDemoFormatVersion));
  uint32_t length = 0;
  if (!in.U8(length)) return Fail(reason, "truncated header");
  if (length == 0 || length > kMaxVersionText) return Fail(reason, "game version out of range");
  h.gameVersion.resize(length);
  if (!in.Bytes(reinterpret_cast<uint8_t*>(&h.gameVersion[0]), length)) return Fail(reason, "truncated header");
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned they fail the second.
  for (char c : h.gameVersion)
    if (c < 0x20 || c > 0x7e) return Fail(reason, "game version out of range");
  uint32_t players = 0;
  if (!in.U8(players)) return Fail(reason, "truncated header");
  if (players != 1 && players != 2) return Fail(reason, "player count out of range");
  h.players = static_cast<int>(players);
  uint32_t v = 0;
  for (int i = 1; i <= kDemoSettings; ++i) {
    if (!in.U32(v)) return Fail(reason, "truncated header");
    h.Settings[i] = static_cast<int32_t>(v);
  }
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) {
      if (!in.U32(v)) return Fail(reason, "truncated header");
      h.KeyBindings[p][a] = static_cast<int32_t>(v);
    }
  if (!in.U32(h.seed)) return Fail(reason, "truncated header");
  if (!ReadArmed(in, h, reason)) return false;
  uint32_t carried = 0;
  if (!in.U16(carried)) return Fail(reason, "truncated header");
  // The values are stored by position, without names, so a different count would leave them
  // matched to the wrong variables.
  if (carried != static_cast<uint32_t>(CarriedCount()))
    return Fail(reason, "start state of " + std::to_string(carried) + " values, this game keeps " +
                            std::to_string(CarriedCount()));
  h.carried.resize(carried);
  for (int32_t& c : h.carried) {
    if (!in.U32(v)) return Fail(reason, "truncated header");
    c = static_cast<int32_t>(v);
  }
  if (!in.U32(demo.frames)) return Fail(reason, "truncated header");
  // The limit is 2,160,000 frames. With zero frames refused here, a decoded demo has at least one
  // frame to play.
  if (demo.frames == 0 || demo.frames > kMaxDemoFrames) return Fail(reason, "frame count out of range");
  return true;
}

// Reads one run: its changes applied to `frame`, and its length.
bool ReadRun(const std::vector<uint8_t>& s, size_t& at, DemoFrame& frame, uint32_t& length, std::string& reason) {
  // Ops toggle state in the frame left by the run before, so runs can only be read in order from
  // the start of the stream.
  while (true) {
    if (at >= s.size()) return Fail(reason, "truncated frames");
    const uint8_t op = s[at++];
    if (op == kEndOfChanges) break;
    if (op <= kKeyCount) {
      frame.raw.keys[op] = !frame.raw.keys[op];
    } else if (op < kPauseOp) {
      // Op 251 becomes index 1, since buttons count from 1.
      bool& b = frame.raw.buttons[op - kFirstButtonOp + 1];
      b = !b;
    } else if (op == kPauseOp) {
      frame.raw.pause = !frame.raw.pause;
    } else {
      if (at + 4 > s.size()) return Fail(reason, "truncated frames");
      // Both numbers are read as unsigned 16-bit values, so only the upper bounds need a test.
      const int x = static_cast<int>(GetLe(&s[at], 2)), y = static_cast<int>(GetLe(&s[at + 2], 2));
      at += 4;
      if (x >= kDemoMouseW || y >= kDemoMouseH) return Fail(reason, "mouse position out of range");
      frame.mouseX = x;
      frame.mouseY = y;
    }
  }
  if (!GetVarint(s, at, length)) return Fail(reason, "truncated frames");
  // A zero length must not get through: DemoCursor::Next decrements runLeft_ right after reading a
  // run, and from 0 it would wrap to a huge count.
  if (length == 0 || length > kMaxDemoFrames) return Fail(reason, "run length out of range");
  return true;
}

// Decodes the whole stream once before playback. DemoCursor::Next ignores read errors on the
// strength of this pass, so any new rule for runs belongs in ReadRun, which both use.
bool CheckStream(const Demo& demo, std::string& reason) {
  DemoFrame frame;
  size_t at = 0;
  uint64_t frames = 0;
  while (frames < demo.frames) {
    uint32_t length = 0;
    if (!ReadRun(demo.stream, at, frame, length, reason)) return false;
    frames += length;
  }
  // The last run has to end exactly on the header's count: runs of 60 and 50 against a count of
  // 100 are refused.
  if (frames > demo.frames) return Fail(reason, "more frames than the header counts");
  if (at != demo.stream.size()) return Fail(reason, "bytes after the last frame");
  return true;
}

}  // namespace

// ---------------------------------------------------------------- encoder

void DemoEncoder::Add(const DemoFrame& frame) {
  // Clamped before it is compared and stored, so last_ holds what a reader will rebuild, and
  // ReadRun's mouse check accepts the position.
  DemoFrame f = frame;
  f.mouseX = ClampTo(f.mouseX, kDemoMouseW);
  f.mouseY = ClampTo(f.mouseY, kDemoMouseH);
  std::vector<uint8_t> changes;
  for (int k = 1; k <= kKeyCount; ++k)
    if (f.raw.keys[k] != last_.raw.keys[k]) PutU8(changes, static_cast<uint32_t>(k));
  for (int b = 1; b <= kButtons; ++b)
    if (f.raw.buttons[b] != last_.raw.buttons[b]) PutU8(changes, kFirstButtonOp + b - 1);
  if (f.raw.pause != last_.raw.pause) PutU8(changes, kPauseOp);
  // The position is stored whole rather than as a difference, so a move in either direction costs
  // five bytes.
  if (f.mouseX != last_.mouseX || f.mouseY != last_.mouseY) {
    PutU8(changes, kMouseOp);
    PutU16(changes, static_cast<uint32_t>(f.mouseX));
    PutU16(changes, static_cast<uint32_t>(f.mouseY));
  }
  ++frames_;
  // The first frame opens a run even when it changes nothing, because run_ is still 0. Later
  // frames without changes only lengthen the open run.
  if (run_ > 0 && changes.empty()) {
    ++run_;
    return;
  }
  // The open run's changes are already in stream_, but its length is not. That has to be written
  // before the new run's changes go in.
  CloseRun();
  stream_.insert(stream_.end(), changes.begin(), changes.end());
  run_ = 1;
  last_ = f;
}

void DemoEncoder::CloseRun() {
  // Nothing is open before the first frame or straight after a close, and writing then would
  // produce a run of length 0, which ReadRun refuses.
  if (run_ == 0) return;
  PutU8(stream_, kEndOfChanges);
  PutVarint(stream_, run_);
  run_ = 0;
}

// The header is written last because only now is the frame count final. With no frame added the
// count is 0, and DecodeDemo refuses such a file.
std::vector<uint8_t> DemoEncoder::Finish(const DemoHeader& header) {
  CloseRun();
  std::vector<uint8_t> out;
  PutHeader(out, header, frames_);
  out.insert(out.end(), stream_.begin(), stream_.end());
  return out;
}

// ---------------------------------------------------------------- cursor

const DemoFrame& DemoCursor::Next() {
  if (runLeft_ == 0) {
    std::string unused;
    // The result is dropped because CheckStream has already accepted this same stream. frame_
    // keeps the previous run's input, which the new changes build on.
    ReadRun(demo_.stream, at_, frame_, runLeft_, unused);
  }
  --runLeft_;
  ++played_;
  // Refers to the cursor's own frame, which a later call changes in place; copy it to keep it.
  return frame_;
}

// ---------------------------------------------------------------- files

bool DecodeDemo(const std::vector<uint8_t>& bytes, Demo& demo, std::string& reason) {
  // Decoded into a local, so the caller's demo is untouched unless every check passes.
  Demo d;
  Reader in(bytes);
  if (!ReadHeader(in, d, reason)) return false;
  // The reader now stands just past the header, and everything left is the frame stream.
  d.stream.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.at()), bytes.end());
  if (!CheckStream(d, reason)) return false;
  demo = std::move(d);
  return true;
}

bool ReadDemo(Platform& platform, const std::string& file, Demo& demo, std::string& reason) {
  if (!platform.IsRegularFile(file)) return Fail(reason, "no such file, or not a regular file");
  std::vector<uint8_t> bytes;
  if (!platform.ReadFile(file, bytes)) return Fail(reason, "unreadable");
  return DecodeDemo(bytes, demo, reason);
}

std::string NotPlayableMessage(const std::string& file, const std::string& reason) {
  return "px719: " + file + ": not a playable demo (" + reason + ")";
}

std::string DemoGameVersion() { return PX_VERSION; }

}  // namespace px
