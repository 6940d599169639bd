// One table of the game's state fields, with what is done with each: saved
// in the state file (save.dat and an online resync), hashed by the play
// digest. Every field of SimState is also copied for rollback; the fields
// of GameFixed are fixed once a game starts and never copied per frame.
// A field whose values are bounded in play says so with its range.
//
// VisitFields lists every field once, in one order, under the name the
// dump and poke registry gives it; each user is a visitor that takes the
// fields of its role: the state codec (state/state_codec.cpp), the play
// digest (demo/digest.cpp), the dump registry (shell/state_registry.cpp),
// the invariant checker (state/invariants.cpp), which checks the ranges.
// tests/sim_fields_test.cpp checks that the table covers every byte of the
// simulation state, so a field added to a record and not here fails there.
//
// A visitor has, each with a name, the field's roles and, for numbers, its
// range (kAnyValue when it has none; a visitor may leave the range out):
//   Int(name, v, roles, range)  Float(name, v, roles, range)  Str(name, s, roles)
//   Table(name, t, roles, range)  an integer table of any rank, every index
//   Strs(name, t, roles)        a table of strings
//   Group(name, body)           a record's fields under name + "."
//   Records(name, t, body, scan)  a table of records, body(io, record) each
//   List(name, list, body)      a counted list of records
//   Grid(name, grid, n1, n2, n3, roles)  a flat grid of integers
//   Generator(rng, roles)       the random generator's state
//   Zeros(words, roles)         words of zeros a stored format keeps
#pragma once

#include <cstddef>
#include <type_traits>

#include "game.h"

namespace px {

enum FieldRole : unsigned {
  kSaved = 1u,    // in the state file
  kHashed = 2u,   // in the play digest
};
constexpr unsigned kSavedHashed = kSaved | kHashed;
constexpr unsigned kRollbackOnly = 0u;   // copied for rollback, neither saved nor hashed

// The values a field holds while a game is in play, lo..hi, which the
// invariant checker holds it to (rules that relate several fields are its
// own code). Tables and records are checked from index 1, as the game
// numbers them.
struct ValueRange {
  int lo = 1, hi = 0;   // empty: any value

