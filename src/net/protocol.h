// The messages two machines exchange in an online game, their byte layout
// and a bounds-checked decoder per kind. Every integer is little-endian.
// A message starts with its kind byte; a decoder accepts exactly one whole
// message of its kind and rejects anything else (wrong kind, short, long,
// trailing bytes, out-of-range values) by returning false without reading
// past `size`. docs/netplay.md describes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace px::net {

// 2: whole states travel compressed and acknowledged; an outage resumes
// from the inputs alone.
constexpr uint16_t kProtocolVersion = 2;
// No message is longer: a datagram that is, is dropped unread.
constexpr size_t kMaxMessageBytes = 17 * 1024;
constexpr size_t kMaxVersionLength = 64;
// Input frames one batch carries at most (the oldest unacknowledged first).
constexpr int kMaxBatchFrames = 64;
constexpr size_t kMaxStateChunkBytes = 16 * 1024;
constexpr uint32_t kMaxStateBytes = 16u * 1024 * 1024;

enum class MessageKind : uint8_t {
  Hello = 1,        // guest -> host: who I am
  Welcome = 2,      // host -> guest: accepted, with the session token
  Refuse = 3,       // host -> guest (or guest -> host): mismatch, or the game is full
  Inputs = 4,       // one player's input frames, unacknowledged ones repeated
  Ack = 5,          // the frames received, with nothing to send
  DigestCheck = 6,  // the play digest of a confirmed frame
  StateChunk = 7,   // part of a whole game state, compressed (start, resync)
  Control = 8,      // leave, ready, chunk acknowledged, finished
};

// One frame of one player's input: the bits of FrameBit.
using FrameInput = uint16_t;
enum FrameBit : FrameInput {
  InLeft = 1 << 0,
  InUp = 1 << 1,
  InRight = 1 << 2,
  InDown = 1 << 3,
  InShoot = 1 << 4,
  InUse = 1 << 5,
  InChange = 1 << 6,
  InPause = 1 << 7,     // the P key
  InSpace = 1 << 8,
  InEnter = 1 << 9,
  InPauseRequest = 1 << 10,  // the window lost the focus, a pad was unplugged
};
constexpr FrameInput kFrameInputMask = (1 << 11) - 1;

// What a machine is: checked at the handshake, all three must match.
struct Identity {
  uint16_t protocol = kProtocolVersion;
  std::string gameVersion;   // printable ASCII, at most kMaxVersionLength
  uint64_t dataDigest = 0;   // the embedded pictures, sounds and map
};

struct Hello {
  Identity identity;
};

struct Welcome {
  Identity identity;
  uint32_t token = 0;   // every later message carries it; never 0
};

enum class RefuseReason : uint8_t { Mismatch = 1, Full = 2 };
struct Refuse {
  RefuseReason reason = RefuseReason::Mismatch;
  Identity identity;   // the refusing side's
};

// The fields every message after the handshake starts with.
struct SessionTag {
  uint32_t token = 0;
  uint16_t game = 0;   // which game of the session, counted from 1
};

// Round-trip time: each side stamps its clock (milliseconds, low 16 bits)
// and echoes the last stamp it received.
struct Clock {
  uint16_t stamp = 0;
  uint16_t echo = 0;
};

struct InputBatch {
  SessionTag tag;
  uint32_t firstFrame = 0;            // frame of inputs[0]
  std::vector<FrameInput> inputs;     // 1..kMaxBatchFrames frames
  uint32_t ack = 0;                   // the first of the peer's frames not yet received
  Clock clock;
};

struct Ack {
  SessionTag tag;
  uint32_t ack = 0;
  Clock clock;
};

struct DigestCheck {
  SessionTag tag;
  uint32_t frame = 0;
  uint64_t digest = 0;
};

enum class TransferKind : uint8_t {
  Start = 1,    // the next game's start (a demo header, see demo_file.h)
  Resync = 2,   // the host's whole state after a digest mismatch
};
struct StateChunk {
  SessionTag tag;
  TransferKind what = TransferKind::Start;
  uint32_t frame = 0;    // the frame the state belongs to
  uint32_t total = 0;    // bytes of the whole compressed state, 1..kMaxStateBytes
  uint32_t offset = 0;   // of this chunk; offset + bytes.size() <= total
  std::vector<uint8_t> bytes;   // 1..kMaxStateChunkBytes
};

enum class ControlCode : uint8_t {
  Leave = 1,      // the player pressed ESC: the session is over
  Ready = 2,      // a transfer was loaded; play may go on from arg = its frame
  ChunkAck = 3,   // arg bytes of the transfer under way have arrived
  Finished = 4,   // this machine's game is over, confirmed, after arg frames
  EndSeen = 5,    // the other's Finished (of arg frames) has arrived
};
struct Control {
  SessionTag tag;
  ControlCode code = ControlCode::Leave;
  uint32_t arg = 0;
};

// The kind byte of a message; false for an empty or unknown one.
bool PeekKind(const uint8_t* data, size_t size, MessageKind& kind);

std::vector<uint8_t> Encode(const Hello& m);
std::vector<uint8_t> Encode(const Welcome& m);
std::vector<uint8_t> Encode(const Refuse& m);
// A batch is stored as runs of equal frames, so a held key costs 3 bytes
// however many frames it lasts.
std::vector<uint8_t> Encode(const InputBatch& m);
std::vector<uint8_t> Encode(const Ack& m);
std::vector<uint8_t> Encode(const DigestCheck& m);
std::vector<uint8_t> Encode(const StateChunk& m);
std::vector<uint8_t> Encode(const Control& m);

bool DecodeHello(const uint8_t* data, size_t size, Hello& out);
bool DecodeWelcome(const uint8_t* data, size_t size, Welcome& out);
bool DecodeRefuse(const uint8_t* data, size_t size, Refuse& out);
bool DecodeInputBatch(const uint8_t* data, size_t size, InputBatch& out);
bool DecodeAck(const uint8_t* data, size_t size, Ack& out);
bool DecodeDigestCheck(const uint8_t* data, size_t size, DigestCheck& out);
bool DecodeStateChunk(const uint8_t* data, size_t size, StateChunk& out);
bool DecodeControl(const uint8_t* data, size_t size, Control& out);

// "VERSION (protocol P, data HEX)" for the one-line refusal.
std::string Describe(const Identity& id);
bool SameIdentity(const Identity& a, const Identity& b);

}  // namespace px::net
