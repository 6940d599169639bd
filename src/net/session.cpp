#include "net/session.h"

#include <algorithm>
#include <cstring>
#include <variant>

#include "demo/digest.h"
#include "input/input.h"
#include "net/net_input.h"
#include "settings/settings.h"
#include "shell/play.h"
#include "input/key_codes.h"

namespace px::net {

namespace {

// What a machine shows or plays for itself; every other setting is the host's.
// The sound setting is not among them: a shot draws its sound at random only
// while sound is on, so it changes the game; each machine mutes its own.
constexpr int kLocalSettings[] = {SetMusic, SetMinimap, SetCompass, SetBioTrace};
constexpr int kPlayers = 2;
constexpr uint32_t kKeepAliveMs = 50;   // frames send their own batch; this is for waits
constexpr int kMaxMessagesPerService = 256;
// Frames of the other player's input further ahead than this cannot be genuine.
constexpr uint32_t kFarAhead = kMaxBatchFrames + kRollbackWindow + kMaxNetDelay;
constexpr uint32_t kLogInterval = 600;   // frames between --verbose lines
// The value the test hook changes: player 1's score, which nothing resets.
constexpr int kScoreStat = 5;

SessionOptions WithDelayInRange(SessionOptions options) {
  options.delay = std::clamp(options.delay, 0, kMaxNetDelay);
  return options;
}

}  // namespace

Session::Session(Game& g, QuietPlatform& quiet, Link& link, SessionOptions options)
    : g_(g),
      quiet_(quiet),
      link_(link),
      options_(WithDelayInRange(std::move(options))),
      own_(SavePlayerSetup(g)),
      ring_(new Snapshot[kRing]),
      scratch_(new Snapshot),
      transport_(link, options_.token),
      resync_(*this, g, options_.codec, timeline_, digests_, options_.delay, stats_.resyncs) {}

Session::~Session() = default;

// ---------------------------------------------------------------- the link

void Session::Service(uint32_t nowMs) {
  now_ = nowMs;
  if (stage_ == Stage::Ended) return;
  if (!heardAny_) {
    lastHeard_ = nowMs;
    heardAny_ = true;
  }
  transport_.SetNow(nowMs);
  rollbackFrom_ = UINT32_MAX;
  SessionMessage m;
  for (int n = 0; n < kMaxMessagesPerService && stage_ != Stage::Ended; ++n) {
    const Transport::Received r = transport_.Next(game_, m);
    if (r == Transport::Received::None) break;
    Heard();
    if (r == Transport::Received::Refused) ++stats_.dropped;
    if (r == Transport::Received::Mine) std::visit([this](const auto& message) { On(message); }, m);
  }
  stats_.rttMs = transport_.rttMs();
  if (stage_ == Stage::Ended) return;
  WatchSilence();
  if (stage_ == Stage::Ended) return;
  if (rollbackFrom_ < frame_ && stage_ == Stage::Playing) Rollback(rollbackFrom_);
  if (stage_ == Stage::Playing) CheckDigests();
  sender_.Pump(link_);
  if (transport_.SinceSent() >= kKeepAliveMs) {
    // A finished game still owes the other its last inputs, if they were lost.
    if (inGame()) SendInputs();
    else SendAck();
  }
}

// A message came: after an outage, play goes on from the inputs each side
// still holds (the other's repeat from the last frame acknowledged).
void Session::Heard() {
  if (lost_) {
    Log("netplay: connection back after " + std::to_string(now_ - lastHeard_) + " ms");
    lost_ = false;
    ++stats_.resumes;
  }
  lastHeard_ = now_;
}

void Session::WatchSilence() {
  silentMs_ = now_ - lastHeard_;
  if (!lost_ && silentMs_ >= kLostAfterMs) {
    lost_ = true;
    Log("netplay: connection lost, waiting");
  }
  // Both games are over: the other may have gone before its word that it
  // heard this one's end could come.
  if (stage_ == Stage::Finishing && peerFinished_ && (lost_ || !link_.Open())) {
    stage_ = Stage::Lobby;
    return;
  }
  if (!link_.Open() || silentMs_ >= kGiveUpAfterMs) EndSession(SessionEnd::Lost);
}

void Session::OnAck(uint32_t ack) { peerAck_ = std::max(peerAck_, std::min(ack, timeline_.localCount())); }

void Session::On(const Ack& a) { OnAck(a.ack); }

void Session::On(const InputBatch& b) {
  if (!inGame()) return;
  OnAck(b.ack);
  if (b.firstFrame > timeline_.remoteCount() || b.firstFrame + b.inputs.size() > frame_ + kFarAhead) {
    ++stats_.dropped;
    return;
  }
  rollbackFrom_ = std::min(rollbackFrom_, timeline_.AddRemote(b.firstFrame, b.inputs));
}

void Session::On(const DigestCheck& d) {
  if (d.frame == 0 || d.frame > frame_ + kFarAhead) return;
  // Compared once the inputs that came with it have corrected this game.
  digests_.AddPeer(d.frame, d.digest);
}

void Session::On(const StateChunk& c) {
  if (options_.host) return void(++stats_.dropped);   // only the host sends states
  Transfer t;
  switch (receiver_.OnChunk(c, link_, t)) {
    case TransferReceiver::Result::Partial: break;
    case TransferReceiver::Result::Refused: ++stats_.dropped; break;
    case TransferReceiver::Result::Done: OnTransfer(t); break;
  }
}

void Session::OnTransfer(const Transfer& t) {
  if (t.what == TransferKind::Start) {
    Demo demo;
    std::string why;
    if (t.game <= game_ || !DecodeDemo(t.bytes, demo, why) || demo.header.players != kPlayers) {
      Log("netplay: the host's game start cannot be used (" + why + ")");
      return EndSession(SessionEnd::Failed);
    }
    game_ = t.game;
    BeginGame(demo.header, t.frame);
    SendControl(ControlCode::Ready, 0);
    return;
  }
  if (t.game != game_ || !inGame()) return void(++stats_.dropped);
  resync_.Load(t);
}

void Session::On(const Control& c) {
  switch (c.code) {
    case ControlCode::Leave:
      if (stage_ == Stage::Playing) recordLimit_ = KeptInRing(std::min(c.arg, Confirmed()));
      return EndSession(SessionEnd::PeerLeft);
    case ControlCode::Ready:
      if (!options_.host || c.tag.game != game_) break;
      if (stage_ == Stage::Starting) stage_ = Stage::Playing;
      resync_.ReadyHeard();
      // The guest's digests of frames past the state it loaded were of its own game.
      digests_.ForgetPeerAfter(c.arg);
      break;
    case ControlCode::ChunkAck:
      if (options_.host) sender_.OnAck(c.tag.game, c.arg);
      break;
    // The end is agreed in four messages: each machine's Finished, and each
    // one's word that it heard the other's. A machine counts the game over
    // with both, so that it stays to repeat its Finished until it is heard.
    case ControlCode::Finished:
      if (c.tag.game != game_) break;
      peerFinished_ = true;
      peerFinishedAt_ = c.arg;
      SendControl(ControlCode::EndSeen, c.arg);
      EndAgreed();
      break;
    case ControlCode::EndSeen:
      if (c.tag.game != game_) break;
      peerSawEnd_ = true;
      EndAgreed();
      break;
  }
}

// ---------------------------------------------------------------- games

void Session::StartGame(uint32_t seed) {
  if (!options_.host || stage_ != Stage::Lobby) return;
  DemoHeader h;
  h.gameVersion = DemoGameVersion();
  h.players = kPlayers;
  std::memcpy(h.Settings, own_.Settings, sizeof h.Settings);
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) h.KeyBindings[p][a] = own_.KeyBindings[p][a];
  h.seed = seed;
  for (int k = 1; k <= kKeyCount; ++k) h.keyArmed[k] = g_.input.KeyState[k][kTrackArmed] == 1;
  for (int b = 1; b <= 3; ++b) h.buttonArmed[b] = g_.input.MouseState[b][kTrackArmed] == 1;
  for (const int* v : CarriedValues(g_)) h.carried.push_back(*v);

