// px719-netproxy: a UDP fault proxy for the online tests. Clients send to
// --listen; each client gets its own socket towards --forward, so the server
// sees one address per client, and the server's answers go back to the
// client they belong to. Every datagram passes the fault model; both ends
// are loopback addresses, and the proxy ends by itself after --lifetime
// seconds (or on SIGINT/SIGTERM), printing what it did to the traffic.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <queue>
#include <vector>

#include "fault_model.h"
#include "options.h"

namespace px::netproxy {
namespace {

constexpr size_t kMaxClients = 8;
constexpr size_t kMaxQueued = 20000;
// One byte more than the 16-bit length field of a UDP header can express, so a receive into a
// buffer of this size never cuts a datagram short.
constexpr size_t kMaxDatagram = 65536;

// The handler does nothing but set this flag, which the loop in Run tests before each pass.
volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

struct Client {
  sockaddr_storage addr{};
  socklen_t length = 0;
  int fd = -1;  // connected to the server
};

struct Pending {
  int64_t due_ms;
  uint64_t order;  // arrival order breaks ties, so equal times keep their order
  int client;
  Direction direction;
  std::vector<uint8_t> data;
  bool operator>(const Pending& o) const { return due_ms != o.due_ms ? due_ms > o.due_ms : order > o.order; }
};

// The steady clock keeps due times and the lifetime unaffected when the wall clock is set.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Non-blocking is what ends the read loops: once a socket is drained, the next receive fails
// instead of stalling the whole proxy.
int UdpSocket(int family) { return socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

class Proxy {
 public:
  explicit Proxy(const Options& o) : options_(o), model_(o.profile, o.seed) {}

  int Run() {
    listen_ = UdpSocket(options_.listen.addr.ss_family);
    if (listen_ < 0 ||
        bind(listen_, reinterpret_cast<const sockaddr*>(&options_.listen.addr), options_.listen.length) != 0) {
      std::fprintf(stderr, "px719-netproxy: cannot bind %s: %s\n",
                   EndpointText(reinterpret_cast<const sockaddr*>(&options_.listen.addr)).c_str(),
                   std::strerror(errno));
      return 1;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // With port 0 the kernel picks the port, so the address printed below is read back from the
    // socket rather than taken from the options.
    getsockname(listen_, reinterpret_cast<sockaddr*>(&bound), &length);
    std::printf("netproxy: listening %s forwarding %s\n", EndpointText(reinterpret_cast<sockaddr*>(&bound)).c_str(),
                EndpointText(reinterpret_cast<const sockaddr*>(&options_.forward.addr)).c_str());
    // When stdout is a pipe it is block buffered; without the flush a script waiting for the port
    // would not see this line until much later.
    std::fflush(stdout);

    const int64_t end = NowMs() + int64_t(options_.lifetime_s) * 1000;
    while (!g_stop) {
      const int64_t now = NowMs();
      if (now >= end) break;
      Deliver(now);
      // The sleep lasts until the end or the next due copy, at most a second. With the end 5000 ms
      // away and a copy due in 12 ms, poll waits 12 ms. The one-second cap also bounds the delay
      // when a signal lands between the test of g_stop and the poll.
      int64_t wait = std::min<int64_t>(end - now, 1000);
      if (!queue_.empty()) wait = std::min(wait, std::max<int64_t>(queue_.top().due_ms - now, 0));
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
      // A timeout and an interrupting signal both go back to the top, where the stop flag, the
      // lifetime and due copies are looked at again.
      if (poll(fds.data(), fds.size(), int(wait)) <= 0) continue;
      if (fds[0].revents != 0) ReadClients();
      // Entry i belongs to clients_[i - 1]. ReadClients may have added clients since fds was
      // built; the bound is fds.size(), so those are first polled on the next pass.
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents != 0) ReadServer(int(i - 1));
    }
    Report();
    return 0;
  }

 private:
  void ReadClients() {
    uint8_t buffer[kMaxDatagram];
    for (;;) {
      sockaddr_storage from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(listen_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      // Only a negative result ends the loop. Zero is a valid empty datagram and is scheduled like
      // the others.
      if (n < 0) return;
      const int client = ClientOf(from, length);
      if (client < 0) {
        // Counts datagrams, not senders: a ninth client that sends five times adds five.
        ++refused_;
        continue;
      }
      Schedule(client, Direction::kToTarget, buffer, size_t(n));
    }
  }

  void ReadServer(int client) {
    uint8_t buffer[kMaxDatagram];
    for (;;) {
      const ssize_t n = recv(clients_[client].fd, buffer, sizeof buffer, 0);
      if (n < 0) {
        // A refused earlier send surfaces here once; go on reading.
        if (errno == ECONNREFUSED) continue;
        return;
      }
      Schedule(client, Direction::kToClient, buffer, size_t(n));
    }
  }

  // The client's index, a new client's socket, or -1 for a foreign sender
  // or one client too many.
  int ClientOf(const sockaddr_storage& from, socklen_t length) {
    if (!IsLoopback(reinterpret_cast<const sockaddr*>(&from))) return -1;
    // The compared bytes include the port, so two sockets on one host are two clients.
    for (size_t i = 0; i < clients_.size(); ++i)
      if (clients_[i].length == length && std::memcmp(&clients_[i].addr, &from, length) == 0) return int(i);
    if (clients_.size() >= kMaxClients) return -1;
    Client c;
    c.addr = from;
    c.length = length;
    c.fd = UdpSocket(options_.forward.addr.ss_family);
    // Connecting makes the kernel pass on only datagrams from the server's address, and lets
    // Deliver use send without naming a destination.
    if (c.fd < 0 ||
        connect(c.fd, reinterpret_cast<const sockaddr*>(&options_.forward.addr), options_.forward.length) != 0) {
      if (c.fd >= 0) close(c.fd);
      return -1;
    }
    // Clients are never removed, so an index stays valid in Pending even after the vector
    // reallocates.
    clients_.push_back(c);
    return int(clients_.size() - 1);
  }

  void Schedule(int client, Direction d, const uint8_t* data, size_t size) {
    const int64_t now = NowMs();
    // The first accepted datagram, in either direction, sets time zero for the model. With an
    // epoch of 50000, an arrival at 50120 and a plain 40 ms delay, Route gets 120, returns 160,
    // and the copy is due at 50160.
    if (epoch_ < 0) epoch_ = now;
    for (const int64_t t : model_.Route(d, now - epoch_)) {
      if (queue_.size() >= kMaxQueued) {
        // Route has already counted this copy as forwarded, so the drop shows only in overflow_.
        ++overflow_;
        continue;
      }
      queue_.push({epoch_ + t, order_++, client, d, std::vector<uint8_t>(data, data + size)});
    }
  }

  void Deliver(int64_t now) {
    while (!queue_.empty() && queue_.top().due_ms <= now) {
      // Both p and its data live inside the queue, so the pop has to come after the send.
      const Pending& p = queue_.top();
      const Client& c = clients_[p.client];
      if (p.direction == Direction::kToTarget)
        send(c.fd, p.data.data(), p.data.size(), 0);
      else
        sendto(listen_, p.data.data(), p.data.size(), 0, reinterpret_cast<const sockaddr*>(&c.addr), c.length);
      queue_.pop();
    }
  }

  void Report() const {
    for (const Direction d : {Direction::kToTarget, Direction::kToClient}) {
      const Counters& c = model_.counters(d);
      std::printf("netproxy: %s received=%lld forwarded=%lld lost=%lld cut=%lld duplicated=%lld reordered=%lld\n",
                  d == Direction::kToTarget ? "to-server" : "to-clients", (long long)c.received,
                  (long long)c.forwarded, (long long)c.lost, (long long)c.cut, (long long)c.duplicated,
                  (long long)c.reordered);
    }
    std::printf("netproxy: clients=%zu refused=%lld overflow=%lld\n", clients_.size(), (long long)refused_,
                (long long)overflow_);
    std::fflush(stdout);
  }

  Options options_;
  FaultModel model_;
  int listen_ = -1;
  std::vector<Client> clients_;
  // A priority_queue puts its largest element on top; std::greater turns that round, so the
  // earliest due copy comes out first.
  std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue_;
  int64_t epoch_ = -1;
  uint64_t order_ = 0;
  int64_t refused_ = 0, overflow_ = 0;
};

}  // namespace
}  // namespace px::netproxy

int main(int argc, char** argv) {
  using namespace px::netproxy;
  Options options;
  std::string error;
  // Has to come before ParseOptions, which expects a value after each name and would reject a lone
  // --help.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "px719-netproxy: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return Proxy(options).Run();
}
