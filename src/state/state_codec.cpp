// The table of the state's fields (sim_fields.h) drives both the
// writer and the reader, so that the two cannot disagree on the order.
// Every value is a little-endian 32-bit word (floats by their bits); lists and strings carry
// their length first. A decoded state is read into a scratch game and
// checked there before the same bytes are read into the game itself.
#include "state/state_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "demo/demo_file.h"
#include "demo/digest.h"
#include "platform/le_bytes.h"
#include "state/generator_state.h"
#include "state/invariants.h"
#include "sim_fields.h"

namespace px {

namespace {

constexpr char kMagic[8] = {'P', 'X', '7', '1', '9', 'S', 'T', 'A'};
constexpr size_t kMaxVersionText = 32;
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 1;   // then the version text and the body size
constexpr size_t kChecksumSize = 8;
constexpr uint32_t kMaxNameLength = 64;     // a report's survivor name
constexpr uint32_t kMaxListLength = 10000;  // effect objects of one kind; the invariants bound them far lower

// ---------------------------------------------------------------- writer and reader

// Both visit the saved fields of the table (sim_fields.h); tables
// are stored whole, index 0 included.
class Writer : public FlatFieldWalk<Writer> {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void Int(const char*, int v, unsigned roles, ValueRange = kAnyValue) {
    if (roles & kSaved) Int(v);
  }
  void Float(const char*, float v, unsigned roles, ValueRange = kAnyValue) {
    if (roles & kSaved) Float(v);
  }
  void Str(const char*, const std::string& v, unsigned roles) {
    if (roles & kSaved) Str(v);
  }
  template <typename T, typename Body>
  void List(const char*, const std::vector<T>& list, Body body) {
    U32(static_cast<uint32_t>(list.size()));
    for (const T& item : list) body(*this, item);
  }
  void Grid(const char*, const std::vector<int32_t>&, int, int, int, unsigned) {}
  void Generator(const std::mt19937& rng, unsigned) {
    const GeneratorState state = SaveGenerator(rng);
    for (uint32_t w : state.words) U32(w);
    U32(state.next);
  }
  void Zeros(size_t words, unsigned roles) {
    if (roles & kSaved) out_.insert(out_.end(), 4 * words, 0);
  }

