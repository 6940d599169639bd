// px719-server-load: many relayed pairs at once through a running server.
// Each side sends game-sized datagrams at a game's rate; every datagram
// carries its pair, side and sequence number, and the receiver checks each
// arrives once, from the relay, for the right pair. Prints the figures and
// exits 1 when datagrams are lost beyond --max-loss percent.
//
//   px719-server-load --server 127.0.0.1:PORT [--pairs N] [--seconds S]
//                     [--rate HZ] [--size BYTES] [--max-loss PCT]
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "pairs.h"

using namespace px::server::tools;

namespace {

struct Args {
  udp::endpoint server;
  int pairs = 200, seconds = 3, rate = 60, size = 120;
  double maxLoss = 0.5;
};

// Options come in name and value pairs, and an unknown name fails the parse. The server has no
// default, so a port still at 0 means it was not given.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--server") {
      const auto colon = v.rfind(':');
      if (colon == std::string::npos) return false;
      a.server = udp::endpoint(asio::ip::make_address_v4(v.substr(0, colon)),
                               static_cast<uint16_t>(std::stoi(v.substr(colon + 1))));
    } else if (k == "--pairs") a.pairs = std::stoi(v);
    else if (k == "--seconds") a.seconds = std::stoi(v);
    else if (k == "--rate") a.rate = std::stoi(v);
    else if (k == "--size") a.size = std::stoi(v);
    else if (k == "--max-loss") a.maxLoss = std::stod(v);
    else return false;
  }
  // The lower bound on size leaves room for the 12 bytes of pair, side and sequence number that
  // open each datagram.
  return a.server.port() != 0 && a.pairs > 0 && a.size >= 16 && a.size <= 1400 && a.rate > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, a)) {
    std::cerr << "usage: px719-server-load --server IP:PORT [--pairs N] [--seconds S] [--rate HZ] [--size BYTES] [--max-loss PCT]\n";
    return 2;
  }
  asio::io_context io;
  std::vector<std::unique_ptr<Pair>> pairs;
  try {
    for (int i = 0; i < a.pairs; ++i) {
      pairs.push_back(std::make_unique<Pair>(io));
      // The number goes up by two per pair: 1000, 1002, 1004.
      Connect(*pairs.back(), a.server, 1000 + 2 * static_cast<uint64_t>(i));
    }
  } catch (const std::exception& e) {
    std::cerr << "px719-server-load: pair " << pairs.size() << ": " << e.what() << "\n";
    return 1;
  }
  // Sent by side s of pair p: sequence numbers 0..sent-1; received[p][s]: counted at the other side.
  std::vector<std::array<uint32_t, 2>> sent(pairs.size(), {0, 0}), received(pairs.size(), {0, 0});
  uint64_t misrouted = 0, duplicates = 0;
  // One bit per sequence number and sending side, to tell a second arrival from a first.
  std::vector<std::array<std::vector<bool>, 2>> seen(pairs.size());
  std::vector<uint8_t> out(static_cast<size_t>(a.size), 0x5A), in(2048);
  const auto start = std::chrono::steady_clock::now();
  const auto period = std::chrono::nanoseconds(1000000000LL / a.rate);
  const int ticks = a.seconds * a.rate;
  auto drain = [&](bool) {
    for (size_t p = 0; p < pairs.size(); ++p) {
      for (int side = 0; side < 2; ++side) {
        udp::socket& s = side == 0 ? pairs[p]->host : pairs[p]->guest;
        for (;;) {
          boost::system::error_code ec;
          udp::endpoint from;
          const size_t n = s.receive_from(asio::buffer(in), from, 0, ec);
          // An error here normally means that nothing is waiting, so the next socket gets its
          // turn.
          if (ec) break;
          uint32_t pair, fromSide, seq;
          // Anything shorter than the three fields cannot be read as a datagram of this test, and
          // anything from another sender did not come through the relay.
          if (n < 12 || from != a.server) { ++misrouted; continue; }
          std::memcpy(&pair, in.data(), 4);
          std::memcpy(&fromSide, in.data() + 4, 4);
          std::memcpy(&seq, in.data() + 8, 4);
          // The order of the tests matters: `fromSide` comes off the wire and is known to be 0 or
          // 1 before it indexes `sent`. The bound on `seq` also limits how far the marks below can
          // grow.
          if (pair != p || fromSide != static_cast<uint32_t>(1 - side) || seq >= sent[p][fromSide]) { ++misrouted; continue; }
          auto& marks = seen[p][fromSide];
          if (marks.size() <= seq) marks.resize(seq + 1, false);
          // A repeat is left out of `received`, so that count cannot exceed `sent` and a duplicate
          // cannot hide a loss.
          if (marks[seq]) { ++duplicates; continue; }
          marks[seq] = true;
          ++received[p][fromSide];
        }
      }
    }
  };
  for (int t = 0; t < ticks; ++t) {
    for (size_t p = 0; p < pairs.size(); ++p) {
      for (uint32_t side = 0; side < 2; ++side) {
        // The number is used up whether or not the send works, so a failed send shows as a lost
        // datagram.
        const uint32_t pair = static_cast<uint32_t>(p), seq = sent[p][side]++;
        std::memcpy(out.data(), &pair, 4);
        std::memcpy(out.data() + 4, &side, 4);
        std::memcpy(out.data() + 8, &seq, 4);
        boost::system::error_code ec;
        (side == 0 ? pairs[p]->host : pairs[p]->guest).send_to(asio::buffer(out), a.server, 0, ec);
      }
    }
    // Reading on every tick keeps the sockets' receive buffers from filling, which would look like
    // loss in the relay.
    drain(false);
    // Ticks are timed from `start`, so delays do not add up. At 60 Hz the period is 16666666 ns.
    std::this_thread::sleep_until(start + period * (t + 1));
  }
  // Datagrams still on their way get half a second to arrive before the rest count as lost.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < settle) {
    drain(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  uint64_t totalSent = 0, totalReceived = 0;
  for (size_t p = 0; p < pairs.size(); ++p)
    for (int s = 0; s < 2; ++s) totalSent += sent[p][s], totalReceived += received[p][s];
  // With the defaults, 200 pairs * 2 sides * 180 ticks make 72000 sent; 71900 received is a loss
  // of about 0.14%, within the 0.5 allowed.
  const double loss = totalSent ? 100.0 * static_cast<double>(totalSent - totalReceived) / static_cast<double>(totalSent) : 0;
  // Includes the settling time, so the printed datagrams per second come out a little under the
  // rate while sending.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "load: pairs=" << pairs.size() << " rate=" << a.rate << "Hz size=" << a.size << " sent=" << totalSent
            << " received=" << totalReceived << " lost=" << (totalSent - totalReceived) << " loss=" << loss
            << "% misrouted=" << misrouted << " duplicates=" << duplicates
            << " datagrams/s=" << static_cast<uint64_t>(static_cast<double>(totalReceived) / seconds) << "\n";
  // Loss has an allowance, but a single misrouted or repeated datagram fails the run.
  return (loss > a.maxLoss || misrouted || duplicates) ? 1 : 0;
}
