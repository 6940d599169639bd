// Demos: the file format round trip and its refusals, recording a game in a
// running program and playing it back in a fresh one to the same digest,
// what playback leaves untouched, and the headless driver's demo modes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_file.h"
#include "demo/demo_game.h"
#include "demo/digest.h"
#include "demo/player.h"
#include "demo/recorder.h"
#include "headless_runner.h"
#include "input/keys.h"
#include "shell/attract.h"
#include "shell/demo_modes.h"
#include "shell/program.h"
#include "shell_fixture.h"

namespace px {
namespace {

// Tests demos from the byte layout up to the headless driver. The format tests encode one sample
// header and frame list with DemoEncoder, then either read the bytes back through DecodeDemo and
// DemoCursor or damage them and expect a given refusal. The tests of whole games run inside a
// Session: a DemoRecorder attached at the main menu writes a file, that Session ends, and a
// DemoPlayer attached to a fresh one plays the file back. The rest covers when attract mode starts
// and stops, which state PlayDigest counts, and what the headless driver prints and returns.
constexpr int kEnter = 13, kEsc = 27, kDown = 40, kPause = 80;

// ---------------------------------------------------------------- the format

DemoHeader SampleHeader() {
  DemoHeader h;
  h.gameVersion = "1.0.0";
  h.players = 2;
  // Gives 1, 0, -7, 1, 0, -7 and so on, so a reader that lost the sign or the upper bytes of a
  // setting would be caught.
  for (int i = 1; i <= kDemoSettings; ++i) h.Settings[i] = i % 3 == 0 ? -7 : i % 2;
  // The two players get separate ranges, from 41 and from 81, so swapped players or shifted slots
  // show up in the comparison.
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) h.KeyBindings[p][a] = p * 40 + a;
  h.seed = 0xdeadbeef;
  // Takes in both ends of the key range, 1 and 250, where an off-by-one in the packed flags would
  // show.
  h.keyArmed[1] = h.keyArmed[250] = h.keyArmed[77] = true;
  h.buttonArmed[3] = true;
  // Starts at -5, then 995, 1995: negative and multi-byte values, all different, so order matters
  // too. The list must hold exactly CarriedCount() values, because the reader refuses any other
  // number.
  for (int i = 0; i < CarriedCount(); ++i) h.carried.push_back(i * 1000 - 5);
  return h;
}

// Frames with every kind of change: keys at both ends of the range, all
// three buttons, the pause request, the mouse at its corners, runs of one
// frame and a run longer than a varint byte.
std::vector<DemoFrame> SampleFrames() {
  std::vector<DemoFrame> frames;
  DemoFrame f;
  // Appends the current f unchanged, so the lines between two calls describe exactly what changes
  // at the start of the next run. The runs are 1, 3, 1, 1, 300 and 20000 frames, 20306 in all; the
  // frame counts patched in by the refusal tests lie on either side of that total.
  const auto add = [&](int times) {
    for (int i = 0; i < times; ++i) frames.push_back(f);
  };
  add(1);
  f.raw.keys[1] = f.raw.keys[250] = true;
  add(3);
  f.raw.buttons[1] = f.raw.buttons[3] = true;
  f.mouseX = 1023;
  f.mouseY = 767;
  add(1);
  f.raw.pause = true;
  add(1);
  f.raw.pause = false;
  f.raw.keys[1] = false;
  f.raw.buttons[2] = true;
  f.mouseX = 0;
  add(300);
  // Releases what is still held and returns the mouse to its default in one step, so several
  // changes fall on a single frame before the long quiet run.
  f = DemoFrame{};
  add(20000);
  return frames;
}

// Offsets in the sample file: magic 0, version 8, version text 12..17,
// players 18, settings 19, bindings 59, seed 123, armed flags 127, carried
// values 159, then the frame count and the stream.
constexpr size_t kPlayersAt = 18, kArmedAt = 127, kCarriedAt = 159;
// The carried values are stored as a two-byte count followed by four bytes each, so this offset
// moves with CarriedCount(). With 3 values it would be 159 + 2 + 12 = 173.
size_t FramesAt() { return kCarriedAt + 2 + 4 * static_cast<size_t>(CarriedCount()); }
// Skips the four-byte frame count. The stream that follows is a series of runs: the inputs that
// change, a 0 that ends them, then the run length.
size_t StreamAt() { return FramesAt() + 4; }

// The header goes in last, at Finish, after the frames have been added; the encoder works out the
// runs and the frame count itself.
std::vector<uint8_t> Encode(const DemoHeader& h, const std::vector<DemoFrame>& frames) {
  DemoEncoder encoder;
  for (const DemoFrame& f : frames) encoder.Add(f);
  return encoder.Finish(h);
}

// Compares from index 1, since keys and buttons are numbered from 1 and slot 0 is no input. A new
// field in DemoFrame has to be added here, or the round trip will not notice its loss.
bool SameFrame(const DemoFrame& a, const DemoFrame& b) {
  for (int k = 1; k <= kKeyCount; ++k)
    if (a.raw.keys[k] != b.raw.keys[k]) return false;
  for (int i = 1; i <= 3; ++i)
    if (a.raw.buttons[i] != b.raw.buttons[i]) return false;
  return a.raw.pause == b.raw.pause && a.mouseX == b.mouseX && a.mouseY == b.mouseY;
}

TEST(DemoFile, RoundTripKeepsHeaderAndEveryFrame) {
  const DemoHeader h = SampleHeader();
  const std::vector<DemoFrame> frames = SampleFrames();
  const std::vector<uint8_t> bytes = Encode(h, frames);
  // Six runs of a few bytes each must fit in 48 bytes, whatever CarriedCount() adds to the header,
  // because the limit is measured from the start of the stream.
  EXPECT_LT(bytes.size(), StreamAt() + 48) << "changes only: 20000 quiet frames cost a few bytes";

  Demo demo;
  std::string reason;
  ASSERT_TRUE(DecodeDemo(bytes, demo, reason)) << reason;
  EXPECT_EQ(demo.header.gameVersion, "1.0.0");
  EXPECT_EQ(demo.header.players, 2);
  EXPECT_EQ(demo.header.seed, 0xdeadbeefu);
  for (int i = 1; i <= kDemoSettings; ++i) EXPECT_EQ(demo.header.Settings[i], h.Settings[i]) << i;
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) EXPECT_EQ(demo.header.KeyBindings[p][a], h.KeyBindings[p][a]);
  for (int k = 1; k <= kKeyCount; ++k) EXPECT_EQ(demo.header.keyArmed[k], h.keyArmed[k]) << k;
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(demo.header.buttonArmed[b], h.buttonArmed[b]) << b;
  EXPECT_EQ(demo.header.carried, h.carried);

