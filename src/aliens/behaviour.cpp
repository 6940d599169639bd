// Roaming and attacking aliens, and the high and low alert channels.
#include "aliens/behaviour.h"

#include "aliens/occupants.h"
#include "audio/audio.h"
#include "settings/settings.h"

namespace px {

namespace {

int CrewCountIn(const Game& g, int r) {
  int n = 0;
  for (int c = 1; c <= kCrewCount; ++c)
    if (CrewInRoom(g, c, r)) ++n;
  return n;
}

int LowestCrewIn(const Game& g, int r) {
  for (int c = 1; c <= kCrewCount; ++c)
    if (CrewInRoom(g, c, r)) return c;
  return 0;
}

int HighestCrewIn(const Game& g, int r) {
  for (int c = kCrewCount; c >= 1; --c)
    if (CrewInRoom(g, c, r)) return c;
  return 0;
}

// The shared toggle makes two crew members fill a meter by 1 and 2 in turn.
void UpdateMeterStep(Game& g, int crewCount) {
  AlienState& a = g.aliens;
  a.meterToggle = 1 - a.meterToggle;
  if (crewCount == 1) a.meterStep = 1;
  else if (crewCount == 2) a.meterStep = a.meterToggle + 1;
  else if (crewCount >= 3) a.meterStep = 2;
}

int WrapPosition(int x) {
  if (x < 0) return x + kRingLength;
  if (x > kRingLength) return x - kRingLength;
  return x;
}

void CarryOff(Game& g, int c) {
  CrewMember& victim = g.crew.CrewTable[c];
  victim.dead = 1;
  victim.death_room = victim.room;
  victim.room = kDeadRoom;
}

void StopIfUnflagged(Game& g, int flag, int channel) {
  if (flag == 0 && g.platform->ChannelPlaying(channel)) g.platform->StopChannel(channel);
}

// Starts the sound on the channel when its flag is set and it has fallen
// silent; a playing alert is never cut short.
void StartIfFlagged(Game& g, int flag, int& channel, int sound) {
  if (flag != 1 || g.platform->ChannelPlaying(channel) || !SettingOn(g, SetSound)) return;
  channel = PlayEffect(g, sound);
}

}  // namespace

void RoamStep(Game& g, int r) {
  Occupant& o = g.world.RoomTable[r].occupant;
  o.x += o.facing == 1 ? kAlienSpeed : -kAlienSpeed;
  UpdateMeterStep(g, CrewCountIn(g, r));
  int c = LowestCrewIn(g, r);
  if (c > 0) {
    o.meter += g.aliens.meterStep;
    if (o.meter >= kAttackMeter) {
      o.meter = 0;
      o.mode = Attacking;
      o.victim = c;
    }
  } else {
    o.meter = 0;
  }
  o.x = WrapPosition(o.x);
  KillCheck(g, r, Remains::Corpse);
}

void AttackStep(Game& g, int r) {
  Occupant& o = g.world.RoomTable[r].occupant;
  if (o.meter == 0 && PlayerCrewInRoom(g, r)) PlayEffect(g, g.h.AttackSounds[o.kind]);
  if (!CrewInRoom(g, o.victim, r)) {
    o.victim = HighestCrewIn(g, r);
    if (o.victim == 0) {
      o.mode = Roaming;
      o.meter = 0;
    }
  }
  if (o.mode == Attacking) {
    o.meter += 1;
    if (o.meter >= kCarryOffFrames) {
      CarryOff(g, o.victim);
      o.mode = Roaming;
      o.meter = 0;
      o.victim = 0;
    }
  }
  KillCheck(g, r, Remains::DeathAnimation);
}

float AttackScale(int meter) { return meter * 0.03f + 0.75f; }

int AlertLevelOf(const Game& g, int r) {
  const Occupant& o = g.world.RoomTable[r].occupant;
  if (o.mode == Attacking) return 5;
  if (o.meter >= 4 * kAlertLevelStep) return 5;
  if (o.meter >= 3 * kAlertLevelStep) return 4;
  if (o.meter >= 2 * kAlertLevelStep) return 3;
  if (o.meter >= kAlertLevelStep) return 2;
  return 1;
}

void PlayAlerts(Game& g) {
  AlertChannels& a = g.alerts;
  const int* flags = g.crew.AlertFlags;
  StopIfUnflagged(g, flags[1], a.highAlertChannel);
  StopIfUnflagged(g, flags[2], a.lowAlertChannel);
  StartIfFlagged(g, flags[2], a.lowAlertChannel, g.h.AlertSounds[kLowAlertSound]);
  // alertLevel is 1..5 whenever the high flag is set; anything else plays nothing.
  const int alertLevel = g.aliens.alertLevel;
  int level = alertLevel >= 1 && alertLevel <= 5 ? alertLevel : 0;
  StartIfFlagged(g, flags[1], a.highAlertChannel, g.h.AlertSounds[level]);
}

// The platform hands out channels when a sound starts; until the first
// alert plays, both alert channels are "no channel".
void AllocateAlertChannels(Game& g) {
  g.alerts.highAlertChannel = 0;
  g.alerts.lowAlertChannel = 0;
}

}  // namespace px
