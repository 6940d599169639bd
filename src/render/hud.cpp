// The heads-up display: status panel, frame overlay, crew panels and tabs.
#include "render/hud.h"

#include <algorithm>
#include <string>

#include "crew/crew.h"
#include "panel/status_panel.h"
#include "render/instruments.h"
#include "render/text.h"
#include "settings/settings.h"

namespace px {

namespace {

constexpr float kLowStamina = 0.2f;   // at or below this fraction the bar blinks
constexpr int kBlinkStep = 10;
constexpr int kAlienFace = 7;

// Indexed by the number of players; entry 0 is only a filler.
const float HudScale[3] = {0, 1.0f, 0.6f};

// [row b + 0 tab, 1 name, 2 room number, 3 stamina bar][1 x, 2 y]
const int HudAnchors[8][3] = {
    {0, 35, 385}, {0, 134, 397}, {0, 134, 431}, {0, 58, 479},
    {0, 54, 531}, {0, 114, 538}, {0, 114, 561}, {0, 70, 590},
};
// Added to b, which is 0 for one player and 4 for two: the room number with two players is row 4 +
// 2 = 6, at 114, 561.
constexpr int kTabRow = 0, kNameRow = 1, kRoomRow = 2, kStaminaRow = 3;

// Face tint by room kind 0..5.
const int FaceTint[6][3] = {
    {175, 175, 175}, {175, 0, 0}, {0, 0, 175}, {0, 175, 0}, {0, 175, 175}, {100, 65, 25},
};

bool TwoPlayers(const Game& g) { return g.shell.playerCount == 2; }

float HudScaleOf(const Game& g) { return HudScale[TwoPlayers(g) ? 2 : 1]; }

// Green when full, yellow at one half, red when empty.
void SetBarColour(Game& g, float f) {
  // 510 is twice 255, so one colour is at its limit in each half of the range. At 0.75 this gives
  // red 127 and green 255, at 0.25 red 255 and green 127. Only the upper end is limited, so f has
  // to lie between 0 and 1.
  const int red = static_cast<int>(std::min(255.0f, (1.0f - f) * 510.0f));
  const int green = static_cast<int>(std::min(255.0f, f * 510.0f));
  g.gfx.SetColor(red, green, 0);
}

struct Point {
  float x, y;
};

// Where an element of crew member i's tab goes.
Point TabPosition(const Game& g, int i, int row) {
  const bool two = TwoPlayers(g);
  const int b = two ? 4 : 0;
  const int step = two ? 74 : 119;
  const int column = i <= 3 ? 0 : (two ? 792 : 755);
  const int k = i <= 3 ? i - 1 : i - 4;
  return {static_cast<float>(HudAnchors[b + row][1] + column),
          static_cast<float>(HudAnchors[b + row][2] + step * k)};
}

void SetFaceTint(Game& g, const CrewMember& cm) {
  // A dead member keeps the tint of the room of death. A room number outside the table, or a kind
  // outside the tint table, falls back to kind 0, so neither array is read out of range.
  const int r = cm.dead ? cm.death_room : cm.room;
  const int kind = (r >= 0 && r < kRoomIds) ? g.world.RoomTable[r].info.room_kind : 0;
  const int* tint = FaceTint[(kind >= 0 && kind <= 5) ? kind : 0];
  g.gfx.SetColor(tint[0], tint[1], tint[2]);
}

// Crew faces are indexed by crew number from 1; every dead member shares the image at kAlienFace.
int FaceOf(const Game& g, int c) {
  return g.crew.CrewTable[c].dead ? g.h.FaceImages[kAlienFace] : g.h.FaceImages[c];
}

float AmmoFraction(const CrewMember& cm) {
  return static_cast<float>(cm.ammo) / static_cast<float>(MaxAmmo);
}

// The four counters of the status panel: title, tab and number.
struct CounterRow {
  const char* title;
  bool rightHalf;
  int titleY, tabY, numberY;
};
const CounterRow kOnePlayerCounters[4] = {
    {"WARRIORS", false, 89, 132, 144},
    {"EGGS & HUG.", false, 213, 256, 268},
    {"QUEENS", true, 89, 132, 144},
    {"ATTACK WAVE", true, 213, 256, 268},
};
const CounterRow kTwoPlayerCounters[4] = {
    {"WARRIORS", false, 89, 132, 144},
    {"EGGS & HUG.", false, 203, 246, 258},
    {"QUEENS", true, 89, 132, 144},
    {"ATTACK WAVE", true, 203, 246, 258},
};

// One player's counters, shifted down by o. The wave is common to both players.
void DrawCounters(Game& g, const CounterRow (&rows)[4], int o, int player) {
  const int* shown = g.crew.ShownStats[player];
  // In the order of the rows in both tables. The attack wave must stay last, as the test for i ==
  // 3 below picks it out by position.
  const int values[4] = {shown[1], shown[2], shown[3], g.crew.ShownStats[1][4]};
  for (int i = 0; i < 4; ++i) {
    const CounterRow& row = rows[i];
    // Measured from the moving halves, so the counters slide with them.
    const float x = static_cast<float>(row.rightHalf ? g.panel.panelRightX - 180 : g.panel.panelLeftX + 180);
    g.gfx.SetColor(255, 255, 255);
    DrawLargeText(g, x, static_cast<float>(o + row.titleY), row.title, 1);
    g.gfx.DrawImage(g.h.pausetab, x, static_cast<float>(o + row.tabY));
    g.gfx.SetColor(150, 150, 255);
    // The wave number pulses only while the panel is fully in; a panelPulse of 40 draws it at
    // alpha 0.4.
    if (i == 3 && g.panel.waveFlash == 1 && g.panel.panelSlide == kPanelOpenSlide) {
      g.gfx.SetBlend(Blend::Alpha);
      g.gfx.SetAlpha(static_cast<float>(g.panel.panelPulse) / 100.0f);
      g.gfx.SetColor(255, 255, 0);
    }
    DrawNumber(g, x, static_cast<float>(o + row.numberY), std::to_string(values[i]), 1, 3);
  }
  // Undoes the flash for whatever is drawn next. Once after the loop is enough, because only the
  // last row changes the blend and alpha.
  g.gfx.SetColor(255, 255, 255);
  g.gfx.SetBlend(Blend::Mask);
  g.gfx.SetAlpha(1);
}

void DrawCrewPanelOne(Game& g) {
  const int c = g.crew.ActiveCrew[1];
  const CrewMember& cm = g.crew.CrewTable[c];
  g.gfx.SetColor(255, 255, 255);
  g.gfx.SetScale(1, 1);
  g.gfx.DrawImage(g.h.nametab, 324, 401);
  g.gfx.SetColor(0, 255, 0);
  DrawLargeText(g, 511, 412, RosterNames[c], 1);

  g.gfx.DrawImage(g.h.viiva, 326, 458);
  g.gfx.DrawImage(g.h.viiva, 405, 458);
  // A negative x scale mirrors the image, so one picture serves both sides of the face.
  g.gfx.SetScale(-1, 1);
  g.gfx.DrawImage(g.h.viiva, 617, 458);
  g.gfx.DrawImage(g.h.viiva, 697, 458);
  g.gfx.SetScale(1, 1);

  SetFaceTint(g, cm);
  g.gfx.DrawImage(FaceOf(g, c), 511, 559);

  const float f = AmmoFraction(cm);
  g.gfx.SetColor(255, 255, 255);
  g.gfx.DrawImage(g.h.barAmx, 655, 652);
  // The full-size barAmx is drawn first and barAm over it at the same point, with its height
  // scaled by the ammo left: half the ammo gives half the height.
  g.gfx.SetScale(1, f);
  SetBarColour(g, f);
  g.gfx.DrawImage(g.h.barAm, 655, 652);
  g.gfx.SetScale(1, 1);
  g.gfx.SetColor(255, 255, 0);

  if (SettingOn(g, SetBioTrace)) DrawBioTrace(g, 1);

  g.gfx.SetColor(255, 255, 255);
  g.gfx.DrawImage(g.h.scoretab, 324, 661);
  g.gfx.SetColor(0, 255, 0);
  DrawNumber(g, 512, 678, std::to_string(g.crew.PlayerStats[1][5]), 1, 8);
}

void DrawCrewPanelTwo(Game& g, int p) {
  // Shifts the whole panel sideways for its player: the name tab at 324 lands at 254 for player 1
  // and at 546 for player 2.
  const int a = p == 1 ? -70 : 222;
  const float ax = static_cast<float>(a);
  const int c = g.crew.ActiveCrew[p];
  const CrewMember& cm = g.crew.CrewTable[c];
  g.gfx.SetColor(255, 255, 255);
  g.gfx.SetScale(0.6f, 0.6f);
  g.gfx.DrawImage(g.h.nametab, ax + 324, 543);
  g.gfx.SetColor(0, 255, 0);
  DrawLargeTextScaled(g, ax + 434, 548, RosterNames[c], 1);

  // Set again after the text, so the images don't depend on the scale the text call leaves behind.
  g.gfx.SetScale(0.6f, 0.6f);
  g.gfx.DrawImage(g.h.viiva, ax + 325, 575);
  g.gfx.DrawImage(g.h.viiva, ax + 372, 575);
  g.gfx.SetScale(-0.6f, 0.6f);
  g.gfx.DrawImage(g.h.viiva, ax + 500, 575);
  g.gfx.DrawImage(g.h.viiva, ax + 548, 575);
  g.gfx.SetScale(0.6f, 0.6f);

  SetFaceTint(g, cm);
  g.gfx.DrawImage(FaceOf(g, c), ax + 436, 637);

  const float f = AmmoFraction(cm);
  g.gfx.SetColor(255, 255, 255);
  g.gfx.DrawImage(g.h.barAmx, ax + 523, 693);
  // The ammo fraction multiplies the panel's own scale, so half the ammo gives a height of 0.3 and
  // an unchanged width of 0.6.
  g.gfx.SetScale(0.6f, 0.6f * f);
  SetBarColour(g, f);
  g.gfx.DrawImage(g.h.barAm, ax + 523, 693);
  g.gfx.SetScale(0.6f, 0.6f);
  g.gfx.SetColor(255, 255, 0);

  if (SettingOn(g, SetBioTrace)) DrawBioTrace(g, p);

  g.gfx.SetScale(0.6f, 0.6f);
  g.gfx.SetColor(255, 255, 255);
  g.gfx.DrawImage(g.h.scoretab, ax + 324, 696);
  g.gfx.SetColor(0, 255, 0);
  DrawNumberScaled(g, ax + 433, 705, std::to_string(g.crew.PlayerStats[p][5]), 1, 8);
  // Back to full size, as DrawCrewPanelOne also ends, so later drawing isn't shrunk.
  g.gfx.SetScale(1, 1);
}

bool ValidCrew(int c) { return c >= 1 && c <= kCrewCount; }

}  // namespace

void DrawHud(Game& g) {
  const bool two = TwoPlayers(g);
  const bool compass = SettingOn(g, SetCompass);
  // With two players the compasses go under the status panel and the frame, which may cover them.
  // With one player the compass is drawn after both, and so lies on top.
  if (two && compass) {
    DrawCompass(g, 1);
    DrawCompass(g, 2);
  }
  if (g.panel.panelOpen == 1) DrawStatusPanel(g);
  DrawFrameOverlay(g);
  if (!two && compass) DrawCompass(g, 1);
  if (two) g.gfx.DrawImage(g.h.splitter, 122, 258);
  DrawCrewPanel(g, 1);
  if (two) DrawCrewPanel(g, 2);
  DrawCrewTabs(g);
  g.gfx.SetColor(255, 255, 255);
}

void DrawStatusPanel(Game& g) {
  const float lx = static_cast<float>(g.panel.panelLeftX);
  const float rx = static_cast<float>(g.panel.panelRightX);
  if (!TwoPlayers(g)) {
    g.gfx.DrawImage(g.h.SliderImages[1], lx, 67);
    g.gfx.DrawImage(g.h.SliderImages[2], rx, 67);
    DrawCounters(g, kOnePlayerCounters, 0, 1);
    return;
  }
  // Two players: both halves in each view, squeezed to 94 % height.
  g.gfx.SetScale(1, 0.94f);
  g.gfx.DrawImage(g.h.SliderImages[1], lx, 0);
  g.gfx.DrawImage(g.h.SliderImages[2], rx, 0);
  g.gfx.DrawImage(g.h.SliderImages[1], lx, 258);
  g.gfx.DrawImage(g.h.SliderImages[2], rx, 258);
  g.gfx.SetScale(1, 1);
  // The shifts put the counters into each view: the upper titles at 89 - 68 = 21 for player 1 and
  // at 89 + 191 = 280 for player 2. The scale is set anew for each player, whatever the first
  // DrawCounters leaves.
  for (int p = 1; p <= 2; ++p) {
    g.gfx.SetScale(1, 0.94f);
    DrawCounters(g, kTwoPlayerCounters, p == 1 ? -68 : 191, p);
  }
  g.gfx.SetScale(1, 1);
}

void DrawFrameOverlay(Game& g) {
  if (!TwoPlayers(g)) {
    g.gfx.DrawImage(g.h.board, 0, 0);
    return;
  }
  g.gfx.DrawImage(g.h.Board2Images[1], 0, 514);
  g.gfx.DrawImage(g.h.Board2Images[2], 0, 0);
  // The side piece is used twice: flipped in x and placed at the right edge, 1024, it forms the
  // other side.
  g.gfx.SetScale(-1, 1);
  g.gfx.DrawImage(g.h.Board2Images[2], 1024, 0);
  g.gfx.SetScale(1, 1);
}

void DrawCrewPanel(Game& g, int player) {
  // An ActiveCrew outside the roster, such as 0, leaves the panel out; the panel functions index
  // CrewTable and RosterNames with it unchecked.
  if (!ValidCrew(g.crew.ActiveCrew[player])) return;
  if (TwoPlayers(g)) {
    DrawCrewPanelTwo(g, player);
  } else {
    DrawCrewPanelOne(g);
  }
}

// Draws in passes over the crew, so that the highlighted tabs lie beneath the names, room numbers
// and stamina bars. It reads blinkLevel without advancing it; StepBlink does that.
void DrawCrewTabs(Game& g) {
  const bool two = TwoPlayers(g);
  const float s = HudScaleOf(g);
  const float blink = static_cast<float>(g.render.blinkLevel) / 100.0f;

  g.gfx.SetScale(1, 1);
  const int tab = g.h.TabImages[two ? 2 : 1];
  for (int i = 1; i <= kCrewCount; ++i) {
    const Point p = TabPosition(g, i, kTabRow);
    if (i == g.crew.ActiveCrew[1]) {
      g.gfx.SetColor(255, 255, 0);
      g.gfx.DrawImage(tab, p.x, p.y);
    }
    // Tested whatever the number of players, so ActiveCrew[2] must not hold a crew number when no
    // second highlight is wanted. If both players had the same member, cyan would cover yellow.
    if (i == g.crew.ActiveCrew[2]) {
      g.gfx.SetColor(0, 255, 255);
      g.gfx.DrawImage(tab, p.x, p.y);
    }
  }

  g.gfx.SetScale(s, s);
  for (int i = 1; i <= kCrewCount; ++i) {
    const Point p = TabPosition(g, i, kNameRow);
    if (g.crew.CrewTable[i].threatened) {
      g.gfx.SetColor(255, 255, 0);
      g.gfx.SetBlend(Blend::Alpha);
      g.gfx.SetAlpha(blink);
    } else {
      g.gfx.SetColor(255, 0, 0);
    }
    if (two) {
      DrawSmallTextScaled(g, p.x, p.y, RosterNames[i], 1);
    } else {
      DrawSmallText(g, p.x, p.y, RosterNames[i], 1);
    }
    // Reset for each member, so that one threatened member's blinking doesn't carry over to the
    // next name.
    g.gfx.SetBlend(Blend::Mask);
    g.gfx.SetAlpha(1);
  }

  g.gfx.SetColor(255, 100, 100);
  for (int i = 1; i <= kCrewCount; ++i) {
    const Point p = TabPosition(g, i, kRoomRow);
    const CrewMember& cm = g.crew.CrewTable[i];
    const std::string room = cm.dead ? "---" : std::to_string(cm.room);
    if (two) {
      DrawNumberScaled(g, p.x, p.y, room, 1, 3);
    } else {
      DrawNumber(g, p.x, p.y, room, 1, 3);
    }
  }

  for (int i = 1; i <= kCrewCount; ++i) {
    const Point p = TabPosition(g, i, kStaminaRow);
    const CrewMember& cm = g.crew.CrewTable[i];
    const float f = static_cast<float>(cm.stamina) / static_cast<float>(MaxStamina);
    // Set for each member, because the end of the loop body puts the scale back to 1.
    g.gfx.SetScale(s, s);
    g.gfx.SetColor(255, 255, 255);
    if (!cm.dead) g.gfx.DrawImage(g.h.barStx, p.x, p.y);
    // Only the width follows stamina: at half stamina with two players the scale is 0.3 by 0.6,
    // drawn over the full barStx.
    g.gfx.SetScale(f * s, s);
    SetBarColour(g, f);
    if (f <= kLowStamina) {
      g.gfx.SetBlend(Blend::Alpha);
      g.gfx.SetAlpha(blink);
    }
    // A dead member gets neither part of the bar, but the blend, alpha and scale are still
    // restored below.
    if (!cm.dead) g.gfx.DrawImage(g.h.barSt, p.x, p.y);
    g.gfx.SetBlend(Blend::Mask);
    g.gfx.SetAlpha(1);
    g.gfx.SetScale(1, 1);
  }
}

// Moves blinkLevel up and down between 0 and 100. From 0 it takes ten steps to reach 100, where
// the direction flips, and ten more to return. DrawCrewTabs divides the level by 100 for its
// alpha, so the limits must stay at 0 and 100.
void StepBlink(Game& g) {
  RenderState& rs = g.render;
  if (!rs.blinkFalling) {
    rs.blinkLevel += kBlinkStep;
    if (rs.blinkLevel >= 100) rs.blinkFalling = 1;
  } else {
    rs.blinkLevel -= kBlinkStep;
    if (rs.blinkLevel <= 0) rs.blinkFalling = 0;
  }
}

}  // namespace px
