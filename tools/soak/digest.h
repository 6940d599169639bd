// A 64-bit FNV-1a digest of a whole Game state: every field of every table,
// the effect lists, the strings and the random generator's state. Values
// are fed field by field (integers as 4 little-endian bytes, floats by
// their bits), never as raw structs, so padding never counts.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "game.h"

namespace px::soak {

class Digest {
 public:
  void Byte(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
  void Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Float(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Int(static_cast<int32_t>(bits));
  }
  void Str(const std::string& s) {
    Int(static_cast<int32_t>(s.size()));
    for (char c : s) Byte(static_cast<uint8_t>(c));
  }
  // A record or table made of 32-bit integers only: has_unique_object_representations
  // rules out padding (and floats), the size check anything but int32.
  template <typename T>
  void Ints(const T& t) {
    static_assert(std::has_unique_object_representations_v<T> && sizeof(T) % sizeof(int32_t) == 0,
                  "only records of 32-bit integers are hashed as a block");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&t);
    for (size_t at = 0; at < sizeof(T); at += sizeof(int32_t)) {
      int32_t v = 0;
      std::memcpy(&v, bytes + at, sizeof v);
      Int(v);
    }
  }
  template <typename T>
  void List(const std::vector<T>& list) {
    Int(static_cast<int32_t>(list.size()));
    for (const T& item : list) Ints(item);
  }

  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

namespace detail {

static_assert(std::is_same_v<int, int32_t>, "the game's tables are 32-bit integers");

inline void HashMenus(Digest& d, const Game& g) {
  const MenuState& m = g.menu;
  for (const std::string& label : m.MenuLabels) d.Str(label);
  d.Str(m.MenuTitle);
  for (int v : {m.itemCount, m.boxHeight, m.firstRowY, m.pulseValue, m.pulseRising, m.lastMouseX, m.lastMouseY,
                m.bindingsPlayer, m.captureRow})
    d.Int(v);
  d.Ints(g.Settings);
  d.Ints(g.KeyBindings);
}

inline void HashWorld(Digest& d, const Game& g) {
  for (int32_t v : g.world.MapGrid) d.Int(v);
  for (int32_t v : g.world.MinimapGrid) d.Int(v);
  d.Ints(g.world.RoomTable);
}

static_assert(sizeof(PanelState) == 11 * 4, "HashPanel names every field");
inline void HashPanel(Digest& d, const PanelState& p) {
  for (int v : {p.panelOpen, p.panelClosing, p.panelSlide}) d.Int(v);
  d.Float(p.panelSpeed);
  for (int v : {p.panelLeftX, p.panelRightX, p.panelPulse, p.panelPulseUp, p.waveFlash, p.tallying, p.allDead})
    d.Int(v);
}

static_assert(sizeof(t_death) == 6 * 4, "HashEffects names every field of t_death");
inline void HashEffects(Digest& d, const EffectState& e) {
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

inline void HashRender(Digest& d, const RenderState& r) {
  for (int v : {r.walkPhase, r.walkClock, r.attackFrame, r.attackClock}) d.Int(v);
  d.Ints(r.StaticNoise);
  d.Int(r.blinkLevel);
  d.Int(r.blinkFalling);
  d.Ints(r.BioTrace);
  d.Ints(r.BioTraces);
  d.Int(r.traceDivider);
  for (const std::string& name : r.SurvivorNames) d.Str(name);
}

// The generator's full state in the standard's text form.
inline void HashGenerator(Digest& d, const std::mt19937& rng) {
  std::ostringstream text;
  text << rng;
  d.Str(text.str());
}

}  // namespace detail

// The embedded-file registry and the platform are not game state and stay out.
inline uint64_t StateDigest(const Game& g) {
  Digest d;
  d.Ints(g.shell);
  d.Ints(g.launcher);
  d.Ints(g.input);
  detail::HashMenus(d, g);
  detail::HashWorld(d, g);
  d.Ints(g.crew);
  detail::HashPanel(d, g.panel);
  d.Ints(g.aliens);
  detail::HashEffects(d, g.effects);
  detail::HashRender(d, g.render);
  d.Ints(g.h);
  d.Int(g.musicStream);
  detail::HashGenerator(d, g.rng);
  return d.value();
}

}  // namespace px::soak
