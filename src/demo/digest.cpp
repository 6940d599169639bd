#include "demo/digest.h"

#include <cinttypes>
#include <cstdio>

namespace px {

namespace {

static_assert(std::is_same_v<int, int32_t>, "the game's tables are 32-bit integers");

void HashMenus(Digest& d, const Game& g) {
  const MenuState& m = g.menu;
  for (const std::string& label : m.MenuLabels) d.Str(label);
  d.Str(m.MenuTitle);
  for (int v : {m.itemCount, m.boxHeight, m.firstRowY, m.pulseValue, m.pulseRising, m.lastMouseX, m.lastMouseY,
                m.bindingsPlayer, m.captureRow})
    d.Int(v);
}

void HashWorld(Digest& d, const Game& g) {
  for (int32_t v : g.map.MapGrid) d.Int(v);
  for (int32_t v : g.map.MinimapGrid) d.Int(v);
  d.Ints(g.world.RoomTable);
}

static_assert(sizeof(PanelState) == 11 * 4, "HashPanel names every field");
void HashPanel(Digest& d, const PanelState& p) {
  for (int v : {p.panelOpen, p.panelClosing, p.panelSlide}) d.Int(v);
  d.Float(p.panelSpeed);
  for (int v : {p.panelLeftX, p.panelRightX, p.panelPulse, p.panelPulseUp, p.waveFlash, p.tallying, p.allDead})
    d.Int(v);
}

static_assert(sizeof(t_death) == 6 * 4, "HashEffects names every field of t_death");
void HashEffects(Digest& d, const EffectState& e) {
  d.List(e.ExplosionList);
  d.Int(static_cast<int32_t>(e.DeathList.size()));
  for (const t_death& o : e.DeathList) {
    d.Int(o.room);
    d.Int(o.x);
    d.Float(o.drop);
    d.Float(o.scale);
    d.Int(o.age);
    d.Int(o.kind);
  }
  d.List(e.CorpseList);
  d.List(e.AcidList);
  d.List(e.ScoreList);
}

void HashRender(Digest& d, const RenderState& r, bool withReport) {
  for (int v : {r.walkPhase, r.walkClock, r.attackFrame, r.attackClock}) d.Int(v);
  d.Ints(r.StaticNoise);
  d.Int(r.blinkLevel);
  d.Int(r.blinkFalling);
  d.Ints(r.BioTrace);
  d.Ints(r.BioTraces);
  d.Int(r.traceDivider);
  if (!withReport) return;
  for (const std::string& name : r.SurvivorNames) d.Str(name);
}

// The generator's full state, as the next state-size outputs of a copy:
// they determine the state and are the same with every standard library,
// where the engines' text forms are not (libstdc++ writes its block and
// index, libc++ the state words from the oldest).
void HashGenerator(Digest& d, const std::mt19937& rng) {
  std::mt19937 copy = rng;
  for (size_t i = 0; i < std::mt19937::state_size; ++i) d.Int(static_cast<int32_t>(copy()));
}

// The alien tables with two zeros after alertLevel, where the alert sound
// channels were once kept: recorded digests hash them.
void HashAliens(Digest& d, const AlienState& a, const AlertChannels& channels) {
  d.Ints(a.SpawnTable);
  d.Ints(a.RoomCandidates);
  for (int v : {a.candidateCount, a.survivorPending, a.survivorWait, a.meterToggle, a.meterStep, a.alertLevel}) d.Int(v);
  d.Int(channels.highAlertChannel);
  d.Int(channels.lowAlertChannel);
  d.Ints(a.SlimeGrows);
  d.Ints(a.WaveThreshold);
  for (int v : {a.waveQueenTrigger, a.waveQueenDelay, a.waveQueenDue, a.blackoutDelay, a.blackoutCount,
                a.powerRoomSlime})
    d.Int(v);
}

}  // namespace

uint64_t StateDigest(const Game& g) {
  Digest d;
  d.Ints(g.shell);
  d.Ints(g.run);
  d.Ints(g.launcher);
  d.Ints(g.input);
  HashMenus(d, g);
  d.Ints(g.Settings);
  d.Ints(g.KeyBindings);
  HashWorld(d, g);
  d.Ints(g.crew);
  HashPanel(d, g.panel);
  HashAliens(d, g.aliens, g.alerts);
  HashEffects(d, g.effects);
  HashRender(d, g.render, true);
  d.Ints(g.h);
  d.Int(g.musicStream);
  HashGenerator(d, g.rng);
  return d.value();
}

uint64_t PlayDigest(const Game& g) {
  Digest d;
  for (int v : {g.shell.screenState, g.shell.pendingState, g.shell.gameInProgress, g.shell.playerCount}) d.Int(v);
  d.Ints(g.input);
  d.Ints(g.Settings);
  d.Ints(g.KeyBindings);
  HashWorld(d, g);
  d.Ints(g.crew);
  HashPanel(d, g.panel);
  HashAliens(d, g.aliens, AlertChannels{});
  HashEffects(d, g.effects);
  HashRender(d, g.render, false);
  HashGenerator(d, g.rng);
  return d.value();
}

std::string DigestHex(uint64_t digest) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, digest);
  return text;
}

}  // namespace px
