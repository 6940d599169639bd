/*
 * Puts a game state in place, calls one of the HUD's draw functions and compares the logged draws
 * with expected images, positions, tints, blends and scales. State goes in through g(), the draw
 * function logs its work, and Frame() hands back what was drawn since the last call, so one test
 * can draw several times with changed state. One-player and two-player layouts are covered for the
 * crew tabs, crew panels and status panel, then the order in which DrawHud layers them. The blink
 * counter is tested last, on a Game of its own.
 */
#include <gtest/gtest.h>

#include "render/hud.h"
#include "render_draw_log.h"
#include "settings/settings.h"

namespace px {
namespace {

class HudTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    for (int s = 1; s <= 5; ++s) g().Settings[s] = 1;
    // Drawing the tabs does not step the blink level, so it stays at 30 and blinking items are
    // expected with alpha 0.3.
    g().render.blinkLevel = 30;
  }
  CrewMember& crew(int c) { return g().crew.CrewTable[c]; }

  std::vector<Draw> Tabs() {
    DrawCrewTabs(g());
    return Frame();
  }

  // Draws of one font with a given top edge.
  static std::vector<Draw> Glyphs(const std::vector<Draw>& draws, const std::string& font, float y) {
    std::vector<Draw> out;
    for (const Draw& d : Named(draws, font)) {
      // Exact comparison works because the expected edges are whole numbers, which a float holds
      // exactly.
      if (d.y == y) out.push_back(d);
    }
    return out;
  }
};

TEST_F(HudTest, OnePlayerTabsOfAControlledThreatenedCrewMember) {
  g().crew.ActiveCrew[1] = 5;
  crew(5).threatened = 1;
  crew(5).room = 1;
  const std::vector<Draw> draws = Tabs();

  const std::vector<Draw> tabs = Named(draws, "tab.png");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].x, 790);
  EXPECT_EQ(tabs[0].y, 504);
  EXPECT_EQ(tabs[0].b, 0);   // yellow

  // "Moreaux" centred at 889: advance 164, first glyph at 889.5 + 1 - 82.
  std::vector<Draw> name;
  for (const Draw& d : Glyphs(draws, "font2.png", 516)) {
    // Both columns put names on the same rows, so the x test drops the left column's glyphs at
    // this height.
    if (d.x > 700) name.push_back(d);
  }
  ASSERT_EQ(name.size(), 7u);
  EXPECT_EQ(name[0].x, 808);
  for (const Draw& d : name) {
    EXPECT_EQ(d.blend, "alpha");
    EXPECT_FLOAT_EQ(d.alpha, 0.3f);
    EXPECT_EQ(d.r, 255);
    EXPECT_EQ(d.g, 255);
    EXPECT_EQ(d.b, 0);
  }
  // Not threatened: red, opaque.
  const std::vector<Draw> other = Glyphs(draws, "font2.png", 397);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other[0].g, 0);
  EXPECT_EQ(other[0].blend, "mask");

  // Room 1 as "001" centred at 889.
  std::vector<float> xs;
  for (const Draw& d : Glyphs(draws, "numbers.png", 550)) {
    if (d.x > 700) xs.push_back(d.x);
  }
  // The three digits stand 37 apart and the last one's 6-pixel gap is left out: 889.5 - (111 - 6)
  // / 2 = 837, then 874 and 911.
  EXPECT_EQ(xs, (std::vector<float>{837, 874, 911}));
  const Draw* frame = FindAt(draws, "bar_stx.png", 813, 598);
  const Draw* bar = FindAt(draws, "bar_st.png", 813, 598);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(bar, nullptr);
  // The bar's width is stamina / 8000. Stamina is not set here, so scale 1 also shows that a crew
  // member starts with a full 8000.
  EXPECT_EQ(bar->sx, 1);
}

TEST_F(HudTest, TwoPlayerHighlightTabs) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  const std::vector<Draw> tabs = Named(Tabs(), "tab2.png");
  ASSERT_EQ(tabs.size(), 2u);
  // Player 1's choice is not set, so this tab comes from the default crew member, in the left
  // column. The two columns are 792 apart: 54 + 792 = 846.
  EXPECT_EQ(tabs[0].x, 54);
  EXPECT_EQ(tabs[0].y, 531);
  EXPECT_EQ(tabs[0].b, 0);
  EXPECT_EQ(tabs[1].x, 846);
  EXPECT_EQ(tabs[1].y, 531);
  EXPECT_EQ(tabs[1].r, 0);
  EXPECT_EQ(tabs[1].g, 255);
  EXPECT_EQ(tabs[1].b, 255);
  // Stamina bars of the two-player layout: slot 2 of the right column.
  const std::vector<Draw> draws = Tabs();
  // Rows are 74 apart in this layout, so counting from 0 slot 2 lies at y 590 + 148 = 738, and x
  // is 70 + 792 = 862.
  const Draw* bar = FindAt(draws, "bar_st.png", 70 + 792, 590 + 74 * 2);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->sx, 0.6f);
  EXPECT_FLOAT_EQ(bar->sy, 0.6f);
}

