// The game's side of px719-server: registers a hosted game or joins one by
// code, keeps the registration alive, punches every address the partner
// may be reached at, and settles on a path.
//
// It owns no socket. The game's ENet host drives it:
//   - `send` puts a raw datagram on the ENet socket (enet_socket_send on
//     host->socket), so the server and the partner see the game's own port;
//   - every raw datagram the host receives goes through Receive first
//     (ENet's host->intercept); a true return means it was ours: drop it;
//   - Update runs every frame (retries, refreshes, punches, timeouts).
// Once state() is kConnected, the guest connects ENet to peer() (the
// partner, or the server when relayed); the host accepts whoever connects
// and names the path with PathOf(that address). An introduction that names
// no address of the partner (a browser's game) settles on the relay at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/rendezvous.h"

namespace px::rendezvous {

enum class Path { kNone, kSameNetwork, kThroughRouters, kRelayed };
// In the game font's letters: DIRECT: SAME NETWORK, DIRECT: THROUGH ROUTERS, RELAYED.
const char* PathWords(Path p);

class Client {
 public:
  using Send = std::function<void(const Address& to, const std::vector<uint8_t>& bytes)>;
  enum class State {
    kIdle,
    kRegistering,  // host: REGISTER sent
    kWaiting,      // host: code known, waiting for the guest
    kJoining,      // guest: JOIN sent
    kPunching,     // both: introduced, trying the partner's addresses
    kConnected,    // path settled: see path() and peer()
    kRefused,      // see refusal()
    kNoServer,     // the server never answered
  };

  // Timings in milliseconds.
  static constexpr int64_t kRetryMs = 500;
  static constexpr int64_t kGiveUpMs = 5000;
  static constexpr int64_t kPunchEveryMs = 100;
  static constexpr int64_t kPunchForMs = 2000;
  static constexpr int64_t kPlayingKeepAliveMs = 20000;

  // `locals` are this machine's own addresses with the game's port; `nonce`
  // tells this game's requests from others' (any value unlikely to repeat).
  Client(Address server, std::vector<Address> locals, uint64_t nonce, Send send);

  void Host(int64_t nowMs);
  void Join(const Code& code, int64_t nowMs);
  bool Receive(const Address& from, const uint8_t* data, size_t size, int64_t nowMs);
  void Update(int64_t nowMs);
  // Tells the server this game has left (the room ends once both have).
  void Leave();

  State state() const { return state_; }
  const Code& code() const { return code_; }
  // The server's public URL from REGISTERED ("" when it told none).
  const std::string& publicUrl() const { return publicUrl_; }
  Reason refusal() const { return refusal_; }
  Path path() const { return path_; }
  const Address& peer() const { return peer_; }
  Path PathOf(const Address& a) const;

 private:
  void SendRequest(int64_t nowMs);
  void SendKeepAlive(int64_t nowMs);
  void OnIntro(const Intro& m, int64_t nowMs);
  void OnPunch(const Address& from, const Punch& m, int64_t nowMs);
  void Settle(Path p, const Address& peer);

  Address server_;
  std::vector<Address> locals_;
  uint64_t nonce_;
  Send send_;
  State state_ = State::kIdle;
  Role role_ = Role::kHost;
  Code code_{};
  std::string publicUrl_;
  Token token_{};
  Reason refusal_ = Reason::kMalformed;
  Path path_ = Path::kNone;
  Address peer_;
  uint64_t punchKey_ = 0;
  Address peerPublic_;
  std::vector<Address> peerLocals_;
  int64_t startedMs_ = 0, lastSentMs_ = 0, punchStartMs_ = 0, keepAliveMs_ = 15000;
  bool introduced_ = false;
  bool redirected_ = false;
};

}  // namespace px::rendezvous