  ++game_;
  // The start travels as a demo file of one empty frame (a demo has at least one).
  DemoEncoder start;
  start.Add(DemoFrame{});
  SendWhole(Transfer{TransferKind::Start, game_, options_.frameLimit, start.Finish(h)});
  BeginGame(h, options_.frameLimit);
  stage_ = Stage::Starting;
  Log("netplay: game " + std::to_string(game_) + " starts, seed " + std::to_string(seed));
}

// As demo playback begins a game: the header's settings (but this machine's
// own display settings), bindings, tracker flags, carried values and seed.
void Session::BeginGame(const DemoHeader& h, uint32_t frameLimit) {
  header_ = h;
  frameLimit_ = frameLimit;
  for (int i = 1; i <= kDemoSettings; ++i) g_.Settings[i] = h.Settings[i];
  for (int i : kLocalSettings) g_.Settings[i] = own_.Settings[i];
  quiet_.SetMuted(own_.Settings[SetSound] != 1);
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kDemoBindingSlots; ++a) g_.KeyBindings[p][a] = h.KeyBindings[p][a];
  for (int k = 1; k <= kKeyCount; ++k) g_.input.KeyState[k][kTrackArmed] = h.keyArmed[k] ? 1 : 0;
  for (int b = 1; b <= 3; ++b) g_.input.MouseState[b][kTrackArmed] = h.buttonArmed[b] ? 1 : 0;
  const std::vector<int*> carried = CarriedValues(g_);
  for (size_t i = 0; i < carried.size() && i < h.carried.size(); ++i) *carried[i] = h.carried[i];
  g_.shell.playerCount = kPlayers;
  g_.rng.seed(h.seed);
  g_.shell.screenState = NewGameSetup;
  g_.shell.pendingState = 0;

  frame_ = 0;
  timeline_.Reset(options_.delay);
  rollbackFrom_ = UINT32_MAX;
  peerAck_ = 0;
  gameOver_ = peerFinished_ = peerSawEnd_ = false;
  resync_.Reset();
  digests_.RestartAfter(0);
  recording_ = DemoEncoder{};
  recorded_ = 0;
  recordLimit_ = UINT32_MAX;
  quiet_.StopTracking();
  stage_ = Stage::Playing;
}

