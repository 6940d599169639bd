// The mission end screens: the company's order after the hive, the two-page
// report after the extraction, and the failure. The status panel slides
// apart to reveal the message; the HUD stays frozen on top.
#include "render/end_screens.h"

#include <string>

#include "audio/audio.h"
#include "crew/crew.h"
#include "panel/status_panel.h"
#include "render/hud.h"
#include "render/text.h"
#include "settings/settings.h"

namespace px {

namespace {

constexpr int kPauseIn = 1, kPauseOut = 2;   // PanelSounds

enum Font { Large, Small, Number };
enum Colour { Green, LightBlue };

// One line of a message: y in the one-player layout, then in the two
// halves of the two-player layout.
struct Line {
  Font font;
  Colour colour;
  int x, y, y2p1, y2p2;
};

void SetTextColour(Game& g, Colour colour) {
  if (colour == Green) {
    g.gfx.SetColor(0, 175, 0);
  } else {
    g.gfx.SetColor(150, 150, 255);
  }
}

void DrawLine(Game& g, const Line& line, int half, const std::string& text) {
  // The half matters only with two players. "ATTN:" goes to y 80 with one player, and to 10 and
  // 268 with two; x is the same in each layout.
  const bool two = g.shell.playerCount == 2;
  const int y = !two ? line.y : (half == 1 ? line.y2p1 : line.y2p2);
  const float fx = static_cast<float>(line.x), fy = static_cast<float>(y);
  SetTextColour(g, line.colour);
  switch (line.font) {
    case Large: DrawLargeText(g, fx, fy, text, 0); break;
    case Small: DrawSmallText(g, fx, fy, text, 0); break;
    case Number: DrawNumber(g, fx, fy, text, 0, 8); break;
  }
}

int HalfCount(const Game& g) { return g.shell.playerCount == 2 ? 2 : 1; }

// A message of fixed texts in the large font, green.
struct TextLine {
  const char* text;
  Line line;
};

// N is deduced from the table, so a line can be added to a message without changing a count. With
// two players the whole table is drawn once for each half.
template <size_t N>
void DrawMessage(Game& g, const TextLine (&lines)[N]) {
  for (int half = 1; half <= HalfCount(g); ++half) {
    for (const TextLine& l : lines) DrawLine(g, l.line, half, l.text);
  }
}

const TextLine kHiveOrder[] = {
    {"ATTN:", {Large, Green, 150, 80, 10, 268}},
    {"MESSAGE FROM THE", {Large, Green, 220, 140, 70, 328}},
    {"COMPANY..", {Large, Green, 220, 180, 110, 368}},
    {"RETURN TO VANTRO TO", {Large, Green, 220, 240, 170, 428}},
    {"COMPLETE MISSION", {Large, Green, 220, 280, 210, 468}},
};

const TextLine kReportSecondPage[] = {
    {"COMPANY SUGGESTS YOU", {Large, Green, 140, 120, 50, 308}},
    {"RETURN AT A LATER DATE", {Large, Green, 140, 160, 90, 348}},
    {"TO GAIN A HIGHER CREDIT", {Large, Green, 140, 200, 130, 388}},
    {"RATING.", {Large, Green, 140, 240, 170, 428}},
};

const TextLine kFailure[] = {
    {"MESSAGE FROM COMPANY:", {Large, Green, 140, 120, 46, 304}},
    {"MISSION FAILED", {Large, Green, 140, 160, 86, 344}},
    {"ALL CREW MEMBERS ARE DEAD", {Large, Green, 140, 200, 126, 384}},
};

// Packs the living crew's names into the front entries in roster order. All entries are emptied
// first, since NameLine skips empty ones and would otherwise print a name left from an earlier
// call. If members 1 and 3 are dead, member 2 goes to entry 1 and member 4 to entry 2.
void BuildSurvivorNames(Game& g) {
  std::string* names = g.render.SurvivorNames;
  for (int i = 1; i <= kCrewCount; ++i) names[i].clear();
  int next = 1;
  for (int c = 1; c <= kCrewCount; ++c) {
    if (!g.crew.CrewTable[c].dead) names[next++] = RosterNames[c];
  }
}

// Names first..first + 2 joined by two spaces; empty entries are left out.
std::string NameLine(const Game& g, int first) {
  std::string line;
  for (int i = first; i < first + 3; ++i) {
    const std::string& name = g.render.SurvivorNames[i];
    if (name.empty()) continue;
    if (!line.empty()) line += "  ";
    line += name;
  }
  return line;
}

void DrawReportFirstPage(Game& g) {
  const Line title = {Large, Green, 140, 80, 6, 264};
  const Line accomplished = {Large, Green, 140, 120, 46, 304};
  const Line names1 = {Small, LightBlue, 140, 164, 90, 348};
  const Line names2 = {Small, LightBlue, 140, 200, 126, 384};
  const Line credit = {Large, Green, 140, 240, 166, 424};
  const Line score = {Number, LightBlue, 140, 286, 206, 464};
  // Entries are packed, so the second line stays empty until more than three members survive.
  const std::string firstNames = NameLine(g, 1);
  const std::string secondNames = NameLine(g, 4);
  for (int half = 1; half <= HalfCount(g); ++half) {
    DrawLine(g, title, half, "MESSAGE FROM COMPANY:");
    DrawLine(g, accomplished, half, "MISSION ACCOMPLISHED BY");
    DrawLine(g, names1, half, firstNames);
    DrawLine(g, names2, half, secondNames);
    DrawLine(g, credit, half, "TOTAL CREDIT POINTS ATTAINED:");
    // Each half shows its own player's score, the same PlayerStats entry as in that player's crew
    // panel.
    DrawLine(g, score, half, std::to_string(g.crew.PlayerStats[half][5]));
  }
}

void DrawMissionTexts(Game& g) {
  // A flag selects its message only while it is exactly 1, and the order after the hive goes
  // before the report. Flag 3 is the report's page: 0 for the first, anything else for the second.
  const int* flags = g.crew.MissionFlags;
  if (flags[1] == 1) {
    DrawMessage(g, kHiveOrder);
  } else if (flags[2] == 1) {
    BuildSurvivorNames(g);
    if (flags[3] == 0) {
      DrawReportFirstPage(g);
    } else {
      DrawMessage(g, kReportSecondPage);
    }
  }
}

// The frozen HUD of play around the message; the views stay black.
void DrawEndScreen(Game& g, void (*texts)(Game&)) {
  g.gfx.ResetState();
  g.gfx.SetColor(0, 175, 0);
  texts(g);
  g.gfx.SetColor(255, 255, 255);
  if (g.panel.panelOpen == 1) DrawStatusPanel(g);
  DrawFrameOverlay(g);
  if (g.shell.playerCount == 2) g.gfx.DrawImage(g.h.splitter, 122, 258);
  DrawCrewPanel(g, 1);
  if (g.shell.playerCount == 2) DrawCrewPanel(g, 2);
  DrawCrewTabs(g);
  g.gfx.SetColor(255, 255, 255);
}

void ReturnToMainMenu(Game& g) {
  g.shell.screenState = MainMenu;
  g.shell.gameInProgress = 0;
  if (SettingOn(g, SetMusic)) SwitchMusic(g, kMenuTrack);
}

// Fully in again after the order: back to play, where the panel slides out.
void ResumePlay(Game& g) {
  // Changing 1 to 2 retires the message: DrawMissionTexts and Confirm both look for 1. Setting
  // panelClosing here starts the slide out that play carries on with.
  int* flags = g.crew.MissionFlags;
  g.shell.screenState = Play;
  for (int f = 1; f <= 2; ++f) {
    if (flags[f] != 1) continue;
    flags[f] = 2;
    g.panel.panelClosing = 1;
    PlayEffect(g, g.h.PanelSounds[kPauseOut]);
  }
}

// Acts on the message being shown. The order only starts the panel sliding in again, and
// ResumePlay follows once it is fully in. The report needs two confirmations: the first turns the
// page, the second leaves for the main menu.
void Confirm(Game& g) {
  int* flags = g.crew.MissionFlags;
  if (flags[1] == 1) {
    g.panel.panelClosing = 0;
    PlayEffect(g, g.h.PanelSounds[kPauseIn]);
  } else if (flags[2] == 1) {
    if (flags[3] == 0) {
      flags[3] = 1;
    } else {
      flags[3] = 2;
      ReturnToMainMenu(g);
    }
  }
}

}  // namespace

void MissionMessageStep(Game& g) {
  PanelState& panel = g.panel;
  // Starts the reveal from a panel that is fully in. It does not start again when the panel
  // returns after the confirmation, because ResumePlay sets the flag to 2 in the very step that
  // completes the slide.
  if (g.crew.MissionFlags[1] == 1 && panel.panelSlide == kPanelOpenSlide) {
    panel.panelClosing = 1;
    PlayEffect(g, g.h.PanelSounds[kPauseOut]);
  }
  PanelPulseStep(g);
  // The panel slides apart but stays open (panelOpen 1) behind the message.
  if (panel.panelClosing == 1) {
    SlideOutStep(g);
  } else if (panel.panelSlide < kPanelOpenSlide) {
    SlideInStep(g);
    if (panel.panelSlide >= kPanelOpenSlide) ResumePlay(g);
  }
  // Must follow the slide, so that DrawStatusPanel places the halves by this step's position and
  // not the last one's.
  UpdatePanelX(g);
  // The key is looked at only once the panel is fully apart, so a message can't be confirmed
  // before it can be read. The slide in begins with the next step, as the branch above has already
  // run.
  if (panel.panelSlide == 0 && ConfirmKeyHit(g)) Confirm(g);
  DrawEndScreen(g, DrawMissionTexts);
}

void MissionFailedStep(Game& g) {
  PanelPulseStep(g);
  // The panel only slides out here: the failure has no way back to play, and confirming it goes
  // straight to the main menu.
  SlideOutStep(g);
  UpdatePanelX(g);
  if (g.panel.panelSlide == 0 && ConfirmKeyHit(g)) ReturnToMainMenu(g);
  // DrawEndScreen takes a plain function pointer, so this lambda must not capture anything.
  DrawEndScreen(g, [](Game& game) { DrawMessage(game, kFailure); });
}

}  // namespace px
