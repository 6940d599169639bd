#include "net/session.h"

#include <algorithm>
#include <cstring>

#include "demo/digest.h"
#include "input/input.h"
#include "net/net_input.h"
#include "settings/settings.h"

namespace px::net {

namespace {

// What a machine shows or plays for itself; every other setting is the host's.
// The sound setting is not among them: a shot draws its sound at random only
// while sound is on, so it changes the game; each machine mutes its own.
constexpr int kLocalSettings[] = {SetMusic, SetMinimap, SetCompass, SetBioTrace};
constexpr int kArmed = 2;
constexpr int kPlayers = 2;
constexpr uint32_t kKeepAliveMs = 50;   // frames send their own batch; this is for waits
constexpr int kMaxMessagesPerService = 256;
// Frames of the other player's input further ahead than this cannot be genuine.
constexpr uint32_t kFarAhead = kMaxBatchFrames + kRollbackWindow + kMaxNetDelay;
constexpr uint32_t kPlausibleRttMs = 10000;
constexpr uint32_t kLogInterval = 600;   // frames between --verbose lines
// The value the test hook changes: player 1's score, which nothing resets.
constexpr int kScoreStat = 5;

}  // namespace

Session::Session(Game& g, QuietPlatform& quiet, Link& link, SessionOptions options)
    : g_(g),
      quiet_(quiet),
      link_(link),
      options_(std::move(options)),
      own_(SavePlayerSetup(g)),
      ring_(new Snapshot[kRing]),
      scratch_(new Snapshot) {
  options_.delay = std::clamp(options_.delay, 0, kMaxNetDelay);
}

Session::~Session() = default;

// ---------------------------------------------------------------- the link

void Session::Service(uint32_t nowMs) {
  now_ = nowMs;
  if (stage_ == Stage::Ended) return;
  if (!heardAny_) {
    lastHeard_ = nowMs;
    heardAny_ = true;
  }
  rollbackFrom_ = UINT32_MAX;
  std::vector<uint8_t> m;
  for (int n = 0; n < kMaxMessagesPerService && stage_ != Stage::Ended && link_.Receive(m); ++n) {
    Heard();
    Receive(m);
  }
  if (stage_ == Stage::Ended) return;
  WatchSilence();
  if (stage_ == Stage::Ended) return;
  if (rollbackFrom_ < frame_ && stage_ == Stage::Playing) Rollback(rollbackFrom_);
  if (stage_ == Stage::Playing) {
    RecordConfirmed();
    CheckDigests();
  }
  sender_.Pump(link_);
  if (nowMs - lastSent_ >= kKeepAliveMs) {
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

void Session::Receive(const std::vector<uint8_t>& m) {
  MessageKind kind;
  bool ok = PeekKind(m.data(), m.size(), kind);
  if (ok) {
    switch (kind) {
      case MessageKind::Inputs: {
        InputBatch b;
        ok = DecodeInputBatch(m.data(), m.size(), b) && Mine(b.tag);
        if (ok) {
          OnClock(b.clock);
          OnInputs(b);
        }
        break;
      }
      case MessageKind::Ack: {
        Ack a;
        ok = DecodeAck(m.data(), m.size(), a) && Mine(a.tag);
        if (ok) {
          OnClock(a.clock);
          OnAck(a.ack);
        }
        break;
      }
      case MessageKind::DigestCheck: {
        DigestCheck d;
        ok = DecodeDigestCheck(m.data(), m.size(), d) && Mine(d.tag);
        if (ok) OnDigest(d);
        break;
      }
      case MessageKind::StateChunk: {
        StateChunk c;
        ok = DecodeStateChunk(m.data(), m.size(), c) && c.tag.token == options_.token;
        if (ok) OnChunk(c);
        break;
      }
      case MessageKind::Control: {
        Control c;
        ok = DecodeControl(m.data(), m.size(), c) && c.tag.token == options_.token;
        if (ok) OnControl(c);
        break;
      }
      default: ok = false;   // the handshake is over
    }
  }
  if (!ok && !stale_) ++stats_.dropped;
  stale_ = false;
}

// The other machine's message of this game. One of an earlier game is stale:
// it was on its way when the next game began, and is ignored uncounted.
bool Session::Mine(const SessionTag& tag) {
  if (tag.token != options_.token) return false;
  stale_ = tag.game != game_;
  return !stale_;
}

void Session::OnClock(const Clock& c) {
  peerStamp_ = c.stamp;
  const uint32_t sample = static_cast<uint16_t>(static_cast<uint16_t>(now_) - c.echo);
  if (c.echo == 0 || sample > kPlausibleRttMs) return;
  stats_.rttMs = stats_.rttMs == 0 ? sample : (stats_.rttMs * 7 + sample) / 8;
}

void Session::OnAck(uint32_t ack) { peerAck_ = std::max(peerAck_, std::min(ack, timeline_.localCount())); }

void Session::OnInputs(const InputBatch& b) {
  if (!inGame()) return;
  OnAck(b.ack);
  if (b.firstFrame > timeline_.remoteCount() || b.firstFrame + b.inputs.size() > frame_ + kFarAhead) {
    ++stats_.dropped;
    return;
  }
  rollbackFrom_ = std::min(rollbackFrom_, timeline_.AddRemote(b.firstFrame, b.inputs));
}

void Session::OnDigest(const DigestCheck& d) {
  if (d.frame == 0 || d.frame > frame_ + kFarAhead) return;
  // Compared once the inputs that came with it have corrected this game.
  digests_.AddPeer(d.frame, d.digest);
}

void Session::OnChunk(const StateChunk& c) {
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
  LoadState(t);
}

void Session::OnControl(const Control& c) {
  switch (c.code) {
    case ControlCode::Leave: return EndSession(SessionEnd::PeerLeft);
    case ControlCode::Ready:
      if (!options_.host || c.tag.game != game_) break;
      if (stage_ == Stage::Starting) stage_ = Stage::Playing;
      waitingForReady_ = false;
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
  for (int k = 1; k <= kKeyCount; ++k) h.keyArmed[k] = g_.input.KeyState[k][kArmed] == 1;
  for (int b = 1; b <= 3; ++b) h.buttonArmed[b] = g_.input.MouseState[b][kArmed] == 1;
  for (const int* v : CarriedValues(g_)) h.carried.push_back(*v);

  ++game_;
  // The start travels as a demo file of one empty frame (a demo has at least one).
  DemoEncoder start;
  start.Add(DemoFrame{});
  sender_.Begin(Transfer{TransferKind::Start, game_, options_.frameLimit, start.Finish(h)}, options_.token);
  sender_.Pump(link_);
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
  for (int k = 1; k <= kKeyCount; ++k) g_.input.KeyState[k][kArmed] = h.keyArmed[k] ? 1 : 0;
  for (int b = 1; b <= 3; ++b) g_.input.MouseState[b][kArmed] = h.buttonArmed[b] ? 1 : 0;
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
  gameOver_ = peerFinished_ = peerSawEnd_ = resyncDue_ = waitingForReady_ = false;
  digests_.RestartAfter(0);
  recording_ = DemoEncoder{};
  recorded_ = 0;
  quiet_.StopTracking();
  stage_ = Stage::Playing;
}

bool Session::ReadyForFrame() {
  if (stage_ != Stage::Playing || lost_ || waitingForReady_) return false;
  const bool confirmed = Confirmed() == frame_;
  if (resyncDue_) {
    if (confirmed) SendState();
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
  const bool esc = raw.keys[kEscKey], f12 = raw.keys[kOverlayKey];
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

// One frame again, as a main-loop pass runs it, without the drawing.
void Session::AdvanceAgain(uint32_t frame) {
  quiet_.SetFrame(frame);
  TrackInput(g_, FrameRaw(frame, timeline_.Use(frame)));
  ApplyPendingState(g_);
  RunStateBlocks(g_);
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

void Session::RecordConfirmed() {
  if (options_.recordFile.empty()) return;
  for (const uint32_t confirmed = Confirmed(); recorded_ < confirmed; ++recorded_) {
    DemoFrame f;
    f.raw = FrameRaw(recorded_, timeline_.Remote(recorded_));
    recording_.Add(f);
  }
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
    link_.Send(Encode(DigestCheck{Tag(), c, d}), true);
  }
  for (const DigestChecks::Mismatch& m : digests_.Compare(confirmed)) {
    const uint64_t host = options_.host ? m.own : m.peer;
    const uint64_t guest = options_.host ? m.peer : m.own;
    Log("netplay: digest mismatch after frame " + std::to_string(m.frame) + ": host " + DigestHex(host) + " guest " +
        DigestHex(guest));
    if (options_.host && options_.codec.encode) resyncDue_ = true;
  }
}

void Session::FinishGame() {
  RecordConfirmed();
  lastDigest_ = Digest();
  lastFrames_ = frame_;
  if (g_.crew.MissionFlags[3] == 2) outcome_ = "accomplished";
  else if (g_.panel.allDead == 1) outcome_ = "failed";
  else outcome_ = "timeout";
  if (!options_.recordFile.empty() && !g_.platform->WriteFile(options_.recordFile, recording_.Finish(header_)))
    Log("netplay: cannot write " + options_.recordFile);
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

void Session::Leave() {
  if (stage_ == Stage::Ended) return;
  SendControl(ControlCode::Leave, 0);
  EndSession(SessionEnd::LocalLeft);
}

void Session::EndSession(SessionEnd why) {
  if (stage_ == Stage::Ended) return;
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

// ---------------------------------------------------------------- whole states

void Session::SendState() {
  resyncDue_ = false;
  const std::vector<uint8_t> bytes = options_.codec.encode(g_);
  const size_t packed = sender_.Begin(Transfer{TransferKind::Resync, game_, frame_, bytes}, options_.token);
  sender_.Pump(link_);
  waitingForReady_ = true;
  ++stats_.resyncs;
  Log("netplay: sending the whole state at frame " + std::to_string(frame_) + " (" + std::to_string(packed) +
      " bytes, " + std::to_string(bytes.size()) + " unpacked)");
}

// The host's state of frame t.frame replaces this one; the frames this
// machine has run past it are advanced again from it.
void Session::LoadState(const Transfer& t) {
  if (!options_.codec.decode || t.frame > frame_ + kFarAhead || (frame_ > t.frame && frame_ - t.frame >= kRing)) {
    Log("netplay: the host's state cannot be used here");
    return EndSession(SessionEnd::Failed);
  }
  std::string why;
  if (!options_.codec.decode(t.bytes, g_, &why)) {
    Log("netplay: the host's state was refused: " + why);
    return EndSession(SessionEnd::Failed);
  }
  for (int i : kLocalSettings) g_.Settings[i] = own_.Settings[i];
  ++stats_.resyncs;
  Log("netplay: loaded the host's state of frame " + std::to_string(t.frame));
  const uint32_t to = frame_;
  const uint32_t base = t.frame;
  // Mispredictions found before it were of the game it replaces.
  rollbackFrom_ = UINT32_MAX;
  timeline_.SetBase(base);
  timeline_.PadLocal(base + static_cast<uint32_t>(options_.delay));
  digests_.RestartAfter(base);
  if (to > base) {
    Save(g_, Slot(base));
    Rollback(base);
  } else {
    frame_ = base;
    timeline_.Forget(frame_);
  }
  gameOver_ = !InGameScreens(g_);
  SendControl(ControlCode::Ready, base);
}

// ---------------------------------------------------------------- sending

void Session::SendInputs() {
  const uint32_t known = timeline_.localCount();
  if (peerAck_ >= known) return SendAck();
  InputBatch b;
  b.tag = Tag();
  b.firstFrame = peerAck_;
  const uint32_t count = std::min<uint32_t>(known - peerAck_, kMaxBatchFrames);
  b.inputs.assign(timeline_.local().begin() + peerAck_, timeline_.local().begin() + peerAck_ + count);
  b.ack = timeline_.remoteCount();
  b.clock = TakeClock();
  link_.Send(Encode(b), false);
  lastSent_ = now_;
}

void Session::SendAck() {
  Ack a{Tag(), timeline_.remoteCount(), TakeClock()};
  link_.Send(Encode(a), false);
  lastSent_ = now_;
}

// Our clock, and the other's last stamp echoed once only (0: none), so that
// a stamp held through a wait does not count as a slow round trip.
Clock Session::TakeClock() {
  const Clock c{static_cast<uint16_t>(now_ | 1), peerStamp_};
  peerStamp_ = 0;
  return c;
}

void Session::SendControl(ControlCode code, uint32_t arg) { link_.Send(Encode(Control{Tag(), code, arg}), true); }

void Session::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

}  // namespace px::net