TEST_F(HudTest, DeadCrewShowsDashesAndNoStaminaBar) {
  crew(3).dead = 1;
  crew(3).room = kDeadRoom;
  const std::vector<Draw> draws = Tabs();
  std::vector<Draw> room;
  // One-player rows are 119 apart. Crew member 3 is on the third row of the left column, hence the
  // offset 238 here and below.
  for (const Draw& d : Glyphs(draws, "numbers.png", 431 + 238)) {
    if (d.x < 500) room.push_back(d);
  }
  ASSERT_EQ(room.size(), 3u);
  // Frames 0 to 9 of numbers.png are the digits; frame 10 is the dash.
  for (const Draw& d : room) EXPECT_EQ(d.frame, 10);
  EXPECT_EQ(room[0].r, 255);
  EXPECT_EQ(room[0].g, 100);
  EXPECT_FALSE(DrawnAt(draws, "bar_stx.png", 58, 479 + 238));
  EXPECT_FALSE(DrawnAt(draws, "bar_st.png", 58, 479 + 238));
  // Crew member 2, one row up, is alive and keeps the bar, so the missing one is due to the death.
  EXPECT_TRUE(DrawnAt(draws, "bar_st.png", 58, 479 + 119));
  EXPECT_FALSE(Glyphs(draws, "font2.png", 397 + 238).empty()) << "the name stays";
}

TEST_F(HudTest, StaminaBarColourAndBlink) {
  struct Case {
    int stamina;
    int r, gr;
    const char* blend;
  };
  // Full stamina is green and half is yellow; below half the green falls with stamina, as 1600 *
  // 255 / 4000 = 102. The pair 1601 and 1600 pins the edge of blinking: at a fifth of 8000 or less
  // the bar turns from mask to alpha.
  const Case cases[] = {
      {8000, 0, 255, "mask"},   {4000, 255, 255, "mask"}, {1601, 255, 102, "mask"},
      {1600, 255, 102, "alpha"}, {0, 255, 0, "alpha"},
  };
  for (const Case& c : cases) {
    crew(2).stamina = c.stamina;
    const std::vector<Draw> draws = Tabs();
    const Draw* bar = FindAt(draws, "bar_st.png", 58, 479 + 119);
    // Even at stamina 0 the bar is drawn, with zero width; it is left out for the dead, not for
    // the exhausted.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->r, c.r) << c.stamina;
    EXPECT_EQ(bar->g, c.gr) << c.stamina;
    EXPECT_EQ(bar->b, 0);
    EXPECT_EQ(bar->blend, c.blend) << c.stamina;
    EXPECT_FLOAT_EQ(bar->alpha, c.blend[0] == 'a' ? 0.3f : 1.0f);
    // For example 1601 / 8000 is 0.200125 but is logged as 0.2001, which the tolerance allows.
    EXPECT_NEAR(bar->sx, c.stamina / 8000.0f, 1e-4);   // the log keeps 4 decimals
  }
}

