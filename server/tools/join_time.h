// Time from JOIN to a connected ENet link, on each path, for the bench.
#pragma once

#include "net/rendezvous.h"

namespace px::server::tools {

// Prints the median of `runs` joins through the server at `server`,
// directly and relayed.
void PrintJoinTimes(const rendezvous::Address& server, int runs);

}  // namespace px::server::tools
