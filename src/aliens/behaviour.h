// Warrior, hugger and queen behaviour, and the alert sounds.
#pragma once

#include "game.h"

namespace px {

constexpr int kAlienSpeed = 3;          // pixels per roaming frame
constexpr int kAttackMeter = 660;       // a roaming meter this full starts an attack
constexpr int kCarryOffFrames = 70;     // attacking frames until the victim is lost
constexpr int kAlertLevelStep = 120;    // meter per alert level
constexpr int kLowAlertSound = 6;       // AlertSounds entry of the low alert

void RoamStep(Game& g, int r);
void AttackStep(Game& g, int r);
// Scale of an attacking alien's picture and box: 0.75 at meter 0, 2.85 at 70.
float AttackScale(int meter);
int AlertLevelOf(const Game& g, int r);
void PlayAlerts(Game& g);
void AllocateAlertChannels(Game& g);

}  // namespace px