TEST_F(HudTest, CrewPanelOfALiveAndADeadCrewMember) {
  // Rooms 9 and 12 get different kinds so that the face's tint tells which room it was taken from:
  // the current one while alive, death_room once dead.
  g().crew.ActiveCrew[1] = 2;
  g().world.RoomTable[9].info.room_kind = 3;
  g().world.RoomTable[12].info.room_kind = 5;
  crew(2).room = 9;
  crew(2).ammo = 24;
  g().crew.PlayerStats[1][5] = 600;
  DrawCrewPanel(g(), 1);
  std::vector<Draw> draws = Frame();
  const Draw* face = FindAt(draws, "face_2.png", 511, 559);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->r, 0);
  EXPECT_EQ(face->g, 175);
  EXPECT_TRUE(DrawnAt(draws, "nametab.png", 324, 401));
  EXPECT_TRUE(DrawnAt(draws, "scoretab.png", 324, 661));
  const Draw* ammo = FindAt(draws, "bar_am.png", 655, 652);
  ASSERT_NE(ammo, nullptr);
  // 24 rounds give a half-height bar, so a full load is 48.
  EXPECT_FLOAT_EQ(ammo->sy, 0.5f);
  EXPECT_EQ(ammo->r, 255);
  EXPECT_EQ(ammo->g, 255);
  EXPECT_EQ(Named(draws, "piste.png").size(), 184u);
  EXPECT_EQ(Named(draws, "viiva.png").size(), 4u);
  // 600 as "00000600", centred at 512 with 37-pixel steps.
  std::vector<int> frames;
  const std::vector<Draw> score = Glyphs(draws, "numbers.png", 678);
  for (const Draw& d : score) frames.push_back(d.frame);
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 0, 6, 0, 0}));
  ASSERT_EQ(score.size(), 8u);
  EXPECT_EQ(score[0].x, 512 - 145);   // 512.5 - (296 - 6) / 2
  EXPECT_EQ(score[0].g, 255);

  // Dead: the alien face in the tint of the room of death; the ammo bar keeps its value.
  crew(2).dead = 1;
  crew(2).room = kDeadRoom;
  // The room field now holds kDeadRoom, so the tint has to come from here: room 12 is of kind 5,
  // expected as 100, 65, 25.
  crew(2).death_room = 12;
  g().Settings[SetBioTrace] = 0;
  DrawCrewPanel(g(), 1);
  draws = Frame();
  // Look items up again after each new frame; face and ammo above belong to the previous one.
  const Draw* alien = FindAt(draws, "face_alien.png", 511, 559);
  ASSERT_NE(alien, nullptr);
  EXPECT_EQ(alien->r, 100);
  EXPECT_EQ(alien->g, 65);
  EXPECT_EQ(alien->b, 25);
  EXPECT_FLOAT_EQ(FindAt(draws, "bar_am.png", 655, 652)->sy, 0.5f);
  EXPECT_TRUE(Named(draws, "piste.png").empty());
}

TEST_F(HudTest, TwoPlayerCrewPanels) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  DrawCrewPanel(g(), 1);
  DrawCrewPanel(g(), 2);
  const std::vector<Draw> draws = Frame();
  // The offsets shift the one-player panel sideways for players 1 and 2; the name tab's 324
  // becomes 254 and 546.
  for (int a : {-70, 222}) {
    EXPECT_TRUE(DrawnAt(draws, "nametab.png", a + 324, 543)) << a;
    EXPECT_TRUE(DrawnAt(draws, "scoretab.png", a + 324, 696)) << a;
    const Draw* face = FindAt(draws, a < 0 ? "face_1.png" : "face_4.png", a + 436, 637);
    ASSERT_NE(face, nullptr) << a;
    EXPECT_FLOAT_EQ(face->sx, 0.6f);
    const Draw* mirrored = FindAt(draws, "viiva.png", a + 500, 575);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_FLOAT_EQ(mirrored->sx, -0.6f);
  }
  EXPECT_EQ(Named(draws, "piste2.png").size(), 2u * 111u);
  // The panels are drawn at a scale of 0.6, which must be put back to 1 or whatever is drawn next
  // would shrink too.
  EXPECT_EQ(g().gfx.scaleX(), 1);
}

TEST_F(HudTest, StatusPanelOnePlayer) {
  // 422 is the fully open position, where the wave number may blink; panelPulse 60 then gives its
  // alpha of 0.6.
  g().panel.panelSlide = 422;
  g().panel.panelLeftX = 122;
  g().panel.panelRightX = 902;
  g().panel.panelPulse = 60;
  g().crew.ShownStats[1][4] = 3;
  for (int flash : {0, 1}) {
    g().panel.waveFlash = flash;
    DrawStatusPanel(g());
    const std::vector<Draw> draws = Frame();
    EXPECT_TRUE(DrawnAt(draws, "slider_left.png", 122, 67));
    EXPECT_TRUE(DrawnAt(draws, "slider_right.png", 902, 67));
    for (float y : {132.0f, 256.0f}) {
      EXPECT_TRUE(DrawnAt(draws, "pausetab.png", 302, y));
      EXPECT_TRUE(DrawnAt(draws, "pausetab.png", 722, y));
    }
    // "003" centred at 722 on the wave tab.
    const std::vector<Draw> wave = Glyphs(draws, "numbers.png", 268);
    // Two three-digit numbers share this height, the left tab's first, so the wave number is
    // glyphs 3 to 5.
    ASSERT_EQ(wave.size(), 6u);
    EXPECT_EQ(wave[3].x, 670);
    EXPECT_EQ(wave[5].frame, 3);
    if (flash) {
      EXPECT_EQ(wave[3].blend, "alpha");
      EXPECT_FLOAT_EQ(wave[3].alpha, 0.6f);
      EXPECT_EQ(wave[3].b, 0);
    } else {
      EXPECT_EQ(wave[3].blend, "mask");
      EXPECT_EQ(wave[3].r, 150);
      EXPECT_EQ(wave[3].b, 255);
    }
    EXPECT_EQ(Glyphs(draws, "font.png", 89).size(), 14u);   // WARRIORS, QUEENS
  }
  // Still sliding: the wave number does not blink.
  g().panel.panelSlide = 300;
  DrawStatusPanel(g());
  EXPECT_EQ(Glyphs(Frame(), "numbers.png", 268)[3].blend, "mask");
}

