// The WebSocket door (Boost.Beast): a browser's game speaks the UDP door's
// protocol over `GET /ws` on the HTTP port, one binary message per
// datagram both ways. Each socket is a side of its own in the rooms'
// logic (Address::socket); the rooms' per-address limits count it by its
// IP address with the UDP door's. The door caps sockets per address and
// in total, checks the browser's Origin, bounds messages and each
// socket's send queue, and closes sockets that stay silent.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <array>
#include <memory>
#include <string>

#include "rooms.h"

namespace px::server {

struct WsSettings {
  size_t maxMessage = 4096;   // the largest datagram relayed
  int handshakeSeconds = 10;  // to finish the upgrade
  int silenceSeconds = 60;    // a socket that sends nothing this long is closed
  int perAddress = 8;         // sockets one IP address may hold open
  int maxSockets = 10000;     // sockets open at once
  std::string publicUrl;      // its origin may open sockets (beside the Host's)
};

// Why the door turned a socket away or dropped what it carried.
enum class WsRefusal { kOrigin, kPerAddress, kFull, kNotUpgrade, kText, kTooLarge, kMalformed, kQueueFull, kCount };
inline constexpr int kWsRefusalKinds = static_cast<int>(WsRefusal::kCount);
const char* WsRefusalName(int kind);

struct WsFigures {
  int open = 0;
  uint64_t opened = 0;
  std::array<uint64_t, kWsRefusalKinds> refusals{};
};

// Datagrams and bytes waiting to be written to one socket; more are
// dropped, as a full UDP buffer drops them.
inline constexpr size_t kWsSendQueue = 256;
inline constexpr size_t kWsSendQueueBytes = 256 * 1024;

// The door's limits on a WebSocket: Beast's handshake and idle timers
// (the client's own traffic keeps it open, no pings from here), the
// largest message, whole binary messages out.
template <class Next>
void Configure(boost::beast::websocket::stream<Next>& ws, const WsSettings& settings) {
  namespace websocket = boost::beast::websocket;
  websocket::stream_base::timeout timeout;
  timeout.handshake_timeout = std::chrono::seconds(settings.handshakeSeconds);
  timeout.idle_timeout = std::chrono::seconds(settings.silenceSeconds);
  timeout.keep_alive_pings = false;
  ws.set_option(timeout);
  ws.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
    res.set(boost::beast::http::field::server, "px719-server");
  }));
  ws.read_message_max(settings.maxMessage);
  ws.auto_fragment(false);
  ws.binary(true);
}

// An upgrade's Origin is allowed when it is absent (not a browser), or the
// origin of `publicUrl`, or http:// or https:// and the Host it came with.
bool OriginAllowed(const std::string& origin, const std::string& host, const std::string& publicUrl);
// The client's IP address: the connection's, or behind the trusted proxy
// (nonzero) the last address of its X-Forwarded-For, which that proxy
// appended. 0 when the proxy named none.
uint32_t ClientIp(uint32_t peer, uint32_t trustedProxy, const std::string& forwardedFor);

class WsDoor {
 public:
  using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
  WsDoor(Rooms& rooms, WsSettings settings);
  void SetDeliver(Deliver deliver) { deliver_ = std::move(deliver); }
  void SetPublicUrl(const std::string& url) { settings_.publicUrl = url; }
  // The answer that refuses an upgrade from `ip` (403, 429, 503), or ok
  // when it may go ahead. Counts the refusal.
  boost::beast::http::status Admit(const HttpRequest& req, uint32_t ip);
  void CountRefusal(WsRefusal why);
  // Takes over the connection of an admitted upgrade from `ip`.
  void Open(boost::beast::tcp_stream stream, const HttpRequest& req, uint32_t ip);
  // A datagram to the socket `id` (dropped when it has closed).
  void Send(uint64_t id, const uint8_t* data, size_t size);
  WsFigures Figures() const;
  struct Registry;  // the open sockets, shared with them

 private:
  Rooms& rooms_;
  WsSettings settings_;
  Deliver deliver_;
  std::shared_ptr<Registry> registry_;
};

}  // namespace px::server
