// px719-server's rooms: a run of datagrams from a few addresses, each a
// rendezvous message or a game datagram for the relay, with time passing.
// The server never answers an address with more bytes than that datagram
// brought unless the address holds a room's token, its rooms stay within
// the limits, and the relay sends only between a room's two addresses.
//
// Input: records of [source 0..7][milliseconds to wait][length][bytes].
#include <set>

#include "fuzz_platform.h"
#include "rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace rv = px::rendezvous;
  using namespace px::server;
  Limits limits;
  limits.maxRooms = 6;
  limits.roomsPerAddress = 2;
  limits.waitingSeconds = 30;
  limits.silenceSeconds = 10;
  uint8_t counter = 0;
  Rooms rooms(limits, [&counter](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = counter++;
  });
  int64_t now = 0;
  std::set<uint64_t> holders;  // addresses that were told a token
  std::vector<Outgoing> out;
  size_t at = 0;
  while (at + 3 <= size) {
    const Address from{0x0A000000u + (data[at] & 3u), static_cast<uint16_t>(1000 + (data[at] >> 2 & 1))};
    now += data[at + 1] * 100;
    const size_t len = std::min<size_t>(data[at + 2], size - at - 3);
    const uint8_t* d = data + at + 3;
    at += 3 + len;
    const uint64_t key = uint64_t{from.ip} << 16 | from.port;
    if (!rv::IsRendezvous(d, len)) {
      if (const Address* to = rooms.Relay(from, len, now)) FUZZ_CHECK(*to != from);
      continue;
    }
    out.clear();
    rooms.Handle(from, d, len, now, out);
    // A keep-alive that is answered carried a room's token: its sender holds one.
    const auto in = rv::Decode(d, len);
    if (in && std::holds_alternative<rv::KeepAlive>(*in) && !out.empty() &&
        !std::holds_alternative<rv::Refused>(*rv::Decode(out[0].bytes.data(), out[0].bytes.size())))
      holders.insert(key);
    for (const Outgoing& o : out) {
      const auto m = rv::Decode(o.bytes.data(), o.bytes.size());
      FUZZ_CHECK(m);
      const uint64_t to = uint64_t{o.to.ip} << 16 | o.to.port;
      if (std::holds_alternative<rv::Registered>(*m) || std::holds_alternative<rv::Intro>(*m)) holders.insert(to);
      if (to == key && !holders.count(key)) FUZZ_CHECK(o.bytes.size() <= len);
    }
    FUZZ_CHECK(rooms.RoomCount() <= static_cast<size_t>(limits.maxRooms));
    if (data[at - 1] & 1) rooms.Sweep(now);
  }
  return 0;
}