TEST_F(HudTest, StatusPanelTwoPlayers) {
  g().shell.playerCount = 2;
  g().panel.panelLeftX = 122;
  g().panel.panelRightX = 902;
  g().crew.ShownStats[2][1] = 5;
  DrawStatusPanel(g());
  const std::vector<Draw> draws = Frame();
  for (float y : {0.0f, 258.0f}) {
    const Draw* left = FindAt(draws, "slider_left.png", 122, y);
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->sy, 0.94f);
  }
  // These offsets move the tabs vertically for players 1 and 2: the upper left tab's 132 becomes
  // 64 and 323.
  for (int o : {-68, 191}) {
    EXPECT_TRUE(DrawnAt(draws, "pausetab.png", 302, o + 132));
    EXPECT_TRUE(DrawnAt(draws, "pausetab.png", 722, o + 246));
  }
  const std::vector<Draw> p2 = Glyphs(draws, "numbers.png", 191 + 144);
  ASSERT_EQ(p2.size(), 6u);
  // The statistic 5 is printed as "005", so its digit is the third glyph.
  EXPECT_EQ(p2[2].frame, 5);
  EXPECT_FLOAT_EQ(p2[2].sy, 0.94f);
  EXPECT_EQ(g().gfx.scaleY(), 1);
}

TEST_F(HudTest, FrameOverlayAndDrawOrder) {
  g().panel.panelOpen = 1;
  DrawHud(g());
  std::vector<Draw> draws = Frame();
  // Captures draws by reference, so after the reassignment below it searches the two-player frame.
  auto first = [&](const std::string& name) {
    for (size_t i = 0; i < draws.size(); ++i) {
      if (draws[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_LT(first("slider_left.png"), first("board.png"));
  EXPECT_LT(first("board.png"), first("bald.png"));
  EXPECT_LT(first("bald.png"), first("nametab.png"));
  EXPECT_LT(first("nametab.png"), first("tab.png"));
  // An absent image gives -1, which would pass as the smaller side above. With the first link
  // known to be present, the rising chain proves that the others are too.
  EXPECT_GE(first("slider_left.png"), 0);

  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  g().panel.panelOpen = 0;
  DrawHud(g());
  draws = Frame();
  EXPECT_LT(first("bald.png"), first("board2_1.png")) << "two players: compasses first";
  EXPECT_EQ(first("slider_left.png"), -1);
  EXPECT_TRUE(DrawnAt(draws, "board2_1.png", 0, 514));
  EXPECT_TRUE(DrawnAt(draws, "board2_2.png", 0, 0));
  const Draw* right = FindAt(draws, "board2_2.png", 1024, 0);
  ASSERT_NE(right, nullptr);
  // The right half reuses the left board's image, mirrored from the screen's right edge at 1024.
  EXPECT_EQ(right->sx, -1);
  EXPECT_TRUE(DrawnAt(draws, "splitter.png", 122, 258));
}

TEST(Blink, RisesAndFallsByTen) {
  Game g(nullptr);
  std::vector<int> levels;
  // A full cycle takes 20 steps, ten up and ten down; 22 steps show the turn at 100 and the one at
  // 0.
  for (int i = 0; i < 22; ++i) {
    StepBlink(g);
    levels.push_back(g.render.blinkLevel);
  }
  const std::vector<int> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90,
                                     80, 70, 60, 50, 40, 30, 20, 10, 0,   10, 20};
  EXPECT_EQ(levels, expected);
}

}  // namespace
}  // namespace px
