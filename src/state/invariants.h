// The values every table of a game in play can reach. The soak checks them
// after every frame; a decoded state is checked before it is loaded. A broken
// invariant is reported as "PATH = VALUE: rule", PATH in the headless
// driver's state-path names. The range of each field on its own is the
// table's (sim_fields.h); the rules here relate fields to each other, to
// their index or to a condition.
#pragma once

#include <string>

#include "game.h"

namespace px {

// A state path: Table[index].field, Table[index] (no field), Table.field
// (index 0) or a field that is itself an index ("[4]" gives Table[1][4]).
struct InvariantPath {
  const char* table;
  int index = 0;
  const char* field = nullptr;

  std::string Text() const;
};

class InvariantChecker {
 public:
  explicit InvariantChecker(const Game& g) : g_(g) {}

  // Every invariant. `withTables` adds the ranges of the rooms' records (the
  // table's Scan::Sampled), the room flags, the slime walls (64 segments a
  // room), the doors and the tables fixed at start-up: under the sanitizers
  // at -O0 those scans cost more than the frame itself, so the soak test
  // samples them.
  void CheckFrame(bool withTables);

  bool ok() const { return errors_.empty(); }
  // One line per broken invariant.
  const std::string& errors() const { return errors_; }

 private:
  // The checks are inline and cheap; messages are built out of line, only
  // for a broken invariant, so a clean frame allocates nothing.
  void Expect(bool holds, const InvariantPath& at, int value, const char* rule) {
    if (!holds) Fail(at, value, rule);
  }
  void Range(int value, int lo, int hi, const InvariantPath& at) {
    if (value < lo || value > hi) FailRange(at, value, lo, hi);
  }
  [[gnu::noinline, gnu::cold]] void Fail(const InvariantPath& at, int value, const char* rule);
  [[gnu::noinline, gnu::cold]] void FailRange(const InvariantPath& at, int value, int lo, int hi);

  static bool IsRoom(int r);
  const Room& RoomAt(int r) const { return g_.world.RoomTable[r]; }

  // ------------------------------------------------------------ the table's ranges
  void CheckRanges(bool withTables);
  // ------------------------------------------------------------ rooms
  void CheckRooms(bool withTables);
  // Which kinds a room can hold, and that an occupied room is not waiting.
  void CheckOccupantPlace(const Room& room, int r);
  void CheckOccupant(const Occupant& o, int r);
  void CheckAlien(const Occupant& o, int r);
  void CheckEgg(const Occupant& o, int r);
  void CheckSurvivor(const Occupant& o, int r);
  void CheckSlime(const Room& room, int r);
  // ------------------------------------------------------------ crew
  void CheckCrew();
  void CheckCrewMember(int m);
  void CheckControl();
  void CheckMissionFlags();
  // ------------------------------------------------------------ status panel
  void CheckPanel();
  // ------------------------------------------------------------ aliens
  void CheckAlienState();
  // ------------------------------------------------------------ effect objects
  void CheckEffects();
  void CheckDeath(const t_death& o, int i);
  void CheckCorpse(const t_cor& o, int i);
  void CheckAcid(const t_acid& o, int i);
  // ------------------------------------------------------------ tables fixed at start-up
  void CheckStartupTables();
  void CheckDoors(int r);

  const Game& g_;
  std::string errors_;
};

}  // namespace px
