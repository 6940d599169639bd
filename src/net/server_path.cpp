/*
 * Takes an online game from a server name to a settled path. The constructor starts a name lookup
 * whose result comes back through the shared Lookup. Update polls it and, once an address is
 * found, Start builds the client and hands it the link's raw datagrams. Later Updates drive that
 * client, turn its end states into a lasting Failure, and connect the guest's ENet to the settled
 * peer. The path and the texts for screen and log are derived from client_, failure_ and reason_.
 */
#include "net/server_path.h"

#include <atomic>
#include <random>
#include <thread>

namespace px::net {

namespace rv = rendezvous;

namespace {

enum : int { kLooking = 0, kFound = 1, kNotFound = 2 };

uint64_t NewNonce() {
  std::random_device rd;
  // Zero marks "not drawn yet" in the loop, so the nonce returned is never 0.
  uint64_t n = 0;
  while (n == 0) n = (uint64_t{rd()} << 32) ^ rd();
  return n;
}

// This machine's addresses with the game's port: the partner tries them
// first, for a game on the same network.
std::vector<rv::Address> Locals(uint16_t port) {
  std::vector<rv::Address> out;
  for (const std::string& text : LocalAddresses()) {
    uint32_t ip = 0;
    // A text that does not resolve to IPv4 is left out, so the list may be empty.
    if (ResolveIPv4(text, ip)) out.push_back({ip, port});
  }
  return out;
}

}  // namespace

bool ParseServer(const std::string& text, Endpoint& out, std::string& error) {
  if (!ParseEndpoint(text, out, error)) return false;
  // "example:5000" keeps port 5000, while "example" gets 27191. The search comes first, so front()
  // is not reached on an empty text.
  const bool portGiven = text.find(':') != std::string::npos && text.front() != '[';
  if (!portGiven) out.port = kDefaultServerPort;
  // A colon left in the host after parsing means IPv6. out has already been written by then, so
  // callers must go by the return value.
  if (out.host.find(':') != std::string::npos) {
    error = "the server '" + text + "' is an IPv6 address: this build speaks IPv4 only";
    return false;
  }
  return true;
}

// The name lookup runs on a thread of its own, which may outlive the path
// (a lookup cannot be cancelled): it shares only this.
struct ServerPath::Lookup {
  // Guards ip: the lookup writes ip and then stores state with release, and Update reads ip only
  // after an acquire load shows kFound.
  std::atomic<int> state{kLooking};
  uint32_t ip = 0;
};

ServerPath::ServerPath(EnetLink& link, const Endpoint& server, bool host, const rv::Code& code)
    : link_(link), server_(server), host_(host), code_(code), lookup_(std::make_shared<Lookup>()) {
#ifdef __EMSCRIPTEN__
  // A page has no threads, and every name is the page's server there: found at once.
  uint32_t ip = 0;
  const bool found = ResolveIPv4(server.host, ip);
  lookup_->ip = ip;
  lookup_->state.store(found ? kFound : kNotFound, std::memory_order_release);
#else
  // Captures copies of the shared pointer and the name, not this, so the result still has a place
  // to go after the path is destroyed.
  std::thread([lookup = lookup_, name = server.host] {
    uint32_t ip = 0;
    const bool found = ResolveIPv4(name, ip);
    lookup->ip = ip;
    lookup->state.store(found ? kFound : kNotFound, std::memory_order_release);
  }).detach();
#endif
}

// The intercept captures this and uses client_, so it is removed before the members are destroyed.
ServerPath::~ServerPath() { link_.SetIntercept(nullptr); }

void ServerPath::Start(uint32_t ip, uint32_t nowMs) {
  EnetLink& link = link_;
  client_ = std::make_unique<rv::Client>(
      rv::Address{ip, server_.port}, Locals(link.port()), NewNonce(),
      [&link](const rv::Address& to, const std::vector<uint8_t>& bytes) { link.SendRaw(to.ip, to.port, bytes); });
  // Datagrams arrive while the link is serviced, before this turn's Update:
  // they are timed by the previous turn.
  link.SetIntercept([this](uint32_t fromIp, uint16_t fromPort, const uint8_t* data, size_t size) {
    // Needs no null check: client_ is set before the intercept is installed and stays until the
    // destructor has removed it.
    return client_->Receive({fromIp, fromPort}, data, size, nowMs_);
  });
  if (host_) client_->Host(nowMs);
  else client_->Join(code_, nowMs);
}

void ServerPath::Update(uint32_t nowMs) {
  // Stored ahead of the early returns, because the intercept goes on timing datagrams by it even
  // after a failure.
  nowMs_ = nowMs;
  if (failure_ != Failure::None) return;
  if (!client_) {
    const int state = lookup_->state.load(std::memory_order_acquire);
    if (state == kNotFound) failure_ = Failure::NoServer;
    // Starting takes up this turn; the client gets its first Update on the next one.
    if (state == kFound) Start(lookup_->ip, nowMs);
    return;
  }
  client_->Update(nowMs);
  switch (client_->state()) {
    case rv::Client::State::kNoServer: failure_ = Failure::NoServer; break;
    case rv::Client::State::kRefused:
      reason_ = client_->refusal();
      // Reasons with a Failure of their own are tested first, then the limits as a group; whatever
      // remains becomes Refused. reason_ keeps the exact cause for the texts.
      failure_ = reason_ == rv::Reason::kWrongCode     ? Failure::WrongCode
                 : reason_ == rv::Reason::kCodeExpired ? Failure::CodeExpired
                 : reason_ == rv::Reason::kGameFull    ? Failure::GameFull
                 : rv::IsLimit(reason_)                ? Failure::Limit
                                                       : Failure::Refused;
      break;
    case rv::Client::State::kConnected:
      // The client may stay in kConnected for many turns; connecting_ makes the guest call
      // ConnectTo just once. The host does not connect out.
      if (!host_ && !connecting_) {
        connecting_ = true;
        const rv::Address& to = client_->peer();
        link_.ConnectTo(to.ip, to.port, rv::ToString(to));
      }
      break;
    default: break;
  }
}

void ServerPath::Leave() {
  // Without a client no request has gone to the server, so there is nothing to take back.
  if (client_) client_->Leave();
}

bool ServerPath::registered() const {
  // Works by exclusion: kWaiting, kJoining, kPunching and kConnected count as registered.
  return client_ && client_->state() != rv::Client::State::kRegistering &&
         client_->state() != rv::Client::State::kIdle && client_->state() != rv::Client::State::kNoServer &&
         client_->state() != rv::Client::State::kRefused;
}

std::string ServerPath::JoinPage() const {
  if (!client_ || client_->publicUrl().empty()) return "";
  // Trailing slashes are dropped so that a URL ending in "/" does not give "//join/".
  std::string url = client_->publicUrl();
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/join/" + rv::FormatCode(client_->code());
}

rv::Path ServerPath::path() const {
  if (!client_) return rv::Path::kNone;
  if (!host_) return client_->state() == rv::Client::State::kConnected ? client_->path() : rv::Path::kNone;
  uint32_t ip = 0;
  uint16_t port = 0;
  // Until ENet has a peer address to give, the host's path is kNone, even if the client has
  // settled one.
  if (!link_.PeerAddress(ip, port)) return rv::Path::kNone;
  return client_->PathOf({ip, port});
}

std::string ServerPath::Words(Failure f, rv::Reason reason, bool found, const rv::Code& code) {
  switch (f) {
    case Failure::None: return "";
    // One Failure covers both a failed lookup and a silent server; found tells them apart.
    case Failure::NoServer: return found ? "NO ANSWER FROM THE SERVER" : "CANNOT FIND THE SERVER";
    case Failure::WrongCode: return "NO GAME HAS THE CODE " + rv::FormatCode(code, ' ');
    case Failure::CodeExpired: return "THE GAME OF THIS CODE HAS ENDED";
    case Failure::GameFull: return "THE GAME HAS ITS TWO PLAYERS";
    case Failure::Limit:
      switch (reason) {
        case rv::Reason::kRoomsPerAddress: return "TOO MANY GAMES FROM THIS ADDRESS";
        case rv::Reason::kJoinsPerMinute: return "TOO MANY JOINS: TRY AGAIN IN A MINUTE";
        case rv::Reason::kWrongCodesThrottled: return "TOO MANY WRONG CODES: TRY AGAIN LATER";
        case rv::Reason::kServerFull: return "THE SERVER IS FULL: TRY AGAIN LATER";
        default: return "A LIMIT OF THE SERVER";
      }
    case Failure::Refused:
      if (reason == rv::Reason::kOtherServer) return "THE GAME IS ON ANOTHER SERVER";
      return reason == rv::Reason::kVersion ? "THE SERVER SPEAKS ANOTHER VERSION" : "THE SERVER REFUSED THE GAME";
  }
  return "";
}

std::string ServerPath::FailureName() const {
  if (failure_ == Failure::None) return "";
  // NoServer comes without a reason from the server, and reason_ would still hold its initial
  // kMalformed, so it gets a fixed name.
  return failure_ == Failure::NoServer ? "no_server" : rv::ReasonName(reason_);
}

std::string ServerPath::FailureLine() const {
  const std::string server = server_.host + ":" + std::to_string(server_.port);
  switch (failure_) {
    case Failure::None: return "";
    case Failure::NoServer:
      // client_ exists only after a successful lookup, so a null one means the name was not found.
      return client_ ? "px719: no answer from the server " + server : "px719: cannot find the server " + server_.host;
    case Failure::WrongCode: return "px719: refused: wrong code " + rv::FormatCode(code_);
    case Failure::CodeExpired: return "px719: refused: the code has expired";
    case Failure::GameFull: return "px719: refused: the game is full";
    case Failure::Limit: return std::string("px719: refused by a limit of the server: ") + rv::ReasonName(reason_);
    case Failure::Refused: return std::string("px719: refused by the server: ") + rv::ReasonName(reason_);
  }
  return "";
}

}  // namespace px::net
