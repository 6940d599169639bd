/*
 * Gathers one line of text for each broken rule in a game's state, reading the game and never
 * changing it. The field table is walked first with a visitor that knows nothing but ranges;
 * hand-written checks then compare fields with one another. Both append to the same error string,
 * which is not cleared between calls, so a checker used for several frames keeps its earlier
 * lines. A failed check never stops the run: later checks still meet the bad value and must guard
 * it before they index with it.
 */
#include "state/invariants.h"

#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens/slime.h"
#include "sim_fields.h"
#include "world/map.h"

namespace px {

namespace {

// A float as the whole number a message shows; NaN and values beyond int show as 0.
int Shown(float v) {
  // Casting a float that int cannot hold is undefined, so the value is tested first. The limits
  // are the largest floats inside int's range and are themselves shown as 0; NaN fails both
  // comparisons. The cast drops the fraction: 2.9 shows as 2.
  return v > -2147483520.0f && v < 2147483520.0f ? static_cast<int>(v) : 0;
}

// Holds every field to the range the table (sim_fields.h) gives it, from
// index 1 of tables and records as the registry names them. The path is
// kept as the steps that lead to the field (a record, a group) and is
// written out only for a field out of its range.
class RangeCheck {
 public:
  // The string belongs to the caller and is appended to directly, so it must outlive the walk.
  RangeCheck(std::string& errors, bool withScans) : errors_(errors), withScans_(withScans) {}

  void Int(const char* name, int v, unsigned, ValueRange r = kAnyValue) {
    // A range whose lo is above its hi sets no limit, and the field is passed over.
    if (Takes(r) && Outside(v, r)) Fail(name, v, r);
  }
  void Float(const char* name, float v, unsigned, ValueRange r = kAnyValue) {
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, counts
    // as outside. The message shows a truncated value: 2.9 against 0..2 reads "= 2: outside 0..2".
    if (Takes(r) && !(v >= static_cast<float>(r.lo) && v <= static_cast<float>(r.hi))) Fail(name, Shown(v), r);
  }
  // Strings have no range to hold; the empty body is here because the table walk calls it.
  void Str(const char*, const std::string&, unsigned) {}
  // A first pass of plain arithmetic finds whether any element is outside
  // (the slime walls alone are 19,000 values: it vectorizes, and makes no
  // calls under the sanitizers at -O0), a second one which.
  template <size_t N>
  void Table(const char* name, const int (&t)[N], unsigned, ValueRange r = kAnyValue) {
    if (!Takes(r)) return;
    // Only the largest distance above lo is kept. For 1..4 the span is 3: an element of 4 gives 3
    // and passes, 5 gives 4, and 0 wraps to 4294967295, so one maximum catches both sides.
    const unsigned lo = static_cast<unsigned>(r.lo);
    unsigned farthest = 0;
    for (size_t i = 1; i < N; ++i) {
      const unsigned above = static_cast<unsigned>(t[i]) - lo;
      farthest = above > farthest ? above : farthest;
    }
    // The usual exit, taken without a single message or a second look at the elements.
    if (farthest <= Span(r)) return;
    for (int i = 1; i < static_cast<int>(N); ++i)
      if (Outside(t[i], r)) Fail(name, t[i], r, i);
  }
  template <size_t N, size_t M>
  void Table(const char* name, const int (&t)[N][M], unsigned, ValueRange r = kAnyValue) {
    // One pass is enough here: each element is tested and reported on the spot, with both indices
    // counted from 1.
    if (!Takes(r)) return;
    for (int i = 1; i < static_cast<int>(N); ++i)
      for (int j = 1; j < static_cast<int>(M); ++j)
        if (Outside(t[i][j], r)) Fail(name, t[i][j], r, i, j);
  }
  template <typename S, size_t N>
  void Strs(const char*, const S (&)[N], unsigned) {}
  template <typename Body>
  void Group(const char* name, Body body) {
    // Index 0 marks a group, which the path shows without brackets. The step must be taken off
    // again after the body, or later fields would be reported under this name.
    Enter(name, 0);
    body();
    --depth_;
  }
  template <typename R, size_t N, typename Body>
  void Records(const char* name, const R (&t)[N], Body body, Scan scan = Scan::EveryFrame) {
    // Sampled records are skipped whole, nested fields included, unless the caller asked for the
    // scans.
    if (scan == Scan::Sampled && !withScans_) return;
    for (int i = 1; i < static_cast<int>(N); ++i) {
      Enter(name, i);
      body(*this, t[i]);
      --depth_;
    }
  }
  template <typename T, typename Body>
  void List(const char* name, const std::vector<T>& list, Body body) {
    for (size_t i = 0; i < list.size(); ++i) {
      // The vector starts at 0 but the path counts from 1, as CheckEffects does. A step of 0 would
      // also lose its brackets and read as a group.
      Enter(name, static_cast<int>(i) + 1);
      body(*this, list[i]);
      --depth_;
    }
  }
  // These three carry no range, so the walk passes over them.
  void Grid(const char*, const std::vector<int32_t>&, int, int, int, unsigned) {}
  void Generator(const std::mt19937&, unsigned) {}
  void Zeros(size_t, unsigned) {}

