/*
 * Runs an online game on top of the ordinary program: each Step takes one turn of a phase machine,
 * from connecting through play to a closing message and back to the offline main menu. The link is
 * made first, by address or through a server; once its handshake is Connected, a Session is built
 * over it and hooked into the program. From then on Play services link, server and session in that
 * order before it lets the program run a frame. Close tells server, session and link in turn, and
 * the link is still serviced offline until its goodbye ends.
 */
#include "net/net_game.h"

#include <cstdlib>
#include <thread>

#include "demo/demo_file.h"
#include "demo/digest.h"
#include "input/input.h"
#include "net/net_input.h"
#include "render/text.h"
#include "state/state_codec.h"
#include "input/key_codes.h"

namespace px::net {

namespace {

constexpr int kSlowWhenAhead = 2;       // frames ahead of the other machine before this one slows
constexpr auto kSlowdown = std::chrono::milliseconds(2);
constexpr auto kIdle = std::chrono::microseconds(500);
#ifdef __EMSCRIPTEN__
// A page never waits inside a frame: its turns are the page's frames (and a
// timer's), so an idle turn returns at once and a machine ahead lets one
// turn go by without a frame of play.
constexpr bool kCanWait = false;
#else
constexpr bool kCanWait = true;
#endif

// The name and size go in ahead of the bytes, so the same bytes divided differently among the
// files give the digest another input. Every registered byte is read, so the cost grows with the
// data.
uint64_t DataDigest(const Game& g) {
  Digest d;
  for (const RegisteredFile& f : g.registry) {
    d.Str(f.name);
    d.Int(static_cast<int32_t>(f.size));
    for (size_t i = 0; i < f.size; ++i) d.Byte(f.bytes[i]);
  }
  return d.value();
}

// The state encoding; the sound channels and pads stay this machine's own.
StateCodec GameCodec() {
  StateCodec c;
  c.encode = [](const Game& g) { return EncodeState(g); };
  c.decode = [](const std::vector<uint8_t>& bytes, Game& g, std::string* why) { return DecodeState(bytes, g, why); };
  return c;
}

// `text` in the large font `scale` times its size, centred on x.
void DrawEnlarged(Game& g, int x, int y, const std::string& text, int scale) {
  constexpr int kSpacing = 8;   // the large font's spacing between glyphs
  int width = 0;
  // Each glyph takes its advance plus 8, times the scale: an advance of 20 at scale 2 moves 56
  // pixels. The same sum steps `at` below, so the measured and the drawn width agree.
  for (unsigned char c : text) width += (GlyphAdvance(GlyphFrame(c)) + kSpacing) * scale;
  int at = x - width / 2;
  g.gfx.SetScale(static_cast<float>(scale), static_cast<float>(scale));
  for (unsigned char c : text) {
    const int frame = GlyphFrame(c);
    g.gfx.DrawImage(g.h.largeFont, static_cast<float>(at), static_cast<float>(y), frame);
    at += (GlyphAdvance(frame) + kSpacing) * scale;
  }
  g.gfx.SetScale(1, 1);
}

Closing ClosingOf(ServerPath::Failure f) {
  switch (f) {
    case ServerPath::Failure::WrongCode: return Closing::WrongCode;
    case ServerPath::Failure::CodeExpired: return Closing::CodeExpired;
    case ServerPath::Failure::GameFull: return Closing::GameFull;
    case ServerPath::Failure::Limit: return Closing::Limit;
    case ServerPath::Failure::Refused: return Closing::ServerRefused;
    case ServerPath::Failure::NoServer:
    // No failure at all also ends as NoServer, so the function has an answer for every value.
    case ServerPath::Failure::None: break;
  }
  return Closing::NoServer;
}

}  // namespace

Identity LocalIdentity(const Game& g) {
  Identity id;
  const char* version = std::getenv("PX719_NET_VERSION");
  // A set and non-empty variable replaces the game's own version, cut to kMaxVersionLength. The
  // handshake wants equal identities, so both machines need the same value.
  id.gameVersion = version && *version ? std::string(version).substr(0, kMaxVersionLength) : DemoGameVersion();
  id.dataDigest = DataDigest(g);
  return id;
}

std::string CodeLine(const std::string& code) { return "netplay: code " + code; }

std::string ResultLine(const NetGame& net) {
  const Session* s = net.session();
  if (!s) return "";
  std::string line = "netplay: " + s->outcome() + " frames=" + std::to_string(s->frames()) + " digest " +
                     DigestHex(s->digest()) + " rollbacks=" + std::to_string(s->stats().rollbacks) +
                     " resyncs=" + std::to_string(s->stats().resyncs);
  // Without a server there is no path to tell. Anything but kRelayed, kNone included, is written
  // as direct.
  if (net.serverPath()) line += net.path() == rendezvous::Path::kRelayed ? " path=relayed" : " path=direct";
  return line;
}

std::string RefusedLine(const ServerPath& server) { return "netplay: refused " + server.FailureName(); }

bool LostInGame(const Session& s) {
  return s.ended() && s.endReason() == SessionEnd::Lost && s.outcome() == "lost";
}

NetGame::NetGame(Game& g, QuietPlatform& quiet, NetOptions options)
    : g_(g), quiet_(quiet), options_(std::move(options)), nextSeed_(options_.seed) {}

NetGame::~NetGame() { Close(); }

bool NetGame::Open(OpenError& error) {
  // Taken before the link is made, as the first-frame log line measures from here.
  openedMs_ = Now();
  if (!options_.server.host.empty()) return OpenThroughServer(error);
  const Identity me = LocalIdentity(g_);
  if (options_.host) {
    link_ = EnetLink::Listen(options_.port, me, error);
    addresses_ = LocalAddresses();
  } else {
    link_ = EnetLink::Join(options_.join, me, error);
    target_ = options_.join.host + ":" + std::to_string(options_.join.port);
  }
  if (!link_) return false;
  if (options_.log)
    options_.log(options_.host ? "netplay: waiting for player 2 on UDP port " + std::to_string(options_.port)
                               : "netplay: connecting to " + target_);
  return true;
}

bool NetGame::OpenThroughServer(OpenError& error) {
  const Identity me = LocalIdentity(g_);
  // The guest has no address to join yet, so its link is only bound; ServerPath works over that
  // same link.
  link_ = options_.host ? EnetLink::Listen(options_.port, me, error) : EnetLink::Unconnected(me, error);
  if (!link_) return false;
  server_ = std::make_unique<ServerPath>(*link_, options_.server, options_.host, options_.code);
  target_ = "CODE " + rendezvous::FormatCode(options_.code, ' ');
  const std::string server = options_.server.host + ":" + std::to_string(options_.server.port);
  if (options_.log)
    options_.log(options_.host ? "netplay: hosting through the server " + server + " on UDP port " +
                                     std::to_string(link_->port())
                               : "netplay: joining " + rendezvous::FormatCode(options_.code) + " through the server " +
                                     server);
  return true;
}

void NetGame::ServerTurn() {
  server_->Update(Now());
  if (server_->failure() != ServerPath::Failure::None) {
    if (options_.log) options_.log(server_->FailureLine());
    if (options_.onResult) options_.onResult(RefusedLine(*server_));
    return ShowMessage(ClosingOf(server_->failure()), server_->FailureWords());
  }
  // The code is known only once the server has registered the host; codeTold_ keeps it from being
  // announced on every turn.
  if (options_.host && !codeTold_ && server_->registered()) {
    codeTold_ = true;
    const std::string code = rendezvous::FormatCode(server_->code());
    if (options_.log) options_.log("netplay: invite code " + code);
    if (options_.onCode) options_.onCode(code, server_->JoinPage());
  }
  const rendezvous::Path path = server_->path();
  if (path != pathTold_ && path != rendezvous::Path::kNone) {
    pathTold_ = path;
    if (options_.log) options_.log(std::string("netplay: path ") + rendezvous::PathWords(path));
  }
}

ScreenText NetGame::ConnectionScreen() const {
  if (!server_) return options_.host ? WaitingScreen(options_.port, addresses_, turnedAway_) : ConnectingScreen(target_);
  const std::string path = rendezvous::PathWords(server_->path());
  if (!options_.host) return CodeConnectingScreen(rendezvous::FormatCode(options_.code, ' '), path);
  return CodeWaitingScreen(server_->registered() ? rendezvous::FormatCode(server_->code(), ' ') : "", path,
                           turnedAway_);
}

void PathOverlay::BeforePresent(Game& g) {
  const rendezvous::Path path = net_.path();
  if (g.run.debugOverlay != 1 || path == rendezvous::Path::kNone || !net_.session()) return;
  g.gfx.DrawText(20, 120, std::string("PATH: ") + rendezvous::PathWords(path));
}

uint32_t NetGame::Now() const {
  // The steady clock is not moved by changes of the system time. 32 bits of milliseconds wrap
  // after about 49 days.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void NetGame::Wait() const {
  if (kCanWait) std::this_thread::sleep_for(kIdle);
}

void NetGame::Step(Program& program) {
  program.SuspendKeeping(phase_ != Phase::Offline);
  // The launcher, the loading screen and the first pass run as always.
  if (program.phase() != px::Phase::MainLoop || g_.shell.screenState == Boot) return program.Step();
  // The program's own step ends it, as a termination ends an offline game.
  if (g_.platform->TerminationRequested()) {
    // The goodbye must be started before the step that may end the program.
    Close();
    return program.Step();
  }
  OpenError error;
  // The link is opened on a main-loop step, not at construction. On failure the phase becomes
  // Message, so Open is not tried again each turn.
  if (!link_ && phase_ == Phase::Connecting && !Open(error)) {
    if (options_.log) options_.log("px719: " + error.line);
    return ShowMessage(Closing::CannotGoOnline, error.reason);
  }
  switch (phase_) {
    case Phase::Connecting: Connect(); break;
    case Phase::Online: Play(program); break;
    case Phase::Message:
      if (!options_.screens) return GoOffline();
      Draw(closing_);
      if (const Keys k = TakeKeys(); k.enter || k.esc) GoOffline();
      break;
    case Phase::Offline:
      // The goodbye goes on while the offline game runs.
      if (link_ && !link_->closed()) link_->Service(Now());
      // server_ is kept while the goodbye is still under way.
      if (link_ && link_->closed()) server_.reset();
      program.Step();
      break;
  }
  // ESC or a failure in Connect may have changed the phase in this same turn, so a Connected
  // handshake alone is not enough. As the phase moves to Online below, the session is built once.
  if (phase_ != Phase::Connecting || handshake_ != Handshake::Connected) return;
  session_ = std::make_unique<Session>(g_, quiet_, *link_, SessionOptions{options_.host, link_->token(), options_.delay,
                                                                       options_.frameLimit, options_.divergeAt,
                                                                       options_.recordFile, GameCodec(), options_.log});
  // Plain pointers are handed out here: session_ must stay alive as long as the game and the
  // program hold them. Going offline leaves it in place.
  g_.inputFilters.push_back(session_.get());
  program.AddHook(session_.get());
  if (server_) program.AddHook(&pathOverlay_);
  phase_ = Phase::Online;
  if (options_.log) options_.log("netplay: connected");
  if (options_.host) StartNext();
}

void NetGame::Connect() {
  handshake_ = link_->Service(Now());
  if (server_) {
    ServerTurn();
    if (phase_ != Phase::Connecting) return;
  }
  // A mismatched guest does not end the wait: the host notes it for the screen and goes on
  // listening.
  if (link_->TakeTurnedAway()) {
    turnedAway_ = true;
    if (options_.log) options_.log(link_->message());
  }
  if (handshake_ == Handshake::Refused || handshake_ == Handshake::Failed) {
    if (options_.log) options_.log(link_->message());
    ShowMessage(handshake_ == Handshake::Refused ? Closing::Refused : Closing::NoAnswer, link_->reason());
    return;
  }
  if (handshake_ == Handshake::Connected) return;
  if (!options_.screens) return Wait();
  Draw(ConnectionScreen());
  if (TakeKeys().esc) GoOffline();
}

void NetGame::StartNext() {
  // Between calls this on ENTER as well; the guards make a call at the wrong time do nothing.
  if (!session_ || !options_.host || !session_->betweenGames()) return;
  // The current seed is used first and then replaced: from 1 the next is 1664525 + 1013904223 =
  // 1015568748.
  session_->StartGame(nextSeed_);
  // The next game's seed: a new one from the host's generator of game seeds.
  nextSeed_ = nextSeed_ * 1664525u + 1013904223u;
}

void NetGame::Play(Program& program) {
  Session& s = *session_;
  // The link goes first so that messages it takes in now are there for the session's own Service
  // below.
  link_->Service(Now());
  if (server_) server_->Update(Now());   // keep-alives while the game runs
  s.Service(Now());
  // Told before the ended check, whose returns would otherwise skip the last result.
  if (options_.onResult && (s.gamesPlayed() > gamesTold_ || LostInGame(s))) {
    gamesTold_ = s.gamesPlayed();
    options_.onResult(ResultLine(*this));
  }
  if (s.ended()) {
    const SessionEnd why = s.endReason();
    if (why == SessionEnd::LocalLeft) return GoOffline();
    if (options_.log && why == SessionEnd::PeerLeft)
      options_.log(std::string("netplay: ") + (options_.host ? "PLAYER 2 LEFT" : "PLAYER 1 LEFT"));
    if (options_.log && why == SessionEnd::Lost) options_.log("netplay: the connection was lost");
    return ShowMessage(why == SessionEnd::PeerLeft ? Closing::PartnerLeft
                       : why == SessionEnd::Lost   ? Closing::Lost
                                                   : Closing::WentApart);
  }
  if (s.betweenGames()) return Between();
  if (s.ReadyForFrame()) {
    if (!firstFrameTold_ && options_.log)
      options_.log("netplay: first frame of play " + std::to_string(Now() - openedMs_) + " ms after " +
                   (options_.host ? "listening" : "the join"));
    firstFrameTold_ = true;
    // Two frames ahead or more, this machine gives way a little: a 2 ms sleep where it can wait,
    // otherwise one skipped turn.
    const bool slow = options_.screens && s.framesAhead() >= kSlowWhenAhead;
    if (slow && kCanWait) std::this_thread::sleep_for(kSlowdown);
    // turnLetGo_ makes the next ready turn play whatever the lead, so that two such turns are
    // never skipped running.
    if (slow && !kCanWait && !turnLetGo_) {
      turnLetGo_ = true;
      return;
    }
    turnLetGo_ = false;
    program.Step();
    return;
  }
  if (s.lost() && options_.screens) return PlayLost(s);
  // No frame can run yet; events are still pumped, since program.Step is not called on this turn.
  g_.platform->PumpEvents();
  Wait();
}

// In the middle of a game: the keys read here must leave the tracker as the
// game's frames left it (the other machine's tracker has seen none of them),
// unless ESC leaves the game.
void NetGame::PlayLost(Session& s) {
  // The min keeps the unsigned subtraction from wrapping once the silence passes the limit. The
  // division rounds down: 2500 ms left shows as 2.
  const uint32_t left = (kGiveUpAfterMs - std::min(s.silentMs(), kGiveUpAfterMs)) / 1000;
  Draw(LostScreen(left));
  const InputState tracked = g_.input;
  if (TakeKeys().esc) s.Leave();
  else g_.input = tracked;
}

void NetGame::Between() {
  if (!options_.screens) return Wait();
  Draw(BetweenScreen(options_.host));
  const Keys k = TakeKeys();
  if (options_.host && k.enter) StartNext();
  if (k.esc) session_->Leave();
}

void NetGame::ShowMessage(Closing why, const std::string& reason) {
  closing_ = ClosingScreen(why, options_.host, reason);
  phase_ = Phase::Message;
}

// The keys held now (the ESC that left a game, say) are taken here, so that
// the main menu never reads them as new presses (ESC there would quit).
void NetGame::GoOffline() {
  Close();
  TakeKeys();
  g_.shell.screenState = MainMenu;
  g_.shell.pendingState = 0;
  g_.shell.menuSelection = 1;
  phase_ = Phase::Offline;
}

// Ends the online game for both machines and says goodbye; the link is
// serviced on until the goodbye is delivered.
void NetGame::Close() {
  // The link comes last: anything the session sends as it leaves must be queued before the link's
  // own goodbye. The destructor calls this too, so it may run a second time after GoOffline.
  if (server_) server_->Leave();
  if (session_) session_->Leave();
  if (link_) link_->Close();
}

// A screen of the game's own look: the menu backdrop, a box, a yellow title
// and grey lines.
void NetGame::Draw(const ScreenText& screen) {
  Gfx& d = g_.gfx;
  d.SetScale(2, 2);
  d.DrawImage(g_.h.backer, 0, 0);
  d.SetScale(1, 1);
  d.SetBlend(Blend::Alpha);
  d.DrawImage(g_.h.title, 512, 70);
  d.SetBlend(Blend::Mask);
  const int rowStep = 40, top = 330;
  const int lines = static_cast<int>(screen.lines.size());
  // A large line takes kLargeScale rows instead of one; a negative `large` means there is none.
  // Three plain lines give 3 rows, a height of 110 + 120 = 230 and a box at y 330 - 60 + 115 =
  // 385.
  const int rows = lines + (screen.large >= 0 ? kLargeScale - 1 : 0);
  const int height = 110 + rowStep * rows;
  DrawBorderBox(g_, 512, top - 60 + height / 2, kScreenBoxWidth, height, 1);
  d.SetColor(255, 255, 0);
  DrawLargeText(g_, 512, top - 20, screen.title, 1);
  d.SetColor(165, 165, 165);
  for (int i = 0, row = 0; i < lines; ++i, ++row) {
    if (i != screen.large) {
      DrawLargeText(g_, 512, top + 40 + rowStep * row, screen.lines[i], 1);
      continue;
    }
    // The invite code, white and twice as large, on its two rows.
    d.SetColor(255, 255, 255);
    DrawEnlarged(g_, 512, top + 44 + rowStep * row, screen.lines[i], kLargeScale);
    d.SetColor(165, 165, 165);
    row += kLargeScale - 1;
  }
  d.SetColor(255, 255, 255);
  d.Present();
  d.Clear();
}

NetGame::Keys NetGame::TakeKeys() {
  g_.platform->PumpEvents();
  TrackInput(g_, ReadPlatformInput(*g_.platform));
  // Read before ClearHits, which keeps a press from being seen again on the next turn.
  const Keys k{KeyHit(g_, kKeyEnter), KeyHit(g_, kKeyEsc)};
  ClearHits(g_);
  return k;
}

}  // namespace px::net