bool Session::ReadyForFrame() {
  if (stage_ != Stage::Playing || lost_ || resync_.waiting()) return false;
  const bool confirmed = Confirmed() == frame_;
  if (resync_.due()) {
    if (confirmed) resync_.Send(game_);
    return false;
  }
  if (gameOver_ || (frameLimit_ > 0 && frame_ >= frameLimit_)) {
    if (confirmed) FinishGame();
    return false;
  }
  if (frame_ >= timeline_.remoteCount() + kRollbackWindow) return false;
  Save(g_, Slot(frame_));
  quiet_.SetFrame(frame_);
  quiet_.Forget(frame_ >= kRing ? frame_ - kRing : 0);
  inPass_ = true;
  return true;
}

void Session::Filter(const Game&, RawInput& raw) {
  if (!inPass_) return;
  const bool esc = raw.keys[kKeyEsc], f12 = raw.keys[kKeyF12];
  if (esc && !escDown_) leaveAsked_ = true;
  if (f12 && !f12Down_) overlayAsked_ = true;
  escDown_ = esc;
  f12Down_ = f12;
  // After a rollback that ended the game early and one that undid it, the
  // input of this frame may have been decided (and sent) already.
  if (timeline_.localCount() <= frame_ + static_cast<uint32_t>(options_.delay))
    timeline_.AddLocal(LocalInput(raw, own_.KeyBindings[1], header_.KeyBindings));
  raw = FrameRaw(frame_, timeline_.Use(frame_));
  SendInputs();
}

void Session::BeforePresent(Game& g) {
  if (!inPass_ || g.run.debugOverlay != 1) return;
  g.gfx.DrawText(20, 60, "RTT: " + std::to_string(stats_.rttMs) + " MS");
  g.gfx.DrawText(20, 80, "ROLLBACK: " + std::to_string(stats_.rollbacks) + " TIMES, " +
                             std::to_string(stats_.rolledBackFrames) + " FRAMES");
  g.gfx.DrawText(20, 100, "RESYNCS: " + std::to_string(stats_.resyncs));
}

void Session::AfterPass(Game& g) {
  if (!inPass_) return;
  inPass_ = false;
  AfterFrame(frame_);
  ++frame_;
  if (frame_ % kLogInterval == 0)
    Log("netplay: frame " + std::to_string(frame_) + ", rtt " + std::to_string(stats_.rttMs) + " ms, " +
        std::to_string(stats_.rollbacks) + " rollbacks (" + std::to_string(stats_.rolledBackFrames) + " frames), " +
        std::to_string(stats_.resyncs) + " resyncs");
  if (!InGameScreens(g)) gameOver_ = true;
  if (overlayAsked_) g.run.debugOverlay = g.run.debugOverlay == 1 ? 0 : 1;
  overlayAsked_ = false;
  if (leaveAsked_) Leave();
  leaveAsked_ = false;
}

// What follows a frame on both runs: the test hook's change.
void Session::AfterFrame(uint32_t frame) {
  if (options_.divergeAt >= 0 && frame == static_cast<uint32_t>(options_.divergeAt)) {
    g_.crew.PlayerStats[1][kScoreStat] += 1;
    Log("netplay: test hook: changed player 1's score after frame " + std::to_string(frame));
  }
}

