/*
 * Splits address text into host and port, and lists this machine's own IPv4 addresses.
 * ParseEndpoint finds the host by brackets and colons, then hands the rest to ParsePort; when the
 * text has no port, the default from Endpoint stays.
 */
#include <string>
#include <vector>

#include "net/enet_link.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // a page has no network interfaces to list
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#endif

namespace px::net {

bool ParsePort(const std::string& text, uint16_t& port) {
  // Five digits at most keep v below 100000, so it cannot overflow; "65536" passes here and fails
  // the range check below. The caller's port is written only on success.
  if (text.empty() || text.size() > 5) return false;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v < 1 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

bool ParseEndpoint(const std::string& text, Endpoint& out, std::string& error) {
  out = Endpoint{};
  std::string port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
      error = "bad address '" + text + "' (an IPv6 address is written [ADDRESS]:PORT)";
      return false;
    }
    out.host = text.substr(1, close - 1);
    if (close + 1 < text.size()) port = text.substr(close + 2);
  } else {
    const size_t colon = text.find(':');
    // A second colon outside brackets means no port can be told apart, so the whole text becomes
    // the host.
    if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
      out.host = text;   // a bare IPv6 address
    } else {
      out.host = text.substr(0, colon);
      if (colon != std::string::npos) port = text.substr(colon + 1);
    }
  }
  if (out.host.empty()) {
    error = "bad address '" + text + "' (no host)";
    return false;
  }
  // Tells "host" from "host:" by length, adding 2 for brackets that the host no longer has. "host"
  // (4 against 4) keeps the default port; "host:" (5 against 4) has an empty port and fails.
  const bool portGiven = text.size() > out.host.size() + (text[0] == '[' ? 2 : 0);
  if (portGiven && !ParsePort(port, out.port)) {
    error = "bad port in '" + text + "' (1 to 65535)";
    return false;
  }
  return true;
}

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // a page has no network interfaces to list
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address, so the null test must come before the family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (ntohl(in->sin_addr.s_addr) >> 24 == 127) continue;
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
  }
  freeifaddrs(list);
#endif
  return out;
}

}  // namespace px::net
