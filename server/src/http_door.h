// The HTTP door (Boost.Beast): /join/CODE and /stats. Each connection reads
// one request at a time under Beast's header and body limits and a
// deadline; Route picks the answer, so that static files and a WebSocket
// upgrade can join the table beside them.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <string>

#include "rooms.h"

namespace px::server {

struct HttpSettings {
  std::string publicUrl;   // e.g. https://play.example.org (no trailing slash)
  uint16_t udpPort = 27191;
  int timeoutSeconds = 10;
};

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The answer to one request (no sockets: the tests call it directly).
HttpResponse Route(const HttpRequest& request, const HttpSettings& settings, const Rooms& rooms);
// /stats in Prometheus' text format.
std::string StatsText(const Figures& f);

class HttpDoor {
 public:
  HttpDoor(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, HttpSettings settings,
           const Rooms& rooms);
  uint16_t Port() const { return acceptor_.local_endpoint().port(); }
  void SetPublicUrl(const std::string& url) { settings_.publicUrl = url; }

 private:
  void Accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  HttpSettings settings_;
  const Rooms& rooms_;
};

}  // namespace px::server
