/*
 * Splits typed text into a host and a port, judging only how they are written, with no name
 * lookup, and lists this machine's own IPv4 addresses. ParseEndpoint cuts the text, then asks
 * PlausibleHost about the host and ParsePort about the port. With no port in the text, the one
 * Endpoint starts with stays.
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
  // Five digits at most, so v cannot overflow; leading zeros count, and "000080" is refused.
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

namespace {

bool Digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Four numbers 0 to 255 between dots.
bool DottedQuad(const std::string& s) {
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    // The fourth part takes all that is left: in 1.2.3.4.5 it is "4.5", which Digits refuses.
    const size_t dot = part < 3 ? s.find('.', at) : s.size();
    if (dot == std::string::npos) return false;
    const std::string n = s.substr(at, dot - at);
    // The order matters: std::stoi throws on empty or overlong text, which the first two tests
    // keep from it.
    if (!Digits(n) || n.size() > 3 || std::stoi(n) > 255) return false;
    at = dot + 1;
  }
  return at == s.size() + 1;
}

// Letters, digits and hyphens in labels between dots, as DNS names are
// written; an address that is all digits and dots is an IPv4 address.
bool PlausibleHost(const std::string& host) {
  if (host.find(':') != std::string::npos) return true;   // IPv6: the link says what it can do
  if (host.find_first_not_of("0123456789.") == std::string::npos) return DottedQuad(host);
  constexpr size_t kMaxName = 253;
  if (host.size() > kMaxName) return false;
  size_t at = 0;
  // Runs once more when at equals the size, to see the empty label after a trailing dot.
  while (at <= host.size()) {
    size_t dot = host.find('.', at);
    if (dot == std::string::npos) dot = host.size();
    const std::string label = host.substr(at, dot - at);
    if (label.empty() && !(dot == host.size() && at > 0)) return false;   // a trailing dot is allowed
    if (label.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") !=
            std::string::npos ||
        (!label.empty() && (label.front() == '-' || label.back() == '-')))
      return false;
    at = dot + 1;
  }
  return true;
}

}  // namespace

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
    // A second colon means the whole text is the host, so an IPv6 address can carry a port only in
    // brackets.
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
  if (!PlausibleHost(out.host)) {
    error = "bad address '" + text + "' (an IPv4 address or a host name)";
    return false;
  }
  // Lengths tell "host:" from "host": the first is longer than its host, so its empty port is an
  // error. Brackets count for two: "[::1]" is 3 + 2 long and gives no port.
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
    // An interface may have no address at all, so null is tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    // In host byte order the top byte is the first number; 127 is loopback, which other machines
    // cannot reach.
    if (ntohl(in->sin_addr.s_addr) >> 24 == 127) continue;
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
  }
  freeifaddrs(list);
#endif
  return out;
}

}  // namespace px::net
