// The HTTP door (Boost.Beast): /join/CODE, /stats, the WebSocket door at
// /ws and the web build at /. Each connection reads one request at a time
// under Beast's header and body limits and a deadline; an upgrade at /ws
// is handed to the WebSocket door, the pages are answered by Route, and
// everything else is a file of the web root.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <string>

#include "rooms.h"
#include "web_root.h"
#include "ws_door.h"

namespace px::server {

struct HttpSettings {
  std::string publicUrl;   // e.g. https://play.example.org (no trailing slash)
  uint16_t udpPort = 27191;
  int timeoutSeconds = 10;
  uint32_t trustedProxy = 0;  // its X-Forwarded-For names the client (0: none)
};

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The answer to a request for a page, /join/CODE or /stats (no sockets:
// the tests call it directly).
HttpResponse Route(const HttpRequest& request, const HttpSettings& settings, const Rooms& rooms,
                   const WsFigures& ws);
// Whether a target names one of Route's pages.
bool IsPage(const std::string& target);
// /stats in Prometheus' text format.
std::string StatsText(const Figures& f, const WsFigures& ws);

class HttpDoor {
 public:
  HttpDoor(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, HttpSettings settings,
           const Rooms& rooms, WsDoor& ws, const WebRoot& web);
  uint16_t Port() const { return acceptor_.local_endpoint().port(); }
  void SetPublicUrl(const std::string& url) { settings_.publicUrl = url; }

 private:
  void Accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  HttpSettings settings_;
  const Rooms& rooms_;
  WsDoor& ws_;
  const WebRoot& web_;
  std::shared_ptr<int> open_ = std::make_shared<int>(0);  // connections open now
};

}  // namespace px::server
