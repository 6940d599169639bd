/*
 * Gives text paths to the game's state by adapting the shared field table to a StateWalker.
 * VisitFields goes through that table and calls a TableWalker, which turns each kind of entry into
 * walker leaves; the run state, launcher and asset handles are walked by hand after it. Each leaf
 * reads and writes the live variable, and the walker passes on only those whose path fits the
 * prefixes. DumpState collects the leaves as lines, SetState writes through one of them, and
 * AddEffect fills a new effect object through the same field table.
 */
#include "shell/state_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "sim_fields.h"

namespace px {

namespace {

// The whole text must be a decimal number within int range: "-5" is taken, while "5 " and
// "2147483648" are refused and leave out as it was.
bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  // Cleared because strtoll only ever sets it, and the test below must see this call's overflow
  // alone.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// An empty text is refused up front, since strtof would consume nothing and leave no rest to
// detect.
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
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // Whole numbers end in a bare point once their zeros are gone: 3.0000 becomes "3." and then "3".
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Undoes the quotes that Str's get puts on; a text without a full pair comes back unchanged.
std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// ---------------------------------------------------------------- the running program's fields

void WalkRun(Game& g, StateWalker& w) {
  RunState& s = g.run;
  w.Int("debugOverlay", s.debugOverlay);
  w.Int("displayMode", s.displayMode);
  w.Int("fps", s.fps);
  w.Int("frameCounter", s.frameCounter);
  w.Int("fpsClock", s.fpsClock);
  w.Int("quitRequested", s.quitRequested);
  // The alert channels belong to g.alerts but share this walk, under plain names without a record
  // in front.
  w.Int("highAlertChannel", g.alerts.highAlertChannel);
  w.Int("lowAlertChannel", g.alerts.lowAlertChannel);
}

void WalkLauncher(Game& g, StateWalker& w) {
  LauncherState& l = g.launcher;
  w.Int("launcherChoice", l.launcherChoice);
  w.Ints("LauncherHover", l.LauncherHover);
  w.Int("launcherResult", l.result);
  w.Int("modeError", l.modeError);
  w.Int("windowX", l.windowX);
  w.Int("windowY", l.windowY);
  w.Int("dragging", l.dragging);
  w.Int("grabX", l.grabX);
  w.Int("grabY", l.grabY);
}

// A flat grid as [a][b][c] with 0-based indices (the map's zero border).
template <typename At>
void WalkGrid(StateWalker& w, const std::string& name, int n1, int n2, int n3, At at) {
  // Each level is tested before the next is entered, so a request for one cell builds names for
  // one line of the grid, not for all of it.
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

// More effect objects than any game ever holds: a larger count is a bad
// value, not an allocation of gigabytes.
constexpr int kMaxListCount = 100000;

// The caller supplies body to name an item's fields, so one function serves each effect type.
template <typename T, typename Body>
void WalkList(StateWalker& w, const std::string& name, std::vector<T>& list, Body body) {
  if (!w.Wanted(name)) return;
  // Offered before the items, so a count set during a walk has already resized the list when the
  // loop reads its size.
  w.Leaf(name + ".count", StateLeaf{[&list] { return std::to_string(list.size()); },
                                    [&list](const std::string& v) {
                                      int n = 0;
                                      // Text that is no number, a negative count and one above the
                                      // limit are all refused before the list is touched.
                                      if (!ParseInt(v, n) || n < 0 || n > kMaxListCount) return false;
                                      list.resize(static_cast<size_t>(n));
                                      return true;
                                    }});
  for (size_t i = 0; i < list.size(); ++i)
    w.Group(name + StateWalker::Index(static_cast<int>(i) + 1), [&] { body(list[i]); });
}

// The table's fields (sim_fields.h) under their names, tables from index 1.
struct TableWalker {
  // Each method has the shape the field table calls. The unsigned and ValueRange arguments are
  // accepted and ignored here, so a set through a path is not held to the table's range.
  StateWalker& w;

  void Int(const char* name, int& v, unsigned, ValueRange = kAnyValue) { w.Int(name, v); }
  void Float(const char* name, float& v, unsigned, ValueRange = kAnyValue) { w.Float(name, v); }
  void Str(const char* name, std::string& v, unsigned) { w.Str(name, v); }
  template <typename T>
  void Table(const char* name, T& t, unsigned, ValueRange = kAnyValue) { w.Ints(name, t); }
  template <size_t N>
  void Strs(const char* name, std::string (&t)[N], unsigned) { w.Strs(name, t); }
  template <typename Body>
  void Group(const char* name, Body body) { w.Group(name, body); }
  template <typename R, size_t N, typename Body>
  void Records(const char* name, R (&t)[N], Body body, Scan = Scan::EveryFrame) {
    // Skips the whole table when no prefix touches it. Entry 0 is left out, and paths use the
    // array's own index.
    if (!w.Wanted(name)) return;
    for (size_t i = 1; i < N; ++i)
      w.Group(name + StateWalker::Index(static_cast<int>(i)), [&] { body(*this, t[i]); });
  }
  template <typename T, typename Body>
  void List(const char* name, std::vector<T>& list, Body body) {
    // Passes this adapter on to the item's body, so nested fields take the same route as top-level
    // ones.
    WalkList(w, name, list, [&](T& item) { body(*this, item); });
  }
  void Grid(const char* name, std::vector<int32_t>& grid, int n1, int n2, int n3, unsigned) {
    // The last index runs fastest. With n2 = 4 and n3 = 5, cell [1][2][3] is element (1 * 4 + 2) *
    // 5 + 3 = 33. The reference lets a set reach the vector's own element.
    WalkGrid(w, name, n1, n2, n3, [&](int a, int b, int c) -> int& { return grid[(a * n2 + b) * n3 + c]; });
  }
  // This entry and the next offer no leaf, so the random generator's state neither shows in a dump
  // nor can be set by path.
  void Generator(std::mt19937&, unsigned) {}
  void Zeros(size_t, unsigned) {}
};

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
  // The path differs from the member name, which keeps this image handle apart from other slime
  // values.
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
  // Rows 1 to 5 are walked as separate tables, and their names are built only when a prefix asks
  // for them.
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
  // Declared before the leaves because they point into it. It is filled in full before the list
  // sees it, so a bad field or value adds nothing.
  T object;
  std::map<std::string, StateLeaf> leaves;
  StateWalker w({}, [&](const std::string& path, const StateLeaf& leaf) { leaves[path] = leaf; });
  TableWalker table{w};
  // Picks the field set by the object's type and runs it through the adapter, which leaves one
  // entry per field in the map.
  EffectFields(table, object);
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
  list.push_back(object);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- walker

bool StateWalker::Wanted(const std::string& path) const {
  // True for a path above a prefix as well as below it, so that a walk can reach a deep field
  // through its parents. An empty prefix list wants everything.
  if (prefixes_.empty()) return true;
  for (const std::string& q : prefixes_)
    if (StartsWith(path, q) || StartsWith(q, path)) return true;
  return false;
}

bool StateWalker::Matches(const std::string& path) const {
  // Only paths at or below a prefix count here; a parent that Wanted lets through is not itself a
  // match.
  if (prefixes_.empty()) return true;
  for (const std::string& q : prefixes_)
    if (StartsWith(path, q)) return true;
  return false;
}

void StateWalker::Leaf(const std::string& name, StateLeaf leaf) {
  std::string path = base_ + name;
  if (Matches(path)) visit_(path, leaf);
}

// The leaf refers to v and does not copy it, so get shows the value at the time of the call and
// set changes the game directly.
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
  // Inner quotes are not escaped, but the outer pair alone is removed on a set, so a dumped string
  // still comes back unchanged.
  visit_(path, StateLeaf{[&v] { return "\"" + v + "\""; },
                         [&v](const std::string& t) {
                           v = Unquote(t);
                           return true;
                         }});
}

void WalkState(Game& g, StateWalker& w) {
  TableWalker fields{w};
  // Runs before the hand-written walks, so the table's fields lead each dump.
  VisitFields(fields, g);
  WalkRun(g, w);
  WalkLauncher(g, w);
  WalkHandles(g, w);
}

std::vector<std::string> DumpState(Game& g, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  StateWalker w(prefixes, [&](const std::string& path, const StateLeaf& leaf) { lines.push_back(path + " " + leaf.get()); });
  WalkState(g, w);
  return lines;
}

bool SetState(Game& g, const std::string& path, const std::string& value) {
  bool found = false, ok = false;
  StateWalker w({path}, [&](const std::string& p, const StateLeaf& leaf) {
    // The prefix filter also passes longer names, such as fpsClock for "fps", so the full path is
    // compared here. Only the first field with that path is set.
    if (p != path || found) return;
    found = true;
    ok = leaf.set(value);
  });
  WalkState(g, w);
  // True only if the path exists and its field took the value.
  return found && ok;
}

bool AddEffect(Game& g, const std::string& list, const std::vector<std::pair<std::string, std::string>>& fields,
               std::string& error) {
  // Chooses the list by exact name. The work and the messages for bad fields are AddTo's; only an
  // unknown list is reported here.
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