RawInput Session::FrameRaw(uint32_t frame, FrameInput remote) const {
  const FrameInput mine = timeline_.Local(frame);
  return options_.host ? ComposeInput(mine, remote, header_.KeyBindings)
                       : ComposeInput(remote, mine, header_.KeyBindings);
}

int Session::framesAhead() const {
  if (stage_ != Stage::Playing) return 0;
  const int rttFrames = static_cast<int>(stats_.rttMs * 60 / 1000);
  return static_cast<int>(frame_) - static_cast<int>(timeline_.remoteCount()) - rttFrames / 2;
}

// Loads the state saved before frame `from` and advances again to the frame
// the game was at, saving each frame's state anew.
void Session::Rollback(uint32_t from) {
  const uint32_t to = frame_;
  if (from < timeline_.base() || to - from >= kRing) {   // cannot happen: the game waits first
    Log("netplay: rollback beyond the window, frame " + std::to_string(from));
    return EndSession(SessionEnd::Failed);
  }
  Restore(Slot(from), g_);
  quiet_.BeginRerun(from);
  uint32_t f = from;
  for (; f < to; ++f) {
    if (f != from) Save(g_, Slot(f));
    AdvanceAgain(f);
    if (!InGameScreens(g_)) {
      ++f;
      break;
    }
  }
  quiet_.EndRerun();
  frame_ = f;
  timeline_.Forget(f);
  gameOver_ = !InGameScreens(g_);
  ++stats_.rollbacks;
  stats_.rolledBackFrames += to - from;
  stats_.maxRollback = std::max(stats_.maxRollback, to - from);
}

// One frame again, as a main-loop pass runs it: its input, then the game
// screens' logic alone.
void Session::AdvanceAgain(uint32_t frame) {
  quiet_.SetFrame(frame);
  TrackInput(g_, FrameRaw(frame, timeline_.Use(frame)));
  ApplyPendingState(g_);
  AdvanceGameScreens(g_);
  AfterFrame(frame);
}

uint64_t Session::Digest() {
  int mine[11];
  std::memcpy(mine, g_.Settings, sizeof mine);
  std::memcpy(g_.Settings, header_.Settings, sizeof mine);
  const uint64_t d = PlayDigest(g_);
  std::memcpy(g_.Settings, mine, sizeof mine);
  return d;
}

// The recording is made once the game ends or is left, when both machines
// know how far it goes (a left game: `recordLimit_`).
void Session::RecordConfirmed() {
  if (options_.recordFile.empty()) return;
  for (const uint32_t upTo = std::min(Confirmed(), recordLimit_); recorded_ < upTo; ++recorded_) {
    DemoFrame f;
    f.raw = FrameRaw(recorded_, timeline_.Remote(recorded_));
    recording_.Add(f);
  }
}

// The game's recording up to its last confirmed frame (a game left before
// its end too), written and announced with the digest a playback reaches.
void Session::WriteRecording() {
  if (options_.recordFile.empty()) return;
  RecordConfirmed();
  const uint64_t digest = DigestAfter(recorded_);
  if (!g_.platform->WriteFile(options_.recordFile, recording_.Finish(header_)))
    return Log("netplay: cannot write " + options_.recordFile);
  Log("recorded " + options_.recordFile + ": " + std::to_string(recorded_) + " frames, digest " + DigestHex(digest));
}

// The play digest after `frames` frames, a confirmed frame of the last few:
// the live state, or the snapshot taken before the next frame.
uint64_t Session::DigestAfter(uint32_t frames) {
  if (frames == frame_) return Digest();
  Save(g_, *scratch_);
  Restore(Slot(frames), g_);
  const uint64_t d = Digest();
  Restore(*scratch_, g_);
  return d;
}

// A difference is logged on both machines, and the host sends its state.
void Session::CheckDigests() {
  const uint32_t confirmed = Confirmed();
  for (const uint32_t c : digests_.TakeDue(confirmed)) {
    if (frame_ - c >= kRing) continue;   // cannot happen: the game waits first
    const uint64_t d = DigestAfter(c);
    digests_.AddOwn(c, d);
    transport_.SendDigest(game_, c, d);
  }
  for (const DigestChecks::Mismatch& m : digests_.Compare(confirmed)) {
    const uint64_t host = options_.host ? m.own : m.peer;
    const uint64_t guest = options_.host ? m.peer : m.own;
    Log("netplay: digest mismatch after frame " + std::to_string(m.frame) + ": host " + DigestHex(host) + " guest " +
        DigestHex(guest));
    if (options_.host) resync_.Want();
  }
}

