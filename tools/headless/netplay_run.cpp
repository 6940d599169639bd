// px719-headless [--seed N] --host PORT [--autopilot] [--frames MAX] [--record FILE] [--net-delay N] [--verbose] [SCRIPT]
// px719-headless --join HOST[:PORT] [--autopilot] [--record FILE] [--net-delay N] [--verbose] [SCRIPT]
// px719-headless --server HOST[:PORT] --host [PORT] ... | --join CODE ...
//
// One machine of an online game, as fast as the link and the rollback
// window allow. The host plays player 1 and starts the game from --seed
// (its --frames ends it as a timeout on both sides); the guest plays player 2.
// With --autopilot this machine's player is played by the autopilot; else by
// SCRIPT, a list of `key down K...`, `key up K...`, `press K` and `frame N`
// lines counted in frames of play (no script: the player does nothing).
// Prints last "netplay: accomplished|failed|timeout frames=N digest HEX
// rollbacks=R resyncs=S" ("netplay: lost ..." when the connection was lost
// in a game, with its frames so far); status 0 for the three, 1 when the
// connection was refused, failed or lost, 2 for a bad command line. SIGTERM
// and SIGINT end the online game for both machines and this one with status 0.
// Through px719-server (--server), the host's PORT may be left out (one of
// the system's choice), the host prints "netplay: code CODE" once it has
// one, the last line ends in " path=direct|relayed", and a join the server
// refuses ends in "netplay: refused REASON".
//
// Test hook: PX719_NET_DIVERGE_AT=FRAME adds 1 to player 1's score on this
// side after that frame, so that the digest check and the resync can
// be seen to work.
#include "netplay_run.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../soak/parse_number.h"
#include "autopilot/pilot.h"
#include "demo/demo_game.h"
#include "input/input.h"
#include "input/keys.h"
#include "net/invite.h"
#include "net/net_game.h"
#include "platform/headless/headless_platform.h"
#include "platform/termination.h"
#include "shell/program.h"

namespace px {

namespace {

using soak::ParseNumber;

constexpr int kFailed = 1, kUsage = 2;
constexpr int kBootPasses = 10;
constexpr uint32_t kWaitForGuestMs = 30000;
constexpr int kConfirmKey = 32;   // SPACE: closes the status panel, pages the end screens
constexpr int kArmed = 2;

struct Command {
  bool host = false;
  bool hostPortGiven = false;
  std::string join;
  net::NetOptions net;
  bool autopilot = false;
  bool verbose = false;
  std::string script;
};

bool Parse(int argc, char** argv, Command& cmd) {
  bool sawMode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long long v = 0;
    const bool hasValue = i + 1 < argc;
    if (a == "--autopilot") cmd.autopilot = true;
    else if (a == "--verbose") cmd.verbose = true;
    else if (a == "--host") {
      uint16_t port = 0;
      cmd.hostPortGiven = hasValue && net::ParsePort(argv[i + 1], port);
      if (cmd.hostPortGiven) ++i;
      cmd.host = cmd.net.host = true;
      cmd.net.port = port;
      sawMode = true;
    } else if (a == "--join" && hasValue) {
      cmd.join = argv[++i];
      sawMode = true;
    } else if (a == "--server" && hasValue) {
      std::string error;
      if (!net::ParseServer(argv[++i], cmd.net.server, error)) return std::cerr << "px719-headless: " << error << "\n", false;
    } else if (a == "--seed" && hasValue && ParseNumber(argv[++i], 0, UINT32_MAX, v)) cmd.net.seed = static_cast<uint32_t>(v);
    else if (a == "--frames" && hasValue && ParseNumber(argv[++i], 1, 1000000000LL, v))
      cmd.net.frameLimit = static_cast<uint32_t>(v);
    else if (a == "--net-delay" && hasValue && ParseNumber(argv[++i], 0, net::kMaxNetDelay, v))
      cmd.net.delay = static_cast<int>(v);
    else if (a == "--record" && hasValue) cmd.net.recordFile = argv[++i];
    else if (a[0] != '-' && cmd.script.empty()) cmd.script = a;
    else return false;
  }
  const bool server = !cmd.net.server.host.empty();
  if (!sawMode || (cmd.host && !cmd.join.empty()) || (cmd.host && !cmd.hostPortGiven && !server)) return false;
  if (cmd.host) return true;
  // With a server, a code's form is a code; anything else is an address.
  if (const auto code = rendezvous::ParseCode(cmd.join); server && code) {
    cmd.net.code = *code;
    return true;
  }
  cmd.net.server = {};
  std::string error;
  if (!net::ParseEndpoint(cmd.join, cmd.net.join, error)) return std::cerr << "px719-headless: " << error << "\n", false;
  return true;
}

int Usage() {
  std::cerr << "usage: px719-headless [--seed N] --host PORT [--autopilot] [--frames MAX] [--record FILE] "
               "[--net-delay N] [--verbose] [SCRIPT]\n"
               "       px719-headless --join HOST[:PORT] [--autopilot] [--record FILE] [--net-delay N] [--verbose] "
               "[SCRIPT]\n"
               "       px719-headless --server HOST[:PORT] --host [PORT] | --join CODE [the options above]\n";
  return kUsage;
}

bool Armed(const Game& g, int key) { return key >= 1 && key <= kKeyCount && g.input.KeyState[key][kArmed] == 1; }

void Set(RawInput& raw, int key, bool down) {
  if (key >= 1 && key <= kKeyCount) raw.keys[key] = down;
}

// The autopilot for this machine's player only, on that player's keys.
class OwnPilot : public InputFilter {
 public:
  explicit OwnPilot(int player) : player_(player) {}
  void Filter(const Game& g, RawInput& raw) override {
    const int state = g.shell.screenState;
    if (state == MissionMessage || state == MissionFailed) return Set(raw, kConfirmKey, Armed(g, kConfirmKey));
    if (state != Play) return;
    const bool panel = g.panel.panelOpen == 1;
    Set(raw, kConfirmKey, panel && g.panel.panelClosing == 0);
    if (panel) return;
    const int* keys = g.KeyBindings[player_];
    const PilotKeys k = pilot_.Decide(g, player_);
    Set(raw, keys[ActLeft], k.left);
    Set(raw, keys[ActUp], k.up);
    Set(raw, keys[ActRight], k.right);
    Set(raw, keys[ActDown], k.down);
    Set(raw, keys[ActShoot], k.shoot && Armed(g, keys[ActShoot]));
    Set(raw, keys[ActUse], k.use && Armed(g, keys[ActUse]));
    Set(raw, keys[ActChange], k.change && Armed(g, keys[ActChange]));
  }

