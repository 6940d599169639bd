// px719-server-bench: the relay on loopback, with the server's UDP door
// running in this process on one thread. Prints:
//   - added time per datagram (median, 99th percentile): ping-pong through
//     the relay against ping-pong straight between the two sockets;
//   - datagrams per second the relay moves, beside a bare forwarder (a
//     blocking receive-and-send loop) measured in the same run;
//   - relayed pairs at a game's rate and the relay thread's share of a core;
//   - memory per room.
//
//   px719-server-bench [--seconds S] [--pairs N]
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

#include "pairs.h"
#include "rooms.h"
#include "udp_door.h"

using namespace px::server;
using namespace px::server::tools;

namespace {

const auto kLoopback = asio::ip::make_address_v4("127.0.0.1");

// Every bound is raised far past what the bench reaches, so a measurement shows the relay's cost
// and not its limiting. The per-address bounds matter as well, because all the socket-made rooms
// come from the one loopback address. 1 << 30 is 1,073,741,824 bytes.
Limits BenchLimits() {
  Limits l;
  l.maxRooms = 1000000;
  l.roomsPerAddress = 1000000;
  l.joinsPerMinute = 1000000;
  l.relayBytesPerSecond = 1 << 30;
  l.relayBurstBytes = 1 << 30;
  l.maxAddresses = 1000000;
  return l;
}

// The server's UDP door on a thread of its own.
struct RelayThread {
  asio::io_context io{1};
  Rooms rooms{BenchLimits(), [](uint8_t* p, size_t n) {
                // A xorshift generator with a fixed start, so each run draws the same bytes. The
                // state is static and carries on from call to call; it must not start at zero,
                // since shifts and xors of zero stay zero.
                static uint64_t x = 88172645463325252ULL;
                for (size_t i = 0; i < n; ++i) {
                  x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                  p[i] = static_cast<uint8_t>(x);
                }
              }};
  UdpDoor door{io, udp::endpoint(kLoopback, 0), rooms};
  std::atomic<clockid_t> cpuClock{0};
  std::thread thread{[this] {
    clockid_t c;
    pthread_getcpuclockid(pthread_self(), &c);
    // Stored before io.run(), so any datagram that has come back through the relay proves the
    // clock is set. CpuSeconds() is meaningful only from then on.
    cpuClock = c;
    // The guard keeps io.run() from returning while no handler is pending; only stop() in the
    // destructor ends it.
    auto guard = asio::make_work_guard(io);
    io.run();
  }};
  udp::endpoint Endpoint() const { return {kLoopback, door.Port()}; }
  double CpuSeconds() const {
    timespec t{};
    clock_gettime(cpuClock.load(), &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  ~RelayThread() {
    io.stop();
    thread.join();
  }
};

// The bare forwarder: everything it gets goes to `to`.
struct BareForwarder {
  asio::io_context io;
  udp::socket socket{io, udp::endpoint(kLoopback, 0)};
  udp::endpoint to;
  std::atomic<bool> stop{false};
  std::thread thread;
  explicit BareForwarder(udp::endpoint sink) : to(sink) {
    socket.set_option(asio::socket_base::receive_buffer_size(4 << 20));
    // A receive gives up after 100 ms, so the loop gets to look at `stop` even when no traffic
    // comes. The timed-out recv returns -1 and nothing is forwarded.
    timeval tv{0, 100000};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    thread = std::thread([this] {
      std::vector<uint8_t> buf(65536);
      const int fd = socket.native_handle();
      // The destination is built once, outside the loop, so that each datagram costs just the two
      // system calls.
      sockaddr_in dst{};
      dst.sin_family = AF_INET;
      dst.sin_port = htons(to.port());
      dst.sin_addr.s_addr = htonl(to.address().to_v4().to_uint());
      while (!stop) {
        const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n > 0) sendto(fd, buf.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst);
      }
    });
  }
  udp::endpoint Endpoint() const { return socket.local_endpoint(); }
  ~BareForwarder() {
    stop = true;
    thread.join();
  }
};

// Takes a copy to sort, leaving the caller's samples in order of time. The rank is rounded down:
// with 20000 samples, 0.99 * 19999 = 19799.01 picks index 19799. `v` must not be empty, or size()
// - 1 wraps.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// Round trips of `n` datagrams: a -> via -> b, b -> via -> a (via may be b itself).
std::vector<double> PingPong(udp::socket& a, udp::socket& b, const udp::endpoint& aToB, const udp::endpoint& bToA, int n) {
  std::vector<double> rtts;
  std::vector<uint8_t> msg(120, 1), buf(2048);
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    a.send_to(asio::buffer(msg), aToB);
    boost::system::error_code ec;
    udp::endpoint from;
    while (b.receive_from(asio::buffer(buf), from, 0, ec), ec) {}
    b.send_to(asio::buffer(msg), bToA);
    while (a.receive_from(asio::buffer(buf), from, 0, ec), ec) {}
    rtts.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  return rtts;
}

// Datagrams per second arriving at `sinks` while `senders` send as fast as they can to `to[i]`.
double Throughput(std::vector<udp::socket*> senders, std::vector<udp::endpoint> to, std::vector<udp::socket*> sinks, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> got{0};
  std::vector<std::thread> threads;
  // Two threads share the senders by even and odd index: with 8 of them, thread 0 serves 0, 2, 4,
  // 6 and thread 1 the rest. No socket is sent on by both.
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> msg(120, 2);
      while (!stop)
        for (size_t i = static_cast<size_t>(t); i < senders.size(); i += 2) {
          boost::system::error_code ec;
          senders[i]->send_to(asio::buffer(msg), to[i], 0, ec);
        }
    });
  }
  std::thread receiver([&] {
    std::vector<uint8_t> buf(2048);
    while (!stop)
      for (udp::socket* s : sinks) {
        // Each sink is emptied until a receive fails, then the next has its turn. That needs
        // non-blocking sockets, or one quiet sink would hold up the others.
        boost::system::error_code ec;
        udp::endpoint from;
        while (s->receive_from(asio::buffer(buf), from, 0, ec), !ec) ++got;
      }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // warm up
  // The rate comes from two readings of the running counter, so warm-up arrivals fall out of the
  // difference, as do those that come while the threads are being stopped.
  const uint64_t start = got;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const uint64_t end = got;
  stop = true;
  for (auto& t : threads) t.join();
  receiver.join();
  return static_cast<double>(end - start) / seconds;
}

// The heap bytes malloc counts as handed out and not yet freed. It covers the whole process, so
// only the difference of two readings says anything.
size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int gamePairs = 2000;
  // Options are read in name and value pairs. An unknown name is passed over with its value, and a
  // last name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::stod(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pairs")) gamePairs = std::stoi(argv[i + 1]);
  }
  RelayThread relay;
  asio::io_context io;

  // Added time per datagram.
  Pair ping(io);
  Connect(ping, relay.Endpoint(), 1);
  // These 1000 round trips are a warm-up whose times are dropped.
  PingPong(ping.host, ping.guest, relay.Endpoint(), relay.Endpoint(), 1000);
  const auto viaRelay = PingPong(ping.host, ping.guest, relay.Endpoint(), relay.Endpoint(), 20000);
  const auto straight = PingPong(ping.host, ping.guest, ping.guest.local_endpoint(), ping.host.local_endpoint(), 20000);
  // A round trip crosses the relay twice, hence the halving: 10 us straight and 30 us through the
  // relay give 10 us added per datagram.
  std::cout << "relay added time per datagram: median " << (Percentile(viaRelay, 0.5) - Percentile(straight, 0.5)) / 2
            << " us, p99 " << (Percentile(viaRelay, 0.99) - Percentile(straight, 0.99)) / 2 << " us"
            << " (round trip straight " << Percentile(straight, 0.5) << " us, through the relay "
            << Percentile(viaRelay, 0.5) << " us)\n";

  // Throughput, relay and bare forwarder in the same run.
  std::vector<std::unique_ptr<Pair>> pairs;
  std::vector<udp::socket*> hosts, guests;
  for (int i = 0; i < 8; ++i) {
    pairs.push_back(std::make_unique<Pair>(io));
    // The numbers run 100, 102 and so on to 114, clear of the 1 used above and of the game pairs,
    // which start at 100000.
    Connect(*pairs.back(), relay.Endpoint(), 100 + 2 * static_cast<uint64_t>(i));
    hosts.push_back(&pairs.back()->host);
    guests.push_back(&pairs.back()->guest);
  }
  const double relayed = Throughput(hosts, std::vector<udp::endpoint>(hosts.size(), relay.Endpoint()), guests, seconds);
  udp::socket sink(io, udp::endpoint(kLoopback, 0));
  // Throughput's receiver leaves a sink only when a receive fails, so this one must not block.
  sink.non_blocking(true);
  sink.set_option(asio::socket_base::receive_buffer_size(4 << 20));
  BareForwarder bare(sink.local_endpoint());
  const double forwarded = Throughput(hosts, std::vector<udp::endpoint>(hosts.size(), bare.Endpoint()), {&sink}, seconds);
  std::cout << "datagrams per second on one core: relay " << static_cast<uint64_t>(relayed) << ", bare forwarder "
            << static_cast<uint64_t>(forwarded) << " (" << relayed / forwarded << "x)\n";

  // Pairs at a game's rate: 60 datagrams of 120 bytes a second each way.
  std::vector<std::unique_ptr<Pair>> game;
  for (int i = 0; i < gamePairs; ++i) {
    game.push_back(std::make_unique<Pair>(io));
    Connect(*game.back(), relay.Endpoint(), 100000 + 2 * static_cast<uint64_t>(i));
  }
  const int ticks = static_cast<int>(seconds * 60);
  uint64_t sent = 0, received = 0;
  std::vector<uint8_t> msg(120, 3), buf(2048);
  // Read after all pairs are connected, so the relay's work on joining them stays out of the
  // share.
  const double cpu0 = relay.CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  auto drain = [&] {
    for (auto& p : game)
      for (udp::socket* s : {&p->host, &p->guest}) {
        boost::system::error_code ec;
        udp::endpoint from;
        while (s->receive_from(asio::buffer(buf), from, 0, ec), !ec) ++received;
      }
  };
  for (int t = 0; t < ticks; ++t) {
    for (auto& p : game)
      for (udp::socket* s : {&p->host, &p->guest}) {
        boost::system::error_code ec;
        s->send_to(asio::buffer(msg), relay.Endpoint(), 0, ec);
        if (!ec) ++sent;
      }
    drain();
    // The wake-up time is counted from t0, not from the last tick, so a slow tick does not push
    // back the later ones. A tick is 1000000 / 60 = 16666 us.
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(1000000 / 60) * (t + 1));
  }
  // Leaves datagrams still in the relay time to arrive before they count as lost. This wait is
  // part of both the wall time and the CPU reading, so the share stays consistent.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  drain();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double share = (relay.CpuSeconds() - cpu0) / wall;
  // The floor of 1e-9 avoids a division by zero when the thread used no measurable time. As an
  // example, 2000 pairs at a share of 0.25 give about 8000 pairs per core.
  std::cout << "game-rate pairs: " << gamePairs << " pairs, 60 datagrams/s each way, lost "
            << (sent - received) << " of " << sent << ", relay thread " << share * 100 << "% of a core"
            << " (about " << static_cast<uint64_t>(gamePairs / std::max(share, 1e-9)) << " pairs per core)\n";

  // Memory per room: rooms made through the protocol in a Rooms of its own.
  const size_t before = HeapInUse();
  {
    Rooms rooms(BenchLimits(), [](uint8_t* p, size_t n) { for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rand()); });
    constexpr int kRooms = 100000;
    std::vector<Outgoing> out;
    for (uint32_t i = 0; i < kRooms; ++i) {
      out.clear();
      // Each room gets its own host address by adding `i`, and its guest one from another range,
      // so no two rooms share an endpoint. No socket is involved: the messages go straight into
      // Handle().
      const auto reg = rv::Encode(rv::Register{i, {{0x0A000000 + i, 27190}}});
      rooms.Handle({0x0A000000 + i, 27190}, reg.data(), reg.size(), 0, out);
      // The join needs the code from the reply, so it is read from out[0] before `out` is cleared
      // again. Any other kind of reply makes std::get throw and ends the bench.
      const auto code = std::get<rv::Registered>(*rv::Decode(out[0].bytes.data(), out[0].bytes.size())).code;
      const auto join = rv::Encode(rv::Join{i, code, {{0x0B000000 + i, 27190}}});
      out.clear();
      rooms.Handle({0x0B000000 + i, 27190}, join.data(), join.size(), 0, out);
    }
    // Read while `rooms` is still alive, as leaving the block frees what is being measured. Growth
    // of 50,000,000 bytes over 100000 rooms would print 500.
    std::cout << "memory per playing room: " << (HeapInUse() - before) / kRooms << " bytes (" << rooms.RoomCount()
              << " rooms)\n";
  }
  return 0;
}