 private:
  // A record (index 1 on) or a group (index 0) the field lies in.
  struct Step {
    // Only the pointer is kept, so the name must stay alive until the step is taken off.
    const char* name;
    int index;
  };
  // Enter relies on this bound without testing it; a table with deeper nesting needs it raised
  // first.
  static constexpr int kMaxDepth = 4;   // the table nests records and groups two deep

  // Static and written out rather than through ValueRange::any(): under
  // the sanitizers at -O0 every call costs, and the walk makes these for
  // each field of each room.
  static bool Takes(ValueRange r) { return r.lo <= r.hi; }
  // Subtracting as unsigned keeps the widest range from overflowing: the full int range gives
  // 4294967295.
  static unsigned Span(ValueRange r) { return static_cast<unsigned>(r.hi) - static_cast<unsigned>(r.lo); }
  // One unsigned comparison: v - lo wraps round past hi - lo for a v below lo.
  static bool Outside(int v, ValueRange r) {
    // Meaningful only when lo is not above hi, which is why callers ask Takes first. For -5..5 the
    // span is 10: 5 gives 10 and passes, -6 wraps to 4294967295 and fails.
    return static_cast<unsigned>(v) - static_cast<unsigned>(r.lo) > static_cast<unsigned>(r.hi) - static_cast<unsigned>(r.lo);
  }
  void Enter(const char* name, int index) { steps_[depth_++] = {name, index}; }

  // A table's element: its indices i (and j), from 1.
  [[gnu::noinline, gnu::cold]] void Fail(const char* name, int value, ValueRange r, int i = 0, int j = 0) {
    // The steps {RoomTable, 7} and {info, 0} with the name dark give "RoomTable[7].info.dark".
    std::string path;
    for (int d = 0; d < depth_; ++d) {
      path += steps_[d].name;
      if (steps_[d].index != 0) path += "[" + std::to_string(steps_[d].index) + "]";
      path += ".";
    }
    path += name;
    // Tables are checked from index 1, so 0 can stand for "no index" here.
    for (const int index : {i, j})
      if (index != 0) path += "[" + std::to_string(index) + "]";
    errors_ += path + " = " + std::to_string(value) + ": outside " + std::to_string(r.lo) + ".." +
               std::to_string(r.hi) + "\n";
  }

