/*
 * Copies the part of the game that changes during play into a snapshot and back, so that a frame
 * can be run again from the same start. The two functions mirror each other: a field added to one
 * must be added to the other, or a replayed frame starts from mixed state.
 */
#include "net/snapshot.h"

#include <algorithm>

namespace px::net {

void Save(const Game& g, Snapshot& s) {
  s.screenState = g.shell.screenState;
  s.pendingState = g.shell.pendingState;
  s.menuSelection = g.shell.menuSelection;
  s.gameInProgress = g.shell.gameInProgress;
  s.playerCount = g.shell.playerCount;
  s.input = g.input;
  s.menu = g.menu;
  std::copy(std::begin(g.world.RoomTable), std::end(g.world.RoomTable), std::begin(s.RoomTable));
  s.crew = g.crew;
  s.panel = g.panel;
  s.aliens = g.aliens;
  s.effects = g.effects;
  s.render = g.render;
  // The generator's whole state is copied, so frames run again draw the same random numbers.
  s.rng = g.rng;
  s.musicStream = g.musicStream;
}

void Restore(const Snapshot& s, Game& g) {
  g.shell.screenState = s.screenState;
  g.shell.pendingState = s.pendingState;
  g.shell.menuSelection = s.menuSelection;
  g.shell.gameInProgress = s.gameInProgress;
  g.shell.playerCount = s.playerCount;
  g.input = s.input;
  g.menu = s.menu;
  std::copy(std::begin(s.RoomTable), std::end(s.RoomTable), std::begin(g.world.RoomTable));
  g.crew = s.crew;
  g.panel = s.panel;
  g.aliens = s.aliens;
  g.effects = s.effects;
  g.render = s.render;
  g.rng = s.rng;
  g.musicStream = s.musicStream;
}

}  // namespace px::net