 private:
  int player_;
  Pilot pilot_;
};

// A script of held keys, counted in frames of play.
class ScriptPlayer : public InputFilter {
 public:
  bool Load(const std::string& file) {
    std::ifstream in(file);
    if (!in) return false;
    uint32_t at = 0;
    for (std::string line; std::getline(in, line);) {
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string cmd, arg;
      words >> cmd;
      if (cmd.empty()) continue;
      if (cmd == "frame") {
        long long n = 1;
        if (words >> arg && !ParseNumber(arg.c_str(), 0, 100000000LL, n)) return false;
        at += static_cast<uint32_t>(n);
        continue;
      }
      std::string dir = "down";
      if (cmd == "key" && !(words >> dir)) return false;
      if (cmd != "key" && cmd != "press") return false;
      for (long long k = 0; words >> arg;) {
        if (!ParseNumber(arg.c_str(), 1, kKeyCount, k)) return false;
        events_.push_back({at, static_cast<int>(k), dir == "down"});
        if (cmd == "press") events_.push_back({at + 1, static_cast<int>(k), false});
      }
      if (cmd == "press") ++at;
    }
    return true;
  }
  void Filter(const Game& g, RawInput& raw) override {
    if (!InGameScreens(g)) return;
    for (const Event& e : events_)
      if (e.frame == frame_) held_[e.key] = e.down;
    ++frame_;
    for (int k = 1; k <= kKeyCount; ++k)
      if (held_[k]) raw.keys[k] = true;
  }

 private:
  struct Event {
    uint32_t frame;
    int key;
    bool down;
  };
  std::vector<Event> events_;
  bool held_[kKeyCount + 1] = {};
  uint32_t frame_ = 0;
};

uint32_t Millis(std::chrono::steady_clock::time_point since) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

void PrintFigures(const net::NetGame& net) {
  const net::Session* s = net.session();
  if (!s || s->frames() == 0) return;
  const double seconds = s->frames() / 60.0;
  std::fprintf(stderr,
               "netplay: sent %llu bytes (%llu on the wire), received %llu (%llu): %.0f B/s out, %.0f B/s on the wire; "
               "rtt %u ms, deepest rollback %u frames, %u messages dropped\n",
               static_cast<unsigned long long>(s->link().bytesSent), static_cast<unsigned long long>(net.wireBytesSent()),
               static_cast<unsigned long long>(s->link().bytesReceived),
               static_cast<unsigned long long>(net.wireBytesReceived()), s->link().bytesSent / seconds,
               net.wireBytesSent() / seconds, s->stats().rttMs, s->stats().maxRollback, s->stats().dropped);
}

}  // namespace

