// End-to-end scripts through the real start-up and main loop, run by the
// headless driver in a fresh working directory.
#include <sys/stat.h>

#include "headless_runner.h"

namespace px {
namespace {

using testing::RunHeadless;

// Gives each test its own working directory. The tests prepare opt.dat and api.dat by relative
// path, start the game through RunHeadless, then check the printed lines and the files left
// behind.
class EndToEnd : public ::testing::Test {
 protected:
  // It lives as long as the test, so several runs inside one test share their files: what one run
  // saves, the next one reads.
  testing::TempWorkDir dir;
};

TEST_F(EndToEnd, FirstPassBootsIntoTheMainMenu) {
  // The first dump comes before any frame and shows the start-up state 2000. A single frame is
  // enough to reach the main menu, state 1, with its first item selected.
  auto run = RunHeadless(
      "dump screenState menuSelection\n"
      "frame\n"
      "dump screenState menuSelection fps\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // dump prints in the registry's order; "fps" also matches fpsClock.
  ASSERT_GE(run.out.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(run.out.begin(), run.out.begin() + 5),
            (std::vector<std::string>{"screenState 2000", "menuSelection 0", "screenState 1", "menuSelection 1",
                                      "fps 1"}));
}

TEST_F(EndToEnd, F12TogglesTheOverlayInAnyState) {
  auto run = RunHeadless(
      "frame\npress 123\ndraws\n"
      "frame 70\ndump fps\n"
      "press 123\ndraws\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("text 20 20 \"FPS: 1\""));
  EXPECT_TRUE(run.Has("text 20 40 \"MODE: 0\""));
  std::string fps = run.Value("fps");
  // The counter still reads 1 after the first frame, so the 70 frames must be long enough for it
  // to be measured anew. Either neighbouring count is accepted.
  EXPECT_TRUE(fps == "60" || fps == "61") << fps;
  // Both matches come from the first draws command. The second one, after F12 was pressed again,
  // must add none.
  EXPECT_EQ(testing::Matching(run.out, "text 20").size(), 2u) << "overlay off again";
}

TEST_F(EndToEnd, LoadingScreenFadesWithTheGameFonts) {
  // A button already down at the first update gives no hit: one frame first.
  auto fade = RunHeadless(
      "frame\n"
      "click 240 130\n"                       // RUN GAME
      "frame\ndraws\n"                        // fade-in frame 1: green 7
      "frame 39\ndraws\n"                     // frame 40: green 255
      "frame\ndraws\n",                       // fade-out frame k = 39: clamped to 255
      "--launcher");
  ASSERT_EQ(fade.status, 0) << fade.err;
  // The text after the frame number matters: "frame=1 x=" cannot match frame=11, which a bare
  // "frame=1" would.
  EXPECT_FALSE(testing::Matching(fade.out, "data\\gfx\\font.png frame=1 x=").empty());
  auto large = testing::Matching(fade.out, "data\\gfx\\font.png frame=11 ");   // the K of KOLMARO
  // The next checks index three entries, one K for each draws command, so a shorter list has to
  // stop the test here.
  ASSERT_GE(large.size(), 3u);
  // A step of 7 per frame fits all three samples: frame 1 gives 7, frame 40 gives 280 and k = 39
  // gives 273, the last two capped at 255.
  EXPECT_NE(large[0].find("y=344 color=0,7,0"), std::string::npos) << large[0];
  EXPECT_NE(large[1].find("y=344 color=0,255,0"), std::string::npos) << large[1];
  EXPECT_NE(large[2].find("y=344 color=0,255,0"), std::string::npos) << large[2];
  auto small = testing::Matching(fade.out, "data\\gfx\\font2.png");
  ASSERT_FALSE(small.empty());
  EXPECT_NE(small[0].find("y=396 color=0,3,0"), std::string::npos) << small[0];
}

TEST_F(EndToEnd, NewGameToPlayAndBackWithEscapeAndContinue) {
  auto run = RunHeadless(
      "frame\n"
      "press 13\nframe\n"           // NEW GAME -> new game menu
      "press 13\n"                  // ONE PLAYER: pending 40
      "frame\n"                     // setup and play in one pass
      "dump screenState gameInProgress playerCount menuSelection\n"
      "frame 5\n"
      "press 27\n"                  // play -> main menu directly
      "dump screenState\n"
      "frame\n"
      "press 27\n"                  // ESC in the main menu resumes play
      "dump screenState\n"
      "press 27\nframe\n"
      "press 40\npress 13\n"        // CONTINUE GAME
      "dump screenState gameInProgress\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Values appear in registry order, so menuSelection comes second although the script names it
  // last. State 4 is play and state 1 the main menu; the dumps directly after a press show that
  // the switch needs no further frame command.
  EXPECT_EQ(run.out, (std::vector<std::string>{"screenState 4", "menuSelection 1", "gameInProgress 1",
                                               "playerCount 1", "screenState 1", "screenState 4",
                                               "screenState 4", "gameInProgress 1"}));
}

TEST_F(EndToEnd, SettingsScreenWritesOpt) {
  auto run = RunHeadless(
      "frame\n"
      "press 40\npress 13\nframe\n"      // OPTIONS
      "press 13\nframe\n"                // SETTINGS
      "press 27\nframe\n"                // leave: written
      "dump screenState\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("screenState 6"));
  std::vector<uint8_t> bytes = testing::ReadBytes("opt.dat");
  // 108 bytes are 27 four-byte integers: the leading 2992, ten settings and sixteen key bindings.
  // The first four bytes are 2992 in little-endian order, 0x0BB0.
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xB0, 0x0B, 0x00, 0x00}));
}

TEST_F(EndToEnd, MusicCallsInOrder) {
  testing::CopyMusic();
  auto run = RunHeadless(
      "frame\nsounds\n"
      "press 13\nframe\npress 13\nframe\nsounds\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> music = testing::Matching(run.out, "music");
  // Each sounds command prints only the calls made since the previous one, so the menu's four
  // calls are not repeated in front of the game's four. A track change stops and closes the old
  // track before opening the next.
  EXPECT_EQ(music, (std::vector<std::string>{"music stop", "music close", "music open data\\music\\track0.ogg ok",
                                             "music play", "music stop", "music close",
                                             "music open data\\music\\track1.ogg ok", "music play"}));
  // Matching has filtered this line out of the music list, so it is checked on the raw output,
  // where it must precede the menu music.
  EXPECT_EQ(run.out.front(), "sound data\\sfx\\tick.wav channel=1") << "the launcher's RUN GAME tick";
}

TEST_F(EndToEnd, PlayMusicKeepsPlayingInTheMenusAndRestartsWithANewGame) {
  testing::CopyMusic();
  auto run = RunHeadless(
      "frame\npress 13\nframe\npress 13\nframe 3\nsounds\n"   // a game: track1
      "press 27\nframe 3\nsounds\n"                              // back in the main menu
      "press 13\nframe\npress 13\nframe\nsounds\n");             // a new game again
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> music = testing::Matching(run.out, "music");
  // Three starts of four calls each: the menu track, the first game and the second game. Returning
  // to the menu must add nothing, or the indexes below would shift.
  ASSERT_EQ(music.size(), 12u);
  EXPECT_EQ(music[6], "music open data\\music\\track1.ogg ok");
  // Entries 8 to 11 belong to the second game: the same track is stopped, closed, opened and
  // played again, not left running.
  EXPECT_EQ(music[8], "music stop");
  EXPECT_EQ(music[10], "music open data\\music\\track1.ogg ok");
}

TEST_F(EndToEnd, MissingMusicLeavesItSilent) {
  // The music files are not copied here, so opening the track fails; the run must still end with
  // status 0.
  auto run = RunHeadless("frame\nsounds\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("music open data\\music\\track0.ogg missing"));
}

TEST_F(EndToEnd, MusicOffInOptSkipsTheMenuTrack) {
  std::vector<int32_t> opt{2992, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0};
  // Sixteen zero bindings bring the file to 27 integers, the size the game itself writes. The 0
  // right after 2992 is Settings[1], which switches the music off.
  for (int i = 0; i < 16; ++i) opt.push_back(0);
  testing::WriteInts("opt.dat", opt);
  auto run = RunHeadless("frame\nsounds\ndump Settings[1]\n");
  EXPECT_TRUE(testing::Matching(run.out, "music").empty());
  EXPECT_TRUE(run.Has("Settings[1] 0"));
}

TEST_F(EndToEnd, QuitPaths) {
  struct Case {
    const char* what;
    const char* script;
    const char* args;
  };
  // ESC in the main menu quits here because no game is in progress; with one it would resume play.
  // The QUIT row relies on the selection wrapping: Up from the first item lands on the last.
  const Case cases[] = {
      {"ESC in the main menu", "frame\npress 27\ndump screenState\n", ""},
      {"QUIT item", "frame\npress 38\npress 13\n", ""},
      {"launcher QUIT", "frame\nclick 240 300\nframe\n", "--launcher"},
      {"launcher close box", "frame\nclick 465 14\n", "--launcher"},
      {"launcher ESC", "key down 27\nframe\n", "--launcher"},
      {"launcher window close", "close\nframe\n", "--launcher"},
  };
  for (const Case& c : cases) {
    auto run = RunHeadless(c.script, c.args);
    EXPECT_EQ(run.status, 0) << c.what;
    ASSERT_FALSE(run.out.empty()) << c.what;
    // The exit line must be the last one. In the first row a dump follows the ESC, so this also
    // shows that the script prints nothing after the exit.
    EXPECT_EQ(run.out.back(), "exit 0") << c.what;
  }
}

TEST_F(EndToEnd, WindowCloseDuringTheMainLoopIsIgnored) {
  // The same close command ends the program while the launcher is open; once the main loop runs,
  // the menu has to stay up.
  auto run = RunHeadless("frame\nclose\nframe 3\ndump screenState\n");
  EXPECT_TRUE(run.Has("screenState 1"));
  EXPECT_FALSE(run.Has("exit 0"));
}

TEST_F(EndToEnd, ApiFileCases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool exists;
    const char* choice;
    const char* mode;
  };
  // A valid file holds four magic bytes and a four-byte choice. Five bytes are too few even though
  // the 1 is already there, while bytes after the eighth are ignored. The value 9 is kept as the
  // choice but gives display mode 1, as any nonzero row here does.
  const Case cases[] = {
      {"missing", {}, false, "0", "0"},
      {"second back end", {0xE1, 0x10, 0, 0, 1, 0, 0, 0}, true, "1", "1"},
      {"short", {0xE1, 0x10, 0, 0, 1}, true, "0", "0"},
      {"oversized", {0xE1, 0x10, 0, 0, 1, 0, 0, 0, 5, 5, 5, 5}, true, "1", "1"},
      {"wrong magic", {0xE2, 0x10, 0, 0, 1, 0, 0, 0}, true, "0", "0"},
      {"odd value", {0xE1, 0x10, 0, 0, 9, 0, 0, 0}, true, "9", "1"},
  };
  for (const Case& c : cases) {
    // Every run writes api.dat, so the file of the previous row must go before a row that expects
    // none.
    std::filesystem::remove("api.dat");
    if (c.exists) testing::WriteBytes("api.dat", c.bytes);
    // No frame is run: the file is both read and written back during start-up and shutdown alone.
    auto run = RunHeadless("dump launcherChoice displayMode\n");
    EXPECT_EQ(run.Value("launcherChoice"), c.choice) << c.what;
    EXPECT_EQ(run.Value("displayMode"), c.mode) << c.what;
    std::vector<uint8_t> written = testing::ReadBytes("api.dat");
    ASSERT_EQ(written.size(), 8u) << c.what;
    EXPECT_EQ(written[0], 0xE1);
    EXPECT_EQ(std::to_string(written[4]), c.choice) << c.what;
  }
}

TEST_F(EndToEnd, NoDisplayModeKeepsTheLauncherWithTheError) {
  auto run = RunHeadless("nodisplay\nframe\nclick 240 130\ndump modeError launcherResult\ndraws\n", "--launcher");
  EXPECT_TRUE(run.Has("modeError 1"));
  // The failed mode change must not count as a launcher decision, so the result stays 0 and the
  // error text is drawn.
  EXPECT_TRUE(run.Has("launcherResult 0"));
  EXPECT_TRUE(run.Has("text 76 56 \"Unable to set screen mode. Please make sure:\""));
}

TEST_F(EndToEnd, BadOptFilesLeaveTheDefaults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"short", {0xB0, 0x0B}},
      {"wrong magic", {0xAF, 0x0B, 0, 0, 0, 0, 0, 0}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    testing::WriteBytes("opt.dat", c.bytes);
    auto run = RunHeadless("frame\ndump Settings[1] Settings[2] KeyBindings[1][5]\n");
    EXPECT_EQ(run.Value("Settings[1]"), "1") << c.what;
    EXPECT_EQ(run.Value("KeyBindings[1][5]"), "163") << c.what;
  }
  // Everything after the two magic bytes is zero, which differs from the defaults 1 and 163.
  // Reading zeros therefore proves that the long file was accepted and not skipped.
  std::vector<uint8_t> oversized(4096, 0);
  oversized[0] = 0xB0;
  oversized[1] = 0x0B;
  testing::WriteBytes("opt.dat", oversized);
  auto run = RunHeadless("frame\ndump Settings[1] KeyBindings[1][5]\n");
  EXPECT_EQ(run.Value("Settings[1]"), "0") << "oversized: the first 27 integers count";
  EXPECT_EQ(run.Value("KeyBindings[1][5]"), "0");
}

TEST_F(EndToEnd, OptDirectoryIsIgnoredAndNotReplaced) {
  // A directory under the file's name makes both loading and saving fail. The defaults must hold,
  // and leaving the settings screen must still reach state 6.
  std::filesystem::create_directory("opt.dat");
  auto run = RunHeadless(
      "frame\ndump Settings[2]\n"
      "press 40\npress 13\nframe\npress 13\nframe\npress 27\nframe\ndump screenState\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("Settings[2] 1"));
  EXPECT_TRUE(run.Has("screenState 6"));
  EXPECT_TRUE(std::filesystem::is_directory("opt.dat"));
}

// The working directory is removed before the driver starts: no file can be
// made there, whoever runs the tests. The game starts, plays a settings
// screen that saves, and ends normally.
TEST_F(EndToEnd, UnwritableDirectoryRunsOnWithoutFiles) {
  // rmdir only removes an empty directory, so this has to happen before a run leaves files in it.
  ASSERT_EQ(rmdir(dir.path().c_str()), 0);
  auto run = RunHeadless(
      "frame\npress 40\npress 13\nframe\npress 13\nframe\npress 27\nframe\ndump screenState\n"
      "press 27\nframe\npress 13\nframe\npress 13\nframe 30\ndump screenState\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("screenState 6"));
  EXPECT_TRUE(run.Has("screenState 4")) << "a game is played";
  EXPECT_FALSE(std::filesystem::exists(dir.path()));
}

TEST_F(EndToEnd, OutOfRangeBindingsAreHarmlessInMenusAndPlay) {
  std::vector<int32_t> opt{2992, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
  // Eight bindings for each player, mixing negative numbers, values around 251 to 256 and the ends
  // of the 32-bit range. The two-player game at the end of the script brings both sets into play.
  for (int32_t v : {-5, 251, 255, 100000, 1 << 30, -2147483647, 300, 0}) opt.push_back(v);
  for (int32_t v : {9999, 65536, 256, 251, 252, 253, 254, 2147483647}) opt.push_back(v);
  testing::WriteInts("opt.dat", opt);
  auto run = RunHeadless(
      "frame\ndump KeyBindings[1][2]\n"
      "press 40\npress 13\nframe\npress 40\npress 13\nframe\n"   // OPTIONS, KEYS
      "press 13\nframe 3\n"                                       // PLAYER 1 bindings shown
      "press 27\nframe\npress 27\nframe\npress 27\nframe\n"       // back to the main menu
      "press 13\nframe\npress 40\npress 13\nframe 120\n"          // a two-player game
      "dump screenState\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("KeyBindings[1][2] 251"));
  EXPECT_TRUE(run.Has("screenState 4"));
  std::vector<uint8_t> bytes = testing::ReadBytes("opt.dat");
  ASSERT_EQ(bytes.size(), 108u);
  // The bindings start after 11 integers, at byte 44; four bytes further is the second one,
  // KeyBindings[1][2], whose low byte is 251.
  EXPECT_EQ(bytes[44 + 4], 251) << "stored values round-trip";
}

TEST_F(EndToEnd, SameSeedSameRun) {
  const std::string script = "frame\npress 13\nframe\npress 13\nframe 200\ndump CrewTable RoomTable[248].occupant\n";
  auto a = RunHeadless(script, "--seed 7");
  auto b = RunHeadless(script, "--seed 7");
  ASSERT_EQ(a.status, 0) << a.err;
  // The whole crew table is compared after 200 frames of play, so any random choice not drawn from
  // the seed is likely to show up here.
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace px
