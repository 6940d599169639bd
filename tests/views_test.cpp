/*
 * Checks what DrawViews puts on the screen by reading back a log of the draws, each with its
 * image, position, viewport, origin, tint, blend and scale. A room is a ring 3328 wide, made of 64
 * segments of 52, so things near its ends are drawn again one ring length away to let a view cross
 * the seam. Moving objects get three draws, at x - 3328, x and x + 3328, which is why many tests
 * expect three and look at the middle one. The fixture empties one room and puts player 1's crew
 * member in it; each test then adds what it needs before calling View. The last test steps the
 * animation counters without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/views.h"
#include "render_draw_log.h"
#include "settings/settings.h"

namespace px {
namespace {

class ViewsTest : public RenderTest {
 protected:
  static constexpr int kRoom = 7;

  void SetUp() override {
    RenderTest::SetUp();
    Room& room = g().world.RoomTable[kRoom];
    // Starts from a blank room, so that the draws a test finds come from what it placed there
    // itself.
    room = Room{};
    room.info.id = kRoom;
    room.info.room_kind = 1;
    g().crew.CrewTable[1].room = kRoom;
    g().crew.CrewTable[1].view_x = 1000;
    // Keeps the minimap's own draws out of the log.
    g().Settings[SetMinimap] = 0;
  }
  Room& room() { return g().world.RoomTable[kRoom]; }
  CrewMember& crew(int c) { return g().crew.CrewTable[c]; }

  std::vector<Draw> View() {
    DrawViews(g());
    return Frame();
  }
};

TEST_F(ViewsTest, ViewportAndOriginFollowTheLayout) {
  struct Case {
    int players, player, viewY, viewH;
    float originY;
  };
  // The vertical origin is the viewport's top minus 67: 67 - 67 = 0 for one player, 0 - 67 = -67
  // and 258 - 67 = 191 for two. Rooms can thus use the same y coordinates in each layout.
  const Case cases[] = {{1, 1, 67, 275, 0}, {2, 1, 0, 258, -67}, {2, 2, 258, 258, 191}};
  for (const Case& c : cases) {
    g().shell.playerCount = c.players;
    g().crew.ActiveCrew[2] = c.players == 2 ? 4 : 0;
    crew(4).room = kRoom;
    crew(4).view_x = 300;
    const int viewed = g().crew.ActiveCrew[c.player];
    const std::vector<Draw> floors = Named(View(), "floor.png");
    bool found = false;
    for (const Draw& d : floors) {
      // With two players the log holds the floors of both views; the viewport's top tells them
      // apart.
      if (d.vy != c.viewY) continue;
      found = true;
      EXPECT_EQ(d.vx, 122);
      EXPECT_EQ(d.vw, 780);
      EXPECT_EQ(d.vh, c.viewH);
      // Places room position view_x at the viewport's left edge, 122. For player 1 this is 122 -
      // 1000 = -878.
      EXPECT_EQ(d.ox, 122 - crew(viewed).view_x);
      EXPECT_EQ(d.oy, c.originY);
    }
    EXPECT_TRUE(found) << c.players << " players, player " << c.player;
  }
  // DrawViews leaves the screen state for the HUD.
  EXPECT_EQ(g().gfx.originX(), 0);
  EXPECT_EQ(g().gfx.originY(), 0);
  EXPECT_EQ(g().gfx.colorR(), 255);
  EXPECT_EQ(g().gfx.blend(), Blend::Mask);
  EXPECT_EQ(g().gfx.alpha(), 1);
  EXPECT_EQ(g().gfx.scaleX(), 1);
  EXPECT_EQ(g().gfx.rotation(), 0);
}

TEST_F(ViewsTest, DeadCrewSeesOnlyStatic) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  crew(4).room = kRoom;
  crew(1).dead = 1;
  crew(1).room = kDeadRoom;
  // Fills the noise table first, since DrawViews only draws the points it finds there.
  StepStaticNoise(g());
  const std::vector<Draw> draws = View();
  const std::vector<Draw> dots = Named(draws, "dot.png");
  ASSERT_EQ(dots.size(), 500u);
  for (int i = 1; i <= 500; ++i) {
    const Draw& d = dots[i - 1];
    // The table counts from 1 while the draws count from 0. Entry 1 is the opacity in percent, 2
    // and 3 are x and y.
    const int* point = g().render.StaticNoise[i];
    EXPECT_FLOAT_EQ(d.alpha, point[1] / 100.0f);
    EXPECT_EQ(d.x, point[2]);
    EXPECT_EQ(d.y, point[3]);
    EXPECT_EQ(d.blend, "alpha");
    EXPECT_EQ(d.ox, 0);
    // The points are in screen coordinates, so the horizontal origin is 0 instead of following
    // view_x; only the layout's vertical shift applies.
    EXPECT_EQ(d.oy, -67);
    EXPECT_EQ(d.vy, 0);
  }
  // Player 2's view is drawn as usual; player 1's has no crosshair of its own.
  for (const Draw& d : draws) {
    if (d.vy == 0) {
      EXPECT_EQ(d.name, "dot.png");
    }
  }
  EXPECT_FALSE(Named(draws, "floor.png").empty());
}

TEST_F(ViewsTest, StaticNoiseDrawsAlphaXYInThatOrder) {
  // The copy takes the random generator's state along before the step uses it, so the same calls
  // on the copy must give the same numbers. A different order of alpha, x and y would shift the
  // whole sequence. The ranges stay inside the one-player viewport, 122 to 902 by 67 to 342.
  Game copy = g();
  StepStaticNoise(g());
  for (int i = 1; i <= 500; ++i) {
    const int a = RAND(copy, 25, 100), x = RAND(copy, 126, 897), y = RAND(copy, 71, 337);
    ASSERT_EQ(g().render.StaticNoise[i][1], a);
    ASSERT_EQ(g().render.StaticNoise[i][2], x);
    ASSERT_EQ(g().render.StaticNoise[i][3], y);
  }
}

TEST_F(ViewsTest, BlastLightsTheRoom) {
  struct Case {
    int kind, dark;
    std::vector<int> lives;   // blasts in list order
    int r, gr, b;
  };
  const Case cases[] = {
      {1, 0, {}, 150, 0, 0},
      {1, 0, {9}, 255, 135, 135},
      {1, 0, {1}, 188, 94, 94},
      {1, 0, {11}, 150, 0, 0},        // above 10: not lit yet
      {1, 0, {9, 1}, 188, 94, 94},    // the last blast decides
      {1, 0, {1, 9}, 255, 135, 135},
      {5, 0, {9}, 255, 216, 180},
      {5, 0, {1}, 188, 150, 125},
      {4, 0, {9}, 135, 255, 255},
      {2, 1, {}, 12, 12, 12},
      {2, 1, {9}, 135, 135, 135},
      {2, 1, {1}, 94, 94, 94},
  };
  for (const Case& c : cases) {
    room().info.room_kind = c.kind;
    room().info.dark = c.dark;
    // The cases share one game, so blasts of the previous case would still light the room.
    g().effects.ExplosionList.clear();
    for (int life : c.lives) g().effects.ExplosionList.push_back(t_exp{kRoom, 500, 150, life, 30});
    // A blast elsewhere never lights this room.
    g().effects.ExplosionList.push_back(t_exp{kRoom + 1, 500, 150, 5, 30});
    // The blast in the other room stands last in the list, where it would decide the light if the
    // rooms were not compared.
    const std::vector<Draw> floors = Named(View(), "floor.png");
    ASSERT_FALSE(floors.empty());
    EXPECT_EQ(floors[0].r, c.r) << "kind " << c.kind << " dark " << c.dark;
    EXPECT_EQ(floors[0].g, c.gr) << "kind " << c.kind << " dark " << c.dark;
    EXPECT_EQ(floors[0].b, c.b) << "kind " << c.kind << " dark " << c.dark;
  }
}

TEST_F(ViewsTest, DarkRoomTintsObjectsButNotTheCrosshair) {
  room().info.dark = 1;
  room().occupant = Occupant{};
  room().occupant.kind = Egg;
  room().occupant.x = 1300;
  room().occupant.mode = Roaming;
  room().occupant.facing = 1;
  // The last value, 5, is what brightens the acid in a lit room, giving 205 below. In the dark
  // room that is overridden by the room's tint of 12.
  g().effects.AcidList.push_back(t_acid{kRoom, 1400, 500, 1, 0, 5});
  const std::vector<Draw> draws = View();
  for (const std::string name : {"egg.png", "acid_1.png"}) {
    const std::vector<Draw> d = Named(draws, name);
    ASSERT_EQ(d.size(), 3u) << name;
    EXPECT_EQ(d[1].r, 12) << name;
  }
  const std::vector<Draw> sight = Named(draws, "targ_1.png");
  ASSERT_EQ(sight.size(), 1u);
  EXPECT_EQ(sight[0].r, 255);
  EXPECT_EQ(sight[0].x, 512);
  EXPECT_EQ(sight[0].y, 172);
  // An origin of 0 marks a crosshair drawn in screen coordinates, independent of where the view
  // stands on the ring.
  EXPECT_EQ(sight[0].ox, 0);

  room().info.dark = 0;
  const std::vector<Draw> lit = Named(View(), "acid_1.png");
  ASSERT_EQ(lit.size(), 3u);
  EXPECT_EQ(lit[1].r, 205);   // 155 + 100 x 5 / 10
}

TEST_F(ViewsTest, WrapCopiesCoverBothEndsOfTheRing) {
  // Segment n of walls and slime starts at 52 x (n - 1): segment 9 is at 416 and segment 54 at
  // 2756. Segment 1 lies near the start of the ring and gets a copy at +3328, segments 54 to 60
  // lie near its end, and segment 9 needs no copy.
  room().wall[1] = 1;
  room().wall[9] = 3;
  room().wall[54] = 2;
  room().slime[57] = 1;
  room().slime[54] = 1;
  room().wall[57] = 4;   // hidden by its slime
  room().wall[60] = 12;  // machinery shows through slime
  room().slime[60] = 1;
  // The same place on the ring, 3328 apart, seen from either side of the seam. The first view
  // reaches to 2938 + 780 = 3718, which is 390 past the end; the second begins 390 before the
  // start. The set of copies must not depend on which of the two is used.
  for (int view : {2938, -390}) {
    crew(1).view_x = view;
    const std::vector<Draw> draws = View();
    std::vector<float> xs;
    for (const Draw& d : Named(draws, "tile_1.png")) xs.push_back(d.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 3328}));
    xs.clear();
    for (const Draw& d : Named(draws, "tile_3.png")) xs.push_back(d.x);
    EXPECT_EQ(xs, (std::vector<float>{416}));
    EXPECT_TRUE(Named(draws, "tile_2.png").empty()) << "segment 54 is slimed";
    EXPECT_TRUE(Named(draws, "tile_4.png").empty());
    xs.clear();
    for (const Draw& d : Named(draws, "tile_12.png")) xs.push_back(d.x);
    EXPECT_EQ(xs, (std::vector<float>{3068, 3068 - 3328}));
    xs.clear();
    for (const Draw& d : Named(draws, "slime.png")) xs.push_back(d.x);
    // Slime gets its copy later than walls do: segment 54 has none here, whereas its wall has one
    // at the end of this test.
    EXPECT_EQ(xs, (std::vector<float>{2756, 2912, 2912 - 3328, 3068, 3068 - 3328}));
    const std::vector<Draw> floors = Named(draws, "floor.png");
    // 64 tiles plus 8 copies at each end. The 390 pixels seen beyond the seam cover 7.5 tiles,
    // hence eight. The checks below pin the limits: tiles 0 to 7 are repeated after the end, 56 to
    // 63 before the start, while 8 and 55 are not.
    EXPECT_EQ(floors.size(), 80u);
    EXPECT_TRUE(DrawnAt(floors, "floor.png", 52 * 7 + 3328, 275));
    EXPECT_TRUE(DrawnAt(floors, "floor.png", 52 * 56 - 3328, 275));
    EXPECT_FALSE(DrawnAt(floors, "floor.png", 52 * 55 - 3328, 275));
    EXPECT_FALSE(DrawnAt(floors, "floor.png", 52 * 8 + 3328, 275));
  }
  // Without its slime segment 54 shows, with its -3328 copy.
  room().slime[54] = 0;
  std::vector<float> xs;
  for (const Draw& d : Named(View(), "tile_2.png")) xs.push_back(d.x);
  EXPECT_EQ(xs, (std::vector<float>{2756, 2756 - 3328}));
}

TEST_F(ViewsTest, DoorsAndPanelsByState) {
  room().info.link[1] = 2;
  room().info.door_at[1] = 4;
  // A second door, broken, in a slot that is not next to the first, so that an empty slot in
  // between must not end the search.
  room().info.link[3] = 300;
  room().info.door_at[3] = 36;
  room().info.door_broken[3] = 1;
  room().info.panel_broken[3] = 1;
  room().info.door_at[2] = 24;   // no link: no door
  const std::vector<Draw> draws = View();
  std::vector<std::string> order;
  for (const Draw& d : draws) {
    if (d.name.rfind("tile_door", 0) == 0) order.push_back(d.name + "@" + std::to_string(int(d.x)));
  }
  // A door starts at 52 x door_at, so 4 gives 208 and 36 gives 1872, and its second half follows
  // 156 further on. Both halves of one copy are drawn before the next copy, and one door is
  // finished before the next begins. A broken door uses images 3 and 4 instead of 1 and 2.
  const std::vector<std::string> expected = {
      "tile_door1.png@-3120", "tile_door2.png@-2964", "tile_door1.png@208", "tile_door2.png@364",
      "tile_door1.png@3536",  "tile_door2.png@3692",  "tile_door3.png@-1456", "tile_door4.png@-1300",
      "tile_door3.png@1872",  "tile_door4.png@2028",  "tile_door3.png@5200", "tile_door4.png@5356",
  };
  EXPECT_EQ(order, expected);
  for (const Draw& d : Named(draws, "tile_door1.png")) EXPECT_EQ(d.y, 67);
}

TEST_F(ViewsTest, CorpsesAgeThroughTheirFramesAndFade) {
  struct Case {
    int kind, age, facing;
    const char* image;
    float alpha, scaleX;
    float y;
  };
  // The frame advances with age and then stays on the last one: a warrior still shows frame 4 at
  // 299 and 350. From 300 the corpse fades by (400 - age) / 100, so 350 gives 0.5 and 399 gives
  // 0.01. Facing 2 mirrors the image through a negative horizontal scale.
  const Case cases[] = {
      {Warrior, 0, 1, "alien_c1.png", 1, 1, 110},   {Warrior, 9, 1, "alien_c2.png", 1, 1, 110},
      {Warrior, 24, 1, "alien_c4.png", 1, 1, 110},  {Warrior, 299, 2, "alien_c4.png", 1, -1, 110},
      {Warrior, 350, 1, "alien_c4.png", 0.5f, 1, 110}, {Hugger, 4, 1, "hugger_c1.png", 1, 1, 264},
      {Hugger, 30, 2, "hugger_c2.png", 1, -1, 264}, {Egg, 14, 1, "egg_c3.png", 1, 1, 216},
      {Egg, 399, 1, "egg_c3.png", 0.01f, 1, 216},
  };
  for (const Case& c : cases) {
    // The second corpse lies in another room. In the first case it would use the same image, so
    // the count of three fails if it is drawn.
    g().effects.CorpseList = {t_cor{kRoom, 900, c.age, c.kind, c.facing}, t_cor{kRoom + 1, 900, 0, Warrior, 1}};
    const std::vector<Draw> draws = Named(View(), c.image);
    ASSERT_EQ(draws.size(), 3u) << c.image << " age " << c.age;
    std::vector<float> xs;
    for (const Draw& d : draws) {
      xs.push_back(d.x);
      EXPECT_EQ(d.y, c.y);
      EXPECT_NEAR(d.alpha, c.alpha, 1e-4) << c.image << " age " << c.age;
      EXPECT_EQ(d.blend, c.age >= 300 ? "alpha" : "mask");
      EXPECT_EQ(d.sx, c.scaleX);
    }
    EXPECT_EQ(xs, (std::vector<float>{900 - 3328, 900, 900 + 3328}));
  }
}

TEST_F(ViewsTest, OccupantFrames) {
  struct Case {
    int kind, mode, facing, walkPhase, attackFrame, meter;
    const char* image;   // nullptr: nothing drawn
    float y, scale;
  };
  // Walk phases 0 to 3 show images 1, 2, 3, 2, while eggs and survivors have a single one. An
  // attacker's scale is 0.75 + 0.03 x meter: 70 gives 2.85 and 20 gives 1.35. With attackFrame at
  // 0 a warrior or queen is not drawn at all, but a hugger is.
  const Case cases[] = {
      {Warrior, Roaming, 1, 0, 0, 0, "alien_1.png", 110, 1},
      {Warrior, Roaming, 2, 1, 0, 0, "alien_2.png", 110, -1},
      {Warrior, Roaming, 1, 2, 0, 0, "alien_3.png", 110, 1},
      {Warrior, Roaming, 1, 3, 0, 0, "alien_2.png", 110, 1},
      {Queen, Roaming, 1, 3, 0, 0, "queen_2.png", 70, 1},
      {Hugger, Roaming, 1, 2, 0, 0, "hugger_3.png", 264, 1},
      {Egg, Roaming, 1, 2, 0, 0, "egg.png", 216, 1},
      {Survivor, Roaming, 1, 2, 0, 0, "pimo.png", 154, 1},
      {Warrior, Attacking, 1, 0, 0, 10, nullptr, 0, 0},
      {Queen, Attacking, 1, 0, 0, 10, nullptr, 0, 0},
      {Warrior, Attacking, 1, 0, 2, 70, "alien_a2.png", 130, 2.85f},
      {Queen, Attacking, 1, 0, 1, 0, "queen_a1.png", 70, 0.75f},
      {Hugger, Attacking, 1, 0, 0, 20, "hugger_a1.png", 240, 1.35f},
  };
  for (const Case& c : cases) {
    room().occupant = Occupant{};
    room().occupant.kind = c.kind;
    room().occupant.mode = c.mode;
    room().occupant.facing = c.facing;
    room().occupant.meter = c.meter;
    room().occupant.x = 1200;
    g().render.walkPhase = c.walkPhase;
    g().render.attackFrame = c.attackFrame;
    const std::vector<Draw> draws = View();
    int sprites = 0;
    for (const Draw& d : draws) {
      const bool sprite = d.name.rfind("alien", 0) == 0 || d.name.rfind("queen", 0) == 0 ||
                          d.name.rfind("hugger", 0) == 0 || d.name.rfind("egg", 0) == 0 ||
                          d.name == "pimo.png";
      if (!sprite) continue;
      ++sprites;
      ASSERT_NE(c.image, nullptr) << "kind " << c.kind << " drew " << d.name;
      EXPECT_EQ(d.name, c.image);
      EXPECT_EQ(d.y, c.y);
      EXPECT_NEAR(d.sx, c.scale, 1e-4);
      // Facing 2 turns only the horizontal scale negative; the height stays positive, or the
      // sprite would stand on its head.
      EXPECT_NEAR(d.sy, std::abs(c.scale), 1e-4);
    }
    EXPECT_EQ(sprites, c.image ? 3 : 0) << "kind " << c.kind << " mode " << c.mode;
  }
}

TEST_F(ViewsTest, DeathsBlastsAndScores) {
  // The counter 12 selects the third dying image. At 20 a fifth would be due, which does not
  // exist, so the hugger must draw nothing.
  g().effects.DeathList = {t_death{kRoom, 700, 25.0f, 1.5f, 12, Queen}, t_death{kRoom, 700, 0, 1, 20, Hugger}};
  g().effects.ExplosionList = {t_exp{kRoom, 640, 150, 5, 123}};
  g().effects.ScoreList = {t_score{kRoom, 1100, 30}};
  const std::vector<Draw> draws = View();
  const std::vector<Draw> dying = Named(draws, "queen_d3.png");
  ASSERT_EQ(dying.size(), 3u);
  EXPECT_EQ(dying[1].y, 95);   // 70 + drop
  EXPECT_EQ(dying[1].sx, 1.5f);
  for (const Draw& d : draws) {
    EXPECT_NE(d.name.rfind("hugger_d", 0), 0u) << "no fifth dying frame";
  }

  const std::vector<Draw> blast = Named(draws, "blast.png");
  ASSERT_EQ(blast.size(), 3u);
  EXPECT_EQ(blast[1].x, 640);
  EXPECT_EQ(blast[1].y, 150);
  EXPECT_EQ(blast[1].rot, 123);
  EXPECT_FLOAT_EQ(blast[1].sx, 1.0f);
  EXPECT_EQ(blast[1].blend, "alpha");

  // "1000" with 4 digits, centred on each copy, rising and fading.
  const std::vector<Draw> digits = Named(draws, "numbers.png");
  ASSERT_EQ(digits.size(), 12u);
  // Three copies of four digits each make twelve draws, so index 4 is the first digit of the
  // middle copy.
  EXPECT_EQ(digits[4].x, 1029);   // 1100.5 - (148 - 6) / 2, truncated
  EXPECT_EQ(digits[4].y, 150);   // 170 - 30 / 1.5
  EXPECT_FLOAT_EQ(digits[4].alpha, 0.5f);
  EXPECT_EQ(digits[4].frame, 1);
  EXPECT_EQ(digits[5].frame, 0);
}

TEST_F(ViewsTest, CrosshairsOfBothPlayers) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  crew(4).room = kRoom;
  crew(4).view_x = 3000;
  crew(4).aim_x = 400;
  crew(4).aim_y = 200;
  crew(4).flash = 3;
  const std::vector<Draw> draws = View();
  // Player 1's view shows player 2's firing crosshair on the ring, in cyan.
  std::vector<float> xs;
  for (const Draw& d : Named(draws, "targ_2.png")) {
    // Keeps to player 1's view; the same image also appears in player 2's own.
    if (d.vy != 0) continue;
    xs.push_back(d.x);
    EXPECT_EQ(d.y, 200);
    EXPECT_EQ(d.r, 100);
    EXPECT_EQ(d.g, 255);
    EXPECT_EQ(d.b, 255);
    EXPECT_EQ(d.ox, 122 - 1000);
  }
  // Player 2's aim is a screen position, turned into a place on the ring by view_x + aim_x - 122:
  // 3000 + 400 - 122 = 3278. The three copies let player 1 see it across the seam.
  EXPECT_EQ(xs, (std::vector<float>{3278 - 3328, 3278, 3278 + 3328}));
  // Own crosshairs in screen coordinates: yellow for player 1, cyan for player 2.
  const Draw* own1 = nullptr;
  const Draw* own2 = nullptr;
  for (const Draw& d : draws) {
    // The viewport picks the player and the zero origin picks the player's own crosshair; another
    // player's crosshair is drawn with the view's origin, such as 122 - 1000.
    if (d.name == "targ_1.png" && d.vy == 0 && d.ox == 0) own1 = &d;
    if (d.name == "targ_2.png" && d.vy == 258 && d.ox == 0) own2 = &d;
  }
  ASSERT_NE(own1, nullptr);
  EXPECT_EQ(own1->oy, -67);
  EXPECT_EQ(own1->b, 100);
  ASSERT_NE(own2, nullptr);
  EXPECT_EQ(own2->oy, 191);
  EXPECT_EQ(own2->r, 100);
  EXPECT_EQ(own2->x, 400);
}

TEST_F(ViewsTest, MinimapOnlyWhenTheSettingIsOn) {
  EXPECT_TRUE(Named(View(), "mm_back.png").empty());
  g().Settings[SetMinimap] = 1;
  EXPECT_EQ(Named(View(), "mm_back.png").size(), 1u);
}

TEST(AnimationCounters, WalkEveryNineFramesAttackEverySix) {
  Game g(nullptr);
  std::vector<int> walk, attack;
  for (int frame = 1; frame <= 40; ++frame) {
    StepAnimationCounters(g);
    walk.push_back(g.render.walkPhase);
    attack.push_back(g.render.attackFrame);
  }
  // Index n holds the state after frame n + 1, so index 7 is the last frame before the walk's
  // first switch at frame 9.
  EXPECT_EQ(walk[7], 0);
  EXPECT_EQ(walk[8], 1);     // frame 9
  EXPECT_EQ(walk[26], 3);    // frame 27
  EXPECT_EQ(walk[35], 0);    // frame 36 wraps to 0
  EXPECT_EQ(attack[4], 0);   // still 0 before the first switch
  EXPECT_EQ(attack[5], 1);   // frame 6
  EXPECT_EQ(attack[11], 2);  // frame 12
  // The attack frame goes back to 1, not 0: 0 stands only until the first switch, and with it a
  // warrior's or queen's attack would not be drawn.
  EXPECT_EQ(attack[17], 1);  // frame 18
}

}  // namespace
}  // namespace px
