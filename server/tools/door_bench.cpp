// px719-door-bench: the time a game's datagram takes through px719-server's
// relay when one side of the room is a browser on the WebSocket door, beside
// a room of two UDP games, in the same run and against the same server.
//
//   px719-door-bench [--datagrams N] [--size BYTES] [--interval-us US] [--burst K]
//                    [--server PATH]   (another px719-server than the one built with it)
//
// Starts px719-server on free ports of 127.0.0.1 and makes three rooms with
// the real REGISTER and JOIN: two UDP sides (the yardstick), a UDP host with
// a WebSocket guest (a browser joining a desktop game) and the reverse. Then
// makes N round trips of SIZE-byte datagrams (a game's usual ~100) through
// the relay, one every US microseconds (K datagrams each way at once with
// --burst: a frame's messages together), the rooms taking turns in
// blocks so that all see the same machine. Every datagram carries its send
// time; prints, per room, the median and 99th percentile of each one-way
// time and of the round trip, then how much the WebSocket door adds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/rendezvous.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace rv = px::rendezvous;
using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

const auto kLoopback = asio::ip::make_address_v4("127.0.0.1");
constexpr int kReceiveTimeoutMs = 2000;
constexpr int kRendezvousTries = 10;
constexpr int kWarmUp = 200;   // round trips per room before the samples count
constexpr int kBlock = 100;    // round trips of one room before the other's turn
// Payload: a marker byte that no rendezvous header starts with, the
// sequence number and the send time.
constexpr uint8_t kGameByte = 0x80;
constexpr size_t kMinSize = 1 + 8 + 8;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void SetReceiveTimeout(int fd) {
  timeval tv{kReceiveTimeoutMs / 1000, (kReceiveTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// px719-server run by the bench, killed with it.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first line names the ports: "px719-server: udp U http H".
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) == 1) {
      char c[256];
      const ssize_t n = read(out[0], c, sizeof c);
      if (n <= 0) break;
      line.append(c, static_cast<size_t>(n));
    }
    close(out[0]);
    unsigned u = 0, h = 0;
    if (std::sscanf(line.c_str(), "px719-server: udp %u http %u", &u, &h) != 2)
      throw std::runtime_error("px719-server did not start: " + line);
    udpPort = static_cast<uint16_t>(u);
    httpPort = static_cast<uint16_t>(h);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  uint16_t udpPort = 0, httpPort = 0;

 private:
  pid_t pid_ = -1;
};

// One side of a room: a game on one of the server's doors. Everything it
// sends goes to the server; it hears only the server.
class Side {
 public:
  virtual ~Side() = default;
  virtual void Send(const std::vector<uint8_t>& bytes) = 0;
  // The next datagram, or false after kReceiveTimeoutMs without one.
  virtual bool Receive(std::vector<uint8_t>& bytes) = 0;
  virtual bool Reliable() const = 0;  // a lost request needs no second try
};

class UdpSide : public Side {
 public:
  UdpSide(asio::io_context& io, uint16_t serverPort) : socket_(io, udp::endpoint(kLoopback, 0)) {
    socket_.connect({kLoopback, serverPort});
    SetReceiveTimeout(socket_.native_handle());
  }
  void Send(const std::vector<uint8_t>& bytes) override { socket_.send(asio::buffer(bytes)); }
  bool Receive(std::vector<uint8_t>& bytes) override {
    bytes.resize(65536);
    boost::system::error_code ec;
    const size_t n = socket_.receive(asio::buffer(bytes), 0, ec);
    bytes.resize(ec ? 0 : n);
    return !ec;
  }
  bool Reliable() const override { return false; }

 private:
  udp::socket socket_;
};

// A browser's connection: one binary WebSocket message per datagram, with
// the Origin a page served by this server sends.
class WebSocketSide : public Side {
 public:
  WebSocketSide(asio::io_context& io, uint16_t httpPort) : ws_(io) {
    tcp::socket& s = ws_.next_layer();
    s.connect({kLoopback, httpPort});
    s.set_option(tcp::no_delay(true));
    SetReceiveTimeout(s.native_handle());
    const std::string host = "127.0.0.1:" + std::to_string(httpPort);
    ws_.set_option(websocket::stream_base::decorator(
        [host](websocket::request_type& req) { req.set(beast::http::field::origin, "http://" + host); }));
    ws_.handshake(host, "/ws");
    ws_.binary(true);
  }
  void Send(const std::vector<uint8_t>& bytes) override { ws_.write(asio::buffer(bytes)); }
  bool Receive(std::vector<uint8_t>& bytes) override {
    beast::flat_buffer buffer;
    boost::system::error_code ec;
    ws_.read(buffer, ec);
    if (ec) return false;
    const auto data = static_cast<const uint8_t*>(buffer.data().data());
    bytes.assign(data, data + buffer.size());
    return true;
  }
  bool Reliable() const override { return true; }