  void U32(uint32_t v) { PutLe(out_, v, 4); }
  void Int(int v) { U32(static_cast<uint32_t>(v)); }
  void Float(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads from [at, end); the first failure sticks and every later read gives 0.
class Reader : public FlatFieldWalk<Reader> {
 public:
  Reader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}

  void Int(const char*, int& v, unsigned roles, ValueRange = kAnyValue) {
    if (roles & kSaved) Int(v);
  }
  void Float(const char*, float& v, unsigned roles, ValueRange = kAnyValue) {
    if (roles & kSaved) Float(v);
  }
  void Str(const char*, std::string& v, unsigned roles) {
    if (roles & kSaved) Str(v);
  }
  template <typename T, typename Body>
  void List(const char*, std::vector<T>& list, Body body) {
    const uint32_t n = U32();
    if (n > kMaxListLength) return Fail("an effect list too long");
    if (static_cast<size_t>(end_ - at_) / 4 < n * (sizeof(T) / 4)) return Fail("truncated");
    list.assign(n, T{});
    for (T& item : list) body(*this, item);
  }
  void Grid(const char*, std::vector<int32_t>&, int, int, int, unsigned) {}
  void Generator(std::mt19937& rng, unsigned) {
    GeneratorState state;
    for (uint32_t& w : state.words) w = U32();
    state.next = U32();
    if (failed()) return;
    if (!LoadGenerator(state, rng)) Fail("a random generator state out of range");
  }
  void Zeros(size_t words, unsigned roles) {
    if (!(roles & kSaved)) return;
    for (size_t i = 0; i < words; ++i) U32();
  }

  uint32_t U32() {
    if (static_cast<size_t>(end_ - at_) < 4) {
      Fail("truncated");
      return 0;
    }
    const uint32_t v = static_cast<uint32_t>(GetLe(at_, 4));
    at_ += 4;
    return v;
  }
  void Int(int& v) { v = static_cast<int>(U32()); }
  void Float(float& v) {
    const uint32_t bits = U32();
    std::memcpy(&v, &bits, sizeof v);
  }
  void Str(std::string& s) {
    const uint32_t n = U32();
    if (n > kMaxNameLength) return Fail("a name too long");
    if (static_cast<size_t>(end_ - at_) < n) return Fail("truncated");
    s.assign(reinterpret_cast<const char*>(at_), n);
    at_ += n;
  }
  void Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
  }
  bool failed() const { return !why_.empty(); }
  const std::string& why() const { return why_; }
  bool atEnd() const { return at_ == end_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  std::string why_;
};

// ---------------------------------------------------------------- limits the invariants leave out

bool IsScreen(int s) {
  for (int code : {Boot, MainMenu, NewGameMenu, OptionsMenu, KeysMenu, SettingsMenu, BindingMenu, NewGameSetup, Play,
                   MissionMessage, MissionFailed})
    if (s == code) return true;
  return false;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The shell and tracker values other code indexes with or compares as codes.
std::string ShellAndInputFault(const Game& g) {
  const ShellState& s = g.shell;
  if (!IsScreen(s.screenState)) return "screenState";
  if (s.pendingState != 0 && !IsScreen(s.pendingState)) return "pendingState";
  if (!InRange(s.menuSelection, 0, 15)) return "menuSelection";
  if (!InRange(s.gameInProgress, 0, 1)) return "gameInProgress";
  if (!InRange(s.playerCount, s.gameInProgress, 2)) return "playerCount";
  for (const auto& k : g.input.KeyState)
    for (int f : k)
      if (!InRange(f, 0, 1)) return "KeyState";
  for (const auto& b : g.input.MouseState)
    for (int f : b)
      if (!InRange(f, 0, 1)) return "MouseState";
  for (int d : g.input.KeyDownNow)
    if (!InRange(d, 0, 1)) return "KeyDownNow";
  if (!InRange(g.input.pauseRequested, 0, 1)) return "pauseRequested";
  return "";
}

// What a decoded game must hold before it is loaded: the invariants of
// play while a game is in progress, the shell's and tracker's codes always.
std::string Fault(const Game& g) {
  const std::string shell = ShellAndInputFault(g);
  if (!shell.empty()) return "a value out of range: " + shell;
  if (g.shell.gameInProgress == 0) return "";
  InvariantChecker check(g);
  check.CheckFrame(true);
  if (check.ok()) return "";
  const std::string& errors = check.errors();
  return "a broken invariant: " + errors.substr(0, errors.find('\n'));
}

uint64_t Checksum(const uint8_t* bytes, size_t size) {
  Digest d;
  for (size_t i = 0; i < size; ++i) d.Byte(bytes[i]);
  return d.value();
}

bool Fails(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

}  // namespace

std::vector<uint8_t> EncodeState(const Game& g) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Writer w(out);
  w.U32(kStateFormatVersion);
  const std::string version = DemoGameVersion().substr(0, kMaxVersionText);
  out.push_back(static_cast<uint8_t>(version.size()));
  out.insert(out.end(), version.begin(), version.end());
  const size_t sizeAt = out.size();
  w.U32(0);
  VisitFields(w, g);
  const uint32_t body = static_cast<uint32_t>(out.size() - sizeAt - 4);
  std::vector<uint8_t> sizeField;
  PutLe(sizeField, body, 4);
  std::copy(sizeField.begin(), sizeField.end(), out.begin() + static_cast<std::ptrdiff_t>(sizeAt));
  const uint64_t sum = Checksum(out.data(), out.size());
  w.U32(static_cast<uint32_t>(sum));
  w.U32(static_cast<uint32_t>(sum >> 32));
  return out;
}

bool DecodeState(const std::vector<uint8_t>& bytes, Game& g, std::string* why) {
  const uint8_t* const begin = bytes.data();
  const size_t size = bytes.size();
  if (size < kHeaderSize || std::memcmp(begin, kMagic, sizeof kMagic) != 0) return Fails(why, "not a game state");
  Reader head(begin + sizeof kMagic, begin + size);
  const uint32_t format = head.U32();
  if (format != kStateFormatVersion) return Fails(why, "format version " + std::to_string(format));
  const size_t versionLength = begin[sizeof kMagic + 4];
  const size_t bodyAt = kHeaderSize + versionLength + 4;
  if (size < bodyAt) return Fails(why, "truncated");
  const std::string version(reinterpret_cast<const char*>(begin + kHeaderSize), versionLength);
  if (version != DemoGameVersion().substr(0, kMaxVersionText)) return Fails(why, "made by version " + version);
  Reader sizeField(begin + bodyAt - 4, begin + bodyAt);
  const size_t body = sizeField.U32();
  if (size < bodyAt + kChecksumSize) return Fails(why, "truncated");
  if (body != size - bodyAt - kChecksumSize) return Fails(why, "wrong size");
  Reader sumField(begin + size - kChecksumSize, begin + size);
  uint64_t sum = sumField.U32();
  sum |= static_cast<uint64_t>(sumField.U32()) << 32;
  if (sum != Checksum(begin, size - kChecksumSize)) return Fails(why, "damaged (checksum)");

  const uint8_t* const bodyBegin = begin + bodyAt;
  const uint8_t* const bodyEnd = begin + size - kChecksumSize;
  // Read into a scratch game with g's fields that the state leaves out.
  auto scratch = std::make_unique<Game>(g.platform);
  static_cast<SimState&>(*scratch) = g;
  Reader trial(bodyBegin, bodyEnd);
  VisitFields(trial, *scratch);
  if (trial.failed()) return Fails(why, trial.why());
  if (!trial.atEnd()) return Fails(why, "wrong size");
  const std::string fault = Fault(*scratch);
  if (!fault.empty()) return Fails(why, fault);
  Reader load(bodyBegin, bodyEnd);
  VisitFields(load, g);
  return true;
}

}  // namespace px
