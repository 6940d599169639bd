// An online game through px719-server: the rendezvous client on the game's
// own ENet socket. The server's name is looked up off the game's thread;
// then the host registers and waits with its invite code, the guest joins
// by code, both punch, and the guest connects ENet to the partner (or to
// the server's relay). The host takes whoever connects and names the path
// by the address it came from. Keep-alives go on while the game runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/enet_link.h"
#include "net/rendezvous_client.h"

namespace px::net {

constexpr uint16_t kDefaultServerPort = 27191;

// HOST or HOST:PORT of the server's UDP door (PORT defaults to 27191).
bool ParseServer(const std::string& text, Endpoint& out, std::string& error);

class ServerPath {
 public:
  enum class Failure { None, NoServer, WrongCode, CodeExpired, GameFull, Limit, Refused };

  // `link` is the host's listening link or the guest's Unconnected one; it
  // must outlive this. A guest passes the code it joins.
  ServerPath(EnetLink& link, const Endpoint& server, bool host, const rendezvous::Code& code);
  ~ServerPath();
  ServerPath(const ServerPath&) = delete;
  ServerPath& operator=(const ServerPath&) = delete;

  // Every turn, after the link's Service: the lookup, retries, punches,
  // keep-alives; the guest's ENet connection once a path is settled.
  void Update(uint32_t nowMs);
  // Tells the server this game has left.
  void Leave();

  Failure failure() const { return failure_; }
  // The invite code once registered (host), the code joined (guest).
  bool registered() const;
  const rendezvous::Code& code() const { return client_ ? client_->code() : code_; }
  // The server's join page of the code, URL/join/KQ7M-X4TP ("" when the
  // server told no public URL).
  std::string JoinPage() const;
  // The path in use: the guest's as settled, the host's by its peer's address.
  rendezvous::Path path() const;
  // The words that say why it failed, in the screens' letters.
  std::string FailureWords() const { return Words(failure_, reason_, client_ != nullptr, code_); }
  // The same for any failure: `found` says whether the server's name was found.
  static std::string Words(Failure f, rendezvous::Reason r, bool found, const rendezvous::Code& code);
  // The line for the log.
  std::string FailureLine() const;
  // A short name: no_server, or the server's reason (wrong_code, game_full, ...).
  std::string FailureName() const;

 private:
  struct Lookup;
  void Start(uint32_t ip, uint32_t nowMs);

  EnetLink& link_;
  Endpoint server_;
  bool host_;
  rendezvous::Code code_;
  std::shared_ptr<Lookup> lookup_;
  std::unique_ptr<rendezvous::Client> client_;
  Failure failure_ = Failure::None;
  rendezvous::Reason reason_ = rendezvous::Reason::kMalformed;
  bool connecting_ = false;   // guest: ENet connects to the settled peer
  uint32_t nowMs_ = 0;
};

}  // namespace px::net