  std::string& errors_;
  bool withScans_;
  Step steps_[kMaxDepth] = {};
  // The number of steps in use; it is back at 0 between top-level fields.
  int depth_ = 0;
};

}  // namespace

std::string InvariantPath::Text() const {
  std::string s = table;
  // An entry at index 0 is also written without brackets: a failure at RoomTable[0] reads
  // "RoomTable.occupant.kind".
  if (index != 0) s += "[" + std::to_string(index) + "]";
  if (field != nullptr) s += field[0] == '[' ? field : std::string(".") + field;
  return s;
}

void InvariantChecker::CheckFrame(bool withTables) {
  // The ranges go first, so their lines head the report; the state decoder passes on just the
  // first line.
  CheckRanges(withTables);
  CheckRooms(withTables);
  CheckCrew();
  CheckPanel();
  CheckAlienState();
  CheckEffects();
  if (withTables) CheckStartupTables();
}

void InvariantChecker::Fail(const InvariantPath& at, int value, const char* rule) {
  errors_ += at.Text() + " = " + std::to_string(value) + ": " + rule + "\n";
}

void InvariantChecker::FailRange(const InvariantPath& at, int value, int lo, int hi) {
  // The temporary string lives until the call returns, and Fail copies the text before that.
  Fail(at, value, ("outside " + std::to_string(lo) + ".." + std::to_string(hi)).c_str());
}

bool InvariantChecker::IsRoom(int r) { return r >= kFirstRoom && r <= kLastRoom; }

// ------------------------------------------------------------ the table's ranges

void InvariantChecker::CheckRanges(bool withTables) {
  RangeCheck ranges(errors_, withTables);
  VisitFields(ranges, g_);
}

// ------------------------------------------------------------ rooms

void InvariantChecker::CheckRooms(bool withTables) {
  // Counted across the whole loop, because the limit on survivors concerns all rooms together.
  int survivors = 0;
  for (int r = 0; r < kRoomIds; ++r) {
    const Room& room = g_.world.RoomTable[r];
    if (!IsRoom(r)) {
      // Table entries that are not rooms must hold nobody, and no further rule applies to them.
      Expect(room.occupant.kind == None, {"RoomTable", r, "occupant.kind"}, room.occupant.kind,
             "an occupant outside the rooms");
      continue;
    }
    if (room.occupant.kind == Survivor) ++survivors;
    CheckOccupantPlace(room, r);
    // CheckOccupant sends whatever is neither egg nor survivor to the alien rules, so an unknown
    // kind must not reach it.
    if (room.occupant.kind > None && room.occupant.kind <= Survivor) CheckOccupant(room.occupant, r);
    // Everything above runs on every call; the light and slime checks below wait for a call with
    // tables.
    if (!withTables) continue;
    // The rule goes one way: a room may be dark without being always dark.
    if (room.info.always_dark == 1)
      Expect(room.info.dark == 1, {"RoomTable", r, "info.dark"}, room.info.dark, "always dark but lit");
    CheckSlime(room, r);
  }
  Expect(survivors <= 1, {"survivors"}, survivors, "more than one survivor");
  // A pending survivor is not in a room yet, so the two may not exist side by side.
  if (g_.aliens.survivorPending == 1)
    Expect(survivors == 0, {"survivors"}, survivors, "a survivor while one is pending");
}

void InvariantChecker::CheckOccupantPlace(const Room& room, int r) {
  const Occupant& o = room.occupant;
  const InvariantPath kind{"RoomTable", r, "occupant.kind"};
  if (r == kHiveRoom) Expect(o.kind == None || o.kind == Queen, kind, o.kind, "the hive holds something but a queen");
  if (r == kEntryRoom)
    Expect(o.kind == None || o.kind == Queen, kind, o.kind, "the entry room holds something but a queen");
  // A queen or a survivor passes this rule. The caller has already left out entries below the
  // first room.
  if (r <= 3) Expect(o.kind != Warrior && o.kind != Egg && o.kind != Hugger, kind, o.kind, "rooms 1..3 never spawn");
  // A respawn delay may be nonzero only while the room is empty.
  if (o.kind > None)
    Expect(o.respawn_delay == 0, {"RoomTable", r, "occupant.respawn_delay"}, o.respawn_delay,
           "an occupant in a waiting room");
}

void InvariantChecker::CheckOccupant(const Occupant& o, int r) {
  Range(o.x, 0, kRingLength, {"RoomTable", r, "occupant.x"});
  Range(o.facing, 1, 2, {"RoomTable", r, "occupant.facing"});
  // This is the widest range, with 0 for no victim; the checks by kind narrow it.
  Range(o.victim, 0, kCrewCount, {"RoomTable", r, "occupant.victim"});
  // The occupant update acts on every shot in the frame it was fired.
  Expect(o.shot_by == 0, {"RoomTable", r, "occupant.shot_by"}, o.shot_by, "a shot left over");
  if (o.kind == Egg) CheckEgg(o, r);
  else if (o.kind == Survivor) CheckSurvivor(o, r);
  else CheckAlien(o, r);
}

void InvariantChecker::CheckAlien(const Occupant& o, int r) {
  // A mode that is neither of the two tested below gets no meter or victim check, since those
  // rules depend on it.
  Range(o.mode, Roaming, Attacking, {"RoomTable", r, "occupant.mode"});
  Expect(o.age == 0, {"RoomTable", r, "occupant.age"}, o.age, "an alien that ages");
  const InvariantPath hp{"RoomTable", r, "occupant.hit_points"};
  // A queen still in a room has at least 1 hit point; the other aliens leave the field at 0.
  if (o.kind == Queen) Range(o.hit_points, 1, kQueenHitPoints, hp);
  else Expect(o.hit_points == 0, hp, o.hit_points, "hit points of a warrior or hugger");
  const InvariantPath meter{"RoomTable", r, "occupant.meter"};
  const InvariantPath victim{"RoomTable", r, "occupant.victim"};
  // The meter's limit depends on the mode, so a change of mode must bring the meter along: 300 is
  // fine while roaming but fails once attacking.
  if (o.mode == Roaming) {
    Range(o.meter, 0, 659, meter);
    Expect(o.victim == 0, victim, o.victim, "roaming with a victim");
  } else if (o.mode == Attacking) {
    Range(o.meter, 0, 69, meter);
    Range(o.victim, 1, kCrewCount, victim);
    // Range only records a bad victim and goes on, so the number is tested again before it indexes
    // the crew. A victim who leaves the room or is moved to the dead room must be let go before
    // the next check.
    if (o.victim >= 1 && o.victim <= kCrewCount)
      Expect(g_.crew.CrewTable[o.victim].room == r, victim, o.victim, "the victim is not in the room");
  }
}

void InvariantChecker::CheckEgg(const Occupant& o, int r) {
  // An egg uses none of these fields but its age; the others must stay at their resting values,
  // with facing at 1.
  Expect(o.mode == Roaming, {"RoomTable", r, "occupant.mode"}, o.mode, "egg mode");
  Expect(o.meter == 0, {"RoomTable", r, "occupant.meter"}, o.meter, "egg meter");
  Expect(o.victim == 0, {"RoomTable", r, "occupant.victim"}, o.victim, "an egg with a victim");
  Expect(o.facing == 1, {"RoomTable", r, "occupant.facing"}, o.facing, "egg facing");
  Expect(o.hit_points == 0, {"RoomTable", r, "occupant.hit_points"}, o.hit_points, "egg hit points");
  // The limit is one below the hatching age, so an egg that reaches that age must be gone before
  // the check runs.
  Range(o.age, 0, kEggHatchAge - 1, {"RoomTable", r, "occupant.age"});
}

void InvariantChecker::CheckSurvivor(const Occupant& o, int r) {
  Expect(o.mode == Roaming, {"RoomTable", r, "occupant.mode"}, o.mode, "survivor mode");
  // Just two values are allowed, nothing between them.
  Expect(o.meter == 0 || o.meter == kSurvivorMeter, {"RoomTable", r, "occupant.meter"}, o.meter, "survivor meter");
  Expect(o.victim == 0, {"RoomTable", r, "occupant.victim"}, o.victim, "a survivor with a victim");
  Expect(o.facing == 1, {"RoomTable", r, "occupant.facing"}, o.facing, "survivor facing");
  // As with the egg, a survivor who reaches the leaving age must already be out of the room.
  Range(o.age, 0, kSurvivorLeaveAge - 1, {"RoomTable", r, "occupant.age"});
}

void InvariantChecker::CheckSlime(const Room& room, int r) {
  const int* const slime = room.slime;
  int n = 0;
  for (int s = 1; s <= kSegments; ++s) n += slime[s] & 1;   // other values are out of the table's range
  const InvariantPath at{"RoomTable", r, "slime"};
  if (r <= 3) Expect(n == 0, at, n, "(slimed segments) in rooms 1..3, which never grow slime");
  if (r == kPowerRoom) {
    int firstWall = 0;
    // Slime in the power room may lie only in the first band of segments. With 12 slimed in all
    // and 10 of them in the band, the message reports the 2 beyond it.
    for (int s = 1; s <= kBandSegments; ++s) firstWall += slime[s] & 1;
    Expect(n == firstWall, at, n - firstWall, "(slimed segments) beyond the power room's first wall");
  }
  // The stored count is a cache. Code that changes the slime must update the count or drop the
  // valid flag; without the flag the count may be anything within its range.
  if (room.slime_count_valid == 1)
    Expect(room.slime_count == n, {"RoomTable", r, "slime_count"}, room.slime_count, "stale although valid");
}

// ------------------------------------------------------------ crew

void InvariantChecker::CheckCrew() {
  for (int m = 1; m <= kCrewCount; ++m) CheckCrewMember(m);
  const CrewState& c = g_.crew;
  CheckControl();
  Range(c.PlayerStats[1][4], 1, kLastWave, {"PlayerStats", 1, "[4]"});
  // At wave 1 player 2's column holds 0, at wave 3 it holds 2, in one-player games too.
  Expect(c.PlayerStats[2][4] == c.PlayerStats[1][4] - 1, {"PlayerStats", 2, "[4]"}, c.PlayerStats[2][4],
         "player 2's wave is not one behind player 1's");
  // Paths keep only pointers, so the column names are literals; entry 0 is a filler that lets the
  // column number index the array.
  static const char* const kColumns[6] = {"", "[1]", "[2]", "[3]", "[4]", "[5]"};
  for (int p = 1; p <= 2; ++p)
    for (int f = 1; f <= 5; ++f)
      Expect(c.PlayerStats[p][f] >= 0, {"PlayerStats", p, kColumns[f]}, c.PlayerStats[p][f], "negative");
  // Column 4 is left out because the wave rule above sets it even without a second player.
  if (g_.shell.playerCount == 1)
    for (int f : {1, 2, 3, 5})
      Expect(c.PlayerStats[2][f] == 0, {"PlayerStats", 2, kColumns[f]}, c.PlayerStats[2][f],
             "player 2 scored in a one-player game");
  // Counters shown count up from 0 towards the players' values while the panel is open.
  if (g_.panel.panelOpen == 1)
    for (int p = 1; p <= 2; ++p)
      for (int f = 1; f <= 4; ++f) Range(c.ShownStats[p][f], 0, c.PlayerStats[p][f], {"ShownStats", p, kColumns[f]});
  CheckMissionFlags();
}

void InvariantChecker::CheckCrewMember(int m) {
  const CrewMember& cm = g_.crew.CrewTable[m];
  Expect(IsRoom(cm.room) || cm.room == kDeadRoom, {"CrewTable", m, "room"}, cm.room, "neither a room nor 275");
  // The upkeep moves the dead to room 275, except in the frame the last one dies.
  if (g_.panel.allDead == 0)
    Expect((cm.dead == 1) == (cm.room == kDeadRoom), {"CrewTable", m, "room"}, cm.room, "dead and room disagree");
  // The room field of the dead no longer tells where they died, so a real room must be recorded
  // here.
  if (cm.dead == 1) Range(cm.death_room, kFirstRoom, kLastRoom, {"CrewTable", m, "death_room"});
  else Expect(cm.death_room == 0, {"CrewTable", m, "death_room"}, cm.death_room, "a death room of the living");
}

// Each player in the game controls a crew member of their own.
void InvariantChecker::CheckControl() {
  const CrewState& c = g_.crew;
  Expect(c.ActiveCrew[1] != 0, {"ActiveCrew", 1}, c.ActiveCrew[1], "player 1 controls nobody");
  if (g_.shell.playerCount == 2) {
    Expect(c.ActiveCrew[2] != 0, {"ActiveCrew", 2}, c.ActiveCrew[2], "player 2 controls nobody");
    // Zero is reported separately above, so if both players control nobody, this adds a third
    // line.
    Expect(c.ActiveCrew[1] != c.ActiveCrew[2], {"ActiveCrew", 2}, c.ActiveCrew[2],
           "both players control one crew member");
  } else {
    Expect(c.ActiveCrew[2] == 0, {"ActiveCrew", 2}, c.ActiveCrew[2],
           "player 2 controls someone in a one-player game");
  }
}

void InvariantChecker::CheckMissionFlags() {
  const int* f = g_.crew.MissionFlags;
  // The flags build on each other: 3 needs 2, and 2 needs flag 1 at exactly 2. Values 2, 1, 1 for
  // flags 1 to 3 pass; 1, 1, 0 fails.
  if (f[2] > 0) Expect(f[1] == 2, {"MissionFlags", 1}, f[1], "extraction before the hive order was acknowledged");
  if (f[3] > 0) Expect(f[2] >= 1, {"MissionFlags", 2}, f[2], "report pages without an extraction");
}

// ------------------------------------------------------------ status panel

void InvariantChecker::CheckPanel() {
  const PanelState& p = g_.panel;
  // Checked on the play screen alone; on other screens a closed panel may still be marked as
  // closing.
  if (g_.shell.screenState == Play && p.panelClosing == 1)
    Expect(p.panelOpen == 1, {"panelOpen"}, p.panelOpen, "closing a closed panel");
  // Both halves follow from one slide value: at 0 they stand at -300 and 1324, at 300 they stand
  // at 0 and 1024. Code that moves the slide must set both in the same frame.
  Expect(p.panelLeftX == p.panelSlide - 300, {"panelLeftX"}, p.panelLeftX, "not panelSlide - 300");
  Expect(p.panelRightX == 1324 - p.panelSlide, {"panelRightX"}, p.panelRightX, "not 1324 - panelSlide");
  // The reverse is not required: the whole crew may be dead before the flag is set.
  if (p.allDead == 1)
    for (int m = 1; m <= kCrewCount; ++m)
      Expect(g_.crew.CrewTable[m].dead == 1, {"CrewTable", m, "dead"}, g_.crew.CrewTable[m].dead,
             "alive after allDead");
}

// ------------------------------------------------------------ aliens

void InvariantChecker::CheckAlienState() {
  const AlienState& a = g_.aliens;
  // A delay of 0 means none is set, and the next check then forces the count to 0 as well.
  if (a.blackoutDelay != 0) Range(a.blackoutDelay, 500, 1500, {"blackoutDelay"});
  Range(a.blackoutCount, 0, a.blackoutDelay, {"blackoutCount"});
  // Only the first candidateCount entries are in use. The second bound limits the index even when
  // the count itself is out of range.
  for (int i = 1; i <= a.candidateCount && i <= kLastRoom; ++i)
    Range(a.RoomCandidates[i], kFirstRoom, kLastRoom, {"RoomCandidates", i});
  // An entry of None is allowed, while Hugger and Survivor, valid as occupants, fail here.
  for (int i = 1; i <= 100; ++i) {
    const int k = a.SpawnTable[i];
    Expect(k == None || k == Warrior || k == Queen || k == Egg, {"SpawnTable", i}, k, "a kind the roll never spawns");
  }
}

// ------------------------------------------------------------ effect objects

void InvariantChecker::CheckEffects() {
  const EffectState& e = g_.effects;
  for (size_t i = 0; i < e.DeathList.size(); ++i) CheckDeath(e.DeathList[i], static_cast<int>(i) + 1);
  for (size_t i = 0; i < e.CorpseList.size(); ++i) CheckCorpse(e.CorpseList[i], static_cast<int>(i) + 1);
  for (size_t i = 0; i < e.AcidList.size(); ++i) CheckAcid(e.AcidList[i], static_cast<int>(i) + 1);
  // Lifetimes bound the lists: each player fires at most once a frame, a
  // room hatches at most one egg in a corpse's life, a game rescues once.
  const int blasts = static_cast<int>(e.ExplosionList.size());
  const int deaths = static_cast<int>(e.DeathList.size());
  const int corpses = static_cast<int>(e.CorpseList.size());
  const int acids = static_cast<int>(e.AcidList.size());
  // Index 0 makes the path read "ExplosionList.count", a count of the list rather than a field of
  // an element.
  Range(blasts, 0, 2 * kBlastLifeLeft.hi, {"ExplosionList", 0, "count"});
  Range(deaths, 0, 2 * (kDeathLife - 1), {"DeathList", 0, "count"});
  Range(corpses, 0, 2 * (kCorpseLife - 1) + kLastRoom, {"CorpseList", 0, "count"});
  // This limit moves with the corpses now present: with none, 4 * (kAcidLife - 1) are still
  // allowed, and 3 corpses add 12.
  Range(acids, 0, 4 * corpses + 4 * (kAcidLife - 1), {"AcidList", 0, "count"});
  Range(static_cast<int>(e.ScoreList.size()), 0, 1, {"ScoreList", 0, "count"});
}

void InvariantChecker::CheckDeath(const t_death& o, int i) {
  // Warriors sink 5 pixels a frame, queens 7, huggers not at all.
  const float sink = o.kind == Warrior ? 5.0f : (o.kind == Queen ? 7.0f : 0.0f);
  Expect(o.drop == sink * static_cast<float>(o.age), {"DeathList", i, "drop"}, Shown(o.drop),
         "not the sink of its age");
  // The value is shown times 100 because the message holds whole numbers: a scale of 3.0 reads
  // 300. NaN fails the test too and shows as 0.
  Expect(o.scale >= 0.75f && o.scale <= 2.85f, {"DeathList", i, "scale"}, Shown(o.scale * 100),
         "(in hundredths) outside 0.75..2.85");
}

void InvariantChecker::CheckCorpse(const t_cor& o, int i) {
  Expect(o.kind == Warrior || o.kind == Hugger || o.kind == Egg, {"CorpseList", i, "kind"}, o.kind,
         "neither warrior, hugger nor egg");
}

void InvariantChecker::CheckAcid(const t_acid& o, int i) {
  // Room and wall are tested before they index the links. A link above 0 may be a room or the
  // outer exit, so acid at the exit door passes.
  if (IsRoom(o.room) && o.wall >= 1 && o.wall <= 4)
    Expect(RoomAt(o.room).info.link[o.wall] > 0, {"AcidList", i, "wall"}, o.wall, "acid at a wall without a door");
  // The pulse rises to 10, then falls to 0.
  Range(o.pulse, o.pulse_down == 1 ? 1 : 0, o.pulse_down == 1 ? kAcidPulseTop : kAcidPulseTop - 1,
        {"AcidList", i, "pulse"});
}

// ------------------------------------------------------------ tables fixed at start-up

void InvariantChecker::CheckStartupTables() {
  for (int r = kFirstRoom; r <= kLastRoom; ++r) CheckDoors(r);
  const AlienState& a = g_.aliens;
  // Runs over every id, so entries that are not rooms are held to 0 as well.
  for (int r = 0; r < kRoomIds; ++r) {
    const bool grows = IsRoom(r) && r > 3 && r != kPowerRoom && r != kHiveRoom;
    Expect(a.SlimeGrows[r] == (grows ? 1 : 0), {"SlimeGrows", r}, a.SlimeGrows[r], "changed since start-up");
  }
  for (int n = 1; n <= kLastWave; ++n)
    Expect(a.WaveThreshold[n] == 2000 * n, {"WaveThreshold", n}, a.WaveThreshold[n], "not 2000 per wave");
}

void InvariantChecker::CheckDoors(int r) {
  // Spelled out because a path takes one literal for the field and cannot format the wall number.
  static const char* const kLink[5] = {"", "info.link[1]", "info.link[2]", "info.link[3]", "info.link[4]"};
  const RoomInfo& i = RoomAt(r).info;
  for (int d = 1; d <= 4; ++d) {
    // Only the target is checked, not whether a door there leads back.
    Expect(i.link[d] == 0 || IsRoom(i.link[d]) || i.link[d] == kOuterExit, {"RoomTable", r, kLink[d]}, i.link[d],
           "neither a room, 0 nor 300");
  }
}

}  // namespace px