void Session::FinishGame() {
  RecordConfirmed();
  lastDigest_ = Digest();
  lastFrames_ = frame_;
  if (g_.crew.MissionFlags[3] == 2) outcome_ = "accomplished";
  else if (g_.panel.allDead == 1) outcome_ = "failed";
  else outcome_ = "timeout";
  WriteRecording();
  Log("netplay: game " + std::to_string(game_) + " " + outcome_ + " after " + std::to_string(frame_) +
      " frames, digest " + DigestHex(lastDigest_));
  SendControl(ControlCode::Finished, frame_);
  ++gamesFinished_;
  LeaveForMainMenu(g_, own_);
  quiet_.SetMuted(false);
  quiet_.StopTracking();
  stage_ = Stage::Finishing;
  if (peerFinished_ && peerFinishedAt_ != frame_)
    Log("netplay: the other game ended after " + std::to_string(peerFinishedAt_) + " frames");
  EndAgreed();
}

void Session::EndAgreed() {
  if (stage_ == Stage::Finishing && peerFinished_ && peerSawEnd_) stage_ = Stage::Lobby;
}

// The frames of a game left in the middle that both machines surely have
// both players' input for: those this one has confirmed and the other has
// acknowledged, less the frames the other may run behind its own input (its
// input delay), so that both recordings end at the same frame.
uint32_t Session::FramesBothHave() const {
  const uint32_t remote = timeline_.remoteCount();
  const uint32_t otherRan = remote > static_cast<uint32_t>(kMaxNetDelay) ? remote - kMaxNetDelay : 0;
  return KeptInRing(std::min({Confirmed(), peerAck_, otherRan}));
}

// The digest of a recording's end is taken from the saved states: never
// further back than they reach.
uint32_t Session::KeptInRing(uint32_t frames) const {
  return frame_ - frames >= kRing ? frame_ - kRing + 1 : frames;
}

void Session::Leave() {
  if (stage_ == Stage::Ended) return;
  if (stage_ == Stage::Playing) recordLimit_ = FramesBothHave();
  SendControl(ControlCode::Leave, stage_ == Stage::Playing ? recordLimit_ : 0);
  EndSession(SessionEnd::LocalLeft);
}

void Session::EndSession(SessionEnd why) {
  if (stage_ == Stage::Ended) return;
  if (stage_ == Stage::Playing) WriteRecording();
  const bool playing = inGame() && InGameScreens(g_);
  if (why == SessionEnd::Lost && (stage_ == Stage::Playing || stage_ == Stage::Starting)) {
    outcome_ = "lost";
    lastFrames_ = frame_;
    lastDigest_ = Digest();
  }
  stage_ = Stage::Ended;
  end_ = why;
  inPass_ = false;
  if (playing) LeaveForMainMenu(g_, own_);
  quiet_.SetMuted(false);
  quiet_.StopTracking();
}

// ---------------------------------------------------------------- for the resync

bool Session::CanRunAgainFrom(uint32_t base) const {
  return base <= frame_ + kFarAhead && !(frame_ > base && frame_ - base >= kRing);
}

void Session::RunAgainFrom(uint32_t base) {
  for (int i : kLocalSettings) g_.Settings[i] = own_.Settings[i];
  // Mispredictions found before it were of the game it replaces.
  rollbackFrom_ = UINT32_MAX;
  if (frame_ > base) {
    Save(g_, Slot(base));
    Rollback(base);
  } else {
    frame_ = base;
    timeline_.Forget(frame_);
  }
  gameOver_ = !InGameScreens(g_);
}

// ---------------------------------------------------------------- sending

void Session::SendInputs() {
  const uint32_t known = timeline_.localCount();
  if (peerAck_ >= known) return SendAck();
  const uint32_t count = std::min<uint32_t>(known - peerAck_, kMaxBatchFrames);
  const auto first = timeline_.local().begin() + peerAck_;
  transport_.SendInputs(game_, peerAck_, {first, first + count}, timeline_.remoteCount());
}

// A game's start or the host's state for a resync, in chunks.
size_t Session::SendWhole(const Transfer& t) {
  const size_t packed = sender_.Begin(t, options_.token);
  sender_.Pump(link_);
  return packed;
}

void Session::SendAck() { transport_.SendAck(game_, timeline_.remoteCount()); }

void Session::SendControl(ControlCode code, uint32_t arg) { transport_.SendControl(game_, code, arg); }

void Session::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

}  // namespace px::net
