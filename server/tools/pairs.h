// Relayed pairs for the load generator and the bench: each pair is two UDP
// sockets on 127.0.0.1 that register and join through the protocol.
#pragma once

#include <boost/asio.hpp>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "net/rendezvous.h"

namespace px::server::tools {
namespace asio = boost::asio;
namespace rv = rendezvous;
using asio::ip::udp;

inline rv::Address ToAddr(const udp::endpoint& e) { return {e.address().to_v4().to_uint(), e.port()}; }

// One request and its reply, retried a few times.
inline std::optional<rv::Message> Ask(udp::socket& s, const udp::endpoint& server, const rv::Message& m) {
  const auto bytes = rv::Encode(m);
  std::vector<uint8_t> buf(2048);
  for (int attempt = 0; attempt < 10; ++attempt) {
    s.send_to(asio::buffer(bytes), server);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      boost::system::error_code ec;
      udp::endpoint from;
      const size_t n = s.receive_from(asio::buffer(buf), from, 0, ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (ec) continue;
      auto reply = rv::Decode(buf.data(), n);
      if (reply && !std::holds_alternative<rv::Punch>(*reply)) return reply;
    }
  }
  return std::nullopt;
}

struct Pair {
  udp::socket host, guest;
  Pair(asio::io_context& io) : host(io, udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
                               guest(io, udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
    host.non_blocking(true);
    guest.non_blocking(true);
  }
};

// Registers and joins one room; throws when the server refuses.
inline void Connect(Pair& p, const udp::endpoint& server, uint64_t nonce) {
  auto reg = Ask(p.host, server, rv::Register{nonce, {}});
  const auto* r = reg ? std::get_if<rv::Registered>(&*reg) : nullptr;
  if (!r) throw std::runtime_error("register failed");
  auto intro = Ask(p.guest, server, rv::Join{nonce + 1, r->code, {}});
  if (!intro || !std::get_if<rv::Intro>(&*intro)) throw std::runtime_error("join failed");
  // The host's introduction waits in its socket: drain it.
  std::vector<uint8_t> buf(2048);
  for (int i = 0; i < 50; ++i) {
    boost::system::error_code ec;
    udp::endpoint from;
    p.host.receive_from(asio::buffer(buf), from, 0, ec);
    if (!ec) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace px::server::tools