  // Stops the test on a mismatch, as the loop below takes one frame from the cursor for each
  // original frame.
  ASSERT_EQ(demo.frames, frames.size());
  DemoCursor cursor(demo);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Next may only be called while frames remain, so a cursor that ends early fails here and not
    // on a read past the end.
    ASSERT_FALSE(cursor.Done());
    ASSERT_TRUE(SameFrame(cursor.Next(), frames[i])) << "frame " << i + 1;
  }
  EXPECT_TRUE(cursor.Done());
}

// The encoder clamps and does not refuse: x -40 comes back as 0 and y 5000 as 767. The reader, in
// contrast, refuses a stored position outside the display.
TEST(DemoFile, MouseOutsideTheDisplayIsStoredAtItsEdge) {
  DemoFrame f;
  f.mouseX = -40;
  f.mouseY = 5000;
  Demo demo;
  std::string reason;
  ASSERT_TRUE(DecodeDemo(Encode(SampleHeader(), {f}), demo, reason)) << reason;
  DemoCursor cursor(demo);
  const DemoFrame back = cursor.Next();
  EXPECT_EQ(back.mouseX, 0);
  EXPECT_EQ(back.mouseY, 767);
}

// Run lengths are stored in seven-bit groups; each boundary of one, two and
// three groups, and the longest run a demo may hold (four groups), goes
// through the encoder and back out of the reader frame for frame; one frame
// longer is refused. Key 5
// changes at the start of every run, so the stream is exactly: 5, end of
// changes, the length.
TEST(DemoFile, RunLengthsAtTheGroupBoundariesRoundTrip) {
  struct Case {
    uint32_t run;
    // The run length as it must appear in the file, low seven bits first, with the top bit set on
    // each byte but the last. For 129 that is 0x81 (1 plus the continuation bit) and then 0x01,
    // worth 128.
    std::vector<uint8_t> stored;
  };
  const Case cases[] = {
      {1, {0x01}},
      {127, {0x7f}},
      {128, {0x80, 0x01}},
      {129, {0x81, 0x01}},
      {16383, {0xff, 0x7f}},
      {16384, {0x80, 0x80, 0x01}},
      {kMaxDemoFrames, {0x80, 0xeb, 0x83, 0x01}},  // 2160000 = 0x20f580
  };
  for (const Case& c : cases) {
    // The run, then one more frame with the key up, unless the run is the whole demo.
    const bool last = c.run == kMaxDemoFrames;
    DemoEncoder encoder;
    DemoFrame down;
    down.raw.keys[5] = true;
    for (uint32_t i = 0; i < c.run; ++i) encoder.Add(down);
    if (!last) encoder.Add(DemoFrame{});
    const std::vector<uint8_t> bytes = encoder.Finish(SampleHeader());

    // The first frame differs from an all-released start only in key 5, so one change code is
    // stored, then the 0 that ends the changes.
    std::vector<uint8_t> stream = {5, 0};
    stream.insert(stream.end(), c.stored.begin(), c.stored.end());
    // A change code flips the input, so the release is stored as 5 again, followed by the end of
    // changes and a run of one.
    if (!last) stream.insert(stream.end(), {5, 0, 1});
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(StreamAt()), bytes.end()), stream)
        << c.run;

    Demo demo;
    std::string reason;
    ASSERT_TRUE(DecodeDemo(bytes, demo, reason)) << c.run << ": " << reason;
    // The extra key-up frame counts too, except in the longest case, where it would take the demo
    // over the limit.
    ASSERT_EQ(demo.frames, c.run + (last ? 0 : 1));
    DemoCursor cursor(demo);
    // The loop also consumes the key-up frame that stops it. The cursor is therefore at its end
    // afterwards in both cases, and held counts just the frames with the key down.
    uint32_t held = 0;
    while (!cursor.Done() && cursor.Next().raw.keys[5]) ++held;
    EXPECT_EQ(held, c.run);
    EXPECT_TRUE(cursor.Done()) << c.run;
    if (last) {
      std::vector<uint8_t> longer = bytes;
      // Offset 2 is the first length byte, after the 5 and the 0. Raising it from 0x80 to 0x81
      // turns 2160000 into 2160001.
      longer[StreamAt() + 2] = 0x81;  // the length's low group: one frame more than a demo holds
      EXPECT_FALSE(DecodeDemo(longer, demo, reason));
      EXPECT_EQ(reason, "run length out of range");
    }
  }
}

