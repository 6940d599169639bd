// One list of the state's fields (VisitState) drives both the writer and the
// reader, so that the two cannot disagree on the order. Every value is a
// little-endian 32-bit word (floats by their bits); lists and strings carry
// their length first. A decoded state is read into a scratch game and
// checked there before the same bytes are read into the game itself.
#include "state/state_codec.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "demo/demo_file.h"
#include "demo/digest.h"
#include "state/generator_state.h"
#include "state/invariants.h"

namespace px {

namespace {

constexpr char kMagic[8] = {'P', 'X', '7', '1', '9', 'S', 'T', 'A'};
constexpr size_t kMaxVersionText = 32;
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 1;   // then the version text and the body size
constexpr size_t kChecksumSize = 8;
constexpr uint32_t kMaxNameLength = 64;     // a report's survivor name
constexpr uint32_t kMaxListLength = 10000;  // effect objects of one kind; the invariants bound them far lower

// Each record's fields are named one by one below; a new field must join them.
static_assert(sizeof(ShellState) == 5 * 4, "ShellState: VisitShell");
static_assert(sizeof(RoomInfo) == (7 + 4 * 5) * 4, "RoomInfo: VisitRoom");
static_assert(sizeof(Occupant) == 10 * 4, "Occupant: VisitRoom");
static_assert(sizeof(Room) == sizeof(RoomInfo) + (65 * 2 + 2) * 4 + sizeof(Occupant), "Room: VisitRoom");
static_assert(sizeof(CrewMember) == 12 * 4, "CrewMember: VisitCrew");
static_assert(sizeof(CrewState) == sizeof(CrewMember) * 7 + (3 + 18 + 15 + 4 + 4 + 3 + 3) * 4, "CrewState: VisitCrew");
static_assert(sizeof(PanelState) == 11 * 4, "PanelState: VisitPanel");
static_assert(sizeof(AlienState) == (101 + 301 + 301 + 51 + 12) * 4, "AlienState: VisitAliens");
static_assert(sizeof(t_exp) == 5 * 4 && sizeof(t_death) == 6 * 4 && sizeof(t_cor) == 5 * 4 &&
                  sizeof(t_acid) == 6 * 4 && sizeof(t_score) == 3 * 4,
              "effect objects: VisitEffects");
static_assert(sizeof(InputState) == (251 * 3 + 4 * 3 + 251 + 1) * 4, "InputState: VisitInput");

// ---------------------------------------------------------------- writer and reader

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Int(int v) { U32(static_cast<uint32_t>(v)); }
  void Reserved(size_t words) { out_.insert(out_.end(), 4 * words, 0); }
  void Float(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  template <typename T, typename Fields>
  void List(const std::vector<T>& list, Fields fields) {
    U32(static_cast<uint32_t>(list.size()));
    for (const T& item : list) fields(*this, item);
  }
  void Generator(const std::mt19937& rng) {
    const GeneratorState state = SaveGenerator(rng);
    for (uint32_t w : state.words) U32(w);
    U32(state.next);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads from [at, end); the first failure sticks and every later read gives 0.
class Reader {
 public:
  Reader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
  uint32_t U32() {
    if (static_cast<size_t>(end_ - at_) < 4) {
      Fail("truncated");
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at_[i]) << (8 * i);
    at_ += 4;
    return v;
  }
  void Int(int& v) { v = static_cast<int>(U32()); }
  void Reserved(size_t words) {
    for (size_t i = 0; i < words; ++i) U32();
  }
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
  template <typename T, typename Fields>
  void List(std::vector<T>& list, Fields fields) {
    const uint32_t n = U32();
    if (n > kMaxListLength) return Fail("an effect list too long");
    if (static_cast<size_t>(end_ - at_) / 4 < n * (sizeof(T) / 4)) return Fail("truncated");
    list.assign(n, T{});
    for (T& item : list) fields(*this, item);
  }
  void Generator(std::mt19937& rng) {
    GeneratorState state;
    for (uint32_t& w : state.words) w = U32();
    state.next = U32();
    if (failed()) return;
    if (!LoadGenerator(state, rng)) Fail("a random generator state out of range");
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

// ---------------------------------------------------------------- the fields, in file order

// A table of any rank, every index including 0.
template <typename Io, typename T, size_t N>
void Table(Io& io, T (&t)[N]) {
  for (auto& v : t) {
    if constexpr (std::is_array_v<std::remove_const_t<T>>)
      Table(io, v);
    else
      io.Int(v);
  }
}

// The shell's fields of the game in progress; the overlay, display mode,
// frame-rate count and clock and the quit request belong to the running program.
template <typename Io, typename G>
void VisitShell(Io& io, G& g) {
  io.Int(g.shell.screenState);
  io.Int(g.shell.pendingState);
  io.Int(g.shell.menuSelection);
  io.Int(g.shell.gameInProgress);
  io.Int(g.shell.playerCount);
}

// The tracker's flags carry from frame to frame (a held key hits again only
// after it was seen up). The pads' words follow: the pads are each
// machine's own, so they are written as none and never read.
constexpr size_t kPadWords = sizeof(PadTracking) / 4;
template <typename Io, typename G>
void VisitInput(Io& io, G& g) {
  Table(io, g.input.KeyState);
  Table(io, g.input.MouseState);
  Table(io, g.input.KeyDownNow);
  io.Int(g.input.pauseRequested);
  io.Reserved(kPadWords);
}

template <typename Io, typename R>
void VisitRoom(Io& io, R& room) {
  auto& i = room.info;
  for (auto* v : {&i.id, &i.room_kind}) io.Int(*v);
  Table(io, i.link);
  Table(io, i.door_at);
  Table(io, i.door_broken);
  Table(io, i.panel_broken);
  for (auto* v : {&i.dark, &i.spawn_weight, &i.slime_tick, &i.visited, &i.always_dark}) io.Int(*v);
  Table(io, room.slime);
  io.Int(room.slime_count);
  io.Int(room.slime_count_valid);
  auto& o = room.occupant;
  for (auto* v : {&o.kind, &o.x, &o.facing, &o.mode, &o.meter, &o.victim, &o.shot_by, &o.respawn_delay, &o.age,
                  &o.hit_points})
    io.Int(*v);
}

// The room table but its walls; the walls and the map grids are filled from
// the embedded map at start-up and never change, so they stay as the running
// program loaded them.
template <typename Io, typename G>
void VisitWorld(Io& io, G& g) {
  for (auto& room : g.world.RoomTable) VisitRoom(io, room);
}

template <typename Io, typename G>
void VisitCrew(Io& io, G& g) {
  auto& c = g.crew;
  for (auto& m : c.CrewTable)
    for (auto* v : {&m.view_x, &m.aim_x, &m.aim_y, &m.room, &m.flash, &m.quadrant, &m.stamina, &m.ammo, &m.dead,
                    &m.exerted, &m.threatened, &m.death_room})
      io.Int(*v);
  Table(io, c.ActiveCrew);
  Table(io, c.PlayerStats);
  Table(io, c.ShownStats);
  Table(io, c.MissionFlags);
  Table(io, c.ExertionFlags);
  Table(io, c.AlertFlags);
  io.Int(c.AimX);
  io.Int(c.AimY);
  io.Int(c.extractionCount);
}

template <typename Io, typename G>
void VisitPanel(Io& io, G& g) {
  auto& p = g.panel;
  for (auto* v : {&p.panelOpen, &p.panelClosing, &p.panelSlide}) io.Int(*v);
  io.Float(p.panelSpeed);
  for (auto* v : {&p.panelLeftX, &p.panelRightX, &p.panelPulse, &p.panelPulseUp, &p.waveFlash, &p.tallying,
                  &p.allDead})
    io.Int(*v);
}

// The alien tables; the two alert channels are numbers the running
// program's sound back end handed out, so they stay.
template <typename Io, typename G>
void VisitAliens(Io& io, G& g) {
  auto& a = g.aliens;
  Table(io, a.SpawnTable);
  Table(io, a.RoomCandidates);
  for (auto* v : {&a.candidateCount, &a.survivorPending, &a.survivorWait, &a.meterToggle, &a.meterStep,
                  &a.alertLevel})
    io.Int(*v);
  Table(io, a.SlimeGrows);
  Table(io, a.WaveThreshold);
  for (auto* v : {&a.waveQueenTrigger, &a.waveQueenDelay, &a.waveQueenDue, &a.blackoutDelay, &a.blackoutCount,
                  &a.powerRoomSlime})
    io.Int(*v);
}

template <typename Io, typename G>
void VisitEffects(Io& io, G& g) {
  auto& e = g.effects;
  io.List(e.ExplosionList, [](auto& o, auto& x) {
    for (auto* v : {&x.room, &x.x, &x.y, &x.life, &x.angle}) o.Int(*v);
  });
  io.List(e.DeathList, [](auto& o, auto& x) {
    o.Int(x.room);
    o.Int(x.x);
    o.Float(x.drop);
    o.Float(x.scale);
    o.Int(x.age);
    o.Int(x.kind);
  });
  io.List(e.CorpseList, [](auto& o, auto& x) {
    for (auto* v : {&x.room, &x.x, &x.age, &x.kind, &x.facing}) o.Int(*v);
  });
  io.List(e.AcidList, [](auto& o, auto& x) {
    for (auto* v : {&x.room, &x.x, &x.age, &x.wall, &x.pulse_down, &x.pulse}) o.Int(*v);
  });
  io.List(e.ScoreList, [](auto& o, auto& x) {
    for (auto* v : {&x.room, &x.x, &x.age}) o.Int(*v);
  });
}

// The counters play steps for the views, the HUD and the instruments, and
// the report's survivor names.
template <typename Io, typename G>
void VisitRender(Io& io, G& g) {
  auto& r = g.render;
  for (auto* v : {&r.walkPhase, &r.walkClock, &r.attackFrame, &r.attackClock}) io.Int(*v);
  Table(io, r.StaticNoise);
  io.Int(r.blinkLevel);
  io.Int(r.blinkFalling);
  Table(io, r.BioTrace);
  Table(io, r.BioTraces);
  io.Int(r.traceDivider);
  for (auto& name : r.SurvivorNames) io.Str(name);
}

// Settings and key bindings are the player's own (opt.dat), the menus are
// rebuilt by the screen on display, the launcher, handles, registry, filters
// and music stream belong to the running program.
template <typename Io, typename G>
void VisitState(Io& io, G& g) {
  VisitShell(io, g);
  VisitInput(io, g);
  VisitWorld(io, g);
  VisitCrew(io, g);
  VisitPanel(io, g);
  VisitAliens(io, g);
  VisitEffects(io, g);
  VisitRender(io, g);
  io.Generator(g.rng);
}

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
  VisitState(w, g);
  const uint32_t body = static_cast<uint32_t>(out.size() - sizeAt - 4);
  for (int i = 0; i < 4; ++i) out[sizeAt + i] = static_cast<uint8_t>(body >> (8 * i));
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
  VisitState(trial, *scratch);
  if (trial.failed()) return Fails(why, trial.why());
  if (!trial.atEnd()) return Fails(why, "wrong size");
  const std::string fault = Fault(*scratch);
  if (!fault.empty()) return Fails(why, fault);
  Reader load(bodyBegin, bodyEnd);
  VisitState(load, g);
  return true;
}

}  // namespace px
