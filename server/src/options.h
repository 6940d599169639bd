// The command line of px719-server.
#pragma once

#include <cstdint>
#include <string>

#include "server_limits.h"

namespace px::server {

struct Options {
  uint16_t udpPort = 27191;
  uint16_t httpPort = 8719;
  std::string bind = "0.0.0.0";
  std::string publicUrl;  // empty: http://localhost:HTTP_PORT
  std::string redis;
  std::string relayAddress;  // IP[:PORT]: this server's UDP door as players reach it (with --redis)
  bool verbose = false;
  int httpTimeoutSeconds = 10;
  std::string webRoot;  // empty: DefaultWebRoot()
  std::string trustedProxy;  // IPv4 address of the reverse proxy whose X-Forwarded-For is believed
  int wsPerAddress = 8;
  int maxWebSockets = 10000;
  Limits limits;
};

enum class ParseResult { kRun, kHelp, kError };
// Fills `options`; on an error `error` says what was wrong.
ParseResult ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
std::string HelpText();
// The host of a public URL (http[s]://HOST[:PORT][/...]), or empty when the
// URL is not of that form.
std::string UrlHost(const std::string& url);

}  // namespace px::server