// Overwrites four bytes in place, low byte first as the format stores them: 30000 (0x7530) becomes
// 30 75 00 00. The vector must already reach at + 4.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(DemoFile, BadFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = Encode(SampleHeader(), SampleFrames());
  // The byte before the stream is the top byte of the little-endian frame count, and 20306 leaves
  // it 0. A failure means the offsets above no longer match the format, so the cases below would
  // damage the wrong bytes.
  ASSERT_EQ(good[StreamAt() - 1], 0) << "the sample's frame count fits below 2^24";
  struct Case {
    const char* what;
    // Edits a copy of the good file in place. The damage should break one rule only, since the
    // exact reason is compared and an earlier check in the reader could otherwise answer first.
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }, "not a demo"},
      {"opt.dat", [](auto& b) { b = {0xb0, 0x0b, 0, 0, 1, 0, 0, 0}; }, "not a demo"},
      {"magic", [](auto& b) { b[3] = 'X'; }, "not a demo"},
      {"format version", [](auto& b) { b[8] = 2; }, "format version 2, this game plays version 1"},
      {"empty version text", [](auto& b) { b[12] = 0; }, "game version out of range"},
      {"control character in version", [](auto& b) { b[13] = '\n'; }, "game version out of range"},
      {"no players", [](auto& b) { b[kPlayersAt] = 0; }, "player count out of range"},
      {"three players", [](auto& b) { b[kPlayersAt] = 3; }, "player count out of range"},
      {"key 0 armed", [](auto& b) { b[kArmedAt] |= 1; }, "unknown input in the start state"},
      {"bit 255 armed", [](auto& b) { b[kArmedAt + 31] |= 0x80; }, "unknown input in the start state"},
      {"carried values of another game",
       [](auto& b) { b[kCarriedAt] = static_cast<uint8_t>(b[kCarriedAt] + 1); },
       "start state of " + std::to_string(CarriedCount() + 1) + " values, this game keeps " +
           std::to_string(CarriedCount())},
      {"no frames", [](auto& b) { PutU32(b, FramesAt(), 0); }, "frame count out of range"},
      {"frames past the limit", [](auto& b) { PutU32(b, FramesAt(), kMaxDemoFrames + 1); },
       "frame count out of range"},
      {"fewer frames stored than counted", [](auto& b) { PutU32(b, FramesAt(), 30000); }, "truncated frames"},
      {"more frames stored than counted", [](auto& b) { PutU32(b, FramesAt(), 20300); },
       "more frames than the header counts"},
      {"trailing byte", [](auto& b) { b.push_back(0); }, "bytes after the last frame"},
      {"mouse x 1024",
       [](auto& b) {
         // The search starts at the stream because a 255 in the header would be mistaken for the
         // mouse code.
         size_t at = StreamAt();
         while (b[at] != 255) ++at;   // the first mouse change
         // Stores x low byte first as 0x0400, which is 1024, one past the last column.
         b[at + 1] = 0x00;
         b[at + 2] = 0x04;
       },
       "mouse position out of range"},
      {"empty run", [](auto& b) { b[StreamAt() + 1] = 0; }, "run length out of range"},
      {"six-byte run length",
       [](auto& b) {
         // Replaces the first run's single length byte with six bytes that still add up to 1. The
         // value is in range, so it is the length of the encoding that has to be refused.
         b.erase(b.begin() + StreamAt() + 1);
         b.insert(b.begin() + StreamAt() + 1, {0x81, 0x80, 0x80, 0x80, 0x80, 0x00});
       },
       "run length out of range"},
  };
  // These two checks pin the bytes the run-length cases rely on: the stream opens with 0, 1 for
  // the quiet first frame, so its length sits at offset 1 and the next run begins at offset 2.
  ASSERT_EQ(good[StreamAt()], 0) << "frame 1 has no change";
  ASSERT_EQ(good[StreamAt() + 2], 1) << "frame 2 presses key 1";
  for (const Case& c : cases) {
    // Each case starts from a new copy, so damage never adds up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    Demo demo;
    std::string reason;
    EXPECT_FALSE(DecodeDemo(bytes, demo, reason)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
  }
}

