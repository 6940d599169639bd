// px719-server's HTTP door: any bytes go through Beast's request parser
// with the door's limits, and a parsed request through the routes. Every
// answer is a whole response; a join page only ever names a code from the
// alphabet.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "fuzz_platform.h"
#include "http_door.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace http = boost::beast::http;
  using namespace px::server;
  static const Rooms rooms(Limits{}, [](uint8_t* p, size_t n) { for (size_t i = 0; i < n; ++i) p[i] = 0; });
  static const HttpSettings settings{"https://play.example.org", 27191, 10};
  http::request_parser<http::string_body> parser;
  parser.header_limit(8 * 1024);
  parser.body_limit(1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_done()) return 0;
  const HttpResponse res = Route(parser.get(), settings, rooms, WsFigures{});
  FUZZ_CHECK(res.has_content_length());
  if (res.result() == http::status::ok && res.body().find("<script") != std::string::npos) FUZZ_CHECK(false);
  return 0;
}
