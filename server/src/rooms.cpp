/*
 * Pairs a host with the guest who knows its code, then introduces them to each other and relays
 * their game traffic when asked to. A datagram enters through TakeDatagram: rendezvous messages go
 * to Handle, which appends replies to a list, and the rest goes to Relay, which only names the
 * other side. Rooms live in one map by id, and the other maps lead to that id from a code, a token
 * or an address, so they must change together; End is where a room leaves them. Time comes in with
 * each call, and Sweep has to be called regularly for idle rooms to end.
 */
#include "rooms.h"

#include <algorithm>

#include <cstring>

namespace px::server {
namespace rv = rendezvous;
namespace {

constexpr int64_t kExpiredMemoryMs = 60 * 60 * 1000;
constexpr size_t kExpiredMemoryMax = 200000;
constexpr uint8_t kRefreshSeconds = 15;

// A UDP side by its IP address and port (48 bits), a WebSocket by its id
// with the top bit set.
uint64_t AddressKey(const Address& a) {
  return a.WebSocket() ? uint64_t{1} << 63 | a.socket : static_cast<uint64_t>(a.ip) << 16 | a.port;
}

// Packs one byte per character, first character highest: "AB" gives 0x4142. A 64-bit key has room
// for eight characters; with more, the first ones would be shifted out and codes could collide.
uint64_t CodeKey(const rv::Code& c) {
  uint64_t k = 0;
  for (char ch : c) k = k << 8 | static_cast<uint8_t>(ch);
  return k;
}

std::string TokenKey(const rv::Token& t) { return std::string(t.begin(), t.end()); }

}  // namespace

std::string ToString(const Address& a) {
  return rv::ToString(a.Wire()) + (a.WebSocket() ? " websocket " + std::to_string(a.socket) : "");
}

// The relay's drops are numbered from kReasonCount up, so one index serves both enums. Whatever is
// not a drop is read as a protocol reason, so a new Drop needs its own case here.
const char* RefusalName(int kind) {
  switch (kind) {
    case static_cast<int>(Drop::kRelayRate): return "relay_rate";
    case static_cast<int>(Drop::kRelaySize): return "relay_size";
    case static_cast<int>(Drop::kUnknownSender): return "unknown_sender";
    default: return rv::ReasonName(static_cast<rv::Reason>(kind));
  }
}

void TakeDatagram(Rooms& rooms, const Address& from, const uint8_t* data, size_t size, int64_t nowMs,
                  std::vector<Outgoing>& scratch, const Deliver& deliver) {
  if (!rv::IsRendezvous(data, size)) {
    // A null result has already been counted by Relay; the datagram just goes no further.
    if (const Address* to = rooms.Relay(from, size, nowMs)) deliver(*to, data, size);
    return;
  }
  // Handle only appends, so replies left from the last datagram would be sent again without this.
  scratch.clear();
  rooms.Handle(from, data, size, nowMs, scratch);
  for (const Outgoing& o : scratch) deliver(o.to, o.bytes.data(), o.bytes.size());
}

Rooms::Rooms(const Limits& limits, RandomFill random, Log log)
    : limits_(limits), random_(std::move(random)), log_(std::move(log)) {}

// The checks run from sender to size to rate, so an oversized datagram uses up none of the room's
// allowance. Both directions draw on the same bucket. The pointer returned leads into the room and
// is good only until that room changes or ends.
const Address* Rooms::Relay(const Address& from, size_t size, int64_t nowMs) {
  const auto seat = byAddress_.find(AddressKey(from));
  // Only paired rooms are in byAddress_, so game traffic from a host still waiting for its guest
  // is counted as an unknown sender too.
  if (seat == byAddress_.end()) {
    CountDrop(Drop::kUnknownSender);
    return nullptr;
  }
  if (size > limits_.maxRelayDatagram) {
    CountDrop(Drop::kRelaySize);
    return nullptr;
  }
  Room& room = rooms_.at(seat->second.room);
  if (!room.relay.Take(static_cast<double>(size), limits_.relayBurstBytes, limits_.relayBytesPerSecond, nowMs)) {
    CountDrop(Drop::kRelayRate);
    return nullptr;
  }
  relayedBytes_ += size;
  ++relayedDatagrams_;
  // Forwarded traffic counts as a sign of life, so a side that plays through the relay is not
  // taken for silent; dropped datagrams do not count.
  const bool fromHost = seat->second.role == rv::Role::kHost;
  (fromHost ? room.host : room.guest).heardMs = nowMs;
  return fromHost ? &room.guest.addr : &room.host.addr;
}

void Rooms::Handle(const Address& from, const uint8_t* data, size_t size, int64_t nowMs,
                   std::vector<Outgoing>& out) {
  const std::optional<rv::Message> m = rv::Decode(data, size);
  if (!m) {
    // A reply only where it is no longer than what came.
    const rv::Reason r = rv::VersionOf(data, size) != rv::kVersion ? rv::Reason::kVersion : rv::Reason::kMalformed;
    // Nothing could be decoded, so the refusal carries nonce 0. A datagram too short to earn a
    // reply is still counted below.
    if (size >= rv::Encode(rv::Refused{}).size() && rv::IsRendezvous(data, size)) {
      Refuse(from, 0, r, out);
    } else {
      ++refusals_[static_cast<size_t>(r)];
    }
    return;
  }
  if (auto* reg = std::get_if<rv::Register>(&*m)) {
    OnRegister(from, *reg, nowMs, out);
  } else if (auto* join = std::get_if<rv::Join>(&*m)) {
    OnJoin(from, *join, nowMs, out);
  } else if (auto* keep = std::get_if<rv::KeepAlive>(&*m)) {
    OnKeepAlive(from, *keep, nowMs, out);
  } else if (auto* leave = std::get_if<rv::Leave>(&*m)) {
    OnLeave(*leave, nowMs);
  }
  // The server's own replies and punches sent its way are ignored.
}

void Rooms::Refuse(const Address& to, uint64_t nonce, rv::Reason r, std::vector<Outgoing>& out) {
  ++refusals_[static_cast<size_t>(r)];
  out.push_back({to, rv::Encode(rv::Refused{nonce, r})});
  if (log_) log_("refused " + ToString(to) + " " + rv::ReasonName(r));
}

// Finds or makes the record of an IP address. A full table turns away new addresses only; known
// ones still get their record. Callers must handle nullptr.
Rooms::AddressRecord* Rooms::Record(uint32_t ip, int64_t now) {
  auto it = addresses_.find(ip);
  if (it != addresses_.end()) return &it->second;
  if (addresses_.size() >= static_cast<size_t>(limits_.maxAddresses)) return nullptr;
  AddressRecord rec;
  rec.joins = Bucket(limits_.joinsPerMinute, now);
  rec.wrong = Bucket(limits_.wrongCodeBurst, now);
  return &addresses_.emplace(ip, rec).first->second;
}

// Draws codes until one is free. With 31 characters, bytes 0 to 247 cover the alphabet exactly
// eight times, so byte 100 gives index 7 as fairly as any other; 248 to 255 would favour the first
// eight characters. Codes remembered as expired are passed over as well, so a late guest with an
// old code does not land in a stranger's room.
rv::Code Rooms::NewCode() {
  for (;;) {
    rv::Code c{};
    for (char& ch : c) {
      // Rejection sampling: bytes at or above 248 (8 * 31) would bias the alphabet.
      uint8_t b;
      do random_(&b, 1);
      while (b >= 8 * rv::kCodeAlphabetSize);
      ch = rv::kCodeAlphabet[b % rv::kCodeAlphabetSize];
    }
    const uint64_t key = CodeKey(c);
    if (!byCode_.count(key) && !expired_.count(key)) return c;
  }
}

// A token alone identifies a seat in KEEPALIVE and LEAVE, so one already in use is drawn again.
rv::Token Rooms::NewToken() {
  rv::Token t{};
  do random_(t.data(), t.size());
  while (byToken_.count(TokenKey(t)));
  return t;
}

void Rooms::SetPublicUrl(const std::string& url) {
  // A space, a control character or a byte outside ASCII discards the whole URL, as does excess
  // length; it is not shortened, since a cut link would lead elsewhere.
  const bool printable = std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  publicUrl_ = printable && url.size() <= rv::kMaxPublicUrl ? url : "";
}

// Built wholly from the stored room, so a repeated REGISTER is answered with the same code and
// token.
void Rooms::SendRegistered(const Room& room, std::vector<Outgoing>& out) const {
  rv::Registered r;
  r.nonce = room.host.nonce;
  r.code = room.code;
  r.token = room.host.token;
  r.publicAddress = room.host.addr.Wire();
  r.refreshSeconds = kRefreshSeconds;
  r.publicUrl = publicUrl_;
  out.push_back({room.host.addr, rv::Encode(r)});
}

void Rooms::SendIntro(const Room& room, rv::Role to, std::vector<Outgoing>& out) const {
  const Side& me = to == rv::Role::kHost ? room.host : room.guest;
  const Side& peer = to == rv::Role::kHost ? room.guest : room.host;
  rv::Intro intro;
  // Each side gets back the nonce of its own request: the host that of its REGISTER, the guest
  // that of its JOIN. The punch key is the same for both.
  intro.nonce = me.nonce;
  intro.role = to;
  intro.token = me.token;
  intro.punchKey = room.punchKey;
  // A WebSocket cannot be punched to: both sides take the relay at once
  // when the introduction names no address.
  if (!me.addr.WebSocket() && !peer.addr.WebSocket()) {
    intro.peerPublic = peer.addr.Wire();
    intro.peerLocals = peer.locals;
  }
  out.push_back({me.addr, rv::Encode(intro)});
}

void Rooms::OnRegister(const Address& from, const rv::Register& m, int64_t now, std::vector<Outgoing>& out) {
  // A repeated REGISTER (its reply was lost) gets the same room again.
  const auto last = byHostAddress_.find(AddressKey(from));
  if (last != byHostAddress_.end()) {
    // Copied because End erases the entry that `last` points to.
    const uint64_t lastId = last->second;
    const Room& room = rooms_.at(lastId);
    if (room.host.nonce == m.nonce) {
      SendRegistered(room, out);
      return;
    }
    End(lastId, "replaced");  // the game hosts anew from the same socket
  }
  // One address plays in one room: the relay knows a room by its addresses.
  const auto playing = byAddress_.find(AddressKey(from));
  // Looked up only now, since ending the host's old room may already have removed this entry. What
  // is left is a game this address plays in, as a guest for example.
  if (playing != byAddress_.end()) End(playing->second.room, "replaced");
  // Comes after the old rooms have ended, so a host that starts anew at its limit is not refused
  // because of the room it replaces.
  AddressRecord* rec = Record(from.ip, now);
  if (!rec || rooms_.size() >= static_cast<size_t>(limits_.maxRooms)) {
    Refuse(from, m.nonce, rv::Reason::kServerFull, out);
    return;
  }
  if (rec->rooms >= limits_.roomsPerAddress) {
    Refuse(from, m.nonce, rv::Reason::kRoomsPerAddress, out);
    return;
  }
  const uint64_t id = nextId_++;
  Room& room = rooms_[id];
  room.code = NewCode();
  room.madeMs = now;
  random_(reinterpret_cast<uint8_t*>(&room.punchKey), sizeof room.punchKey);
  room.host.addr = from;
  room.host.token = NewToken();
  room.host.locals = m.locals;
  room.host.nonce = m.nonce;
  room.host.heardMs = now;
  room.relay = Bucket(limits_.relayBurstBytes, now);
  // The room can now be found by code, host address and token. It enters byAddress_ only when a
  // guest joins, which keeps the relay closed until then.
  byCode_[CodeKey(room.code)] = id;
  byHostAddress_[AddressKey(from)] = id;
  byToken_[TokenKey(room.host.token)] = {id, rv::Role::kHost};
  ++rec->rooms;
  ++roomsMade_;
  SendRegistered(room, out);
  if (directory_) directory_->Made(room.code);
  LogEvent(room, "registered by " + ToString(from));
}

void Rooms::OnJoin(const Address& from, const rv::Join& m, int64_t now, std::vector<Outgoing>& out) {
  const auto found = byCode_.find(CodeKey(m.code));
  Room* room = found == byCode_.end() ? nullptr : &rooms_.at(found->second);
  // A repeated JOIN (an introduction was lost): both are sent again.
  if (room && room->paired && room->guest.addr == from && room->guest.nonce == m.nonce) {
    SendIntro(*room, rv::Role::kGuest, out);
    SendIntro(*room, rv::Role::kHost, out);
    return;
  }
  AddressRecord* rec = Record(from.ip, now);
  if (!rec) {
    Refuse(from, m.nonce, rv::Reason::kServerFull, out);
    return;
  }
  const double wrongPerSecond = 1.0 / limits_.wrongCodeSeconds;
  // Only tests the allowance; a wrong code is charged in RefuseUnknown, so right codes cost
  // nothing here. Coming before the joins bucket, a throttled JOIN does not use up a join as well.
  if (!rec->wrong.Has(1, limits_.wrongCodeBurst, wrongPerSecond, now)) {
    Refuse(from, m.nonce, rv::Reason::kWrongCodesThrottled, out);
    return;
  }
  // The limit is both the burst and the rate: 30 joins per minute allows 30 at once and gives back
  // one every two seconds.
  if (!rec->joins.Take(1, limits_.joinsPerMinute, limits_.joinsPerMinute / 60.0, now)) {
    Refuse(from, m.nonce, rv::Reason::kJoinsPerMinute, out);
    return;
  }
  if (!room) {
    // With a directory the JOIN gets no reply yet; the answer comes later through JoinElsewhere. A
    // code that expired on this server needs no question.
    if (directory_ && !expired_.count(CodeKey(m.code))) {
      directory_->Lookup(from, m);
    } else {
      RefuseUnknown(from, m.nonce, m.code, now, out);
    }
    return;
  }
  // An address holds one seat at most, because byAddress_ has a single entry for it. A host that
  // joins its own room is refused for the same reason.
  if (room->paired || room->host.addr == from || byAddress_.count(AddressKey(from))) {
    Refuse(from, m.nonce, rv::Reason::kGameFull, out);
    return;
  }
  const uint64_t id = found->second;
  room->paired = true;
  room->guest.addr = from;
  room->guest.token = NewToken();
  room->guest.locals = m.locals;
  room->guest.nonce = m.nonce;
  room->guest.heardMs = now;
  room->host.heardMs = now;  // silence counts from the start of play
  byToken_[TokenKey(room->guest.token)] = {id, rv::Role::kGuest};
  // Both addresses go in together, and from here on Relay forwards between them. End relies on
  // `paired` meaning that these two entries exist.
  byAddress_[AddressKey(room->host.addr)] = {id, rv::Role::kHost};
  byAddress_[AddressKey(from)] = {id, rv::Role::kGuest};
  SendIntro(*room, rv::Role::kGuest, out);
  SendIntro(*room, rv::Role::kHost, out);
  LogEvent(*room, "joined by " + ToString(from));
}

void Rooms::RefuseUnknown(const Address& from, uint64_t nonce, const rv::Code& code, int64_t now,
                          std::vector<Outgoing>& out) {
  // An expired code was once right, so it is not charged as a wrong one.
  if (expired_.count(CodeKey(code))) {
    Refuse(from, nonce, rv::Reason::kCodeExpired, out);
    return;
  }
  // When the table has no room for a record the charge is skipped, but the refusal still goes out.
  if (AddressRecord* rec = Record(from.ip, now))
    rec->wrong.Take(1, limits_.wrongCodeBurst, 1.0 / limits_.wrongCodeSeconds, now);
  Refuse(from, nonce, rv::Reason::kWrongCode, out);
}

void Rooms::JoinElsewhere(const Address& from, uint64_t nonce, const Elsewhere& where, int64_t nowMs,
                          std::vector<Outgoing>& out) {
  switch (where.kind) {
    case Elsewhere::kOnServer:
      // A browser cannot follow a redirect to another server's UDP door.
      if (from.WebSocket()) {
        Refuse(from, nonce, rv::Reason::kOtherServer, out);
        return;
      }
      out.push_back({from, rv::Encode(rv::Redirect{nonce, where.server})});
      if (log_) log_("redirected " + ToString(from) + " to " + rv::ToString(where.server));
      return;
    case Elsewhere::kExpired:
      Refuse(from, nonce, rv::Reason::kCodeExpired, out);
      return;
    case Elsewhere::kUnknown:
      // The directory's answer carries no code, so a blank one is passed on; the call is made to
      // charge this server's own wrong-code bucket.
      RefuseUnknown(from, nonce, rv::Code{}, nowMs, out);
      return;
    case Elsewhere::kThrottled:
      Refuse(from, nonce, rv::Reason::kWrongCodesThrottled, out);
      return;
    case Elsewhere::kBusy:
      Refuse(from, nonce, rv::Reason::kServerFull, out);
      return;
  }
}

// Finds the side by its token, not by its source address, so a side whose address has changed
// keeps its seat.
void Rooms::OnKeepAlive(const Address& from, const rv::KeepAlive& m, int64_t now, std::vector<Outgoing>& out) {
  const auto seat = byToken_.find(TokenKey(m.token));
  if (seat == byToken_.end()) {
    Refuse(from, 0, rv::Reason::kUnknownRoom, out);
    return;
  }
  Room& room = rooms_.at(seat->second.room);
  Side& side = seat->second.role == rv::Role::kHost ? room.host : room.guest;
  if (side.addr != from) {
    // The side's router gave it a new port: only its token moves the room.
    if (room.paired) {
      // The relay must learn the new address and forget the old one, or the other side's traffic
      // would still go to the old port.
      byAddress_.erase(AddressKey(side.addr));
      byAddress_[AddressKey(from)] = seat->second;
    }
    if (seat->second.role == rv::Role::kHost) {
      const auto last = byHostAddress_.find(AddressKey(side.addr));
      // Erased only while it still names this room, as the same address may have registered
      // another since.
      if (last != byHostAddress_.end() && last->second == seat->second.room) byHostAddress_.erase(last);
    }
    LogEvent(room, "moved from " + ToString(side.addr) + " to " + ToString(from));
    side.addr = from;
  }
  side.heardMs = now;
  // A side that said it left but is heard again is back in the game.
  side.left = false;
  if (side.path != m.path && m.path != rv::PathReport::kWaiting)
    LogEvent(room, std::string(seat->second.role == rv::Role::kHost ? "host" : "guest") + " path " +
                       (m.path == rv::PathReport::kDirect ? "direct" : "relayed"));
  side.path = m.path;
  // A host that reports kWaiting in a paired room does not know of its guest yet. The introduction
  // takes the place of the usual ALIVE, which carries only 1 or 0 for paired.
  if (room.paired && seat->second.role == rv::Role::kHost && m.path == rv::PathReport::kWaiting) {
    SendIntro(room, rv::Role::kHost, out);  // the host missed its introduction
  } else {
    out.push_back({from, rv::Encode(rv::Alive{static_cast<uint8_t>(room.paired)})});
  }
}

void Rooms::OnLeave(const rv::Leave& m, int64_t now) {
  const auto seat = byToken_.find(TokenKey(m.token));
  // An unknown token is passed over without a reply, so a repeated LEAVE does no harm.
  if (seat != byToken_.end()) SideLeft(seat->second, now);
}

void Rooms::SideLeft(const Seat& seat, int64_t now) {
  Room& room = rooms_.at(seat.room);
  (seat.role == rv::Role::kHost ? room.host : room.guest).left = true;
  // In a waiting room only the host has a seat, so its leaving ends the room. A game goes on until
  // both have left.
  if (!room.paired || (room.host.left && room.guest.left)) {
    End(seat.room, "left");
    return;
  }
  // The other side may have fallen silent long ago; Sweep then ends the room at once.
  Sweep(now);
}

void Rooms::Closed(const Address& socket, int64_t nowMs) {
  const auto playing = byAddress_.find(AddressKey(socket));
  if (playing != byAddress_.end()) {
    // A copy, since ending the room erases the map entry it came from.
    const Seat seat = playing->second;
    SideLeft(seat, nowMs);
    return;
  }
  const auto waiting = byHostAddress_.find(AddressKey(socket));
  if (waiting != byHostAddress_.end()) End(waiting->second, "host closed");
}

// The limits are strict: with 30 seconds of silence allowed, a side last heard 30000 ms ago stays
// and one at 30001 ms is gone. A waiting room's guest was never heard, so guestGone matters only
// once paired.
void Rooms::Sweep(int64_t nowMs) {
  const int64_t silence = static_cast<int64_t>(limits_.silenceSeconds) * 1000;
  const int64_t waiting = static_cast<int64_t>(limits_.waitingSeconds) * 1000;
  std::vector<std::pair<uint64_t, const char*>> ended;
  for (const auto& [id, room] : rooms_) {
    const bool hostGone = room.host.left || nowMs - room.host.heardMs > silence;
    const bool guestGone = room.guest.left || nowMs - room.guest.heardMs > silence;
    if (!room.paired && nowMs - room.madeMs > waiting) {
      ended.push_back({id, "expired"});
    } else if (!room.paired && hostGone) {
      ended.push_back({id, "host silent"});
    } else if (room.paired && hostGone && guestGone) {
      ended.push_back({id, "both gone"});
    }
  }
  // Ended after the loop, because End erases from rooms_ and would invalidate the iterator in use.
  for (const auto& [id, why] : ended) End(id, why);
  while (!expiredOrder_.empty() &&
         (nowMs - expiredOrder_.front().second > kExpiredMemoryMs || expiredOrder_.size() > kExpiredMemoryMax)) {
    const auto [key, when] = expiredOrder_.front();
    const auto it = expired_.find(key);
    if (it != expired_.end() && it->second == when) expired_.erase(it);
    expiredOrder_.pop_front();
  }
  const double wrongPerSecond = 1.0 / limits_.wrongCodeSeconds;
  for (auto it = addresses_.begin(); it != addresses_.end();) {
    AddressRecord& r = it->second;
    // A record goes only when it holds no room and both buckets are full again, so forgetting it
    // cannot hand an address a fresh allowance early.
    const bool idle = r.rooms == 0 && r.joins.Full(limits_.joinsPerMinute, limits_.joinsPerMinute / 60.0, nowMs) &&
                      r.wrong.Full(limits_.wrongCodeBurst, wrongPerSecond, nowMs);
    it = idle ? addresses_.erase(it) : std::next(it);
  }
}

// Takes the room out of every index before erasing it. `room` refers into rooms_, so the erase has
// to come last; an id that is already gone is ignored.
void Rooms::End(uint64_t id, const char* why) {
  const auto it = rooms_.find(id);
  if (it == rooms_.end()) return;
  Room& room = it->second;
  LogEvent(room, std::string("ended: ") + why);
  if (directory_) directory_->Ended(room.code);
  const uint64_t code = CodeKey(room.code);
  byCode_.erase(code);
  expired_[code] = room.madeMs;
  expiredOrder_.push_back({code, room.madeMs});
  byToken_.erase(TokenKey(room.host.token));
  const auto last = byHostAddress_.find(AddressKey(room.host.addr));
  // The address may already stand for another room, whose entry must stay.
  if (last != byHostAddress_.end() && last->second == id) byHostAddress_.erase(last);
  if (room.paired) {
    byToken_.erase(TokenKey(room.guest.token));
    byAddress_.erase(AddressKey(room.host.addr));
    byAddress_.erase(AddressKey(room.guest.addr));
  }
  const auto rec = addresses_.find(room.host.addr.ip);
  if (rec != addresses_.end()) --rec->second.rooms;
  rooms_.erase(it);
}

void Rooms::LogEvent(const Room& room, const std::string& what) const {
  if (log_) log_("room " + rv::FormatCode(room.code) + " " + what);
}

Figures Rooms::Snapshot() const {
  Figures f;
  for (const auto& [id, room] : rooms_) {
    (void)id;
    if (!room.paired) {
      ++f.roomsWaiting;
      continue;
    }
    ++f.roomsPlaying;
    // The guest's report goes first and the host's fills in, so a game is counted under one path
    // at most. While both still report kWaiting it counts as playing with no path.
    const auto path = room.guest.path != rv::PathReport::kWaiting ? room.guest.path : room.host.path;
    if (path == rv::PathReport::kDirect) ++f.pathsDirect;
    if (path == rv::PathReport::kRelayed) ++f.pathsRelayed;
  }
  f.roomsMade = roomsMade_;
  f.relayedBytes = relayedBytes_;
  f.relayedDatagrams = relayedDatagrams_;
  f.refusals = refusals_;
  return f;
}

}  // namespace px::server