// Cuts the file after every possible byte, from nothing up to one byte short. Which reason comes
// back depends on where the cut falls, so the test only asks that there is one. Trying every
// prefix stays cheap because the sample's stream is so short.
TEST(DemoFile, EveryTruncationIsRefused) {
  const std::vector<uint8_t> good = Encode(SampleHeader(), SampleFrames());
  for (size_t size = 0; size < good.size(); ++size) {
    Demo demo;
    std::string reason;
    EXPECT_FALSE(DecodeDemo(std::vector<uint8_t>(good.begin(), good.begin() + size), demo, reason)) << size;
    EXPECT_FALSE(reason.empty()) << size;
  }
}

// ---------------------------------------------------------------- record and replay

// A program on the headless platform, started into its main loop.
struct Session {
  // Builds the game on the platform member, which works because platform is declared before game.
  // A fixed seed in place of the clock makes runs repeatable, and a playback session is told not
  // to write its api file, so a test can check that none appears.
  explicit Session(uint32_t startSeed, bool playback = false) : game(std::make_unique<Game>(&platform)) {
    ProgramOptions options;
    options.runLauncherAtOnce = true;
    options.seedFromClock = false;
    options.seed = startSeed;
    options.writeApiFile = !playback;
    program = std::make_unique<Program>(*game, options);
    program->RunToMainLoop();
    Frames(1);   // boots into the main menu
  }
  // Recorder and player are each both filter and hook, so callers pass the same object twice. The
  // game keeps the plain pointer and does not own it: no frame may run once the attached object is
  // gone.
  void Attach(InputFilter* filter, PassHook* hook) {
    game->inputFilters.push_back(filter);
    program->AddHook(hook);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) program->Step();
  }
  // Takes two frames, one with the key down and one with it up, so the next Press of the same key
  // is seen as a new press.
  void Press(int key) {
    platform.SetKey(key, true);
    Frames(1);
    platform.SetKey(key, false);
    Frames(1);
  }
  // ESC until the main menu shows (one may first close the status panel,
  // which takes a while to slide shut).
  void LeaveGame() {
    // The state is tested before each ESC, since one more in the main menu could quit the program.
    // The limit of 20 tries turns a stuck screen into a failed check in the caller and not an
    // endless loop.
    for (int i = 0; i < 20 && game->shell.screenState != MainMenu; ++i) {
      Press(kEsc);
      if (game->shell.screenState != MainMenu) Frames(30);
    }
  }
  // From the main menu: NEW GAME, then ONE or TWO PLAYERS.
  void NewGame(int players) {
    // Relies on NEW GAME being highlighted. For two players, DOWN moves from ONE to TWO PLAYERS
    // before the second ENTER.
    Press(kEnter);
    if (players == 2) Press(kDown);
    Press(kEnter);
  }
  // Random play with the players' bound keys and the pause key, from a
  // generator of its own; keys stay down for a few frames at a time.
  void PlayRandomly(int frames, uint32_t inputSeed) {
    // The same inputSeed gives the same key sequence on every run, and drawing from this generator
    // leaves the game's own random numbers alone.
    std::mt19937 input(inputSeed);
    std::vector<int> keys = {kPause};
    for (int p = 1; p <= 2; ++p)
      for (int a = ActLeft; a <= ActChange; ++a) keys.push_back(BoundKey(*game, p, a));
    for (int i = 0; i < frames; ++i) {
      // About one frame in four changes a key. Pause goes down only one time in eight, against one
      // in two for the others, so the game spends more of its time in play.
      if (input() % 4 == 0) {
        const int k = keys[input() % keys.size()];
        platform.SetKey(k, k == kPause ? input() % 8 == 0 : input() % 2 == 0);
      }
      Frames(1);
    }
    // Releases everything, so no key is still down when the caller goes on to work the menus.
    for (int k : keys) platform.SetKey(k, false);
  }

  // Members are destroyed in reverse order, so program goes before the game it refers to, and game
  // before its platform. Keep this order when adding members.
  testing::TempWorkDir dir;
  HeadlessPlatform platform;
  std::unique_ptr<Game> game;
  std::unique_ptr<Program> program;
};

