// The UDP door: one socket for rendezvous and relay. Game datagrams from a
// paired room's address are forwarded as they are; rendezvous datagrams go
// to the rooms' logic.
#pragma once

#include <boost/asio.hpp>
#include <array>
#include <functional>
#include <vector>

#include "rooms.h"

namespace px::server {

class UdpDoor {
 public:
  UdpDoor(boost::asio::io_context& io, const boost::asio::ip::udp::endpoint& at, Rooms& rooms);
  uint16_t Port() const { return socket_.local_endpoint().port(); }

 private:
  void Arm();
  void Drain();
  void SendTo(const Address& to, const uint8_t* data, size_t size);

  boost::asio::ip::udp::socket socket_;
  Rooms& rooms_;
  std::array<uint8_t, 65536> buffer_{};
  std::vector<Outgoing> out_;
};

// Milliseconds of the steady clock.
int64_t NowMs();
Address ToAddress(const boost::asio::ip::udp::endpoint& e);

}  // namespace px::server