bool WantsNetplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host" || a == "--join") return true;
  }
  return false;
}

int RunNetplay(int argc, char** argv) {
  Command cmd;
  if (!Parse(argc, argv, cmd)) return Usage();
  const bool verbose = cmd.verbose;
  cmd.net.screens = false;
  // A script waiting for the code reads it at once.
  cmd.net.onCode = [&cmd](const std::string& code, const std::string& page) {
    std::cout << net::CodeLine(code) << std::endl;
    const std::string link = page.empty() ? net::InviteLink(cmd.net.server, *rendezvous::ParseCode(code)) : page;
    std::fprintf(stderr, "netplay: to the clipboard (none here): %s\n", link.c_str());
  };
  cmd.net.log = [verbose](const std::string& line) {
    if (line.rfind("recorded ", 0) == 0) std::printf("%s\n", line.c_str());
    else if (verbose || line.rfind("netplay: frame ", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
  };
  if (const char* at = std::getenv("PX719_NET_DIVERGE_AT")) {
    long long v = 0;
    if (ParseNumber(at, 0, 1000000000LL, v)) cmd.net.divergeAt = static_cast<long>(v);
  }
  ScriptPlayer script;
  if (!cmd.script.empty() && !script.Load(cmd.script)) {
    std::cerr << "px719-headless: cannot read the script " << cmd.script << "\n";
    return kUsage;
  }

  HeadlessPlatform platform;
  net::QuietPlatform quiet(platform);
  auto game = std::make_unique<Game>(&quiet);
  Game& g = *game;
  ProgramOptions options;
  options.seedFromClock = false;
  options.seed = cmd.net.seed;
  options.runLauncherAtOnce = true;
  options.keepGame = false;   // an online game is not kept in save.dat
  Program program(g, options);
  program.RunToMainLoop();
  for (int i = 0; i < kBootPasses && !program.ended() && g.shell.screenState != MainMenu; ++i) program.Step();
  if (program.ended() || g.shell.screenState != MainMenu) {
    std::cerr << "px719-headless: the program did not reach the main menu\n";
    return kFailed;
  }
  OwnPilot pilot(cmd.host ? 1 : 2);
  if (cmd.autopilot) g.inputFilters.push_back(&pilot);
  else if (!cmd.script.empty()) g.inputFilters.push_back(&script);

  net::NetGame net(g, quiet, cmd.net);
  net::OpenError error;
  if (!net.Open(error)) {
    std::cerr << "px719-headless: " << error.line << "\n";
    return kFailed;
  }
  CatchTerminationSignals();
  const auto start = std::chrono::steady_clock::now();
  while (!program.ended()) {
    if (TerminationSignalled()) platform.RequestTermination();
    net.Step(program);
    const net::Session* s = net.session();
    if (s && s->gamesPlayed() >= 1 &&
        (s->betweenGames() || (s->ended() && s->endReason() == net::SessionEnd::PeerLeft))) {
      PrintFigures(net);
      std::cout << net::ResultLine(net) << "\n";
      return 0;
    }
    if (net.phase() == net::NetGame::Phase::Message || net.phase() == net::NetGame::Phase::Offline) break;
    if (cmd.host && !s && Millis(start) >= kWaitForGuestMs) {
      std::cerr << "px719-headless: no player 2 came in 30 s\n";
      return kFailed;
    }
  }
  if (TerminationSignalled()) {
    std::cerr << "px719-headless: ended by a signal\n";
    return 0;
  }
  const net::Session* s = net.session();
  if (s && net::LostInGame(*s)) {
    PrintFigures(net);
    std::cout << net::ResultLine(net) << "\n";
  }
  if (const net::ServerPath* server = net.serverPath(); server && server->failure() != net::ServerPath::Failure::None)
    std::cout << net::RefusedLine(*server) << "\n";
  if (s && s->ended()) {
    const net::SessionEnd why = s->endReason();
    std::cerr << "px719-headless: " << (why == net::SessionEnd::PeerLeft    ? "the other player left"
                                       : why == net::SessionEnd::LocalLeft ? "this player left"
                                       : why == net::SessionEnd::Lost      ? "the connection was lost"
                                                                           : "the games went apart")
              << "\n";
  }
  return kFailed;
}

}  // namespace px
