// px719's online options (--host, --join, --server, --net-delay) as the
// online game takes them.
#pragma once

#include <string>

#include "net/net_game.h"
#include "shell/command_line.h"

namespace px::net {

bool WantsOnline(const CommandLine& c);
// Moves what the online game takes out of the command line: a recording is
// the session's (each machine records the confirmed frames), attract mode
// stays off. `server` is the remembered server (HOST[:PORT], "" for none):
// with one, --host registers there and --join takes a code; a link names
// its own server. False with `error` for a bad port, address, code or link.
bool TakeOnlineOptions(CommandLine& c, const std::string& server, NetOptions& out, std::string& error);
// The server to remember after --server (c.server "none": ""), or `saved`
// when the option is not given. False with `error` for a bad server.
bool ServerSetting(const CommandLine& c, const std::string& saved, std::string& server, std::string& error);

}  // namespace px::net
