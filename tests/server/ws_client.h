// A WebSocket client of px719-server's /ws for the tests (Boost.Beast), as
// a browser's game would be: one binary message per datagram. It keeps a
// read going and queues what arrives, so that a timed Receive never
// cancels a read.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/rendezvous.h"

namespace px::server::test {

class WsClient {
 public:
  // Connects from `fromIp` and asks for the upgrade, with an Origin header
  // when `origin` is given. (Beast keeps a refusal's status to itself: the
  // tests read refusals with a plain socket.)
  explicit WsClient(uint16_t httpPort, const char* fromIp = "127.0.0.1", const std::string& origin = "",
                    const std::string& host = "") {
    namespace asio = boost::asio;
    using asio::ip::tcp;
    boost::beast::error_code ec;
    auto& socket = ws_.next_layer();
    socket.open(tcp::v4(), ec);
    socket.bind({asio::ip::make_address_v4(fromIp), 0}, ec);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), httpPort}, ec);
    if (ec) return;
    ws_.set_option(boost::beast::websocket::stream_base::decorator([origin](boost::beast::websocket::request_type& req) {
      if (!origin.empty()) req.set(boost::beast::http::field::origin, origin);
    }));
    ws_.handshake(host.empty() ? "127.0.0.1:" + std::to_string(httpPort) : host, "/ws", ec);
    if (ec) return;
    open_ = true;
    ws_.binary(true);
    Read();
  }
  bool open() const { return open_ && !closed_; }

  void Send(const std::vector<uint8_t>& bytes, bool text = false) {
    ws_.text(text);
    boost::beast::error_code ec;
    ws_.write(boost::asio::buffer(bytes), ec);
    ws_.binary(true);
    if (ec) closed_ = true;
  }
  void Send(const rendezvous::Message& m) { Send(rendezvous::Encode(m)); }
  // The next message within `ms`, or empty.
  std::vector<uint8_t> Receive(int ms = 1000) {
    Wait(ms, [this] { return !inbox_.empty(); });
    if (inbox_.empty()) return {};
    auto m = std::move(inbox_.front());
    inbox_.pop_front();
    return m;
  }
  std::optional<rendezvous::Message> Ask(const rendezvous::Message& m) {
    Send(m);
    const auto reply = Receive();
    return rendezvous::Decode(reply.data(), reply.size());
  }
  // Whether the server closes the socket within `ms`.
  bool ClosedWithin(int ms) {
    Wait(ms, [this] { return closed_; });
    return closed_;
  }
  // The local port (the server sees the socket at it).
  uint16_t Port() const { return ws_.next_layer().local_endpoint().port(); }

 private:
  template <class Done>
  void Wait(int ms, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    io_.restart();
    while (!done() && std::chrono::steady_clock::now() < until)
      io_.run_one_for(until - std::chrono::steady_clock::now());
  }
  void Read() {
    ws_.async_read(buffer_, [this](boost::beast::error_code ec, size_t) {
      if (ec) {
        closed_ = true;
        return;
      }
      const auto data = buffer_.cdata();
      const auto* p = static_cast<const uint8_t*>(data.data());
      inbox_.emplace_back(p, p + data.size());
      buffer_.consume(buffer_.size());
      Read();
    });
  }

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_{io_};
  boost::beast::flat_buffer buffer_;
  std::deque<std::vector<uint8_t>> inbox_;
  bool open_ = false;
  bool closed_ = false;
};

}  // namespace px::server::test
