// Online play as the program sees it: after the loading screen, the
// connection screen (the host waits for player 2, the guest connects), then
// the session's games, the screens between them, and the way back to the
// main menu offline. Each turn either runs one main-loop pass as a frame of
// play or shows a screen of its own. Its screens read their keys through
// the input tracker, which consumes them, so the next screen never sees the
// same key again. A termination request ends the program from any of them,
// and ends the online game for both machines. The offline game after an
// online attempt is kept in save.dat as any offline game; the online game
// is the two machines' together and is not.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "pass_hook.h"
#include "net/enet_link.h"
#include "net/online_screens.h"
#include "net/quiet_platform.h"
#include "net/server_path.h"
#include "net/session.h"
#include "shell/program.h"

namespace px::net {

struct NetOptions {
  bool host = false;
  uint16_t port = kDefaultPort;   // the host's
  Endpoint join;                  // the guest's
  int delay = 0;
  uint32_t seed = 1;              // the host's first game
  uint32_t frameLimit = 0;        // host: games end as timeouts after this many frames
  long divergeAt = -1;            // test hook, see SessionOptions
  std::string recordFile;
  bool screens = true;            // draws its screens (the headless driver does not)
  std::function<void(const std::string&)> log;
  // Through px719-server (an empty host: none): the host registers, the
  // guest joins by `code`.
  Endpoint server;
  rendezvous::Code code{};
  // The host's invite code (KQ7M-X4TP), once the server has given it, and
  // the server's join page for it ("" when the server has none to tell).
  std::function<void(const std::string& code, const std::string& page)> onCode;
  // The end of each online game (its ResultLine, once the game is over or
  // lost) and a join the server refused (RefusedLine).
  std::function<void(const std::string& line)> onResult;
};

// What the handshake checks: the protocol, the game's version (the test hook
// PX719_NET_VERSION stands in for it) and a digest of the embedded files.
Identity LocalIdentity(const Game& g);

class NetGame;

// The path through the server on the F12 overlay, under the session's lines.
class PathOverlay : public PassHook {
 public:
  explicit PathOverlay(const NetGame& net) : net_(net) {}
  void BeforePresent(Game& g) override;

 private:
  const NetGame& net_;
};

// The lines the headless driver prints and the page writes on its console:
// "netplay: code KQ7M-X4TP" once registered, "netplay: OUTCOME frames=N
// digest HEX rollbacks=R resyncs=S" at a game's end (OUTCOME "lost" for one
// lost in the middle), through a server with " path=direct|relayed" after
// it, and "netplay: refused REASON" (no_server, wrong_code, ...).
std::string CodeLine(const std::string& code);
std::string ResultLine(const NetGame& net);
std::string RefusedLine(const ServerPath& server);
// Whether the session ended with its game lost in the middle (the
// connection gone for good): that game's ResultLine says "lost".
bool LostInGame(const Session& s);

class NetGame {
 public:
  enum class Phase { Connecting, Online, Message, Offline };

  NetGame(Game& g, QuietPlatform& quiet, NetOptions options);
  ~NetGame();
  NetGame(const NetGame&) = delete;
  NetGame& operator=(const NetGame&) = delete;

  // Listens or starts to join; false with `error` when it cannot.
  bool Open(OpenError& error);
  // One turn, called in place of program.Step(): the launcher and the
  // loading screen as always, then the online screens and games (opening
  // the link first when Open was not called).
  void Step(Program& program);
  // The host starts the next game (between games).
  void StartNext();

  Phase phase() const { return phase_; }
  const Session* session() const { return session_.get(); }
  // Wire bytes of ENet, headers included.
  uint64_t wireBytesSent() const { return link_ ? link_->wireBytesSent() : 0; }
  uint64_t wireBytesReceived() const { return link_ ? link_->wireBytesReceived() : 0; }
  // The path to the other machine through the server (kNone without one).
  rendezvous::Path path() const { return server_ ? server_->path() : rendezvous::Path::kNone; }
  const ServerPath* serverPath() const { return server_.get(); }

 private:
  struct Keys {
    bool enter = false, esc = false;
  };

  bool OpenThroughServer(OpenError& error);
  void Connect();
  // The server's turn: failures, the invite code, the path once known.
  void ServerTurn();
  ScreenText ConnectionScreen() const;
  void Play(Program& program);
  void PlayLost(Session& s);
  void Between();
  void ShowMessage(Closing why, const std::string& reason = "");
  void GoOffline();
  void Close();
  void Draw(const ScreenText& screen);
  // One turn of a screen's keys through the input tracker, consumed.
  Keys TakeKeys();
  uint32_t Now() const;
  void Wait() const;

  Game& g_;
  QuietPlatform& quiet_;
  NetOptions options_;
  std::unique_ptr<EnetLink> link_;
  std::unique_ptr<ServerPath> server_;   // uses link_: made after it, gone before it
  bool codeTold_ = false;
  bool firstFrameTold_ = false;
  uint32_t openedMs_ = 0;   // when Open began: the join's time to its first frame is told
  rendezvous::Path pathTold_ = rendezvous::Path::kNone;
  PathOverlay pathOverlay_{*this};
  std::unique_ptr<Session> session_;
  Phase phase_ = Phase::Connecting;
  Handshake handshake_ = Handshake::Working;
  ScreenText closing_;   // the closing message on the screen
  std::string target_;   // the guest's HOST:PORT as shown
  std::vector<std::string> addresses_;
  uint32_t nextSeed_ = 0;
  bool turnedAway_ = false;   // the host refused a guest of another version
  int gamesTold_ = 0;         // the games whose end went to onResult
  bool turnLetGo_ = false;    // a page ahead of the other machine let the last turn go by
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace px::net
