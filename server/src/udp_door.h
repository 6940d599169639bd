// The UDP door: one socket for rendezvous and relay. Each datagram goes to
// TakeDatagram; what it sends goes out through `deliver`, to this door or
// the WebSocket door.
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
  void SendTo(const Address& to, const uint8_t* data, size_t size);
  void SetDeliver(Deliver deliver) { deliver_ = std::move(deliver); }

 private:
  void Arm();
  void Drain();

  boost::asio::ip::udp::socket socket_;
  Rooms& rooms_;
  std::array<uint8_t, 65536> buffer_{};
  std::vector<Outgoing> out_;
  Deliver deliver_;
};

// Milliseconds of the steady clock.
int64_t NowMs();
Address ToAddress(const boost::asio::ip::udp::endpoint& e);

}  // namespace px::server
