// px719's online options (--host, --join, --net-delay) as the online game
// takes them.
#pragma once

#include <string>

#include "net/net_game.h"
#include "shell/command_line.h"

namespace px::net {

bool WantsOnline(const CommandLine& c);
// Moves what the online game takes out of the command line: a recording is
// the session's (each machine records the confirmed frames), attract mode
// stays off. False with `error` for a bad port or address.
bool TakeOnlineOptions(CommandLine& c, NetOptions& out, std::string& error);

}  // namespace px::net