// Uses EXPECT throughout, because ASSERT cannot be used in a function that returns a value. The
// start-up seed 99 differs from the recording session's 5, and the frame limit ends the loop if
// the player never finishes. played may be null when the caller has no use for the count.
uint64_t PlayBack(const std::string& file, uint32_t* played = nullptr) {
  Session s(99, true);
  Demo demo;
  std::string reason;
  EXPECT_TRUE(ReadDemo(s.platform, file, demo, reason)) << reason;
  DemoPlayer player(std::move(demo));
  s.Attach(&player, &player);
  for (int i = 0; i < 200000 && !player.done(); ++i) s.Frames(1);
  EXPECT_TRUE(player.done());
  if (played) *played = player.framesPlayed();
  return player.digest();
}

// The recorded game is the session's second, after one with attack waves,
// with a key held down across NEW GAME, and its playback starts from a
// fresh program with another start-up seed: nothing that came before may
// leak into the replay.
struct ReplayCase {
  int players;
  // Goes into Settings[2] before recording; the playback session does not set it and must get it
  // from the demo.
  bool sound;
};

// Holds no work folder of its own, since recording and playback each bring one in their Session.
class DemoReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(DemoReplay, APlayedBackGameEndsInTheRecordedState) {
  const ReplayCase c = GetParam();
  // Kept outside the sessions' work folders, as the file is written in one Session and read in
  // another. The process id keeps test processes running side by side apart.
  const std::string file = std::filesystem::temp_directory_path() / ("px719-demo-" + std::to_string(getpid()) +
                                                                        "-" + std::to_string(c.players) + ".dem");
  // Declared outside the block, because the recorder and its session are gone before playback
  // starts.
  uint64_t recorded = 0;
  uint32_t frames = 0;
  {
    Session s(5);
    s.game->Settings[2] = c.sound ? 1 : 0;
    s.NewGame(1);
    // Attack waves (with their blackout countdowns) in the earlier game.
    for (int wave = 1; wave <= 2; ++wave) {
      // Sets the value to 2100 and then 4100, each followed by 500 frames of play.
      s.game->crew.PlayerStats[1][5] = 2000 * wave + 100;
      s.PlayRandomly(500, wave);
    }
    s.LeaveGame();
    // Attached only now, so the earlier game is not in the file. The seed 1234 belongs to the demo
    // and is separate from the session's 5.
    DemoRecorder recorder(file, 1234);
    s.Attach(&recorder, &recorder);
    const int shoot = BoundKey(*s.game, 1, ActShoot);
    s.platform.SetKey(shoot, true);   // held from the menu into play: no shot until released
    s.NewGame(c.players);
    ASSERT_TRUE(recorder.recording());
    s.PlayRandomly(2500, 2);
    // Returning to the main menu is what ends the recording and writes the file, so the checks
    // below must come after it.
    s.LeaveGame();
    ASSERT_TRUE(recorder.finished());
    ASSERT_TRUE(recorder.written());
    recorded = recorder.digest();
    frames = recorder.frames();
    EXPECT_EQ(s.game->shell.screenState, MainMenu);
  }
  uint32_t played = 0;
  // Compared as hex text so that a failure prints readable digests. This line must come before the
  // frame count check, because PlayBack fills in played.
  EXPECT_EQ(DigestHex(PlayBack(file, &played)), DigestHex(recorded));
  EXPECT_EQ(played, frames);
  std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Games, DemoReplay,
                         ::testing::Values(ReplayCase{1, true}, ReplayCase{2, true}, ReplayCase{1, false}));

