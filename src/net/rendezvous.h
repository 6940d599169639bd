// The messages between a game and px719-server (rendezvous, keep-alives,
// punching), shared by both: the only code they share. Every message starts
// with a header ENet drops as a packet for a peer it does not have (peer
// 4094), then a magic word, the protocol version and the message type, so
// these datagrams can travel on the game's own ENet socket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace px::rendezvous {

inline constexpr uint8_t kHeader0 = 0x0F, kHeader1 = 0xFE;
inline constexpr std::array<uint8_t, 4> kMagic = {'P', 'X', 'R', 'V'};
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderSize = 8;
// REGISTER and JOIN are padded to this size, the size of the largest reply
// they can bring, so that the server never answers a stranger with more
// bytes than it sent.
inline constexpr size_t kRequestSize = 112;
// Longest message the server reads; longer ones are refused unread.
inline constexpr size_t kMaxMessageSize = 512;
// Local addresses a game may announce.
inline constexpr size_t kMaxLocals = 4;
inline constexpr int kCodeLength = 8;

// An IPv4 address and port, both in host byte order.
struct Address {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const Address& o) const { return ip == o.ip && port == o.port; }
  bool operator!=(const Address& o) const { return !(*this == o); }
};
std::string ToString(const Address& a);

using Token = std::array<uint8_t, 16>;
using Code = std::array<char, kCodeLength>;

enum class Role : uint8_t { kHost = 0, kGuest = 1 };

// What a game tells the server about its connection in its keep-alives.
enum class PathReport : uint8_t { kWaiting = 0, kDirect = 1, kRelayed = 2 };

// Why the server said no; the game shows each in its own words.
enum class Reason : uint8_t {
  kWrongCode = 1,
  kCodeExpired = 2,
  kGameFull = 3,
  kRoomsPerAddress = 4,
  kJoinsPerMinute = 5,
  kWrongCodesThrottled = 6,
  kServerFull = 7,
  kMalformed = 8,
  kVersion = 9,
  kUnknownRoom = 10,
  // The room lives on another server and the guest cannot be sent there
  // (a browser speaks to the server that served its page only).
  kOtherServer = 11,
};
inline constexpr int kReasonCount = 12;  // 1-based, 0 unused
// A short lower-case name (metrics labels, logs).
const char* ReasonName(Reason r);
bool IsLimit(Reason r);

struct Register {  // host -> server
  uint64_t nonce = 0;
  std::vector<Address> locals;
};
// The longest public URL a REGISTERED carries (it keeps within kRequestSize).
inline constexpr size_t kMaxPublicUrl = 64;

struct Registered {  // server -> host
  uint64_t nonce = 0;
  Code code{};
  Token token{};
  Address publicAddress;  // the host as the server sees it
  uint8_t refreshSeconds = 0;
  // The server's public URL (its join pages are URL/join/CODE): printable
  // ASCII without spaces, up to kMaxPublicUrl; empty when it has none to tell.
  std::string publicUrl;
};
struct Join {  // guest -> server
  uint64_t nonce = 0;
  Code code{};
  std::vector<Address> locals;
};
struct Intro {  // server -> host and guest
  uint64_t nonce = 0;  // the request it answers (the host's REGISTER, the guest's JOIN)
  Role role = Role::kHost;  // the receiver's
  Token token{};  // the receiver's own room token
  uint64_t punchKey = 0;  // both sides' punches carry it
  Address peerPublic;
  std::vector<Address> peerLocals;
};
struct Refused {  // server -> game
  uint64_t nonce = 0;
  Reason reason = Reason::kMalformed;
};
struct KeepAlive {  // game -> server
  Token token{};
  PathReport path = PathReport::kWaiting;
};
struct Alive {  // server -> game
  uint8_t paired = 0;
};
struct Leave {  // game -> server
  Token token{};
};
struct Punch {  // game -> game
  uint64_t punchKey = 0;
  Role from = Role::kHost;
  bool ack = false;
};

struct Redirect {  // server -> guest: the room lives on another server; ask there
  uint64_t nonce = 0;
  Address server;
};

using Message = std::variant<Register, Registered, Join, Intro, Refused, KeepAlive, Alive, Leave, Punch, Redirect>;

// True when the datagram starts with the header and magic word (of any version).
bool IsRendezvous(const uint8_t* data, size_t size);
// The version a rendezvous datagram carries (0 when it is none).
uint8_t VersionOf(const uint8_t* data, size_t size);
std::vector<uint8_t> Encode(const Message& m);
// The message, or nothing for anything malformed: wrong header, magic or
// version, unknown type, a truncated or overlong body, a REGISTER or JOIN
// shorter than kRequestSize, a code outside the alphabet.
std::optional<Message> Decode(const uint8_t* data, size_t size);

// Invite codes: 8 characters from 31 with no look-alikes (no 0/O, 1/I/L).
inline constexpr char kCodeAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr int kCodeAlphabetSize = sizeof(kCodeAlphabet) - 1;
bool IsCodeChar(char c);
// A typed code: case-insensitive, one hyphen or space between the halves
// optional. Nothing when it is not a code's form.
std::optional<Code> ParseCode(const std::string& text);
// KQ7M-X4TP, or with `separator` ' ' KQ7M X4TP (the game's font has no hyphen).
std::string FormatCode(const Code& code, char separator = '-');

}  // namespace px::rendezvous
