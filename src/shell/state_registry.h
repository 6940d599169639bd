// Every field of the Game state under a path of the game's own names and
// 1-based indices ("screenState", "RoomTable[5].occupant.kind",
// "ExplosionList[1].life"), for the headless driver's dump, set and add.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game.h"

namespace px {

// One state leaf: its value as text, and a setter that parses text.
struct StateLeaf {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};

// Walks the state leaves whose paths could match one of the prefixes
// (all of them for an empty list), calling visit for each leaf whose path
// starts with a prefix. Subtrees that cannot match are skipped.
class StateWalker {
 public:
  using Visit = std::function<void(const std::string& path, const StateLeaf& leaf)>;
  StateWalker(std::vector<std::string> prefixes, Visit visit)
      : prefixes_(std::move(prefixes)), visit_(std::move(visit)) {}

  void Int(const std::string& name, int& v);
  void Float(const std::string& name, float& v);
  void Str(const std::string& name, std::string& v);
  void Leaf(const std::string& name, StateLeaf leaf);

  // A table with indices first..last.
  template <size_t N>
  void Ints(const std::string& name, int (&t)[N], int first = 1, int last = int(N) - 1) {
    if (!Wanted(base_ + name)) return;
    for (int i = first; i <= last; ++i) Int(name + Index(i), t[i]);
  }
  template <size_t N, size_t M>
  void Ints(const std::string& name, int (&t)[N][M], int first = 1, int last = int(N) - 1,
            int first2 = 1, int last2 = int(M) - 1) {
    if (!Wanted(base_ + name)) return;
    for (int i = first; i <= last; ++i) Ints(name + Index(i), t[i], first2, last2);
  }
  template <size_t N>
  void Strs(const std::string& name, std::string (&t)[N], int first = 1) {
    if (!Wanted(base_ + name)) return;
    for (int i = first; i < int(N); ++i) Str(name + Index(i), t[i]);
  }

  // A record: body() registers its fields under name + ".".
  template <typename Body>
  void Group(const std::string& name, Body body) {
    if (!Wanted(base_ + name)) return;
    std::string saved = base_;
    base_ += name + ".";
    body();
    base_ = saved;
  }

  bool Wanted(const std::string& path) const;
  static std::string Index(int i) { return "[" + std::to_string(i) + "]"; }

 private:
  bool Matches(const std::string& path) const;

  std::vector<std::string> prefixes_;
  Visit visit_;
  std::string base_;
};

// Registers every leaf of the game.
void WalkState(Game& g, StateWalker& w);

// "PATH VALUE" lines for every leaf under the prefixes (all without prefixes).
std::vector<std::string> DumpState(Game& g, const std::vector<std::string>& prefixes);
// Writes one leaf; false when the path is unknown or the value does not parse.
bool SetState(Game& g, const std::string& path, const std::string& value);
// Appends an effect object to ExplosionList, DeathList, CorpseList, AcidList
// or ScoreList with the given FIELD=VALUE pairs; false with a message in
// `error` for an unknown list, field or value.
bool AddEffect(Game& g, const std::string& list, const std::vector<std::pair<std::string, std::string>>& fields,
               std::string& error);

}  // namespace px