TEST(DemoPlayback, UsesTheDemosSetupAndLeavesThePlayersOwnAndItsFiles) {
  const std::string file = std::filesystem::temp_directory_path() / ("px719-setup-" + std::to_string(getpid()));
  {
    Session s(5);
    // This and the key below differ from the values a fresh session has, 1 and 163, so the test
    // can tell the demo's setup from the player's own.
    s.game->Settings[3] = 0;   // the recorder's minimap off
    s.game->KeyBindings[1][ActShoot] = 70;
    DemoRecorder recorder(file, 77);
    s.Attach(&recorder, &recorder);
    s.NewGame(2);
    s.Frames(30);
    s.Press(kEsc);
    ASSERT_TRUE(recorder.written());
  }
  Session s(6, true);
  // Clears any file already there, so the check at the end proves that playback did not create
  // one.
  std::filesystem::remove("api.dat");
  // Written after the session has started, so playback faces a known file whose bytes can be
  // compared afterwards.
  testing::WriteInts("opt.dat", {2992, 1, 1, 1, 1, 1});
  const std::vector<uint8_t> optBefore = testing::ReadBytes("opt.dat");
  Demo demo;
  std::string reason;
  ASSERT_TRUE(ReadDemo(s.platform, file, demo, reason)) << reason;
  DemoPlayer player(std::move(demo));
  s.Attach(&player, &player);
  s.Frames(2);
  ASSERT_TRUE(player.playing());
  EXPECT_EQ(s.game->shell.playerCount, 2);
  EXPECT_EQ(s.game->Settings[3], 0);
  EXPECT_EQ(s.game->KeyBindings[1][ActShoot], 70);
  // The recording is some forty frames long, so 60 more are enough to reach its end.
  s.Frames(60);
  ASSERT_TRUE(player.done());
  EXPECT_EQ(s.game->shell.screenState, MainMenu);
  EXPECT_EQ(s.game->shell.gameInProgress, 0) << "a played demo is no game to continue";
  EXPECT_EQ(s.game->Settings[3], 1);
  EXPECT_EQ(s.game->KeyBindings[1][ActShoot], 163);
  EXPECT_EQ(testing::ReadBytes("opt.dat"), optBefore);
  EXPECT_FALSE(std::filesystem::exists("api.dat"));
  std::filesystem::remove(file);
}

TEST(DemoPlayback, EscOnTheKeyboardEndsItOtherLiveInputIsIgnored) {
  const std::string file = std::filesystem::temp_directory_path() / ("px719-esc-" + std::to_string(getpid()));
  {
    Session s(5);
    DemoRecorder recorder(file, 3);
    s.Attach(&recorder, &recorder);
    s.NewGame(1);
    // Makes the demo far longer than the frames stepped below, so playback can only be over
    // because of ESC and not because it ran out.
    s.Frames(600);
    s.Press(kEsc);
    ASSERT_TRUE(recorder.written());
  }
  Session s(6, true);
  Demo demo;
  std::string reason;
  ASSERT_TRUE(ReadDemo(s.platform, file, demo, reason)) << reason;
  DemoPlayer player(std::move(demo));
  s.Attach(&player, &player);
  s.Frames(10);
  s.platform.SetKey(kPause, true);   // would open the status panel
  s.Frames(10);
  s.platform.SetKey(kPause, false);
  EXPECT_EQ(s.game->panel.panelOpen, 0);
  ASSERT_TRUE(player.playing());
  // ESC held for a while, as a hand presses it: it ends the playback and
  // the main menu stays (ESC there with no game in progress would quit).
  s.platform.SetKey(kEsc, true);
  s.Frames(8);
  EXPECT_TRUE(player.done());
  EXPECT_TRUE(player.escaped());
  // At most 28 frames have been stepped by now, 10 + 10 + 8, out of more than 600 recorded.
  EXPECT_LT(player.framesPlayed(), 30u);
  s.platform.SetKey(kEsc, false);
  s.Frames(2);
  EXPECT_FALSE(s.program->ended());
  EXPECT_EQ(s.game->shell.screenState, MainMenu);
  // Also shows that live input reaches the game again once playback is over.
  s.Press(kEnter);   // the menu takes the next key
  EXPECT_EQ(s.game->shell.screenState, NewGameMenu);
  std::filesystem::remove(file);
}

// ---------------------------------------------------------------- attract mode

class Attract : public ::testing::Test {
 protected:
  Attract() {
    // Goes to the front of the list, where Session::Attach would append. The constructor body runs
    // after both members exist, so the address of attract is already valid here.
    s.game->inputFilters.insert(s.game->inputFilters.begin(), &attract);
    s.program->AddHook(&attract);
  }
  Session s{5};
  AttractMode attract;
};