 private:
  websocket::stream<tcp::socket> ws_;
};

// Sends `request` and waits for the server's reply of kind `Reply` (a
// REFUSED ends the bench), sending again on silence where the door may
// lose datagrams.
template <typename Reply>
Reply Ask(Side& side, const rv::Message& request) {
  const std::vector<uint8_t> bytes = rv::Encode(request);
  std::vector<uint8_t> in;
  for (int attempt = 0; attempt < kRendezvousTries; ++attempt) {
    side.Send(bytes);
    while (side.Receive(in)) {
      const std::optional<rv::Message> m = rv::Decode(in.data(), in.size());
      if (!m) continue;
      if (const auto* r = std::get_if<Reply>(&*m)) return *r;
      if (const auto* no = std::get_if<rv::Refused>(&*m))
        throw std::runtime_error(std::string("refused: ") + rv::ReasonName(no->reason));
    }
    if (side.Reliable()) break;
  }
  throw std::runtime_error("no answer from px719-server");
}

// Waits for a message of kind `Wanted` the server sends on its own.
template <typename Wanted>
void Await(Side& side) {
  std::vector<uint8_t> in;
  while (side.Receive(in)) {
    const std::optional<rv::Message> m = rv::Decode(in.data(), in.size());
    if (m && std::holds_alternative<Wanted>(*m)) return;
  }
  throw std::runtime_error("no introduction from px719-server");
}

struct Samples {
  std::vector<int64_t> hostToGuest, guestToHost, roundTrip;  // nanoseconds
};

struct Room {
  std::string hostDoor, guestDoor;
  std::unique_ptr<Side> host, guest;
  Samples samples;
};

void Pair(Room& room, uint64_t nonce) {
  const auto reg = Ask<rv::Registered>(*room.host, rv::Register{nonce, {}});
  Ask<rv::Intro>(*room.guest, rv::Join{nonce + 1, reg.code, {}});
  Await<rv::Intro>(*room.host);
}

std::vector<uint8_t> Datagram(size_t size, uint64_t seq) {
  std::vector<uint8_t> d(size, 0);
  d[0] = kGameByte;
  const int64_t now = NowNs();
  std::memcpy(&d[1], &seq, 8);
  std::memcpy(&d[9], &now, 8);
  return d;
}

// Receives the datagram `seq` on `side` (late ones of lost round trips are
// passed over); its one-way time, or -1 when it is lost.
int64_t OneWay(Side& side, uint64_t seq, int64_t& arrived) {
  std::vector<uint8_t> in;
  while (side.Receive(in)) {
    if (in.size() < kMinSize || in[0] != kGameByte) continue;
    arrived = NowNs();
    uint64_t got = 0;
    int64_t sent = 0;
    std::memcpy(&got, &in[1], 8);
    std::memcpy(&sent, &in[9], 8);
    if (got == seq) return arrived - sent;
  }
  return -1;
}

// One round trip: `burst` datagrams from the host, then as many back from
// the guest once all have come (a frame's messages go out together, and a
// socket that holds back small writes delays all but the first). The round
// trip ends with the last one back. False when a datagram was lost.
bool RoundTrip(Room& room, size_t size, int burst, uint64_t& seq, bool keep) {
  const int64_t start = NowNs();
  int64_t arrived = 0;
  std::vector<int64_t> there, back;
  for (int leg = 0; leg < 2; ++leg) {
    Side& from = leg == 0 ? *room.host : *room.guest;
    Side& to = leg == 0 ? *room.guest : *room.host;
    const uint64_t first = seq;
    for (int i = 0; i < burst; ++i) from.Send(Datagram(size, seq++));
    for (int i = 0; i < burst; ++i) {
      const int64_t t = OneWay(to, first + static_cast<uint64_t>(i), arrived);
      if (t < 0) return false;
      (leg == 0 ? there : back).push_back(t);
    }
  }
  if (keep) {
    Samples& s = room.samples;
    s.hostToGuest.insert(s.hostToGuest.end(), there.begin(), there.end());
    s.guestToHost.insert(s.guestToHost.end(), back.begin(), back.end());
    s.roundTrip.push_back(arrived - start);
  }
  return true;
}

struct Figure {
  double median = 0, p99 = 0;  // microseconds
};

// A room's three figures: host to guest, guest to host, round trip.
struct Figures {
  Figure there, back, round;
};

