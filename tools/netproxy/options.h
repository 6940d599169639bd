// px719-netproxy's command line. Both ends are numeric loopback addresses
// (127.0.0.0/8 or ::1): the proxy never binds to or sends to anything else.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "fault_model.h"

namespace px::netproxy {

struct Endpoint {
  sockaddr_storage addr{};
  socklen_t length = 0;
};

struct Options {
  Endpoint listen, forward;
  Profile profile;
  uint32_t seed = 1;
  int lifetime_s = 120;
};

constexpr int kMaxLifetimeSeconds = 3600;

extern const char* const kUsage;

// True for 127.0.0.0/8 and ::1.
bool IsLoopback(const sockaddr* addr);

// "127.0.0.1:PORT" or "[::1]:PORT"; false (with the reason) for names,
// other addresses and bad ports.
bool ParseLoopbackEndpoint(const std::string& text, Endpoint& out, std::string& error);

// False (with the reason) for unknown options, bad values or a missing end.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);

std::string EndpointText(const sockaddr* addr);

}  // namespace px::netproxy
