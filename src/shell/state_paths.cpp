/*
 * Makes the game's state readable and writable as text, each value under a path. The Walk
 * functions name the fields one after another to a StateWalker, which filters them by path prefix
 * and passes each match to a visitor as a StateLeaf, a pair of get and set functions bound to the
 * live variable. DumpState and SetState are two visitors over the same WalkState, so a field added
 * to a walk can at once be both dumped and set. AddEffect uses the same leaves on a fresh object,
 * and appends it to its list only when every given field has been accepted.
 */
#include "shell/state_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace px {

namespace {

// Accepts a whole decimal number that fits an int and leaves out untouched otherwise. "12x" fails
// because text is left over, and "3000000000" because it fits a long long but not an int.
bool ParseInt(const std::string& text, int& out) {
  // Needed because strtoll turns an empty text into 0 with nothing left over, which would pass the
  // tests below.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Takes the text only if strtof uses all of it; on failure out keeps its old value.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (*end != '\0') return false;
  out = v;
  return true;
}

// Up to four decimals, without trailing zeros.
std::string FormatFloat(float v) {
  // Large enough for any float: the greatest has 39 digits before the point, which with sign,
  // point and four decimals makes 45 characters.
  char text[64];
  // A dump is therefore rounded: 0.00001 is written as 0, and setting a dumped value back may not
  // restore the exact float.
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The point stops the stripping of zeros, so 10.0000 becomes "10." and then "10", never "1".
  if (s.back() == '.') s.pop_back();
  // A tiny negative such as -0.00001 prints as "-0.0000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

// Takes off one pair of outer quotes and leaves any inner ones. The length test keeps a text that
// is a single quote mark from being treated as a pair.
std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// ---------------------------------------------------------------- records

void WalkShell(Game& g, StateWalker& w) {
  ShellState& s = g.shell;
  // A set here holds from the next run of the state blocks and leaves menuSelection alone.
  w.Int("screenState", s.screenState);
  // A set here waits for ApplyPendingState, which moves it into screenState and resets
  // menuSelection to 1.
  w.Int("pendingState", s.pendingState);
  w.Int("menuSelection", s.menuSelection);
  w.Int("gameInProgress", s.gameInProgress);
  w.Int("playerCount", s.playerCount);
  // From here on the values live in g.run, and the last one in Game itself. Paths at this level
  // carry no record name, so each name has to be unique across all the walks: SetState writes only
  // the first match.
  w.Int("debugOverlay", g.run.debugOverlay);
  w.Int("displayMode", g.run.displayMode);
  w.Int("fps", g.run.fps);
  w.Int("frameCounter", g.run.frameCounter);
  w.Int("fpsClock", g.run.fpsClock);
  w.Int("quitRequested", g.run.quitRequested);
  w.Int("musicStream", g.musicStream);
}

void WalkLauncher(Game& g, StateWalker& w) {
  LauncherState& l = g.launcher;
  w.Int("launcherChoice", l.launcherChoice);
  w.Ints("LauncherHover", l.LauncherHover);
  // The path is not the member's name, since a bare "result" would not tell whose result it is.
  w.Int("launcherResult", l.result);
  w.Int("modeError", l.modeError);
  w.Int("windowX", l.windowX);
  w.Int("windowY", l.windowY);
  w.Int("dragging", l.dragging);
  w.Int("grabX", l.grabX);
  w.Int("grabY", l.grabY);
}

void WalkInputAndMenus(Game& g, StateWalker& w) {
  w.Ints("KeyState", g.input.KeyState);
  w.Ints("MouseState", g.input.MouseState);
  w.Ints("KeyDownNow", g.input.KeyDownNow);
  MenuState& m = g.menu;
  w.Strs("MenuLabels", m.MenuLabels);
  w.Str("MenuTitle", m.MenuTitle);
  w.Int("itemCount", m.itemCount);
  w.Int("boxHeight", m.boxHeight);
  w.Int("firstRowY", m.firstRowY);
  w.Int("pulseValue", m.pulseValue);
  w.Int("pulseRising", m.pulseRising);
  w.Int("lastMouseX", m.lastMouseX);
  w.Int("lastMouseY", m.lastMouseY);
  w.Int("bindingsPlayer", m.bindingsPlayer);
  w.Int("captureRow", m.captureRow);
  w.Ints("Settings", g.Settings);
  w.Ints("KeyBindings", g.KeyBindings);
}

// Names in here are relative to the room's group, which WalkWorld opens, so the same names serve
// every room.
void WalkRoom(StateWalker& w, Room& room) {
  w.Group("info", [&] {
    RoomInfo& i = room.info;
    w.Int("id", i.id);
    w.Int("room_kind", i.room_kind);
    w.Ints("link", i.link);
    w.Ints("door_at", i.door_at);
    w.Ints("door_broken", i.door_broken);
    w.Ints("panel_broken", i.panel_broken);
    w.Int("dark", i.dark);
    w.Int("spawn_weight", i.spawn_weight);
    w.Int("slime_tick", i.slime_tick);
    w.Int("visited", i.visited);
    w.Int("always_dark", i.always_dark);
  });
  w.Ints("wall", room.wall);
  w.Ints("slime", room.slime);
  w.Int("slime_count", room.slime_count);
  w.Int("slime_count_valid", room.slime_count_valid);
  w.Group("occupant", [&] {
    Occupant& o = room.occupant;
    w.Int("kind", o.kind);
    w.Int("x", o.x);
    w.Int("facing", o.facing);
    w.Int("mode", o.mode);
    w.Int("meter", o.meter);
    w.Int("victim", o.victim);
    w.Int("shot_by", o.shot_by);
    w.Int("respawn_delay", o.respawn_delay);
    w.Int("age", o.age);
    w.Int("hit_points", o.hit_points);
  });
}

// A flat grid as [a][b][c] with 0-based indices (the map's zero border).
template <typename At>
void WalkGrid(StateWalker& w, const std::string& name, int n1, int n2, int n3, At at) {
  // The walk is cut off at each level, which matters for grids this big. For the path
  // MapGrid[3][4][5] only one row and one column pass the tests, and 101 cells are offered instead
  // of 27 * 52 * 101 = 141804.
  if (!w.Wanted(name)) return;
  for (int a = 0; a < n1; ++a) {
    std::string pa = name + StateWalker::Index(a);
    if (!w.Wanted(pa)) continue;
    for (int b = 0; b < n2; ++b) {
      std::string pb = pa + StateWalker::Index(b);
      if (!w.Wanted(pb)) continue;
      for (int c = 0; c < n3; ++c) w.Int(pb + StateWalker::Index(c), at(a, b, c));
    }
  }
}

void WalkWorld(Game& g, StateWalker& w) {
  MapGrids& map = g.map;
  // The accessor returns a reference because the leaf keeps hold of the cell itself and a set
  // writes through it.
  WalkGrid(w, "MapGrid", 27, 52, 101, [&](int r, int c, int f) -> int& { return map.Map(r, c, f); });
  WalkGrid(w, "MinimapGrid", 51, 26, 101, [&](int c, int r, int f) -> int& { return map.Minimap(c, r, f); });
  WorldState& world = g.world;
  // Entry 0 is not offered. kRoomIds is an exclusive bound here, unlike kCrewCount in WalkCrew,
  // which is itself a valid index.
  for (int r = 1; r < kRoomIds; ++r)
    w.Group("RoomTable" + StateWalker::Index(r), [&] { WalkRoom(w, world.RoomTable[r]); });
}

void WalkCrew(Game& g, StateWalker& w) {
  CrewState& c = g.crew;
  for (int i = 1; i <= kCrewCount; ++i) {
    CrewMember& m = c.CrewTable[i];
    w.Group("CrewTable" + StateWalker::Index(i), [&] {
      w.Int("view_x", m.view_x);
      w.Int("aim_x", m.aim_x);
      w.Int("aim_y", m.aim_y);
      w.Int("room", m.room);
      w.Int("flash", m.flash);
      w.Int("quadrant", m.quadrant);
      w.Int("stamina", m.stamina);
      w.Int("ammo", m.ammo);
      w.Int("dead", m.dead);
      w.Int("exerted", m.exerted);
      w.Int("threatened", m.threatened);
      w.Int("death_room", m.death_room);
    });
  }
  w.Ints("ActiveCrew", c.ActiveCrew);
  w.Ints("PlayerStats", c.PlayerStats);
  w.Ints("ShownStats", c.ShownStats);
  w.Ints("MissionFlags", c.MissionFlags);
  w.Ints("ExertionFlags", c.ExertionFlags);
  w.Ints("AlertFlags", c.AlertFlags);
  w.Int("AimX", c.AimX);
  w.Int("AimY", c.AimY);
  w.Int("extractionCount", c.extractionCount);
}

void WalkPanel(Game& g, StateWalker& w) {
  PanelState& p = g.panel;
  w.Int("panelOpen", p.panelOpen);
  w.Int("panelClosing", p.panelClosing);
  w.Int("panelSlide", p.panelSlide);
  // Goes through FormatFloat, so a dump shows at most four decimals.
  w.Float("panelSpeed", p.panelSpeed);
  w.Int("panelLeftX", p.panelLeftX);
  w.Int("panelRightX", p.panelRightX);
  w.Int("panelPulse", p.panelPulse);
  w.Int("panelPulseUp", p.panelPulseUp);
  w.Int("waveFlash", p.waveFlash);
  w.Int("tallying", p.tallying);
  w.Int("allDead", p.allDead);
}

void WalkAliens(Game& g, StateWalker& w) {
  AlienState& a = g.aliens;
  w.Ints("SpawnTable", a.SpawnTable);
  w.Ints("RoomCandidates", a.RoomCandidates);
  w.Int("candidateCount", a.candidateCount);
  w.Int("survivorPending", a.survivorPending);
  w.Int("survivorWait", a.survivorWait);
  w.Int("meterToggle", a.meterToggle);
  w.Int("meterStep", a.meterStep);
  w.Int("alertLevel", a.alertLevel);
  // The two channels are kept in g.alerts, not in AlienState, though they are walked among its
  // fields.
  w.Int("highAlertChannel", g.alerts.highAlertChannel);
  w.Int("lowAlertChannel", g.alerts.lowAlertChannel);
  w.Ints("SlimeGrows", a.SlimeGrows);
  w.Ints("WaveThreshold", a.WaveThreshold);
  w.Int("waveQueenTrigger", a.waveQueenTrigger);
  w.Int("waveQueenDelay", a.waveQueenDelay);
  w.Int("waveQueenDue", a.waveQueenDue);
  w.Int("blackoutDelay", a.blackoutDelay);
  w.Int("blackoutCount", a.blackoutCount);
  w.Int("powerRoomSlime", a.powerRoomSlime);
}

// ---------------------------------------------------------------- effect objects

void Fields(StateWalker& w, t_exp& e) {
  w.Int("room", e.room);
  w.Int("x", e.x);
  w.Int("y", e.y);
  w.Int("life", e.life);
  w.Int("angle", e.angle);
}
void Fields(StateWalker& w, t_death& e) {
  w.Int("room", e.room);
  w.Int("x", e.x);
  w.Float("drop", e.drop);
  w.Float("scale", e.scale);
  w.Int("age", e.age);
  w.Int("kind", e.kind);
}
void Fields(StateWalker& w, t_cor& e) {
  w.Int("room", e.room);
  w.Int("x", e.x);
  w.Int("age", e.age);
  w.Int("kind", e.kind);
  w.Int("facing", e.facing);
}
void Fields(StateWalker& w, t_acid& e) {
  w.Int("room", e.room);
  w.Int("x", e.x);
  w.Int("age", e.age);
  w.Int("wall", e.wall);
  w.Int("pulse_down", e.pulse_down);
  w.Int("pulse", e.pulse);
}
void Fields(StateWalker& w, t_score& e) {
  w.Int("room", e.room);
  w.Int("x", e.x);
  w.Int("age", e.age);
}

// More effect objects than any game ever holds: a larger count is a bad
// value, not an allocation of gigabytes.
constexpr int kMaxListCount = 100000;

// Offers the length of the list as a ".count" leaf and then each item as a group. The Fields
// overload for T names the item's values, so a new effect type needs its own overload before it
// can be walked or added.
template <typename T>
void WalkList(StateWalker& w, const std::string& name, std::vector<T>& list) {
  if (!w.Wanted(name)) return;
  // Comes before the items on purpose: a set resizes the list at once, and the loop below then
  // reads the new size.
  w.Leaf(name + ".count", StateLeaf{[&list] { return std::to_string(list.size()); },
                                    [&list](const std::string& v) {
                                      int n = 0;
                                      // 0 is valid and empties the list, 100000 is the largest
                                      // count taken, and a refused value leaves the list as it
                                      // was.
                                      if (!ParseInt(v, n) || n < 0 || n > kMaxListCount) return false;
                                      // Shrinking drops items from the end; growing appends
                                      // value-initialised ones.
                                      list.resize(static_cast<size_t>(n));
                                      return true;
                                    }});
  // Paths count from 1 while the vector counts from 0, so the first item is list[0] under index 1.
  for (size_t i = 0; i < list.size(); ++i)
    w.Group(name + StateWalker::Index(static_cast<int>(i) + 1), [&] { Fields(w, list[i]); });
}

void WalkEffects(Game& g, StateWalker& w) {
  EffectState& e = g.effects;
  WalkList(w, "ExplosionList", e.ExplosionList);
  WalkList(w, "DeathList", e.DeathList);
  WalkList(w, "CorpseList", e.CorpseList);
  WalkList(w, "AcidList", e.AcidList);
  WalkList(w, "ScoreList", e.ScoreList);
}

void WalkRender(Game& g, StateWalker& w) {
  RenderState& r = g.render;
  w.Int("walkPhase", r.walkPhase);
  w.Int("walkClock", r.walkClock);
  w.Int("attackFrame", r.attackFrame);
  w.Int("attackClock", r.attackClock);
  w.Ints("StaticNoise", r.StaticNoise);
  w.Int("blinkLevel", r.blinkLevel);
  w.Int("blinkFalling", r.blinkFalling);
  // Prefixes are compared as plain text, so a dump of "BioTrace" also lists BioTraces. SetState is
  // not affected, as it compares the whole path.
  w.Ints("BioTrace", r.BioTrace);
  w.Ints("BioTraces", r.BioTraces);
  w.Int("traceDivider", r.traceDivider);
  w.Strs("SurvivorNames", r.SurvivorNames);
}

void WalkHandles(Game& g, StateWalker& w) {
  Handles& h = g.h;
  w.Int("launcherBack", h.launcherBack);
  w.Int("launcherTab", h.launcherTab);
  w.Int("launcherTicker", h.launcherTicker);
  w.Int("launcherBlack", h.launcherBlack);
  w.Int("launcherFont", h.launcherFont);
  w.Int("largeFont", h.largeFont);
  w.Int("smallFont", h.smallFont);
  w.Int("numberFont", h.numberFont);
  w.Int("backer", h.backer);
  w.Int("black", h.black);
  w.Int("splitter", h.splitter);
  w.Int("board", h.board);
  w.Int("floor", h.floor);
  w.Int("blast", h.blast);
  w.Int("title", h.title);
  w.Int("mouse", h.mouse);
  w.Ints("Board2Images", h.Board2Images);
  w.Ints("SightImages", h.SightImages);
  w.Ints("TileImages", h.TileImages);
  // Another path that differs from its member: the rooms already use "slime" for a table of their
  // own.
  w.Int("slimeImage", h.slime);
  w.Ints("DoorImages", h.DoorImages);
  w.Ints("MinimapImages", h.MinimapImages);
  w.Int("indicator", h.indicator);
  w.Int("bald", h.bald);
  w.Int("barSt", h.barSt);
  w.Int("barStx", h.barStx);
  w.Int("barAm", h.barAm);
  w.Int("barAmx", h.barAmx);
  w.Ints("TabImages", h.TabImages);
  w.Int("nametab", h.nametab);
  w.Int("scoretab", h.scoretab);
  w.Ints("FaceImages", h.FaceImages);
  w.Int("viiva", h.viiva);
  w.Int("piste", h.piste);
  w.Int("piste2", h.piste2);
  w.Int("dot", h.dot);
  w.Ints("SliderImages", h.SliderImages);
  w.Int("pausetab", h.pausetab);
  w.Ints("BorderImages", h.BorderImages);
  // The table has two levels, so each row from 1 to 5 is walked as a table of its own. The test
  // saves building the row names when nobody asked for them.
  if (w.Wanted("SpriteImages"))
    for (int k = 1; k <= 5; ++k) w.Ints("SpriteImages" + StateWalker::Index(k), h.SpriteImages[k]);
  w.Ints("AcidImages", h.AcidImages);
  w.Int("TickSound", h.TickSound);
  w.Ints("PanelSounds", h.PanelSounds);
  w.Ints("ShootSounds", h.ShootSounds);
  w.Ints("AlertSounds", h.AlertSounds);
  w.Int("RescueSound", h.RescueSound);
  w.Ints("AttackSounds", h.AttackSounds);
  w.Ints("DeathSounds", h.DeathSounds);
}

template <typename T>
bool AddTo(std::vector<T>& list, const std::vector<std::pair<std::string, std::string>>& fields,
           std::string& error) {
  // Has to outlive the map below, whose leaves refer to its members.
  T object;
  std::map<std::string, StateLeaf> leaves;
  // The empty prefix list lets every field through, and the visitor stores the leaves under their
  // bare field names instead of using them at once.
  StateWalker w({}, [&](const std::string& path, const StateLeaf& leaf) { leaves[path] = leaf; });
  Fields(w, object);
  // Values go into the local object in the order given, so a field named twice keeps the last
  // value. An early return leaves the list untouched.
  for (const auto& [field, value] : fields) {
    auto it = leaves.find(field);
    if (it == leaves.end()) {
      error = "unknown field: " + field;
      return false;
    }
    if (!it->second.set(value)) {
      error = "bad value for " + field + ": " + value;
      return false;
    }
  }
  // Reached only when all fields were accepted. Fields that were not named keep what T starts
  // with.
  list.push_back(object);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- walker

bool StateWalker::Wanted(const std::string& path) const {
  // Tells whether a branch is worth entering, so it is true both above and below a prefix: with
  // "MapGrid[3]" asked for, "MapGrid" is wanted and so is "MapGrid[3][4]". The path is used as
  // given, without base_, so a caller passes it in full.
  if (prefixes_.empty()) return true;
  for (const std::string& q : prefixes_)
    if (StartsWith(path, q) || StartsWith(q, path)) return true;
  return false;
}

bool StateWalker::Matches(const std::string& path) const {
  // Stricter than Wanted: the path must lie at or below a prefix. With "MapGrid[3]" asked for,
  // "MapGrid" is wanted but does not match.
  if (prefixes_.empty()) return true;
  for (const std::string& q : prefixes_)
    if (StartsWith(path, q)) return true;
  return false;
}

void StateWalker::Leaf(const std::string& name, StateLeaf leaf) {
  std::string path = base_ + name;
  if (Matches(path)) visit_(path, leaf);
}

// Tests the path before building the leaf, so a field nobody asked for costs only its name. Both
// functions hold a reference to v, so a stored leaf is good only while v exists. A text that
// ParseInt refuses leaves v unchanged.
void StateWalker::Int(const std::string& name, int& v) {
  std::string path = base_ + name;
  if (!Matches(path)) return;
  visit_(path, StateLeaf{[&v] { return std::to_string(v); }, [&v](const std::string& t) { return ParseInt(t, v); }});
}

void StateWalker::Float(const std::string& name, float& v) {
  std::string path = base_ + name;
  if (!Matches(path)) return;
  visit_(path, StateLeaf{[&v] { return FormatFloat(v); }, [&v](const std::string& t) { return ParseFloat(t, v); }});
}

void StateWalker::Str(const std::string& name, std::string& v) {
  std::string path = base_ + name;
  if (!Matches(path)) return;
  // The quotes make an empty string or one with spaces visible in a dump. A set takes the text
  // with or without them and cannot fail.
  visit_(path, StateLeaf{[&v] { return "\"" + v + "\""; },
                         [&v](const std::string& t) {
                           v = Unquote(t);
                           return true;
                         }});
}

// The order of the calls is the order of the lines in a dump, and it decides which field SetState
// would take if two shared a path.
void WalkState(Game& g, StateWalker& w) {
  WalkShell(g, w);
  WalkLauncher(g, w);
  WalkInputAndMenus(g, w);
  WalkWorld(g, w);
  WalkCrew(g, w);
  WalkPanel(g, w);
  WalkAliens(g, w);
  WalkEffects(g, w);
  WalkRender(g, w);
  WalkHandles(g, w);
}

std::vector<std::string> DumpState(Game& g, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  // With no prefixes this gives a line for every field, including each cell of both map grids, so
  // callers after a few values should pass prefixes.
  StateWalker w(prefixes, [&](const std::string& path, const StateLeaf& leaf) { lines.push_back(path + " " + leaf.get()); });
  WalkState(g, w);
  return lines;
}

bool SetState(Game& g, const std::string& path, const std::string& value) {
  bool found = false, ok = false;
  // The path serves as a prefix only to narrow the walk: "fps" also lets fpsClock through, and the
  // exact comparison then rejects it. After the first hit the walk goes on, but nothing more is
  // set.
  StateWalker w({path}, [&](const std::string& p, const StateLeaf& leaf) {
    if (p != path || found) return;
    found = true;
    ok = leaf.set(value);
  });
  WalkState(g, w);
  // False covers both an unknown path and a value the field refused; the caller cannot tell them
  // apart.
  return found && ok;
}

bool AddEffect(Game& g, const std::string& list, const std::vector<std::pair<std::string, std::string>>& fields,
               std::string& error) {
  // List names must match exactly, and error is written only when the result is false.
  EffectState& e = g.effects;
  if (list == "ExplosionList") return AddTo(e.ExplosionList, fields, error);
  if (list == "DeathList") return AddTo(e.DeathList, fields, error);
  if (list == "CorpseList") return AddTo(e.CorpseList, fields, error);
  if (list == "AcidList") return AddTo(e.AcidList, fields, error);
  if (list == "ScoreList") return AddTo(e.ScoreList, fields, error);
  error = "unknown list: " + list;
  return false;
}

}  // namespace px
