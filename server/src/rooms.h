// The rendezvous and relay logic, free of sockets: rooms, codes, tokens,
// per-address limits. The doors (UDP, WebSocket) hand it each datagram with
// its source and the time, and send what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server_limits.h"
#include "net/rendezvous.h"

namespace px::server {

// A side as the rooms know it: the IP address and port it is seen at, and
// the socket it speaks through: 0 for the UDP door, else the id of one
// WebSocket. Each WebSocket is a side of its own; the per-address limits
// count by `ip` through either door.
struct Address {
  uint32_t ip = 0;
  uint16_t port = 0;
  uint64_t socket = 0;
  bool operator==(const Address& o) const { return ip == o.ip && port == o.port && socket == o.socket; }
  bool operator!=(const Address& o) const { return !(*this == o); }
  bool WebSocket() const { return socket != 0; }
  // As the protocol's messages carry it.
  rendezvous::Address Wire() const { return {ip, port}; }
};
std::string ToString(const Address& a);

struct Outgoing {
  Address to;
  std::vector<uint8_t> bytes;
};
// Puts a datagram on the door `to` belongs to.
using Deliver = std::function<void(const Address& to, const uint8_t* data, size_t size)>;

// Refusals counted in /stats: the protocol's reasons (1-based) and the
// relay's silent drops after them.
enum class Drop { kRelayRate = rendezvous::kReasonCount, kRelaySize, kUnknownSender, kCount };
inline constexpr int kRefusalKinds = static_cast<int>(Drop::kCount);
const char* RefusalName(int kind);

struct Figures {
  int roomsWaiting = 0, roomsPlaying = 0;
  int pathsDirect = 0, pathsRelayed = 0;
  uint64_t roomsMade = 0;
  uint64_t relayedBytes = 0, relayedDatagrams = 0;
  std::array<uint64_t, kRefusalKinds> refusals{};
};

// Codes shared with other servers (Redis): told of every room made and
// ended, and asked about codes this server does not hold. Its answers
// come back through Rooms::JoinElsewhere.
class Directory {
 public:
  virtual ~Directory() = default;
  virtual void Made(const rendezvous::Code& code) = 0;
  virtual void Ended(const rendezvous::Code& code) = 0;
  virtual void Lookup(const Address& from, const rendezvous::Join& join) = 0;
};

// What the directory knows of a code this server does not hold.
struct Elsewhere {
  enum Kind { kUnknown, kExpired, kOnServer, kThrottled, kBusy } kind = kUnknown;
  rendezvous::Address server;  // its UDP door
};

class Rooms;
// One datagram from a side, through either door: a rendezvous message goes
// to the rooms' logic and its replies out; anything else is the game's,
// forwarded by the relay as it is. `scratch` is reused between calls.
void TakeDatagram(Rooms& rooms, const Address& from, const uint8_t* data, size_t size, int64_t nowMs,
                  std::vector<Outgoing>& scratch, const Deliver& deliver);

class Rooms {
 public:
  using RandomFill = std::function<void(uint8_t*, size_t)>;
  using Log = std::function<void(const std::string&)>;
  Rooms(const Limits& limits, RandomFill random, Log log = nullptr);
  // The public URL told to hosts with their code (kept only when REGISTERED
  // can carry it: see rendezvous::kMaxPublicUrl).
  void SetPublicUrl(const std::string& url);

  // Where a datagram of the game from `from` goes through the relay, or
  // nullptr when it goes nowhere (not a room's address, room not paired,
  // over the room's rate or the size limit). Counts what it forwards.
  const Address* Relay(const Address& from, size_t size, int64_t nowMs);
  // A rendezvous datagram: the replies are appended to `out`.
  void Handle(const Address& from, const uint8_t* data, size_t size, int64_t nowMs,
              std::vector<Outgoing>& out);
  // A WebSocket closed: its waiting room ends, its side of a game has left.
  void Closed(const Address& socket, int64_t nowMs);
  // Ends the rooms that are idle and forgets idle per-address records.
  void Sweep(int64_t nowMs);
  // The directory's answer for a JOIN this server could not place.
  void JoinElsewhere(const Address& from, uint64_t nonce, const Elsewhere& where, int64_t nowMs,
                     std::vector<Outgoing>& out);
  void SetDirectory(Directory* d) { directory_ = d; }
  Figures Snapshot() const;
  void CountDrop(Drop d) { ++refusals_[static_cast<size_t>(d)]; }
  size_t RoomCount() const { return rooms_.size(); }
  size_t AddressRecords() const { return addresses_.size(); }

 private:
  struct Side {
    Address addr;
    rendezvous::Token token{};
    std::vector<rendezvous::Address> locals;
    uint64_t nonce = 0;
    int64_t heardMs = 0;
    rendezvous::PathReport path = rendezvous::PathReport::kWaiting;
    bool left = false;
  };
  struct Room {
    rendezvous::Code code{};
    uint64_t punchKey = 0;
    int64_t madeMs = 0;
    bool paired = false;
    Side host, guest;
    Bucket relay;
  };
  struct Seat {
    uint64_t room;
    rendezvous::Role role;
  };
  struct AddressRecord {
    int rooms = 0;
    Bucket joins, wrong;
  };

  void OnRegister(const Address& from, const rendezvous::Register& m, int64_t now, std::vector<Outgoing>& out);
  void OnJoin(const Address& from, const rendezvous::Join& m, int64_t now, std::vector<Outgoing>& out);
  void OnKeepAlive(const Address& from, const rendezvous::KeepAlive& m, int64_t now, std::vector<Outgoing>& out);
  void OnLeave(const rendezvous::Leave& m, int64_t now);
  void SideLeft(const Seat& seat, int64_t now);
  void RefuseUnknown(const Address& from, uint64_t nonce, const rendezvous::Code& code, int64_t now,
                     std::vector<Outgoing>& out);
  void Refuse(const Address& to, uint64_t nonce, rendezvous::Reason r, std::vector<Outgoing>& out);
  void SendRegistered(const Room& room, std::vector<Outgoing>& out) const;
  void SendIntro(const Room& room, rendezvous::Role to, std::vector<Outgoing>& out) const;
  AddressRecord* Record(uint32_t ip, int64_t now);
  rendezvous::Code NewCode();
  rendezvous::Token NewToken();
  void End(uint64_t id, const char* why);
  void LogEvent(const Room& room, const std::string& what) const;

  Limits limits_;
  Directory* directory_ = nullptr;
  std::string publicUrl_;
  RandomFill random_;
  Log log_;
  uint64_t nextId_ = 1;
  std::unordered_map<uint64_t, Room> rooms_;
  std::unordered_map<uint64_t, uint64_t> byCode_;        // packed code -> room
  std::unordered_map<std::string, Seat> byToken_;        // token bytes -> seat
  std::unordered_map<uint64_t, Seat> byAddress_;         // paired rooms' addresses
  std::unordered_map<uint64_t, uint64_t> byHostAddress_; // a host's last room (repeated REGISTERs)
  std::unordered_map<uint32_t, AddressRecord> addresses_;
  // Codes of rooms that ended, remembered a while to say "expired".
  std::unordered_map<uint64_t, int64_t> expired_;
  std::deque<std::pair<uint64_t, int64_t>> expiredOrder_;
  uint64_t roomsMade_ = 0, relayedBytes_ = 0, relayedDatagrams_ = 0;
  std::array<uint64_t, kRefusalKinds> refusals_{};
};

}  // namespace px::server
