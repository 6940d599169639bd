// One online session between two machines: the games they play together,
// frame by frame, with rollback. It drives the one play step as a demo
// player does: an input filter that gives each frame the two players'
// input, and a pass hook that moves on to the next frame. Before each frame
// it saves the simulation's state; when the other player's true input
// differs from the one predicted (the last known), it rolls back: loads
// that frame's state and advances again to the frame it was at, before the
// next one is drawn. The world, crew and aliens never know.
//
// Around that core: the input timeline (input_timeline.h), the digest
// checks (digest_checks.h), the resync after a mismatch (resync.h), the
// whole states sent for a game's start or a resync (state_transfer.h) and
// the messages over the link (transport.h). An outage stops play at the
// rollback window; once messages come again each side sends the inputs the
// other still lacks, and play goes on where it stood.
//
// The host is player 1 and starts every game; the guest is player 2.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "demo/demo_file.h"
#include "demo/demo_game.h"
#include "game.h"
#include "net/digest_checks.h"
#include "net/input_timeline.h"
#include "net/link.h"
#include "net/protocol.h"
#include "net/quiet_platform.h"
#include "net/resync.h"
#include "net/snapshot.h"
#include "net/state_transfer.h"
#include "net/transport.h"
#include "shell/program.h"

namespace px::net {

// Frames the game may run past the last one it has the other player's input
// for; past that it waits.
constexpr int kRollbackWindow = 8;
constexpr int kMaxNetDelay = 8;
constexpr uint32_t kLostAfterMs = 2000;
constexpr uint32_t kGiveUpAfterMs = 30000;

struct SessionOptions {
  bool host = true;
  uint32_t token = 0;
  int delay = 0;              // frames added to the local input
  uint32_t frameLimit = 0;    // host: each game ends (timeout) after this many frames; 0 = never
  long divergeAt = -1;        // test hook: one value changes after this frame on this side
  std::string recordFile;     // each game is recorded here as a demo
  StateCodec codec;           // without it there is no resync
  std::function<void(const std::string&)> log;   // --verbose lines; may be empty
};

struct SessionStats {
  uint32_t rollbacks = 0;
  uint32_t rolledBackFrames = 0; // frames advanced again
  uint32_t resyncs = 0;          // whole states sent or loaded after a digest mismatch
  uint32_t resumes = 0;          // outages play came back from
  uint32_t dropped = 0;          // messages refused: malformed, foreign, stale or out of window
  uint32_t rttMs = 0;
  uint32_t maxRollback = 0;      // the deepest rollback, in frames
};

enum class SessionEnd { None, LocalLeft, PeerLeft, Lost, Failed };

class Session : public InputFilter, public PassHook, private ResyncCore {
 public:
  Session(Game& g, QuietPlatform& quiet, Link& link, SessionOptions options);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads what arrived (a bounded number of messages), rolls back where the
  // other player's input was mispredicted, sends what is due.
  void Service(uint32_t nowMs);
  // Host: starts the next game from `seed` (the guest follows).
  void StartGame(uint32_t seed);
  // True when the next main-loop pass may run as a frame of play; the
  // state before it has been saved.
  bool ReadyForFrame();
  // The local player pressed ESC (or the program is closing).
  void Leave();

  void Filter(const Game& g, RawInput& raw) override;
  // With the F12 overlay on: round-trip time, rollbacks and resyncs.
  void BeforePresent(Game& g) override;
  void AfterPass(Game& g) override;

  // A game is being played (or started, or its end confirmed).
  bool inGame() const { return stage_ == Stage::Starting || stage_ == Stage::Playing || stage_ == Stage::Finishing; }
  // Between games: the last game is over on both machines.
  bool betweenGames() const { return stage_ == Stage::Lobby; }
  bool ended() const { return stage_ == Stage::Ended; }
  SessionEnd endReason() const { return end_; }
  bool lost() const { return lost_; }
  uint32_t silentMs() const { return silentMs_; }
  int gamesPlayed() const { return gamesFinished_; }
  // Frames this machine has run beyond the other's last input it has.
  int framesAhead() const;

