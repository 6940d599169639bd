/*
 * Turns rendezvous messages into datagrams and back, and invite codes into text and back. Encode
 * visits the variant, and the matching EncodeVisitor overload writes the header and then the
 * fields through a Writer. Decode checks length, header, version and type before DecodeBody reads
 * the fields through a Reader, which remembers the first failure. The field order of a message
 * therefore stands in two places, the visitor and DecodeBody, and both must change together.
 * Nothing is kept between calls.
 */
#include "net/rendezvous.h"

#include <cstring>

namespace px::rendezvous {
namespace {

// The type byte at offset 7 of a datagram. Decode accepts the range from kRegister to kRedirect,
// so a type added after kRedirect needs that upper bound moved as well.
enum class Type : uint8_t {
  kRegister = 1,
  kRegistered = 2,
  kJoin = 3,
  kIntro = 4,
  kRefused = 5,
  kKeepAlive = 6,
  kAlive = 7,
  kLeave = 8,
  kPunch = 9,
  kPunchAck = 10,
  kRedirect = 11,
};

// Builds one datagram. Integers go out high byte first, unlike the little-endian messages of
// protocol.h: U16(0x1234) appends 0x12, then 0x34.
class Writer {
 public:
  // These eight bytes are the kHeaderSize that Decode skips; it finds the version at index 6 and
  // the type at index 7.
  explicit Writer(Type t) {
    out_ = {kHeader0, kHeader1, kMagic[0], kMagic[1], kMagic[2], kMagic[3], kVersion,
            static_cast<uint8_t>(t)};
  }
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
  }
  void Bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  void Addr(const Address& a) {
    U32(a.ip);
    U16(a.port);
  }
  void Addrs(const std::vector<Address>& list) {
    // A longer list is cut rather than sent whole, because Reader::Addrs rejects a count above
    // kMaxLocals and the entire message would be lost.
    const size_t n = list.size() < kMaxLocals ? list.size() : kMaxLocals;
    U8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) Addr(list[i]);
  }
  void CodeChars(const Code& c) { Bytes(reinterpret_cast<const uint8_t*>(c.data()), c.size()); }
  // Fills with zeros up to padTo and never shortens. The buffer is moved out, so the writer is
  // finished after this call.
  std::vector<uint8_t> Done(size_t padTo = 0) {
    if (out_.size() < padTo) out_.resize(padTo, 0);
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
};

// Reads a body with a failure flag that, once down, stays down. A read past the end yields zeros
// and at_ never passes n_, so left() cannot wrap around. A decoder can thus read all its fields in
// a row and test ok() once, before it uses any of them.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t left() const { return n_ - at_; }
  uint8_t U8() {
    if (at_ >= n_) {
      ok_ = false;
      return 0;
    }
    return p_[at_++];
  }
  uint16_t U16() {
    // The high byte is read in a statement of its own: C++ leaves the order of the operands of |
    // open, so two U8() calls in one expression could come out swapped. U32 and U64 do the same.
    const uint16_t hi = U8();
    return static_cast<uint16_t>(hi << 8 | U8());
  }
  uint32_t U32() {
    const uint32_t hi = U16();
    return hi << 16 | U16();
  }
  uint64_t U64() {
    const uint64_t hi = U32();
    return hi << 32 | U32();
  }
  // All or nothing: with fewer than N bytes left it copies none and skips to the end, so that the
  // reads after it fail too.
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& out) {
    if (left() < N) {
      ok_ = false;
      at_ = n_;
      return;
    }
    std::memcpy(out.data(), p_ + at_, N);
    at_ += N;
  }
  Address Addr() {
    Address a;
    a.ip = U32();
    a.port = U16();
    return a;
  }
  std::vector<Address> Addrs() {
    const uint8_t n = U8();
    std::vector<Address> list;
    if (n > kMaxLocals) {
      ok_ = false;
      return list;
    }
    // Stops at the first address cut short. That one is already in the list, partly zero, so the
    // list counts only while ok() holds.
    for (uint8_t i = 0; i < n && ok_; ++i) list.push_back(Addr());
    return list;
  }
  Code CodeChars() {
    Code c{};
    for (char& ch : c) {
      ch = static_cast<char>(U8());
      // A missing byte reads as 0, which is not in the alphabet either, so a truncated code fails
      // here as well.
      if (!IsCodeChar(ch)) ok_ = false;
    }
    return c;
  }
  Role RoleByte() {
    const uint8_t r = U8();
    if (r > 1) ok_ = false;
    // An out-of-range byte is still cast; the caller must look at ok() before it trusts the role.
    return static_cast<Role>(r);
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

// One overload per alternative of Message; std::visit does not compile while one is missing.
struct EncodeVisitor {
  std::vector<uint8_t> operator()(const Register& m) const {
    Writer w(Type::kRegister);
    w.U64(m.nonce);
    w.Addrs(m.locals);
    // The longest REGISTER has 8 header bytes, 8 of nonce, 1 count and 4 addresses of 6 bytes, 41
    // in all; the zeros up to kRequestSize are what DecodeBody insists on.
    return w.Done(kRequestSize);
  }
  // The largest reply: 8 header bytes, 8 nonce, 8 code, 16 token, 6 address, 1 refresh and 1
  // length make 48, and a URL of 64 brings it to 112, exactly kRequestSize. A new field here must
  // raise kRequestSize or shorten kMaxPublicUrl.
  std::vector<uint8_t> operator()(const Registered& m) const {
    Writer w(Type::kRegistered);
    w.U64(m.nonce);
    w.CodeChars(m.code);
    w.Bytes(m.token.data(), m.token.size());
    w.Addr(m.publicAddress);
    w.U8(m.refreshSeconds);
    // The URL's length (0: none), then its bytes; one too long is not told.
    const size_t url = m.publicUrl.size() <= kMaxPublicUrl ? m.publicUrl.size() : 0;
    w.U8(static_cast<uint8_t>(url));
    w.Bytes(reinterpret_cast<const uint8_t*>(m.publicUrl.data()), url);
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Join& m) const {
    Writer w(Type::kJoin);
    w.U64(m.nonce);
    w.CodeChars(m.code);
    w.Addrs(m.locals);
    return w.Done(kRequestSize);
  }
  std::vector<uint8_t> operator()(const Intro& m) const {
    Writer w(Type::kIntro);
    w.U64(m.nonce);
    w.U8(static_cast<uint8_t>(m.role));
    w.Bytes(m.token.data(), m.token.size());
    w.U64(m.punchKey);
    w.Addr(m.peerPublic);
    w.Addrs(m.peerLocals);
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Refused& m) const {
    Writer w(Type::kRefused);
    w.U64(m.nonce);
    w.U8(static_cast<uint8_t>(m.reason));
    return w.Done();
  }
  std::vector<uint8_t> operator()(const KeepAlive& m) const {
    Writer w(Type::kKeepAlive);
    w.Bytes(m.token.data(), m.token.size());
    w.U8(static_cast<uint8_t>(m.path));
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Alive& m) const {
    Writer w(Type::kAlive);
    w.U8(m.paired);
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Leave& m) const {
    Writer w(Type::kLeave);
    w.Bytes(m.token.data(), m.token.size());
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Punch& m) const {
    // The ack flag travels as the message type, not as a byte of the body.
    Writer w(m.ack ? Type::kPunchAck : Type::kPunch);
    w.U64(m.punchKey);
    w.U8(static_cast<uint8_t>(m.from));
    return w.Done();
  }
  std::vector<uint8_t> operator()(const Redirect& m) const {
    Writer w(Type::kRedirect);
    w.U64(m.nonce);
    w.Addr(m.server);
    return w.Done();
  }
};

// Expects r just behind the header, while size is that of the whole datagram, header included, as
// the padding check compares it with kRequestSize. The kinds without padding must end exactly at
// their last field, so a leftover byte rejects them.
std::optional<Message> DecodeBody(Type type, Reader& r, size_t size) {
  switch (type) {
    case Type::kRegister: {
      if (size < kRequestSize) return std::nullopt;
      Register m;
      m.nonce = r.U64();
      m.locals = r.Addrs();
      if (!r.ok()) return std::nullopt;
      return m;  // the rest is padding
    }
    case Type::kJoin: {
      if (size < kRequestSize) return std::nullopt;
      Join m;
      m.nonce = r.U64();
      m.code = r.CodeChars();
      m.locals = r.Addrs();
      if (!r.ok()) return std::nullopt;
      return m;
    }
    case Type::kRegistered: {
      Registered m;
      m.nonce = r.U64();
      m.code = r.CodeChars();
      r.Bytes(m.token);
      m.publicAddress = r.Addr();
      m.refreshSeconds = r.U8();
      const size_t length = r.U8();
      // The URL is the last field, so its length must equal what is left; this catches a cut URL
      // and trailing bytes alike.
      if (!r.ok() || length > kMaxPublicUrl || length != r.left()) return std::nullopt;
      for (size_t i = 0; i < length; ++i) {
        const uint8_t c = r.U8();
        if (c < 0x21 || c > 0x7E) return std::nullopt;   // printable, no spaces
        m.publicUrl.push_back(static_cast<char>(c));
      }
      if (!r.ok() || r.left() != 0) return std::nullopt;
      return m;
    }
    case Type::kIntro: {
      Intro m;
      m.nonce = r.U64();
      m.role = r.RoleByte();
      r.Bytes(m.token);
      m.punchKey = r.U64();
      m.peerPublic = r.Addr();
      m.peerLocals = r.Addrs();
      if (!r.ok() || r.left() != 0) return std::nullopt;
      return m;
    }
    case Type::kRefused: {
      Refused m;
      m.nonce = r.U64();
      const uint8_t reason = r.U8();
      // Valid reasons run from 1 to kReasonCount - 1; a new Reason is rejected here until
      // kReasonCount grows with it.
      if (!r.ok() || r.left() != 0 || reason < 1 || reason >= kReasonCount) return std::nullopt;
      m.reason = static_cast<Reason>(reason);
      return m;
    }
    case Type::kKeepAlive: {
      KeepAlive m;
      r.Bytes(m.token);
      const uint8_t path = r.U8();
      if (!r.ok() || r.left() != 0 || path > 2) return std::nullopt;
      m.path = static_cast<PathReport>(path);
      return m;
    }
    case Type::kAlive: {
      Alive m;
      m.paired = r.U8();
      if (!r.ok() || r.left() != 0 || m.paired > 1) return std::nullopt;
      return m;
    }
    case Type::kLeave: {
      Leave m;
      r.Bytes(m.token);
      if (!r.ok() || r.left() != 0) return std::nullopt;
      return m;
    }
    case Type::kPunch:
    case Type::kPunchAck: {
      Punch m;
      m.ack = type == Type::kPunchAck;
      m.punchKey = r.U64();
      m.from = r.RoleByte();
      if (!r.ok() || r.left() != 0) return std::nullopt;
      return m;
    }
    case Type::kRedirect: {
      Redirect m;
      m.nonce = r.U64();
      m.server = r.Addr();
      if (!r.ok() || r.left() != 0) return std::nullopt;
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ToString(const Address& a) {
  return std::to_string(a.ip >> 24) + "." + std::to_string(a.ip >> 16 & 255) + "." +
         std::to_string(a.ip >> 8 & 255) + "." + std::to_string(a.ip & 255) + ":" +
         std::to_string(a.port);
}

const char* ReasonName(Reason r) {
  switch (r) {
    case Reason::kWrongCode: return "wrong_code";
    case Reason::kCodeExpired: return "code_expired";
    case Reason::kGameFull: return "game_full";
    case Reason::kRoomsPerAddress: return "rooms_per_address";
    case Reason::kJoinsPerMinute: return "joins_per_minute";
    case Reason::kWrongCodesThrottled: return "wrong_codes_throttled";
    case Reason::kServerFull: return "server_full";
    case Reason::kMalformed: return "malformed";
    case Reason::kVersion: return "version";
    case Reason::kUnknownRoom: return "unknown_room";
    case Reason::kOtherServer: return "other_server";
  }
  return "unknown";
}

// True for the refusals that come from a cap on rooms, joins, wrong codes or the server as a
// whole. kGameFull is not among them: it concerns one game.
bool IsLimit(Reason r) {
  return r == Reason::kRoomsPerAddress || r == Reason::kJoinsPerMinute ||
         r == Reason::kWrongCodesThrottled || r == Reason::kServerFull;
}

// The size test comes first, as it allows the reads after it. The version is left unchecked so
// that VersionOf can report a foreign one.
bool IsRendezvous(const uint8_t* data, size_t size) {
  return size >= kHeaderSize && data[0] == kHeader0 && data[1] == kHeader1 &&
         std::memcmp(data + 2, kMagic.data(), kMagic.size()) == 0;
}

uint8_t VersionOf(const uint8_t* data, size_t size) {
  return IsRendezvous(data, size) ? data[6] : 0;
}

std::vector<uint8_t> Encode(const Message& m) { return std::visit(EncodeVisitor{}, m); }

std::optional<Message> Decode(const uint8_t* data, size_t size) {
  // data[6] may be read only after IsRendezvous has shown that the eight header bytes are there.
  if (size > kMaxMessageSize || !IsRendezvous(data, size) || data[6] != kVersion) return std::nullopt;
  const uint8_t type = data[7];
  if (type < static_cast<uint8_t>(Type::kRegister) || type > static_cast<uint8_t>(Type::kRedirect))
    return std::nullopt;
  Reader r(data + kHeaderSize, size - kHeaderSize);
  return DecodeBody(static_cast<Type>(type), r, size);
}

bool IsCodeChar(char c) {
  // kCodeAlphabetSize leaves out the string's closing zero, so a zero byte is no code character.
  for (int i = 0; i < kCodeAlphabetSize; ++i)
    if (kCodeAlphabet[i] == c) return true;
  return false;
}

std::optional<Code> ParseCode(const std::string& text) {
  std::string s = text;
  // Only a separator at index 4 is dropped: "kq7m-x4tp" has 9 characters, loses the hyphen and is
  // raised to KQ7MX4TP below. One anywhere else fails the length or the alphabet check.
  if (s.size() == kCodeLength + 1 && (s[4] == '-' || s[4] == ' ')) s.erase(4, 1);
  if (s.size() != kCodeLength) return std::nullopt;
  Code c{};
  for (int i = 0; i < kCodeLength; ++i) {
    char ch = s[static_cast<size_t>(i)];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (!IsCodeChar(ch)) return std::nullopt;
    c[static_cast<size_t>(i)] = ch;
  }
  return c;
}

std::string FormatCode(const Code& code, char separator) {
  std::string s(code.begin(), code.end());
  // Index 4 is where ParseCode looks for the separator, so a code formatted with '-' or ' ' parses
  // back to itself.
  s.insert(4, 1, separator);
  return s;
}

}  // namespace px::rendezvous
