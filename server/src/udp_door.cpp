#include "udp_door.h"

#include <sys/socket.h>

#include <chrono>

namespace px::server {
namespace asio = boost::asio;
using asio::ip::udp;
namespace {

// Datagrams read per wake-up before other work gets a turn.
constexpr int kDrainBatch = 256;
constexpr int kSocketBuffer = 16 << 20;

udp::endpoint ToEndpoint(const Address& a) { return {asio::ip::address_v4(a.ip), a.port}; }

}  // namespace

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Address ToAddress(const udp::endpoint& e) {
  Address a;
  if (e.address().is_v4()) a.ip = e.address().to_v4().to_uint();
  a.port = e.port();
  return a;
}

UdpDoor::UdpDoor(asio::io_context& io, const udp::endpoint& at, Rooms& rooms)
    : socket_(io, at), rooms_(rooms), deliver_([this](const Address& to, const uint8_t* data, size_t size) {
        SendTo(to, data, size);
      }) {
  socket_.non_blocking(true);
  // Room for bursts of many rooms at once: past the system's cap where
  // allowed (SO_RCVBUFFORCE needs CAP_NET_ADMIN), else up to it.
  const int bytes = kSocketBuffer;
  if (setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
    socket_.set_option(asio::socket_base::receive_buffer_size(kSocketBuffer));
  socket_.set_option(asio::socket_base::send_buffer_size(kSocketBuffer));
  Arm();
}

void UdpDoor::Arm() {
  socket_.async_wait(udp::socket::wait_read, [this](const boost::system::error_code& ec) {
    if (ec == asio::error::operation_aborted) return;
    Drain();
    Arm();
  });
}

void UdpDoor::Drain() {
  const int64_t now = NowMs();
  for (int i = 0; i < kDrainBatch; ++i) {
    udp::endpoint sender;
    boost::system::error_code ec;
    const size_t n = socket_.receive_from(asio::buffer(buffer_), sender, 0, ec);
    if (ec == asio::error::would_block) return;
    if (ec) continue;  // e.g. an ICMP error for an earlier send
    TakeDatagram(rooms_, ToAddress(sender), buffer_.data(), n, now, out_, deliver_);
  }
}

void UdpDoor::SendTo(const Address& to, const uint8_t* data, size_t size) {
  boost::system::error_code ec;
  socket_.send_to(asio::buffer(data, size), ToEndpoint(to), 0, ec);  // a full buffer drops it, as a network would
}

}  // namespace px::server