  constexpr bool any() const { return lo > hi; }
};
constexpr ValueRange kAnyValue{};
constexpr ValueRange In(int lo, int hi) { return {lo, hi}; }
constexpr ValueRange kFlag = In(0, 1);

// When the checker takes the ranges of a table of records: every frame, or
// only in its sampled scans (the rooms: under the sanitizers at -O0 a walk
// of their 300 records costs more than the frame itself).
enum class Scan { EveryFrame, Sampled };

// The explosions' list holds each blast for the frames after the one it was fired in.
constexpr ValueRange kBlastLifeLeft = In(1, kBlastLife - 1);

// What the flat visitors (the codec's writer and reader, the digest) share:
// groups and records walked in order, tables and string tables value by
// value; none of them takes the ranges. `Self` gives Int and Str; const or
// not as it reads or writes.
template <typename Self>
struct FlatFieldWalk {
  template <typename T, size_t N>
  void Table(const char* name, T (&t)[N], unsigned roles, ValueRange = kAnyValue) {
    for (auto& v : t) {
      if constexpr (std::is_array_v<std::remove_const_t<T>>) self().Table(name, v, roles);
      else self().Int(name, v, roles);
    }
  }
  template <typename S, size_t N>
  void Strs(const char* name, S (&t)[N], unsigned roles) {
    for (auto& v : t) self().Str(name, v, roles);
  }
  template <typename Body>
  void Group(const char*, Body body) { body(); }
  template <typename R, size_t N, typename Body>
  void Records(const char*, R (&t)[N], Body body, Scan = Scan::EveryFrame) {
    for (auto& r : t) body(self(), r);
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// Words the state file keeps where the pads' tracking once was (three pad
// slots of 20 controls, then three serials); the pads are each machine's
// own, so they are written as zeros and never read.
constexpr size_t kStatePadWords = 3 * 20 + 3;

// ---------------------------------------------------------------- records

template <typename Io, typename R>
void RoomFields(Io& io, R& room) {
  io.Group("info", [&] {
    auto& i = room.info;
    io.Int("id", i.id, kSavedHashed);
    io.Int("room_kind", i.room_kind, kSavedHashed);
    io.Table("link", i.link, kSavedHashed);
    // A door's body covers segments door_at + 1..+3, its panel + 4.
    io.Table("door_at", i.door_at, kSavedHashed, In(0, kSegments - 4));
    io.Table("door_broken", i.door_broken, kSavedHashed, kFlag);
    io.Table("panel_broken", i.panel_broken, kSavedHashed, kFlag);
    io.Int("dark", i.dark, kSavedHashed, kFlag);
    io.Int("spawn_weight", i.spawn_weight, kSavedHashed);
    io.Int("slime_tick", i.slime_tick, kSavedHashed, In(0, kSlimeTickFrames - 1));
    io.Int("visited", i.visited, kSavedHashed, kFlag);
    io.Int("always_dark", i.always_dark, kSavedHashed, kFlag);
  });
  // Filled from the map at start-up and never changed: not saved.
  io.Table("wall", room.wall, kHashed);
  io.Table("slime", room.slime, kSavedHashed, kFlag);
  io.Int("slime_count", room.slime_count, kSavedHashed, In(0, kSegments));
  io.Int("slime_count_valid", room.slime_count_valid, kSavedHashed, kFlag);
  // The ranges of the occupant's other fields depend on its kind: the checker's own rules.
  io.Group("occupant", [&] {
    auto& o = room.occupant;
    io.Int("kind", o.kind, kSavedHashed, In(None, Survivor));
    io.Int("x", o.x, kSavedHashed);
    io.Int("facing", o.facing, kSavedHashed);
    io.Int("mode", o.mode, kSavedHashed);
    io.Int("meter", o.meter, kSavedHashed);
    io.Int("victim", o.victim, kSavedHashed);
    io.Int("shot_by", o.shot_by, kSavedHashed);
    io.Int("respawn_delay", o.respawn_delay, kSavedHashed, In(0, kRespawnDelay));
    io.Int("age", o.age, kSavedHashed);
    io.Int("hit_points", o.hit_points, kSavedHashed);
  });
}

template <typename Io, typename M>
void CrewMemberFields(Io& io, M& m) {
  io.Int("view_x", m.view_x, kSavedHashed, In(kViewMinX, kViewMaxX));
  io.Int("aim_x", m.aim_x, kSavedHashed, In(kAimMinX, kAimMaxX));
  io.Int("aim_y", m.aim_y, kSavedHashed, In(kAimMinY, kAimMaxY));
  io.Int("room", m.room, kSavedHashed);
  io.Int("flash", m.flash, kSavedHashed, In(0, kShotFlash));
  io.Int("quadrant", m.quadrant, kSavedHashed, In(0, 4));
  io.Int("stamina", m.stamina, kSavedHashed, In(0, MaxStamina));
  io.Int("ammo", m.ammo, kSavedHashed, In(0, MaxAmmo));
  io.Int("dead", m.dead, kSavedHashed, kFlag);
  io.Int("exerted", m.exerted, kSavedHashed, kFlag);
  io.Int("threatened", m.threatened, kSavedHashed, kFlag);
  io.Int("death_room", m.death_room, kSavedHashed);
}

// The effect objects, one overload a kind (AddEffect builds them by name too).
template <typename Io>
void EffectFields(Io& io, t_exp& e) {
  io.Int("room", e.room, kSavedHashed, In(kFirstRoom, kLastRoom));
  io.Int("x", e.x, kSavedHashed, In(0, kRingLength - 1));
  io.Int("y", e.y, kSavedHashed, In(kAimMinY, kAimMaxY));
  io.Int("life", e.life, kSavedHashed, kBlastLifeLeft);
  io.Int("angle", e.angle, kSavedHashed, In(1, 359));
}
template <typename Io>
void EffectFields(Io& io, t_death& e) {
  io.Int("room", e.room, kSavedHashed, In(kFirstRoom, kLastRoom));
  io.Int("x", e.x, kSavedHashed, In(0, kRingLength));
  io.Float("drop", e.drop, kSavedHashed);
  io.Float("scale", e.scale, kSavedHashed);
  io.Int("age", e.age, kSavedHashed, In(1, kDeathLife - 1));
  io.Int("kind", e.kind, kSavedHashed, In(Warrior, Queen));
}
template <typename Io>
void EffectFields(Io& io, t_cor& e) {
  io.Int("room", e.room, kSavedHashed, In(kFirstRoom, kLastRoom));
  io.Int("x", e.x, kSavedHashed, In(0, kRingLength));
  io.Int("age", e.age, kSavedHashed, In(1, kCorpseLife - 1));
  io.Int("kind", e.kind, kSavedHashed);
  io.Int("facing", e.facing, kSavedHashed, In(1, 2));
}
template <typename Io>
void EffectFields(Io& io, t_acid& e) {
  io.Int("room", e.room, kSavedHashed, In(kFirstRoom, kLastRoom));
  io.Int("x", e.x, kSavedHashed, In(0, kRingLength));
  io.Int("age", e.age, kSavedHashed, In(1, kAcidLife - 1));
  io.Int("wall", e.wall, kSavedHashed, In(1, 4));
  io.Int("pulse_down", e.pulse_down, kSavedHashed, kFlag);
  io.Int("pulse", e.pulse, kSavedHashed);
}
template <typename Io>
void EffectFields(Io& io, t_score& e) {
  io.Int("room", e.room, kSavedHashed, In(kFirstRoom, kLastRoom));
  io.Int("x", e.x, kSavedHashed, In(0, kRingLength));
  io.Int("age", e.age, kSavedHashed, In(1, kScoreLife - 1));
}
// The const form, for the visitors that only read.
template <typename Io, typename T>
void EffectFields(Io& io, const T& e) {
  EffectFields(io, const_cast<T&>(e));
}

// ---------------------------------------------------------------- the table, in stored order

// G is Game or const Game.
template <typename Io, typename G>
void VisitFields(Io& io, G& g) {
  auto& s = g.shell;
  io.Int("screenState", s.screenState, kSavedHashed);
  io.Int("pendingState", s.pendingState, kSavedHashed);
  io.Int("menuSelection", s.menuSelection, kSaved);
  io.Int("gameInProgress", s.gameInProgress, kSavedHashed);
  io.Int("playerCount", s.playerCount, kSavedHashed);

  // The tracker's flags carry from frame to frame: a held key hits again
  // only after it was seen up.
  auto& in = g.input;
  io.Table("KeyState", in.KeyState, kSavedHashed);
  io.Table("MouseState", in.MouseState, kSavedHashed);
  io.Table("KeyDownNow", in.KeyDownNow, kSavedHashed);
  io.Int("pauseRequested", in.pauseRequested, kSavedHashed);
  io.Zeros(kStatePadWords, kSaved);

  // Rebuilt by each menu screen as it shows.
  auto& m = g.menu;
  io.Strs("MenuLabels", m.MenuLabels, kRollbackOnly);
  io.Str("MenuTitle", m.MenuTitle, kRollbackOnly);
  io.Int("itemCount", m.itemCount, kRollbackOnly);
  io.Int("boxHeight", m.boxHeight, kRollbackOnly);
  io.Int("firstRowY", m.firstRowY, kRollbackOnly);
  io.Int("pulseValue", m.pulseValue, kRollbackOnly);
  io.Int("pulseRising", m.pulseRising, kRollbackOnly);
  io.Int("lastMouseX", m.lastMouseX, kRollbackOnly);
  io.Int("lastMouseY", m.lastMouseY, kRollbackOnly);
  io.Int("bindingsPlayer", m.bindingsPlayer, kRollbackOnly);
  io.Int("captureRow", m.captureRow, kRollbackOnly);

  // Fixed for the game: the player's own (opt.dat) and the map's.
  io.Table("Settings", g.Settings, kHashed);
  io.Table("KeyBindings", g.KeyBindings, kHashed);
  io.Grid("MapGrid", g.map.MapGrid, 27, 52, 101, kHashed);
  io.Grid("MinimapGrid", g.map.MinimapGrid, 51, 26, 101, kHashed);

  io.Records("RoomTable", g.world.RoomTable, [](Io& o, auto& room) { RoomFields(o, room); }, Scan::Sampled);

  auto& c = g.crew;
  io.Records("CrewTable", c.CrewTable, [](Io& o, auto& member) { CrewMemberFields(o, member); });
  io.Table("ActiveCrew", c.ActiveCrew, kSavedHashed, In(0, kCrewCount));   // 0: no player 2
  io.Table("PlayerStats", c.PlayerStats, kSavedHashed);
  io.Table("ShownStats", c.ShownStats, kSavedHashed);
  io.Table("MissionFlags", c.MissionFlags, kSavedHashed, In(StageNotYet, StageAcknowledged));
  io.Table("ExertionFlags", c.ExertionFlags, kSavedHashed, kFlag);
  io.Table("AlertFlags", c.AlertFlags, kSavedHashed, kFlag);
  io.Int("AimX", c.AimX, kSavedHashed, In(0, kRingLength - 1));
  io.Int("AimY", c.AimY, kSavedHashed, In(0, kAimMaxY));
  io.Int("extractionCount", c.extractionCount, kSavedHashed, In(0, kCrewCount));

  auto& p = g.panel;
  io.Int("panelOpen", p.panelOpen, kSavedHashed, kFlag);
  io.Int("panelClosing", p.panelClosing, kSavedHashed, kFlag);
  io.Int("panelSlide", p.panelSlide, kSavedHashed, In(0, kPanelOpenSlide));
  io.Float("panelSpeed", p.panelSpeed, kSavedHashed, In(1, static_cast<int>(kPanelRestSpeed)));
  io.Int("panelLeftX", p.panelLeftX, kSavedHashed);
  io.Int("panelRightX", p.panelRightX, kSavedHashed);
  io.Int("panelPulse", p.panelPulse, kSavedHashed, In(0, 100));
  io.Int("panelPulseUp", p.panelPulseUp, kSavedHashed, kFlag);
  io.Int("waveFlash", p.waveFlash, kSavedHashed, kFlag);
  io.Int("tallying", p.tallying, kSavedHashed, kFlag);
  io.Int("allDead", p.allDead, kSavedHashed, kFlag);

  auto& a = g.aliens;
  io.Table("SpawnTable", a.SpawnTable, kSavedHashed);
  io.Table("RoomCandidates", a.RoomCandidates, kSavedHashed);
  io.Int("candidateCount", a.candidateCount, kSavedHashed, In(0, kLastRoom));
  io.Int("survivorPending", a.survivorPending, kSavedHashed, kFlag);
  io.Int("survivorWait", a.survivorWait, kSavedHashed, In(0, kSurvivorReturnWait));
  io.Int("meterToggle", a.meterToggle, kSavedHashed, kFlag);
  io.Int("meterStep", a.meterStep, kSavedHashed, In(0, 2));
  io.Int("alertLevel", a.alertLevel, kSavedHashed, In(0, 5));
  // Where the alert sound channels were once kept: recorded digests hash two zeros.
  io.Zeros(2, kHashed);
  io.Table("SlimeGrows", a.SlimeGrows, kSavedHashed);
  io.Table("WaveThreshold", a.WaveThreshold, kSavedHashed);
  io.Int("waveQueenTrigger", a.waveQueenTrigger, kSavedHashed, kFlag);
  io.Int("waveQueenDelay", a.waveQueenDelay, kSavedHashed, In(0, 140));
  io.Int("waveQueenDue", a.waveQueenDue, kSavedHashed, kFlag);
  io.Int("blackoutDelay", a.blackoutDelay, kSavedHashed, In(0, 1500));
  io.Int("blackoutCount", a.blackoutCount, kSavedHashed);
  io.Int("powerRoomSlime", a.powerRoomSlime, kSavedHashed, In(0, kBandSegments));

  auto& e = g.effects;
  const auto effect = [](Io& o, auto& object) { EffectFields(o, object); };
  io.List("ExplosionList", e.ExplosionList, effect);
  io.List("DeathList", e.DeathList, effect);
  io.List("CorpseList", e.CorpseList, effect);
  io.List("AcidList", e.AcidList, effect);
  io.List("ScoreList", e.ScoreList, effect);

  // The counters play steps for the views, the HUD and the instruments.
  auto& r = g.render;
  io.Int("walkPhase", r.walkPhase, kSavedHashed, In(0, 3));
  io.Int("walkClock", r.walkClock, kSavedHashed, In(0, 8));
  io.Int("attackFrame", r.attackFrame, kSavedHashed, In(0, 2));
  io.Int("attackClock", r.attackClock, kSavedHashed, In(0, 5));
  io.Table("StaticNoise", r.StaticNoise, kSavedHashed);
  io.Int("blinkLevel", r.blinkLevel, kSavedHashed, In(0, 100));
  io.Int("blinkFalling", r.blinkFalling, kSavedHashed, kFlag);
  io.Table("BioTrace", r.BioTrace, kSavedHashed);
  io.Table("BioTraces", r.BioTraces, kSavedHashed);
  io.Int("traceDivider", r.traceDivider, kSavedHashed, In(0, 2));
  // The last report's survivors: the next report rebuilds them, so a demo
  // gives one digest after any earlier games.
  io.Strs("SurvivorNames", r.SurvivorNames, kSaved);

  io.Generator(g.rng, kSavedHashed);
  io.Int("musicStream", g.musicStream, kRollbackOnly);
}

}  // namespace px