Figure Of(std::vector<int64_t> ns) {
  if (ns.empty()) return {};
  std::sort(ns.begin(), ns.end());
  const auto at = [&](double q) {
    return static_cast<double>(ns[std::min(ns.size() - 1, static_cast<size_t>(q * static_cast<double>(ns.size())))]) /
           1000.0;
  };
  return {at(0.5), at(0.99)};
}

void PrintRow(const char* what, const Figure& f) {
  std::printf("  %-26s median %7.1f us   99th %7.1f us\n", what, f.median, f.p99);
}

void PrintDifference(const char* what, const Figure& web, const Figure& udp) {
  std::printf("  %-26s median %+7.1f us   99th %+7.1f us\n", what, web.median - udp.median, web.p99 - udp.p99);
}

struct Options {
  int datagrams = 5000;
  size_t size = 100;
  int intervalUs = 1000;
  int burst = 1;
  std::string server = PX_SERVER_BIN;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const long v = std::strtol(argv[i + 1], nullptr, 10);
    if (a == "--server") o.server = argv[i + 1];
    else if (a == "--datagrams" && v > 0) o.datagrams = static_cast<int>(v);
    else if (a == "--size" && v >= static_cast<long>(kMinSize) && v <= 4096) o.size = static_cast<size_t>(v);
    else if (a == "--interval-us" && v >= 0) o.intervalUs = static_cast<int>(v);
    else if (a == "--burst" && v >= 1 && v <= 64) o.burst = static_cast<int>(v);
    else return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: px719-door-bench [--datagrams N] [--size BYTES] [--interval-us US] [--burst K] "
                 "[--server PATH]\n");
    return 2;
  }
  try {
    // The bench's rate is many rooms' worth: the relay's per-room limit must not drop it.
    const std::string unlimited = std::to_string(1 << 30);
    ServerProcess server({o.server, "--bind", "127.0.0.1", "--udp-port", "0", "--http-port", "0",
                          "--relay-bytes-per-second", unlimited, "--relay-burst-bytes", unlimited});
    asio::io_context io;
    const auto udpSide = [&] { return std::make_unique<UdpSide>(io, server.udpPort); };
    const auto webSide = [&] { return std::make_unique<WebSocketSide>(io, server.httpPort); };
    // The first room is the yardstick: both sides on the UDP door.
    std::vector<Room> rooms;
    rooms.push_back({"udp", "udp", udpSide(), udpSide(), {}});
    rooms.push_back({"udp", "websocket", udpSide(), webSide(), {}});
    rooms.push_back({"websocket", "udp", webSide(), udpSide(), {}});
    uint64_t nonce = 1;
    for (Room& r : rooms) Pair(r, nonce += 2);

    uint64_t seq = 1;
    int lost = 0;
    const auto pause = std::chrono::microseconds(o.intervalUs);
    for (Room& r : rooms)
      for (int i = 0; i < kWarmUp; ++i) lost += !RoundTrip(r, o.size, o.burst, seq, false);
    for (int done = 0; done < o.datagrams; done += kBlock)
      for (Room& r : rooms)
        for (int i = done; i < std::min(o.datagrams, done + kBlock); ++i) {
          lost += !RoundTrip(r, o.size, o.burst, seq, true);
          if (o.intervalUs > 0) std::this_thread::sleep_for(pause);
        }

    std::printf("px719-server relay on 127.0.0.1: %d round trips per room, one every %d us, %d datagram%s of %zu "
                "bytes each way\n",
                o.datagrams, o.intervalUs, o.burst, o.burst == 1 ? "" : "s", o.size);
    std::vector<Figures> figures;
    for (const Room& r : rooms) {
      figures.push_back({Of(r.samples.hostToGuest), Of(r.samples.guestToHost), Of(r.samples.roundTrip)});
      std::printf("host on %s, guest on %s (%zu round trips)\n", r.hostDoor.c_str(), r.guestDoor.c_str(),
                  r.samples.roundTrip.size());
      PrintRow("one way, host to guest", figures.back().there);
      PrintRow("one way, guest to host", figures.back().back);
      PrintRow("round trip", figures.back().round);
    }
    for (size_t k = 1; k < rooms.size(); ++k) {
      std::printf("added by the WebSocket door, host on %s, guest on %s\n", rooms[k].hostDoor.c_str(),
                  rooms[k].guestDoor.c_str());
      PrintDifference("one way, host to guest", figures[k].there, figures[0].there);
      PrintDifference("one way, guest to host", figures[k].back, figures[0].back);
      PrintDifference("round trip", figures[k].round, figures[0].round);
    }
    if (lost) std::printf("lost: %d round trips (not counted)\n", lost);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "px719-door-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