  // The last game that finished, or the one the connection was lost in
  // (outcome "lost", its frames so far).
  const std::string& outcome() const { return outcome_; }
  uint32_t frames() const { return lastFrames_; }
  uint64_t digest() const { return lastDigest_; }
  const SessionStats& stats() const { return stats_; }
  const Link& link() const { return link_; }
  // The play digest as both machines see it (with the host's settings).
  uint64_t Digest();

 private:
  enum class Stage { Lobby, Starting, Playing, Finishing, Ended };

  void On(const InputBatch& b);
  void On(const Ack& a);
  void On(const DigestCheck& d);
  void On(const StateChunk& c);
  void On(const Control& c);
  void OnAck(uint32_t ack);
  void OnTransfer(const Transfer& t);
  void Heard();
  void WatchSilence();

  void BeginGame(const DemoHeader& header, uint32_t frameLimit);
  void Rollback(uint32_t from);
  void AdvanceAgain(uint32_t frame);
  void AfterFrame(uint32_t frame);
  RawInput FrameRaw(uint32_t frame, FrameInput remote) const;
  uint32_t Confirmed() const { return timeline_.Confirmed(frame_); }
  void RecordConfirmed();
  uint32_t FramesBothHave() const;
  uint32_t KeptInRing(uint32_t frames) const;
  void WriteRecording();
  void CheckDigests();
  uint64_t DigestAfter(uint32_t frames);
  void FinishGame();
  void EndAgreed();
  void EndSession(SessionEnd why);

  // What the resync asks of the core.
  uint32_t FramesRun() const override { return frame_; }
  bool CanRunAgainFrom(uint32_t base) const override;
  void RunAgainFrom(uint32_t base) override;
  size_t SendWhole(const Transfer& t) override;
  void SendReady(uint32_t base) override { SendControl(ControlCode::Ready, base); }
  void Fail() override { EndSession(SessionEnd::Failed); }

  void SendInputs();
  void SendAck();
  void SendControl(ControlCode code, uint32_t arg);
  void Log(const std::string& line) const override;
  Snapshot& Slot(uint32_t frame) { return ring_[frame % kRing]; }

  static constexpr uint32_t kRing = kRollbackWindow + kMaxNetDelay + 2;

  Game& g_;
  QuietPlatform& quiet_;
  Link& link_;
  SessionOptions options_;
  PlayerSetup own_;
  Stage stage_ = Stage::Lobby;
  SessionEnd end_ = SessionEnd::None;

  // The game under way.
  uint16_t game_ = 0;
  DemoHeader header_;
  uint32_t frameLimit_ = 0;
  uint32_t frame_ = 0;                  // frames run in this game
  InputTimeline timeline_;
  uint32_t rollbackFrom_ = UINT32_MAX;  // the first mispredicted frame found in this service
  std::unique_ptr<Snapshot[]> ring_;
  std::unique_ptr<Snapshot> scratch_;
  bool inPass_ = false;
  bool gameOver_ = false;               // the game has left its screens (not yet confirmed)
  bool peerFinished_ = false;
  bool peerSawEnd_ = false;             // the other has heard that this game is over
  uint32_t peerFinishedAt_ = 0;
  uint32_t peerAck_ = 0;                // the first of our frames the other has not acknowledged

  // Digest checks and whole states.
  DigestChecks digests_;
  TransferSender sender_;
  TransferReceiver receiver_;

  // Local keys the session acts on.
  bool escDown_ = true, f12Down_ = true;  // seen up before they act
  bool leaveAsked_ = false, overlayAsked_ = false;

  // The link and its health.
  Transport transport_;
  uint32_t now_ = 0, lastHeard_ = 0, silentMs_ = 0;
  bool lost_ = false;
  bool heardAny_ = false;

  DemoEncoder recording_;
  uint32_t recorded_ = 0;
  uint32_t recordLimit_ = UINT32_MAX;   // a game left in the middle: the frames both recordings keep

  int gamesFinished_ = 0;
  std::string outcome_;
  uint32_t lastFrames_ = 0;
  uint64_t lastDigest_ = 0;
  SessionStats stats_;
  Resync resync_;
};

}  // namespace px::net
