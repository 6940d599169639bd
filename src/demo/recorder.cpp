/*
 * Turns one new game into a demo file. While the stage is Recording, Filter appends one frame per
 * input update. AfterPass moves the stage from Waiting through Recording to Finished and never
 * back, so one object records at most one game. Begin fills the header with the starting state,
 * and Finish passes that header to the encoder and writes the result.
 */
#include "demo/recorder.h"

#include <cstring>

#include "demo/demo_game.h"
#include "demo/digest.h"

namespace px {

namespace {


}  // namespace

std::string ContinuedGameNotRecorded(const std::string& file) {
  return "px719: " + file + ": a continued game is not recorded; recording starts with the next new game";
}

void DemoRecorder::Filter(const Game& g, RawInput& raw) {
  if (stage_ != Stage::Recording) return;
  DemoFrame frame;
  frame.raw = raw;
  g.platform->MousePos(frame.mouseX, frame.mouseY);
  encoder_.Add(frame);
}

void DemoRecorder::AfterPass(Game& g) {
  if (stage_ == Stage::Waiting && g.kept.continued == 1) continuedSeen_ = true;
  if (stage_ == Stage::Waiting && g.shell.pendingState == NewGameSetup) Begin(g);
  else if (stage_ == Stage::Recording && !InGameScreens(g)) Finish(g);
}

// Everything the first frame starts from that the new-game setup does not
// reset: player count, settings, bindings, the seed, the tracker's flags and
// the carried values.
void DemoRecorder::Begin(Game& g) {
  if (stage_ != Stage::Waiting) return;
  DemoHeader& h = header_;
  h.gameVersion = DemoGameVersion();
  // Any count other than 2 is stored as 1 and written back below, so the recorded game runs with
  // the count its header holds.
  h.players = g.shell.playerCount == 2 ? 2 : 1;
  std::memcpy(h.Settings, g.Settings, sizeof h.Settings);
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) h.KeyBindings[p][a] = g.KeyBindings[p][a];
  h.seed = seed_;
  for (int k = 1; k <= kKeyCount; ++k) h.keyArmed[k] = g.input.KeyState[k][kTrackArmed] == 1;
  for (int b = 1; b <= 3; ++b) h.buttonArmed[b] = g.input.MouseState[b][kTrackArmed] == 1;
  h.carried.clear();
  for (const int* v : CarriedValues(g)) h.carried.push_back(*v);
  g.shell.playerCount = h.players;
  g.rng.seed(seed_);
  stage_ = Stage::Recording;
}

void DemoRecorder::Finish(Game& g) {
  if (stage_ != Stage::Recording) return;
  // The stage changes before the write, so a failed write is not tried again; written_ tells how
  // it went.
  stage_ = Stage::Finished;
  digest_ = PlayDigest(g);
  written_ = g.platform->WriteFile(file_, encoder_.Finish(header_));
}

}  // namespace px
