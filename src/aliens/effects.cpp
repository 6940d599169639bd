// Effect objects: appended when created, aged once per frame of play and
// removed when their time is up. Each list keeps creation order.
#include "aliens/effects.h"

#include "world/doors.h"

namespace px {

namespace {

constexpr float kWarriorSink = 5.0f;   // death animation drop per frame
constexpr float kQueenSink = 7.0f;

// Ages every object of a list; those whose time is up leave the list and
// the walk goes on with the next one.
template <typename T, typename Step>
void Walk(std::vector<T>& list, Step step) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (step(list[i])) list[kept++] = list[i];
  list.resize(kept);
}

bool BleedsAcid(int kind) { return kind == Warrior || kind == Queen; }

// A fresh corpse bleeds into every door (sealed exits included) whose span
// lies within reach; positions are compared without wrapping the ring.
void BleedIntoDoors(Game& g, const t_cor& corpse) {
  if (corpse.room < 1 || corpse.room >= kRoomIds) return;
  const RoomInfo& info = g.world.RoomTable[corpse.room].info;
  for (int d = 1; d <= 4; ++d) {
    if (info.link[d] <= 0) continue;
    int D = info.door_at[d] * kSegmentWidth;
    if (corpse.x + kAcidReach > D && corpse.x - kAcidReach < D + kDoorWidth) {
      t_acid acid;
      acid.room = corpse.room;
      acid.x = corpse.x;
      acid.wall = d;
      g.effects.AcidList.push_back(acid);
    }
  }
}

bool AgeCorpse(Game& g, t_cor& c) {
  c.age += 1;
  if (c.age == 1 && BleedsAcid(c.kind)) BleedIntoDoors(g, c);
  return c.age < kCorpseLife;
}

bool AgeAcid(t_acid& a) {
  if (a.pulse_down == 0) {
    a.pulse += 1;
    if (a.pulse >= kAcidPulseTop) a.pulse_down = 1;
  } else {
    a.pulse -= 1;
    if (a.pulse <= 0) a.pulse_down = 0;
  }
  a.age += 1;
  return a.age < kAcidLife;
}

bool AgeDeath(t_death& d) {
  d.age += 1;
  if (d.kind == Warrior) d.drop += kWarriorSink;
  if (d.kind == Queen) d.drop += kQueenSink;
  return d.age < kDeathLife;
}

bool AgeBlast(t_exp& e) {
  e.life -= 1;
  return e.life > 0;
}

bool AgeScore(t_score& s) {
  s.age += 1;
  return s.age < kScoreLife;
}

}  // namespace

void ClearEffects(Game& g) {
  EffectState& e = g.effects;
  e.ExplosionList.clear();
  e.DeathList.clear();
  e.CorpseList.clear();
  e.AcidList.clear();
  e.ScoreList.clear();
}

void UpdateEffects(Game& g) {
  EffectState& e = g.effects;
  Walk(e.CorpseList, [&](t_cor& c) { return AgeCorpse(g, c); });
  Walk(e.AcidList, AgeAcid);
  Walk(e.DeathList, AgeDeath);
  Walk(e.ExplosionList, AgeBlast);
  Walk(e.ScoreList, AgeScore);
}

bool AcidAtDoor(const Game& g, int room, int wall) {
  for (const t_acid& a : g.effects.AcidList)
    if (a.room == room && a.wall == wall) return true;
  return false;
}

void AddCorpse(Game& g, int room, int x, int kind, int facing) {
  t_cor c;
  c.room = room;
  c.x = x;
  c.kind = kind;
  c.facing = facing;
  g.effects.CorpseList.push_back(c);
}

void AddDeath(Game& g, int room, int x, float scale, int kind) {
  t_death d;
  d.room = room;
  d.x = x;
  d.scale = scale;
  d.kind = kind;
  g.effects.DeathList.push_back(d);
}

}  // namespace px
