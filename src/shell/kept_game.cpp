#include "shell/kept_game.h"

#include <memory>

#include "state/state_codec.h"

namespace px {

namespace {

bool ContinuableScreen(int s) { return s == Play || s == MissionMessage || s == MissionFailed; }

// A state that decodes is checked once more: it must hold a game to continue.
bool HoldsGame(Game& g, const std::vector<uint8_t>& bytes, std::string& why) {
  auto scratch = std::make_unique<Game>(g.platform);
  if (!DecodeState(bytes, *scratch, &why)) return false;
  if (scratch->shell.gameInProgress == 1) return true;
  why = "no game in progress";
  return false;
}

}  // namespace

bool GameOver(const Game& g) {
  const int s = g.shell.screenState;
  return s == MissionFailed || (s == MissionMessage && g.crew.MissionFlags[2] >= 1);
}

bool KeptGame::Load(Game& g) {
  if (!active() || !g.platform->IsRegularFile(kKeptGameFile)) return false;
  std::vector<uint8_t> bytes;
  if (!g.platform->ReadFile(kKeptGameFile, bytes)) {
    Note(std::string(kKeptGameFile) + ": cannot be read; the game starts without it");
    return false;
  }
  std::string why;
  if (!HoldsGame(g, bytes, why)) {
    Refuse(g, bytes, why);
    return false;
  }
  // The running program's own: the screen it shows and the keys held now.
  const ShellState shell = g.shell;
  const InputState input = g.input;
  const PadTracking pads = g.pads;
  DecodeState(bytes, g, &why);
  const int left = g.shell.screenState;
  g.kept.resumeState = ContinuableScreen(left) ? left : Play;
  g.shell.screenState = shell.screenState;
  g.shell.pendingState = shell.pendingState;
  g.shell.menuSelection = shell.menuSelection;
  g.input = input;
  g.pads = pads;
  onDisk_ = true;
  return true;
}

void KeptGame::AfterPass(Game& g) {
  if (!active()) return;
  if (g.shell.pendingState == NewGameSetup) g.kept.resumeState = 0;
  if (!onDisk_) return;
  // A new game begins with the next pass, or the game in progress is over.
  if (g.shell.pendingState == NewGameSetup || g.shell.gameInProgress == 0 || GameOver(g)) Remove(g);
}

void KeptGame::AtEnd(Game& g) {
  if (!active()) return;
  if (GameOver(g)) return Remove(g);
  // A loaded game that was never continued is still the one in the file.
  if (g.kept.resumeState != 0) return;
  if (g.shell.gameInProgress != 1 || g.kept.notKept != 0 || g.shell.pendingState == NewGameSetup) return;
  if (g.platform->WriteFile(kKeptGameFile, EncodeState(g)))
    onDisk_ = true;
  else
    Note(std::string("cannot write ") + kKeptGameFile);
}

void KeptGame::Refuse(Game& g, const std::vector<uint8_t>& bytes, const std::string& why) {
  Platform& p = *g.platform;
  const bool setAside = p.WriteFile(kRefusedGameFile, bytes) && p.RemoveFile(kKeptGameFile);
  Note(std::string(kKeptGameFile) + ": not continued (" + why + "); " +
       (setAside ? std::string("set aside as ") + kRefusedGameFile : "left in place"));
}

void KeptGame::Remove(Game& g) {
  onDisk_ = false;
  g.platform->RemoveFile(kKeptGameFile);
}

}  // namespace px
