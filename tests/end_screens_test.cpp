/*
 * Steps the mission message and mission failed screens frame by frame and compares the drawn text,
 * the sliding panel and the sounds with what is expected. The fixture starts with the panel fully
 * in; it slides apart, the text waits for a fresh key hit, and the next page, play or the main
 * menu follows. MissionFlags select the message and its page. The last two tests reach the same
 * screens from play, through scripts for the headless runner, and check the values it dumps.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless_runner.h"
#include "render/end_screens.h"
#include "render/text.h"
#include "render_draw_log.h"
#include "settings/settings.h"

namespace px {
namespace {

constexpr int kSpace = 32;

// Holds the game at the moment an end screen takes over, so that a test needs to set just the
// screen state and the mission flags before its first Step.
class EndScreensTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    for (int s = 1; s <= 5; ++s) g().Settings[s] = 1;
    g().shell.gameInProgress = 1;
    PanelState& p = g().panel;
    p.panelOpen = 1;
    // 422 is the panel fully in and 0 fully apart. panelClosing tells the direction: 0 slides in,
    // 1 slides apart.
    p.panelSlide = 422;
    p.panelSpeed = 1;
    p.panelClosing = 0;
    // Drops whatever was logged during setup, so that a test sees the sounds of its own steps.
    platform().TakeSoundLog();
  }

  void SetConfirm(bool hit, bool held) {
    // A hit and a held key are kept apart, because the screens react to the hit alone.
    g().input.KeyState[kSpace][1] = hit ? 1 : 0;
    g().input.KeyDownNow[kSpace] = held ? 1 : 0;
  }

  // One frame of the state, with the confirm key hit in it or not.
  std::vector<Draw> Step(bool confirm = false) {
    SetConfirm(confirm, confirm);
    // Picks the step function by the current state, so a test that changes screenState gets the
    // matching screen from the next Step on.
    if (g().shell.screenState == MissionFailed) {
      MissionFailedStep(g());
    } else {
      MissionMessageStep(g());
    }
    // The key is cleared again at once, so a confirm lasts for exactly one step and cannot leak
    // into the next.
    SetConfirm(false, false);
    return Frame();
  }

  int StepUntilOpenedUp() {
    int frames = 0;
    // The limit of 100 frames turns a panel that never opens into a failed expectation instead of
    // an endless loop. With the panel already apart the result is 0.
    while (g().panel.panelSlide > 0 && frames < 100) {
      Step();
      ++frames;
    }
    return frames;
  }

  bool SoundPlayed(const std::string& name) {
    // Looking for a sound takes the whole log, even when the name is not found. Two sounds of the
    // same frames therefore cannot be checked with two calls.
    for (const std::string& line : platform().TakeSoundLog()) {
      if (line.find(name) != std::string::npos) return true;
    }
    return false;
  }

  // The frames of a text drawn left-aligned at (x, y) in a font.
  static void ExpectText(const std::vector<Draw>& draws, const std::string& font, float x, float y,
                         const std::string& text, int r, int gr, int b) {
    std::vector<int> frames, expected;
    float firstX = -1;
    for (const Draw& d : Named(draws, font)) {
      // Keeps the glyphs of one text row: exact y, and x within 700 pixels right of the start.
      // Anything else in the same font on that row would be counted as part of the text.
      if (d.y != y || d.x < x || d.x > x + 700) continue;
      if (firstX < 0) firstX = d.x;
      frames.push_back(d.frame);
      EXPECT_EQ(d.r, r) << text;
      EXPECT_EQ(d.g, gr) << text;
      EXPECT_EQ(d.b, b) << text;
    }
    // One draw is expected per character, spaces included, in reading order. The digit font has
    // its own frame numbering.
    for (char c : text) expected.push_back(font == "numbers.png" ? DigitFrame(c) : GlyphFrame(c));
    EXPECT_EQ(frames, expected) << "\"" << text << "\" at " << x << ", " << y;
    // An empty text expects no glyphs at all, so firstX is still -1 and there is no position to
    // compare.
    if (!text.empty()) {
      EXPECT_EQ(firstX, x) << text;
    }
  }
};

TEST_F(EndScreensTest, HiveOrderSlidesOutWaitsForAKeyAndSlidesBackIntoPlay) {
  g().shell.screenState = MissionMessage;
  g().crew.MissionFlags[1] = 1;
  Step();
  EXPECT_EQ(g().panel.panelClosing, 1);
  EXPECT_TRUE(SoundPlayed("pauseout.wav"));
  EXPECT_LT(g().panel.panelSlide, 422);

  // A hit while the panel still slides is ignored.
  Step(true);
  EXPECT_EQ(g().panel.panelClosing, 1);
  const int frames = StepUntilOpenedUp();
  // The two steps before the loop already moved the panel, so the slide from 422 to 0 takes 25
  // frames in all.
  EXPECT_EQ(frames + 2, 25);
  EXPECT_EQ(g().panel.panelOpen, 1);
  // Both halves end 300 pixels outside a frame 1024 wide: 0 - 300 and 1024 + 300.
  EXPECT_EQ(g().panel.panelLeftX, -300);
  EXPECT_EQ(g().panel.panelRightX, 1324);

  // A key held through the transition does not confirm.
  SetConfirm(false, true);
  // Calls the step function directly, since Step sets hit and held together and could not show a
  // key that is held without a new hit.
  MissionMessageStep(g());
  Frame();
  EXPECT_EQ(g().panel.panelClosing, 1);
  platform().TakeSoundLog();

  Step(true);
  EXPECT_EQ(g().panel.panelClosing, 0);
  EXPECT_TRUE(SoundPlayed("pausein.wav"));
  int in = 0;
  // The confirm merely turns the panel round; the state changes to Play once the panel is fully in
  // again, 33 frames later.
  while (g().shell.screenState == MissionMessage && in < 100) {
    Step();
    ++in;
  }
  EXPECT_EQ(in, 33);
  EXPECT_EQ(g().shell.screenState, Play);
  EXPECT_EQ(g().crew.MissionFlags[1], 2);
  // Play takes over with the panel fully in and already set to slide apart, which is why
  // pauseout.wav sounds a second time.
  EXPECT_EQ(g().panel.panelClosing, 1);
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(g().panel.panelSlide, 422);
  EXPECT_TRUE(SoundPlayed("pauseout.wav"));
  EXPECT_EQ(g().shell.gameInProgress, 1);
}

TEST_F(EndScreensTest, HiveOrderTextsInBothLayouts) {
  g().shell.screenState = MissionMessage;
  g().crew.MissionFlags[1] = 1;
  std::vector<Draw> draws = Step();
  ExpectText(draws, "font.png", 150, 80, "ATTN:", 0, 175, 0);
  ExpectText(draws, "font.png", 220, 140, "MESSAGE FROM THE", 0, 175, 0);
  ExpectText(draws, "font.png", 220, 180, "COMPANY..", 0, 175, 0);
  ExpectText(draws, "font.png", 220, 240, "RETURN TO VANTRO TO", 0, 175, 0);
  ExpectText(draws, "font.png", 220, 280, "COMPLETE MISSION", 0, 175, 0);
  EXPECT_TRUE(DrawnAt(draws, "board.png", 0, 0));
  EXPECT_TRUE(Named(draws, "bald.png").empty()) << "no compass on the end screens";
  EXPECT_TRUE(Named(draws, "floor.png").empty()) << "no views on the end screens";

  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  draws = Step();
  for (int y : {10, 268}) ExpectText(draws, "font.png", 150, y, "ATTN:", 0, 175, 0);
  for (int y : {210, 468}) ExpectText(draws, "font.png", 220, y, "COMPLETE MISSION", 0, 175, 0);
  EXPECT_TRUE(DrawnAt(draws, "splitter.png", 122, 258));
  EXPECT_TRUE(DrawnAt(draws, "board2_1.png", 0, 514));
}

TEST_F(EndScreensTest, ReportPagesLeadToTheMainMenu) {
  g().shell.screenState = MissionMessage;
  // The order is already given (2), and MissionFlags[2] selects the report instead.
  // MissionFlags[3] then counts the pages confirmed, from 0 to 2.
  g().crew.MissionFlags[1] = 2;
  g().crew.MissionFlags[2] = 1;
  g().panel.panelClosing = 1;
  g().crew.PlayerStats[1][5] = 600;
  // Leaves crew 2 and 5 alive. Their names must fill the first two survivor slots without gaps,
  // and the second row of names stays empty.
  for (int c : {1, 3, 4, 6}) g().crew.CrewTable[c].dead = 1;
  Step(true);   // ignored: still sliding
  StepUntilOpenedUp();
  EXPECT_EQ(g().crew.MissionFlags[3], 0);

  std::vector<Draw> draws = Step();
  ExpectText(draws, "font.png", 140, 80, "MESSAGE FROM COMPANY:", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 120, "MISSION ACCOMPLISHED BY", 0, 175, 0);
  ExpectText(draws, "font2.png", 140, 164, "Dessen  Moreaux", 150, 150, 255);
  ExpectText(draws, "font2.png", 140, 200, "", 150, 150, 255);
  ExpectText(draws, "font.png", 140, 240, "TOTAL CREDIT POINTS ATTAINED:", 0, 175, 0);
  ExpectText(draws, "numbers.png", 140, 286, "00000600", 150, 150, 255);
  EXPECT_EQ(g().render.SurvivorNames[1], "Dessen");
  EXPECT_EQ(g().render.SurvivorNames[2], "Moreaux");
  EXPECT_EQ(g().render.SurvivorNames[3], "");

  draws = Step(true);
  // The first confirm turns the page and stays in the same state; it takes the second to end the
  // game.
  EXPECT_EQ(g().crew.MissionFlags[3], 1);
  EXPECT_EQ(g().shell.screenState, MissionMessage);
  draws = Step();
  ExpectText(draws, "font.png", 140, 120, "COMPANY SUGGESTS YOU", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 160, "RETURN AT A LATER DATE", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 200, "TO GAIN A HIGHER CREDIT", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 240, "RATING.", 0, 175, 0);

  platform().TakeSoundLog();
  Step(true);
  EXPECT_EQ(g().crew.MissionFlags[3], 2);
  EXPECT_EQ(g().shell.screenState, MainMenu);
  EXPECT_EQ(g().shell.gameInProgress, 0);
  const std::vector<std::string> log = platform().TakeSoundLog();
  // The old music has to be stopped and closed before the menu track is opened and played, with no
  // other sound in between.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "music stop");
  EXPECT_EQ(log[1], "music close");
  EXPECT_NE(log[2].find("track0.ogg"), std::string::npos);
  EXPECT_EQ(log[3], "music play");
}

TEST_F(EndScreensTest, TwoPlayerReportShowsEachPlayersOwnScore) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  g().shell.screenState = MissionMessage;
  g().crew.MissionFlags[1] = 2;
  g().crew.MissionFlags[2] = 1;
  // Starts with the panel already apart, so the first Step draws the report without any sliding.
  g().panel.panelSlide = 0;
  // Different scores show up a mix-up of the two halves, and the 0 checks that all eight digits
  // are drawn even then.
  g().crew.PlayerStats[1][5] = 12345;
  g().crew.PlayerStats[2][5] = 0;
  const std::vector<Draw> draws = Step();
  ExpectText(draws, "numbers.png", 140, 206, "00012345", 150, 150, 255);
  ExpectText(draws, "numbers.png", 140, 464, "00000000", 150, 150, 255);
  for (int y : {90, 348}) ExpectText(draws, "font2.png", 140, y, "Tarlow  Dessen  Brann", 150, 150, 255);
  for (int y : {126, 384}) ExpectText(draws, "font2.png", 140, y, "Quaile  Moreaux  Vorne", 150, 150, 255);
  for (int y : {6, 264}) ExpectText(draws, "font.png", 140, y, "MESSAGE FROM COMPANY:", 0, 175, 0);
  for (int y : {166, 424}) ExpectText(draws, "font.png", 140, y, "TOTAL CREDIT POINTS ATTAINED:", 0, 175, 0);
}

TEST_F(EndScreensTest, MissionFailedSlidesOutAndReturnsToTheMenu) {
  g().shell.screenState = MissionFailed;
  g().panel.panelClosing = 1;
  // With music off, going to the main menu must leave the sound log empty, unlike the four music
  // entries after the report.
  g().Settings[SetMusic] = 0;
  Step(true);
  EXPECT_EQ(g().shell.screenState, MissionFailed);
  StepUntilOpenedUp();
  std::vector<Draw> draws = Step();
  ExpectText(draws, "font.png", 140, 120, "MESSAGE FROM COMPANY:", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 160, "MISSION FAILED", 0, 175, 0);
  ExpectText(draws, "font.png", 140, 200, "ALL CREW MEMBERS ARE DEAD", 0, 175, 0);
  EXPECT_EQ(g().panel.panelOpen, 1);

  platform().TakeSoundLog();
  Step(true);
  EXPECT_EQ(g().shell.screenState, MainMenu);
  EXPECT_EQ(g().shell.gameInProgress, 0);
  EXPECT_TRUE(platform().TakeSoundLog().empty()) << "music off: no switch";

  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  g().shell.screenState = MissionFailed;
  draws = Step();
  for (int y : {46, 304}) ExpectText(draws, "font.png", 140, y, "MESSAGE FROM COMPANY:", 0, 175, 0);
  for (int y : {126, 384}) ExpectText(draws, "font.png", 140, y, "ALL CREW MEMBERS ARE DEAD", 0, 175, 0);
}

// Every value dump printed for a path, in order.
std::vector<std::string> Dumped(const testing::HeadlessRun& run, const std::string& path) {
  std::vector<std::string> values;
  for (const std::string& line : run.out) {
    // The space after the path keeps a longer name with the same beginning from matching, and
    // rfind from position 0 accepts it at the start of the line alone.
    if (line.rfind(path + " ", 0) == 0) values.push_back(line.substr(path.size() + 1));
  }
  return values;
}

const char* const kNewGame =
    "frame 5\nset playerCount 1\nset Settings[2] 1\nset screenState 40\nframe 3\n";

TEST(EndScreensEndToEnd, ClearedHiveLeadsThroughTheOrderBackToPlay) {
  testing::TempWorkDir dir;
  std::string script = kNewGame;
  // Cleaning all 64 slime segments of room 248 is the event that brings up the order.
  for (int s = 1; s <= 64; ++s) script += "set RoomTable[248].slime[" + std::to_string(s) + "] 0\n";
  script += "sounds\nframe 1\ndump screenState\n";     // the panel opens
  script += "frame 40\ndump screenState\n";             // fully in: the order, sliding apart
  script += "frame 30\ndump screenState panelSlide\n";
  script += "press 32\nframe 40\ndump screenState MissionFlags[1] panelOpen panelClosing\nsounds\n";
  const testing::HeadlessRun run = testing::RunHeadless(script);
  ASSERT_EQ(run.status, 0) << run.err;
  // One frame after the clearing the state is still 4, play, because the panel first slides in
  // there; 5 is the message, and the key leads back to 4.
  EXPECT_EQ(Dumped(run, "screenState"), (std::vector<std::string>{"4", "5", "5", "4"}));
  EXPECT_EQ(run.Value("panelSlide"), "0");
  EXPECT_EQ(run.Value("MissionFlags[1]"), "2");
  EXPECT_EQ(run.Value("panelOpen"), "1");
  EXPECT_EQ(run.Value("panelClosing"), "1");
  std::vector<std::string> panelSounds;
  for (const std::string& line : run.out) {
    // Cuts the line before its channel, so the comparison does not depend on which channel played
    // the sound.
    if (line.find("pause") != std::string::npos) panelSounds.push_back(line.substr(0, line.find(" channel")));
  }
  // Two full rounds: in over play and apart for the order, then in after the key and apart for
  // play.
  const std::vector<std::string> expected = {
      "sound data\\sfx\\pausein.wav", "sound data\\sfx\\pauseout.wav",
      "sound data\\sfx\\pausein.wav", "sound data\\sfx\\pauseout.wav"};
  EXPECT_EQ(panelSounds, expected);
}

TEST(EndScreensEndToEnd, DeadCrewLeadsThroughTheFailureToTheMainMenu) {
  testing::TempWorkDir dir;
  std::string script = kNewGame;
  for (int c = 1; c <= 6; ++c) {
    script += "set CrewTable[" + std::to_string(c) + "].dead 1\nset CrewTable[" + std::to_string(c) +
              "].room 275\n";
  }
  // The first key hit must leave the state at 15. After 40 more frames the slide is 0, and the
  // second press leads to state 1, the main menu.
  script += "frame 60\nkey down 32\nframe 1\nkey up 32\nframe 1\ndump screenState\n";
  script += "frame 40\ndump panelSlide gameInProgress\npress 32\nframe 1\ndump screenState gameInProgress\n";
  const testing::HeadlessRun run = testing::RunHeadless(script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Dumped(run, "screenState"), (std::vector<std::string>{"15", "1"}));
  EXPECT_EQ(run.Value("panelSlide"), "0");
  // The game still counts as in progress while the failure is shown; the confirm ends it, not the
  // death of the crew.
  EXPECT_EQ(Dumped(run, "gameInProgress"), (std::vector<std::string>{"1", "0"}));
}

}  // namespace
}  // namespace px