TEST_F(Attract, StartsAfterAnIdleMinuteAndAKeyEndsItWithTheMenuAsItWas) {
  testing::WriteInts("opt.dat", {2992, 1, 0, 1, 0, 1});
  // Session started with api file writing on, so api.dat is expected to exist; both files must be
  // unchanged at the end.
  const std::vector<uint8_t> opt = testing::ReadBytes("opt.dat"), api = testing::ReadBytes("api.dat");
  s.game->Settings[2] = 0;
  const PlayerSetup before = SavePlayerSetup(*s.game);
  s.Frames(kAttractIdleFrames / 2);
  s.Press(kDown);   // any key starts the minute again
  // Press ends with a frame in which the key is up, and that one counts as idle. Together with
  // these it makes kAttractIdleFrames - 1, so the single frame further down must start the demo.
  s.Frames(kAttractIdleFrames - 2);
  EXPECT_FALSE(attract.running());
  s.Frames(1);
  ASSERT_TRUE(attract.running());
  s.Frames(1);
  EXPECT_EQ(s.game->shell.screenState, Play);
  s.Frames(600);
  ASSERT_TRUE(attract.running());
  EXPECT_GT(s.game->crew.CrewTable[s.game->crew.ActiveCrew[1]].stamina +
                s.game->crew.PlayerStats[1][1] + s.game->world.RoomTable[1].info.visited,
            0);

  s.platform.SetKey(kEnter, true);   // ends it, and must not choose NEW GAME as well
  s.Frames(1);
  EXPECT_FALSE(attract.running());
  // ENTER stays down for five more frames after the demo has ended; the menu must not take it as a
  // fresh press.
  s.Frames(5);
  s.platform.SetKey(kEnter, false);
  s.Frames(5);
  EXPECT_EQ(s.game->shell.screenState, MainMenu);
  EXPECT_EQ(s.game->shell.pendingState, 0);
  EXPECT_EQ(s.game->shell.gameInProgress, 0) << "no game to continue";
  const PlayerSetup after = SavePlayerSetup(*s.game);
  // Covers the whole arrays, index 0 included: 11 settings, and 3 x 9 = 27 key bindings read as
  // one flat run.
  EXPECT_EQ(std::vector<int>(after.Settings, after.Settings + 11),
            std::vector<int>(before.Settings, before.Settings + 11));
  EXPECT_EQ(std::vector<int>(&after.KeyBindings[0][0], &after.KeyBindings[0][0] + 27),
            std::vector<int>(&before.KeyBindings[0][0], &before.KeyBindings[0][0] + 27));
  EXPECT_EQ(testing::ReadBytes("opt.dat"), opt);
  EXPECT_EQ(testing::ReadBytes("api.dat"), api);
}

TEST_F(Attract, NeverWhileAGameIsInProgressOrOutsideTheMainMenu) {
  s.NewGame(1);
  // With no recorder attached, ESC returns to the main menu but leaves the game open to continue,
  // the state in which idling must not start a demo.
  s.Press(kEsc);
  ASSERT_EQ(s.game->shell.gameInProgress, 1);
  s.Frames(kAttractIdleFrames + 10);
  EXPECT_FALSE(attract.running());
  EXPECT_EQ(s.game->shell.screenState, MainMenu);
}

TEST(AttractOption, NoAttractLeavesTheMenuAloneAndDemosTurnItOff) {
  const std::string demo = std::filesystem::temp_directory_path() / ("px719-attract-" + std::to_string(getpid()));
  {
    Session s(5);
    DemoRecorder recorder(demo, 1);
    s.Attach(&recorder, &recorder);
    s.NewGame(1);
    s.Press(kEsc);
    ASSERT_TRUE(recorder.written());
  }
  const std::vector<std::pair<std::vector<const char*>, bool>> cases = {
      {{"px719"}, true}, {{"px719", "--no-attract"}, false}, {{"px719", "--playdemo", demo.c_str()}, false}};
  for (const auto& [args, attracts] : cases) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(args.size()), args.data(), options, error));
    Session s(5);
    DemoModes modes(options);
    ASSERT_TRUE(modes.Load(s.platform));
    modes.Attach(*s.game, *s.program);
    // The recorded demo lasts only a handful of frames, so in the last case the menu then idles
    // for longer than the limit, and attract mode would show if it were still on.
    s.Frames(kAttractIdleFrames + 100);
    EXPECT_EQ(s.game->shell.screenState == Play, attracts) << args.back();
  }
  std::filesystem::remove(demo);
}

// ---------------------------------------------------------------- the digest

