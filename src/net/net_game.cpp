#include "net/net_game.h"

#include <cstdlib>
#include <thread>

#include "demo/demo_file.h"
#include "demo/digest.h"
#include "input/input.h"
#include "net/net_input.h"
#include "render/text.h"
#include "state/state_codec.h"

namespace px::net {

namespace {

constexpr int kEnterKey = 13;
constexpr uint32_t kMessageMs = 4000;   // how long a closing message stays
constexpr int kSlowWhenAhead = 2;       // frames ahead of the other machine before this one slows
constexpr auto kSlowdown = std::chrono::milliseconds(2);
constexpr auto kIdle = std::chrono::microseconds(500);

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

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

Identity LocalIdentity(const Game& g) {
  Identity id;
  const char* version = std::getenv("PX719_NET_VERSION");
  id.gameVersion = version && *version ? std::string(version).substr(0, kMaxVersionLength) : DemoGameVersion();
  id.dataDigest = DataDigest(g);
  return id;
}

NetGame::NetGame(Game& g, QuietPlatform& quiet, NetOptions options)
    : g_(g), quiet_(quiet), options_(std::move(options)), nextSeed_(options_.seed) {
  for (bool& down : keyDown_) down = true;
}

NetGame::~NetGame() {
  if (session_) session_->Leave();
  if (link_) link_->Close();
}

bool NetGame::Open(std::string& error) {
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

uint32_t NetGame::Now() const {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void NetGame::Wait() const { std::this_thread::sleep_for(kIdle); }

void NetGame::Step(Program& program) {
  // The launcher, the loading screen and the first pass run as always.
  if (program.phase() != px::Phase::MainLoop || g_.shell.screenState == Boot) return program.Step();
  std::string error;
  if (!link_ && phase_ == Phase::Connecting && !Open(error)) {
    if (options_.log) options_.log("px719: " + error);
    return ShowMessage("CANNOT GO ONLINE");
  }
  switch (phase_) {
    case Phase::Connecting: Connect(); break;
    case Phase::Online: Play(program); break;
    case Phase::Message:
      if (options_.screens) Draw(screenText_, {"PRESS ENTER"});
      if (!options_.screens || Pressed(kEnterKey) || Pressed(kEscKey) || Now() - messageSince_ >= kMessageMs)
        GoOffline();
      break;
    case Phase::Offline: program.Step(); break;
  }
  if (phase_ != Phase::Connecting || handshake_ != Handshake::Connected) return;
  session_ = std::make_unique<Session>(g_, quiet_, *link_, SessionOptions{options_.host, link_->token(), options_.delay,
                                                                       options_.frameLimit, options_.divergeAt,
                                                                       options_.recordFile, GameCodec(), options_.log});
  g_.inputFilters.push_back(session_.get());
  program.AddHook(session_.get());
  phase_ = Phase::Online;
  if (options_.log) options_.log("netplay: connected");
  if (options_.host) StartNext();
}

void NetGame::Connect() {
  handshake_ = link_->Service(Now());
  if (link_->TakeTurnedAway()) {
    turnedAway_ = true;
    if (options_.log) options_.log(link_->message());
  }
  if (handshake_ == Handshake::Refused || handshake_ == Handshake::Failed) {
    if (options_.log) options_.log(link_->message());
    ShowMessage(handshake_ == Handshake::Refused ? "THE HOST REFUSED" : "NO ANSWER FROM THE HOST");
    return;
  }
  if (handshake_ == Handshake::Connected) return;
  if (options_.screens) {
    std::vector<std::string> lines;
    if (options_.host) {
      lines = {"WAITING FOR PLAYER 2", "UDP PORT " + std::to_string(options_.port)};
      for (const std::string& a : addresses_) lines.push_back(a);
      if (turnedAway_) lines.push_back("A PLAYER OF ANOTHER VERSION WAS REFUSED");
    } else {
      lines = {"CONNECTING TO", Upper(target_)};
    }
    lines.push_back("ESC CANCELS");
    Draw("ONLINE GAME", lines);
  } else {
    Wait();
  }
  if (Pressed(kEscKey)) GoOffline();
}

void NetGame::StartNext() {
  if (!session_ || !options_.host || !session_->betweenGames()) return;
  session_->StartGame(nextSeed_);
  // The next game's seed: a new one from the host's generator of game seeds.
  nextSeed_ = nextSeed_ * 1664525u + 1013904223u;
}

void NetGame::Play(Program& program) {
  Session& s = *session_;
  link_->Service(Now());
  s.Service(Now());
  if (s.ended()) {
    const SessionEnd why = s.endReason();
    const char* left = options_.host ? "PLAYER 2 LEFT" : "PLAYER 1 LEFT";
    if (why == SessionEnd::LocalLeft) return GoOffline();
    if (options_.log && why == SessionEnd::PeerLeft) options_.log(std::string("netplay: ") + left);
    if (options_.log && why == SessionEnd::Lost) options_.log("netplay: the connection was lost");
    return ShowMessage(why == SessionEnd::PeerLeft ? left : why == SessionEnd::Lost ? "THE CONNECTION WAS LOST"
                                                                                     : "THE GAMES WENT APART");
  }
  if (s.betweenGames()) return Between();
  if (s.ReadyForFrame()) {
    if (options_.screens && s.framesAhead() >= kSlowWhenAhead) std::this_thread::sleep_for(kSlowdown);
    program.Step();
    return;
  }
  if (s.lost() && options_.screens) {
    const uint32_t left = (kGiveUpAfterMs - std::min(s.silentMs(), kGiveUpAfterMs)) / 1000;
    Draw("CONNECTION LOST", {"WAITING " + std::to_string(left) + " S", "ESC LEAVES"});
    if (Pressed(kEscKey)) s.Leave();
    return;
  }
  g_.platform->PumpEvents();
  Wait();
}

void NetGame::Between() {
  if (!options_.screens) return Wait();
  if (options_.host) {
    Draw("GAME OVER", {"ENTER STARTS THE NEXT GAME", "ESC LEAVES"});
    if (Pressed(kEnterKey)) StartNext();
  } else {
    Draw("GAME OVER", {"WAITING FOR PLAYER 1", "ESC LEAVES"});
  }
  if (Pressed(kEscKey)) session_->Leave();
}

void NetGame::ShowMessage(const std::string& text) {
  screenText_ = text;
  phase_ = Phase::Message;
  messageSince_ = Now();
}

void NetGame::GoOffline() {
  if (session_) session_->Leave();
  if (link_) link_->Close();
  g_.shell.screenState = MainMenu;
  g_.shell.pendingState = 0;
  g_.shell.menuSelection = 1;
  phase_ = Phase::Offline;
}

// A screen of the game's own look: the menu backdrop, a box, a yellow title
// and grey lines.
void NetGame::Draw(const std::string& title, const std::vector<std::string>& lines) {
  Gfx& d = g_.gfx;
  d.SetScale(2, 2);
  d.DrawImage(g_.h.backer, 0, 0);
  d.SetScale(1, 1);
  d.SetBlend(Blend::Alpha);
  d.DrawImage(g_.h.title, 512, 70);
  d.SetBlend(Blend::Mask);
  const int rowStep = 40, top = 330;
  const int height = 110 + rowStep * static_cast<int>(lines.size());
  DrawBorderBox(g_, 512, top - 60 + height / 2, 760, height, 1);
  d.SetColor(255, 255, 0);
  DrawLargeText(g_, 512, top - 20, title, 1);
  d.SetColor(165, 165, 165);
  for (size_t i = 0; i < lines.size(); ++i) DrawLargeText(g_, 512, top + 40 + rowStep * static_cast<int>(i), lines[i], 1);
  d.SetColor(255, 255, 255);
  d.Present();
  d.Clear();
}

bool NetGame::Pressed(int key) {
  g_.platform->PumpEvents();
  const bool down = g_.platform->KeyDown(key);
  const bool hit = down && !keyDown_[key];
  keyDown_[key] = down;
  return hit;
}

}  // namespace px::net
