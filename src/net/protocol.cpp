/*
 * Writes the messages between the two machines as bytes and reads them back. A message is its kind
 * byte followed by its fields in a fixed order, integers little-endian, so each Encode and its
 * Decode must change together. Encoders rely on the caller for sizes that fit their length fields,
 * while decoders check lengths and ranges and return false on a bad message. A failed decode may
 * leave `out` partly written, so its fields count only after true.
 */
#include "net/protocol.h"

#include <cinttypes>
#include <cstdio>

namespace px::net {

namespace {

class Writer {
 public:
  explicit Writer(MessageKind kind) { U8(static_cast<uint8_t>(kind)); }
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Text(const std::string& s) {
    // The length has one byte, so the text must not exceed 255 bytes or the reader would lose its
    // place.
    U8(static_cast<uint8_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Bytes(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // Moves the buffer out, so it must be the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  // Lowest byte first, whatever the machine's own order: 0x1234 in two bytes goes out as 34 12.
  void Le(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

// Reads forward; once a read would pass the end every later read fails too.
class Reader {
 public:
  // Null or oversized data clears ok_ before the first read, so U8 returns 0 without touching the
  // pointer. The bytes are not copied and must outlive the reader.
  Reader(const uint8_t* data, size_t size, MessageKind kind) : data_(data), size_(size) {
    ok_ = data != nullptr && size <= kMaxMessageBytes;
    if (U8() != static_cast<uint8_t>(kind)) ok_ = false;
  }
  uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
  uint64_t U64() { return Le(8); }
  bool Text(std::string& s, size_t max) {
    const size_t n = U8();
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n might overflow.
    if (!ok_ || n > max || size_ - at_ < n) return ok_ = false;
    s.assign(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    // Only printable ASCII is accepted. Where char is signed, bytes from 0x80 up are negative and
    // fail the first test.
    for (char c : s)
      if (c < 0x20 || c > 0x7e) return ok_ = false;
    return true;
  }
  bool Bytes(std::vector<uint8_t>& b, size_t n) {
    if (!ok_ || size_ - at_ < n) return ok_ = false;
    b.assign(data_ + at_, data_ + at_ + n);
    at_ += n;
    return true;
  }
  bool ok() const { return ok_; }
  // The whole message was read, nothing more, nothing less.
  bool Done() const { return ok_ && at_ == size_; }

 private:
  // A failed read gives 0 and leaves at_ where it was. Callers can therefore read several fields
  // in a row and test ok() or Done() once at the end.
  uint64_t Le(int bytes) {
    if (!ok_ || size_ - at_ < static_cast<size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(data_[at_ + i]) << (8 * i);
    at_ += bytes;
    return v;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = false;
};

void PutIdentity(Writer& w, const Identity& id) {
  w.U16(id.protocol);
  w.Text(id.gameVersion.substr(0, kMaxVersionLength));
  w.U64(id.dataDigest);
}

bool GetIdentity(Reader& r, Identity& id) {
  id.protocol = r.U16();
  if (!r.Text(id.gameVersion, kMaxVersionLength)) return false;
  id.dataDigest = r.U64();
  return r.ok();
}

void PutTag(Writer& w, const SessionTag& t) {
  w.U32(t.token);
  w.U16(t.game);
}

// A zero token is refused here as in DecodeWelcome, so no tagged message can carry it.
bool GetTag(Reader& r, SessionTag& t) {
  t.token = r.U32();
  t.game = r.U16();
  return r.ok() && t.token != 0;
}

void PutClock(Writer& w, const Clock& c) {
  w.U16(c.stamp);
  w.U16(c.echo);
}

// Reports nothing itself; the caller's later ok() or Done() catches a clock cut short.
void GetClock(Reader& r, Clock& c) {
  c.stamp = r.U16();
  c.echo = r.U16();
}

}  // namespace

// Looks at the first byte only, so the body still needs its decoder. The range test relies on
// Hello and Control being the lowest and highest kinds.
bool PeekKind(const uint8_t* data, size_t size, MessageKind& kind) {
  if (data == nullptr || size == 0 || data[0] < static_cast<uint8_t>(MessageKind::Hello) ||
      data[0] > static_cast<uint8_t>(MessageKind::Control))
    return false;
  kind = static_cast<MessageKind>(data[0]);
  return true;
}

std::vector<uint8_t> Encode(const Hello& m) {
  Writer w(MessageKind::Hello);
  PutIdentity(w, m.identity);
  return w.Take();
}

std::vector<uint8_t> Encode(const Welcome& m) {
  Writer w(MessageKind::Welcome);
  PutIdentity(w, m.identity);
  w.U32(m.token);
  return w.Take();
}

std::vector<uint8_t> Encode(const Refuse& m) {
  Writer w(MessageKind::Refuse);
  w.U8(static_cast<uint8_t>(m.reason));
  PutIdentity(w, m.identity);
  return w.Take();
}

std::vector<uint8_t> Encode(const InputBatch& m) {
  Writer w(MessageKind::Inputs);
  PutTag(w, m.tag);
  w.U32(m.firstFrame);
  w.U32(m.ack);
  PutClock(w, m.clock);
  // This is the number of frames, not of runs; the decoder reads runs until it has that many. It
  // must fit one byte, which also keeps each run within its own byte.
  w.U8(static_cast<uint8_t>(m.inputs.size()));
  for (size_t i = 0; i < m.inputs.size();) {
    // Equal neighbours are sent as a value and a run length. Inputs 5, 5, 5, 0 become the count 4,
    // then (5, 3) and (0, 1): six bytes after the count instead of eight.
    size_t run = 1;
    while (i + run < m.inputs.size() && m.inputs[i + run] == m.inputs[i]) ++run;
    w.U16(m.inputs[i]);
    w.U8(static_cast<uint8_t>(run));
    i += run;
  }
  return w.Take();
}

std::vector<uint8_t> Encode(const Ack& m) {
  Writer w(MessageKind::Ack);
  PutTag(w, m.tag);
  w.U32(m.ack);
  PutClock(w, m.clock);
  return w.Take();
}

std::vector<uint8_t> Encode(const DigestCheck& m) {
  Writer w(MessageKind::DigestCheck);
  PutTag(w, m.tag);
  w.U32(m.frame);
  w.U64(m.digest);
  return w.Take();
}

std::vector<uint8_t> Encode(const StateChunk& m) {
  Writer w(MessageKind::StateChunk);
  PutTag(w, m.tag);
  w.U8(static_cast<uint8_t>(m.what));
  w.U32(m.frame);
  w.U32(m.total);
  w.U32(m.offset);
  // The size goes in 16 bits, and the receiver refuses a chunk that is empty or over
  // kMaxStateChunkBytes.
  w.U16(static_cast<uint16_t>(m.bytes.size()));
  w.Bytes(m.bytes);
  return w.Take();
}

std::vector<uint8_t> Encode(const Control& m) {
  Writer w(MessageKind::Control);
  PutTag(w, m.tag);
  w.U8(static_cast<uint8_t>(m.code));
  w.U32(m.arg);
  return w.Take();
}

bool DecodeHello(const uint8_t* data, size_t size, Hello& out) {
  Reader r(data, size, MessageKind::Hello);
  return GetIdentity(r, out.identity) && r.Done();
}

bool DecodeWelcome(const uint8_t* data, size_t size, Welcome& out) {
  Reader r(data, size, MessageKind::Welcome);
  if (!GetIdentity(r, out.identity)) return false;
  out.token = r.U32();
  return r.Done() && out.token != 0;
}

bool DecodeRefuse(const uint8_t* data, size_t size, Refuse& out) {
  Reader r(data, size, MessageKind::Refuse);
  const uint8_t reason = r.U8();
  // Checked before the cast, so that out.reason only ever gets a reason known here.
  if (reason != static_cast<uint8_t>(RefuseReason::Mismatch) && reason != static_cast<uint8_t>(RefuseReason::Full))
    return false;
  out.reason = static_cast<RefuseReason>(reason);
  return GetIdentity(r, out.identity) && r.Done();
}

bool DecodeInputBatch(const uint8_t* data, size_t size, InputBatch& out) {
  Reader r(data, size, MessageKind::Inputs);
  if (!GetTag(r, out.tag)) return false;
  out.firstFrame = r.U32();
  out.ack = r.U32();
  GetClock(r, out.clock);
  const int count = r.U8();
  if (!r.ok() || count < 1 || count > kMaxBatchFrames) return false;
  out.inputs.clear();
  while (static_cast<int>(out.inputs.size()) < count) {
    const FrameInput value = r.U16();
    const int run = r.U8();
    // A run of 0 would keep the loop from advancing, and one longer than the frames still due
    // would overfill the batch: with count 4 and three read, a run of 2 is refused. Bits outside
    // kFrameInputMask fail the message as well.
    if (!r.ok() || (value & ~kFrameInputMask) != 0 || run < 1 ||
        run > count - static_cast<int>(out.inputs.size()))
      return false;
    out.inputs.insert(out.inputs.end(), static_cast<size_t>(run), value);
  }
  // Frame numbers stay far from wrapping: ten hours are about two million.
  return r.Done() && out.firstFrame <= UINT32_MAX - kMaxBatchFrames;
}

bool DecodeAck(const uint8_t* data, size_t size, Ack& out) {
  Reader r(data, size, MessageKind::Ack);
  if (!GetTag(r, out.tag)) return false;
  out.ack = r.U32();
  GetClock(r, out.clock);
  return r.Done();
}

bool DecodeDigestCheck(const uint8_t* data, size_t size, DigestCheck& out) {
  Reader r(data, size, MessageKind::DigestCheck);
  if (!GetTag(r, out.tag)) return false;
  out.frame = r.U32();
  out.digest = r.U64();
  return r.Done();
}

bool DecodeStateChunk(const uint8_t* data, size_t size, StateChunk& out) {
  Reader r(data, size, MessageKind::StateChunk);
  if (!GetTag(r, out.tag)) return false;
  const uint8_t what = r.U8();
  if (what < static_cast<uint8_t>(TransferKind::Start) || what > static_cast<uint8_t>(TransferKind::Resync))
    return false;
  out.what = static_cast<TransferKind>(what);
  out.frame = r.U32();
  out.total = r.U32();
  out.offset = r.U32();
  const size_t n = r.U16();
  // The offset is compared first so that total - offset cannot wrap. With total 1000 and offset
  // 900, a chunk of 200 is refused because only 100 bytes remain.
  if (!r.ok() || out.total < 1 || out.total > kMaxStateBytes || n < 1 || n > kMaxStateChunkBytes ||
      out.offset > out.total || n > out.total - out.offset)
    return false;
  return r.Bytes(out.bytes, n) && r.Done();
}

bool DecodeControl(const uint8_t* data, size_t size, Control& out) {
  Reader r(data, size, MessageKind::Control);
  if (!GetTag(r, out.tag)) return false;
  const uint8_t code = r.U8();
  if (code < static_cast<uint8_t>(ControlCode::Leave) || code > static_cast<uint8_t>(ControlCode::EndSeen))
    return false;
  out.code = static_cast<ControlCode>(code);
  out.arg = r.U32();
  return r.Done();
}

std::string Describe(const Identity& id) {
  // Sixteen hex digits, zero-padded, and the terminator.
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016" PRIx64, id.dataDigest);
  return id.gameVersion + " (protocol " + std::to_string(id.protocol) + ", data " + digest + ")";
}

// All three must be equal; there is no notion of a compatible older protocol.
bool SameIdentity(const Identity& a, const Identity& b) {
  return a.protocol == b.protocol && a.gameVersion == b.gameVersion && a.dataDigest == b.dataDigest;
}

}  // namespace px::net
