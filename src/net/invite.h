// Invitations to an online game through px719-server: the link a host
// sends, px719://SERVER[:PORT]/join/CODE, which the desktop opens in the
// installed game, and the server the game remembers (server.cfg, beside
// opt.dat). A link is outside input: it is read strictly, and nothing in
// it ever reaches a shell or a file name.
#pragma once

#include <optional>
#include <string>

#include "net/enet_link.h"
#include "net/rendezvous.h"
#include "platform/files.h"

namespace px::net {

inline constexpr const char* kServerFile = "server.cfg";
inline constexpr size_t kMaxLinkLength = 300;

struct Invite {
  Endpoint server;
  rendezvous::Code code{};
};

// The link of a game: px719://HOST[:PORT]/join/KQ7M-X4TP (the port left
// out when it is the default).
std::string InviteLink(const Endpoint& server, const rendezvous::Code& code);
// A link of that form, and only that form: the scheme in any case, a host
// name or IPv4 address, an optional port, /join/ and a code, an optional
// final slash; nothing else (no user, query or fragment, no escapes).
std::optional<Invite> ParseInviteLink(const std::string& link);
bool LooksLikeLink(const std::string& text);

// The remembered server, HOST[:PORT] ("" when none or unreadable).
std::string ReadServerSetting(const FileLocations& files);
// Remembers `server` ("": forgets), written safely as the other settings;
// false when it could not be written.
bool WriteServerSetting(const FileLocations& files, const std::string& server);

}  // namespace px::net