TEST(PlayDigest, CountsPlayAndLeavesOutWhatTheMachineDecides) {
  struct Change {
    const char* what;
    std::function<void(Game&)> change;
    // True if the change must alter PlayDigest, false if the digest has to ignore it. StateDigest
    // must notice it either way.
    bool counts;
  };
  const std::vector<Change> changes = {
      {"screenState", [](Game& g) { g.shell.screenState = Play; }, true},
      {"KeyState", [](Game& g) { g.input.KeyState[250][2] = 1; }, true},
      {"Settings", [](Game& g) { g.Settings[10] = 1; }, true},
      {"KeyBindings", [](Game& g) { g.KeyBindings[2][8] = 1; }, true},
      {"RoomTable", [](Game& g) { g.world.RoomTable[300].occupant.hit_points = 1; }, true},
      {"CrewTable", [](Game& g) { g.crew.CrewTable[6].death_room = 1; }, true},
      {"panelSpeed", [](Game& g) { g.panel.panelSpeed = 75.5f; }, true},
      {"blackoutCount", [](Game& g) { g.aliens.blackoutCount = 1; }, true},
      {"t_death drop", [](Game& g) { g.effects.DeathList.emplace_back().drop = 0.5f; }, true},
      {"StaticNoise", [](Game& g) { g.render.StaticNoise[500][3] = 1; }, true},
      {"rng", [](Game& g) { g.rng.discard(1); }, true},
      {"fps", [](Game& g) { g.run.fps = 60; }, false},
      {"displayMode", [](Game& g) { g.run.displayMode = 2; }, false},
      {"menuSelection", [](Game& g) { g.shell.menuSelection = 3; }, false},
      {"lastMouseX", [](Game& g) { g.menu.lastMouseX = 3; }, false},
      {"launcher", [](Game& g) { g.launcher.launcherChoice = 1; }, false},
      {"alert channel", [](Game& g) { g.alerts.highAlertChannel = 9; }, false},
      {"handles", [](Game& g) { g.h.DeathSounds[4] = 1; }, false},
      {"musicStream", [](Game& g) { g.musicStream = 1; }, false},
  };
  HeadlessPlatform platform;
  // The reference is an untouched game, and each row starts from another new one, so changes do
  // not mix.
  const uint64_t base = PlayDigest(*std::make_unique<Game>(&platform));
  for (const Change& c : changes) {
    auto g = std::make_unique<Game>(&platform);
    c.change(*g);
    EXPECT_EQ(PlayDigest(*g) != base, c.counts) << c.what;
    // Proves that the change really altered the state. Without this, a false row would pass even
    // if its lambda did nothing.
    EXPECT_NE(StateDigest(*g), StateDigest(*std::make_unique<Game>(&platform))) << c.what;
  }
}

// ---------------------------------------------------------------- the headless driver

class HeadlessDemos : public ::testing::Test {
 protected:
  // The driver is given bare file names such as game.dem, which land in this folder.
  testing::TempWorkDir dir;
};

// The seed is passed to the recording only; playback gets an empty script and no seed, so
// everything it needs has to come from the demo.
TEST_F(HeadlessDemos, RecordsAScriptedGameAndPlaysItBackToTheSameDigest) {
  auto rec = testing::RunHeadless(
      "frame 2\npress 13\nframe 2\npress 13\nframe 2\n"
      "key down 37 163\nframe 200\nkey up 37 163\nkey down 39\nframe 100\npress 27\nframe 2\n",
      "--seed 3 --record game.dem");
  ASSERT_EQ(rec.status, 0) << rec.err;
  ASSERT_EQ(rec.out.size(), 1u);
  const std::string& line = rec.out[0];
  ASSERT_EQ(line.rfind("recorded game.dem: ", 0), 0u) << line;
  // Skips the 7 characters of "digest " and takes the rest of the line.
  const std::string digest = line.substr(line.find("digest ") + 7);

  auto play = testing::RunHeadless("", "--playdemo game.dem");
  ASSERT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(play.out, std::vector<std::string>{"digest " + digest});
}

TEST_F(HeadlessDemos, AnUnplayableFileGetsItsMessageAndStatusOne) {
  std::filesystem::create_directory("folder.dem");
  // Eight bytes of magic and half of the four-byte version: enough to pass as a demo, so the
  // refusal is for the cut header and not "not a demo".
  testing::WriteBytes("short.dem", {'P', 'X', '7', '1', '9', 'D', 'E', 'M', 1, 0});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.dem", "no such file, or not a regular file"},
      {"folder.dem", "no such file, or not a regular file"},
      {"short.dem", "truncated header"},
  };
  for (const auto& [file, reason] : cases) {
    auto run = testing::RunHeadless("", "--playdemo " + file);
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_EQ(run.err, "px719: " + file + ": not a playable demo (" + reason + ")\n") << file;
    EXPECT_TRUE(run.out.empty()) << file;
  }
}

}  // namespace
}  // namespace px
