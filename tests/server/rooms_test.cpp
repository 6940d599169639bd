// The rendezvous logic without sockets: a clock in the test, a random
// source it controls.
#include <gtest/gtest.h>

#include <random>

#include "rooms.h"

namespace rv = px::rendezvous;
using px::server::Address;
using px::server::Limits;
using px::server::Outgoing;
using px::server::Rooms;

namespace {

// Deterministic random bytes; `repeat` replays the same stream from the start
// for every new code, so that each code the server draws first collides.
struct FakeRandom {
  // The fixed seed gives the same bytes in each run. Make passes a new FakeRandom, so each Rooms
  // it builds starts at the beginning of the stream.
  std::mt19937 gen{7};
  void operator()(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(gen());
  }
};

// Holds one Rooms and the clock it is shown. Send encodes a message, hands it to Rooms and
// collects what would go out; Reply decodes one of those datagrams as the expected type; RefusalOf
// and Host are short forms of Reply. Time stands still unless a test moves it, so limits and
// timeouts can be hit exactly.
class RoomsTest : public ::testing::Test {
 protected:
  // A test that changes these calls Make afterwards, which replaces the Rooms from SetUp with an
  // empty one built with the new values.
  Limits limits;
  std::unique_ptr<Rooms> rooms;
  // In milliseconds: the tests add seconds times 1000.
  int64_t now = 1000000;
  std::vector<Outgoing> out;

  void Make() { rooms = std::make_unique<Rooms>(limits, FakeRandom{}); }
  void SetUp() override { Make(); }

  // Returns a copy of out, so a test can keep the replies of one message while later calls reuse
  // the member.
  std::vector<Outgoing> Send(const Address& from, const rv::Message& m) {
    out.clear();
    const auto bytes = rv::Encode(m);
    rooms->Handle(from, bytes.data(), bytes.size(), now, out);
    // No amplification: a stranger never gets more than it sent.
    for (const Outgoing& o : out) {
      // Only what goes back to the sender is measured, since a join also sends an introduction to
      // the host. Keep-alives are excepted.
      if (o.to == from && !std::holds_alternative<rv::KeepAlive>(m)) {
        EXPECT_LE(o.bytes.size(), bytes.size());
      }
    }
    return out;
  }
  // A missing reply or one of another type is recorded as a failure and yields a default T. The
  // test then runs on with empty values instead of reading past the end or throwing.
  template <typename T>
  T Reply(const Address& from, const rv::Message& m, size_t index = 0) {
    const auto replies = Send(from, m);
    EXPECT_GT(replies.size(), index);
    if (replies.size() <= index) return T{};
    auto decoded = rv::Decode(replies[index].bytes.data(), replies[index].bytes.size());
    EXPECT_TRUE(decoded && std::holds_alternative<T>(*decoded));
    if (!decoded || !std::holds_alternative<T>(*decoded)) return T{};
    return std::get<T>(*decoded);
  }
  rv::Reason RefusalOf(const Address& from, const rv::Message& m) { return Reply<rv::Refused>(from, m).reason; }
  // Offers one local address, made of a fixed IP and the sender's port. That is the single entry a
  // guest later finds in peerLocals.
  rv::Registered Host(const Address& a, uint64_t nonce = 1) { return Reply<rv::Registered>(a, rv::Register{nonce, {{0x0A000001, a.port}}}); }
};

// Three different IPs, so limits counted by address do not mix them.
const Address kHost{0x0A000001, 5000}, kGuest{0x0B000001, 6000}, kOther{0x0C000001, 7000};

}  // namespace

TEST_F(RoomsTest, JoinIntroducesBothSidesAndTheRelayForwardsOnlyBetweenThem) {
  const auto reg = Host(kHost);
  EXPECT_EQ(reg.publicAddress, kHost.Wire());
  // A successful join sends two datagrams, the guest's introduction first and the host's second.
  // Other tests rely on this order when they take the guest's token from replies[0].
  const auto replies = Send(kGuest, rv::Join{2, reg.code, {}});
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].to, kGuest);
  EXPECT_EQ(replies[1].to, kHost);
  const auto guestIntro = std::get<rv::Intro>(*rv::Decode(replies[0].bytes.data(), replies[0].bytes.size()));
  const auto hostIntro = std::get<rv::Intro>(*rv::Decode(replies[1].bytes.data(), replies[1].bytes.size()));
  EXPECT_EQ(guestIntro.peerPublic, kHost.Wire());
  EXPECT_EQ(guestIntro.peerLocals.size(), 1u);
  EXPECT_EQ(hostIntro.peerPublic, kGuest.Wire());
  // The host keeps the token from its registration and the guest gets one of its own, while the
  // punch key is the same for both.
  EXPECT_EQ(hostIntro.token, reg.token);
  EXPECT_EQ(guestIntro.punchKey, hostIntro.punchKey);
  EXPECT_NE(guestIntro.token, reg.token);

  ASSERT_TRUE(rooms->Relay(kHost, 100, now));
  EXPECT_EQ(*rooms->Relay(kHost, 100, now), kGuest);
  EXPECT_EQ(*rooms->Relay(kGuest, 100, now), kHost);
  EXPECT_FALSE(rooms->Relay(kOther, 100, now));
  EXPECT_FALSE(rooms->Relay(kGuest, limits.maxRelayDatagram + 1, now));
  const auto f = rooms->Snapshot();
  EXPECT_EQ(f.roomsPlaying, 1);
  // Three accepted calls of 100 bytes, the ASSERT above included. The two refused ones add
  // nothing.
  EXPECT_EQ(f.relayedBytes, 300u);
}

TEST_F(RoomsTest, OnlyTheTokenMovesASideToANewAddress) {
  const auto reg = Host(kHost);
  Send(kGuest, rv::Join{2, reg.code, {}});
  // A stranger's keep-alive with a made-up token takes nothing over.
  rv::Token forged = reg.token;
  // One flipped bit: a token that is nearly right must be as unknown as any other.
  forged[0] ^= 1;
  EXPECT_EQ(RefusalOf(kOther, rv::KeepAlive{forged, rv::PathReport::kDirect}), rv::Reason::kUnknownRoom);
  EXPECT_EQ(*rooms->Relay(kGuest, 10, now), kHost);
  // The host's router moved it: its token moves the relay with it.
  const Address moved{kHost.ip, 5001};
  // Same IP, but port 5001 instead of 5000. The keep-alive comes from the new address and the
  // token alone ties it to the host's side.
  Send(moved, rv::KeepAlive{reg.token, rv::PathReport::kRelayed});
  EXPECT_EQ(*rooms->Relay(kGuest, 10, now), moved);
  // The old address is no longer a side of the room, so nothing is relayed for it.
  EXPECT_FALSE(rooms->Relay(kHost, 10, now));
  EXPECT_EQ(rooms->Snapshot().pathsRelayed, 1);
}

TEST_F(RoomsTest, RefusalsSayWhy) {
  const auto reg = Host(kHost);
  EXPECT_EQ(RefusalOf(kOther, rv::Join{3, *rv::ParseCode("22222222"), {}}), rv::Reason::kWrongCode);
  // Fills the room, so the same valid code now gets a different refusal from the wrong code above.
  Send(kGuest, rv::Join{2, reg.code, {}});
  EXPECT_EQ(RefusalOf(kOther, rv::Join{4, reg.code, {}}), rv::Reason::kGameFull);
  // A repeated JOIN from the guest is answered again, not refused.
  EXPECT_EQ(Send(kGuest, rv::Join{2, reg.code, {}}).size(), 2u);
}

TEST_F(RoomsTest, RoomsEndWhenIdleAndTheirCodesThenReadAsExpired) {
  const auto waiting = Host(kHost, 1);
  // A waiting host that refreshes keeps its room until the waiting time is up.
  for (int s = 0; s < limits.waitingSeconds; s += 15) {
    now += 15000;
    Send(kHost, rv::KeepAlive{waiting.token, rv::PathReport::kWaiting});
    rooms->Sweep(now);
  }
  // The loop has brought the clock at least to the waiting time, and this step takes it past. Were
  // the limit 60 seconds, the loop would stop at 60 and this would make 75.
  now += 15000;
  rooms->Sweep(now);
  EXPECT_EQ(rooms->RoomCount(), 0u);
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{2, waiting.code, {}}), rv::Reason::kCodeExpired);

  // A silent host's room ends after the silence time.
  Host(kHost, 3);
  // Nothing was heard from this host since it registered, and one second more than the limit puts
  // it clearly beyond.
  now += (limits.silenceSeconds + 1) * 1000;
  rooms->Sweep(now);
  EXPECT_EQ(rooms->RoomCount(), 0u);

  // A playing room ends at once when both have left.
  const auto played = Host(kHost, 5);
  const auto replies = Send(kGuest, rv::Join{6, played.code, {}});
  const auto guest = std::get<rv::Intro>(*rv::Decode(replies[0].bytes.data(), replies[0].bytes.size()));
  Send(kHost, rv::Leave{played.token});
  // The guest is still in the room, so the host's leaving alone does not end it.
  EXPECT_EQ(rooms->RoomCount(), 1u);
  Send(kGuest, rv::Leave{guest.token});
  EXPECT_EQ(rooms->RoomCount(), 0u);
  EXPECT_FALSE(rooms->Relay(kHost, 10, now));
}

TEST_F(RoomsTest, HostingAgainFromTheSameSocketReplacesTheRoom) {
  const auto first = Host(kHost, 1);
  EXPECT_EQ(Host(kHost, 1).code, first.code);  // a repeated REGISTER: the same room
  // The same socket with a new number asks for a new room. The old one ends at once, and its code
  // reads as expired in the check below.
  const auto second = Host(kHost, 2);
  EXPECT_NE(second.code, first.code);
  EXPECT_EQ(rooms->RoomCount(), 1u);
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{3, first.code, {}}), rv::Reason::kCodeExpired);
  // A guest's socket that starts hosting has left its game.
  Send(kGuest, rv::Join{4, second.code, {}});
  Host(kGuest, 5);
  // The one room is the guest's new one. The game it left is gone as well, so the former host has
  // no one to relay to.
  EXPECT_EQ(rooms->RoomCount(), 1u);
  EXPECT_FALSE(rooms->Relay(kHost, 10, now));
}

TEST_F(RoomsTest, LimitsRefuseWithTheirReasons) {
  limits.roomsPerAddress = 2;
  limits.maxRooms = 3;
  // Exactly as many joins as the guest makes in the first minute, so its third guess is refused
  // for wrong codes and not for the number of joins.
  limits.joinsPerMinute = 3;
  limits.wrongCodeBurst = 2;
  limits.wrongCodeSeconds = 60;
  Make();
  Host({kHost.ip, 1}, 1);
  Host({kHost.ip, 2}, 2);
  // A new port at the same IP still counts against that IP. Two rooms exist and three are allowed,
  // so the total cannot be the reason.
  EXPECT_EQ(RefusalOf({kHost.ip, 3}, rv::Register{3, {}}), rv::Reason::kRoomsPerAddress);
  Host(kOther, 4);
  // The third room has just filled the server. This IP has no room yet, so only the total can
  // refuse it.
  EXPECT_EQ(RefusalOf({0x0D000001, 1}, rv::Register{5, {}}), rv::Reason::kServerFull);

  const auto wrong = *rv::ParseCode("22222222");
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{6, wrong, {}}), rv::Reason::kWrongCode);
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{7, wrong, {}}), rv::Reason::kWrongCode);
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{8, wrong, {}}), rv::Reason::kWrongCodesThrottled);
  now += limits.wrongCodeSeconds * 1000;  // one more guess later
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{9, wrong, {}}), rv::Reason::kWrongCode);
  // The 60 seconds gave back one guess, not the whole burst of two, and the previous line used it.
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{10, wrong, {}}), rv::Reason::kWrongCodesThrottled);

  const auto f = rooms->Snapshot();
  EXPECT_EQ(f.refusals[static_cast<size_t>(rv::Reason::kRoomsPerAddress)], 1u);
  // The guesses numbered 8 and 10. The three answered as wrong codes are not counted here.
  EXPECT_EQ(f.refusals[static_cast<size_t>(rv::Reason::kWrongCodesThrottled)], 2u);
}

TEST_F(RoomsTest, JoinsPerMinuteCountRightCodesToo) {
  limits.joinsPerMinute = 2;
  Make();
  std::vector<rv::Code> codes;
  // Each host has an IP of its own, so only the joins below run into a limit.
  for (uint16_t i = 1; i <= 3; ++i) codes.push_back(Host({0x0A000000u + i, i}, i).code);
  Send(kGuest, rv::Join{11, codes[0], {}});
  // Another port of the guest's IP: joins are counted by IP, and these two use up the minute
  // although both codes are right.
  Send({kGuest.ip, 2}, rv::Join{12, codes[1], {}});
  EXPECT_EQ(RefusalOf({kGuest.ip, 3}, rv::Join{13, codes[2], {}}), rv::Reason::kJoinsPerMinute);
  now += 60000;
  // A minute later the join that was refused goes through, and the two replies are the two
  // introductions.
  EXPECT_EQ(Send({kGuest.ip, 3}, rv::Join{13, codes[2], {}}).size(), 2u);
}

TEST_F(RoomsTest, TheRelayHoldsARoomToItsRateWithRoomForABurst) {
  limits.relayBytesPerSecond = 10000;
  limits.relayBurstBytes = 50000;
  Make();
  const auto reg = Host(kHost);
  Send(kGuest, rv::Join{2, reg.code, {}});
  size_t passed = 0;
  // The clock stands still, so nothing is refilled: 50000 bytes of burst let 50 datagrams of 1000
  // through and refuse the other 50.
  for (int i = 0; i < 100; ++i) passed += rooms->Relay(kHost, 1000, now) ? 1 : 0;
  EXPECT_EQ(passed, 50u);  // the burst
  now += 1000;
  passed = 0;
  // Now the guest sends, though the host spent the burst: both sides draw on one allowance. One
  // second at 10000 bytes allows 10 datagrams.
  for (int i = 0; i < 100; ++i) passed += rooms->Relay(kGuest, 1000, now) ? 1 : 0;
  EXPECT_EQ(passed, 10u);  // one second's rate
}

TEST(RoomCodes, ACodeIsNeverReusedWhileItsRoomLives) {
  // A random source whose second code comes out as the first did.
  int codeBytes = 0;
  // Feeds the longer requests with rising bytes, so those values differ from one another while the
  // codes collide.
  uint8_t counter = 0;
  Rooms rooms(Limits{}, [&](uint8_t* p, size_t n) {
    // Code characters are drawn one byte at a time, eight to a code. The first 16 draws give 0:
    // eight for the first room, eight for the second room's first try, which collides. The next
    // eight give 1, and the second code becomes 33333333.
    if (n == 1) {
      *p = codeBytes++ < 16 ? 0 : 1;
      return;
    }
    for (size_t i = 0; i < n; ++i) p[i] = counter++;
  });
  std::vector<std::string> codes;
  for (uint16_t i = 1; i <= 2; ++i) {
    std::vector<Outgoing> out;
    const auto bytes = rv::Encode(rv::Register{i, {}});
    // Each host has its own IP and port, so the second registration opens a second room and does
    // not replace the first.
    rooms.Handle({0x0A000000u + i, i}, bytes.data(), bytes.size(), 0, out);
    const auto reg = std::get<rv::Registered>(*rv::Decode(out[0].bytes.data(), out[0].bytes.size()));
    codes.emplace_back(reg.code.begin(), reg.code.end());
  }
  EXPECT_EQ(codes[0], "22222222");
  EXPECT_EQ(codes[1], "33333333");
}

TEST_F(RoomsTest, GarbageAndStrangersGetNoMoreThanTheySent) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {}, {0x0F}, {0x0F, 0xFE, 'P', 'X', 'R', 'V', 1}, {0x0F, 0xFE, 'P', 'X', 'R', 'V', 1, 99},
      std::vector<uint8_t>(20, 0xFF),
      [] { auto b = rv::Encode(rv::Register{1, {}}); b.resize(40); return b; }(),
      [] { auto b = rv::Encode(rv::Register{1, {}}); b[6] = 2; return b; }(),
      [] { auto b = rv::Encode(rv::Join{1, *rv::ParseCode("22222222"), {}}); b.resize(2000, 0); return b; }(),
  };
  for (const auto& in : inputs) {
    out.clear();
    // Passed to Handle directly, since Send can only encode well-formed messages.
    rooms->Handle(kOther, in.data(), in.size(), now, out);
    size_t total = 0;
    for (const Outgoing& o : out) total += o.bytes.size();
    // The sum of all replies is held to the input size, not each reply alone. For the empty input
    // this means no reply at all.
    EXPECT_LE(total, in.size());
  }
  // The inputs include altered registrations, and none of them may have opened a room.
  EXPECT_EQ(rooms->RoomCount(), 0u);
}

TEST_F(RoomsTest, WebSocketsAreSidesOfTheirOwnCountedByTheirAddress) {
  // Two places for this IP, so the browser's room and the desktop's room fill it exactly.
  limits.roomsPerAddress = 2;
  Make();
  // A WebSocket and a UDP socket at the same IP address and port are two sides.
  const Address ws{kHost.ip, kHost.port, 1}, otherWs{kHost.ip, kHost.port, 2}, udpGuest = kGuest;
  const auto browserRoom = Host(ws, 1);
  const auto desktopRoom = Host(kHost, 2);
  EXPECT_NE(browserRoom.code, desktopRoom.code);
  EXPECT_EQ(rooms->RoomCount(), 2u);
  // The per-address limits count both doors together.
  EXPECT_EQ(RefusalOf(otherWs, rv::Register{3, {}}), rv::Reason::kRoomsPerAddress);

  // An introduction involving a WebSocket names nothing to punch, to either side.
  const auto replies = Send(udpGuest, rv::Join{4, browserRoom.code, {{0x0A000002, 1}}});
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1].to, ws);
  for (const Outgoing& o : replies) {
    const auto intro = std::get<rv::Intro>(*rv::Decode(o.bytes.data(), o.bytes.size()));
    // Both introductions carry the empty address, and the host's names no local address either,
    // although the guest offered one in its join.
    EXPECT_EQ(intro.peerPublic, rv::Address{});
    EXPECT_TRUE(intro.peerLocals.empty());
  }
  EXPECT_EQ(*rooms->Relay(udpGuest, 10, now), ws);
  EXPECT_EQ(*rooms->Relay(ws, 10, now), udpGuest);
  // Shares IP and port with both hosts and differs only in the third value, yet it has no room and
  // so no partner.
  EXPECT_FALSE(rooms->Relay(otherWs, 10, now));

  // A closed WebSocket's waiting room ends at once and frees its place.
  Send(kHost, rv::Leave{desktopRoom.token});
  // Takes the place that the desktop's room has just given up. The browser's room, still being
  // played, holds the other.
  const auto waiting = Host(otherWs, 5);
  ASSERT_EQ(rooms->RoomCount(), 2u);
  EXPECT_EQ(RefusalOf(Address{kHost.ip, 9, 3}, rv::Register{6, {}}), rv::Reason::kRoomsPerAddress);
  rooms->Closed(otherWs, now);
  EXPECT_EQ(RefusalOf(kGuest, rv::Join{7, waiting.code, {}}), rv::Reason::kCodeExpired);
  // The same address was refused before the close. Reply records a failure if it is refused again,
  // so this call is itself the check.
  Host(Address{kHost.ip, 9, 3}, 8);
  // A closed side of a playing room has left: the room ends when its partner leaves too.
  rooms->Closed(ws, now);
  const auto guestIntro = std::get<rv::Intro>(*rv::Decode(replies[0].bytes.data(), replies[0].bytes.size()));
  const size_t before = rooms->RoomCount();
  // Uses the guest's own token from its introduction. With the browser's side already closed, this
  // was the last side in the room.
  Send(udpGuest, rv::Leave{guestIntro.token});
  EXPECT_EQ(rooms->RoomCount(), before - 1);
}

TEST_F(RoomsTest, ACodeOnAnotherServerRedirectsADesktopAndRefusesABrowser) {
  // What a lookup of the code would have found, written by hand, so JoinElsewhere is tested
  // without any other server.
  px::server::Elsewhere there{px::server::Elsewhere::kOnServer, {0xC6336401, 27191}};
  out.clear();
  rooms->JoinElsewhere(kGuest, 1, there, now, out);
  ASSERT_EQ(out.size(), 1u);
  const auto redirect = std::get<rv::Redirect>(*rv::Decode(out[0].bytes.data(), out[0].bytes.size()));
  EXPECT_EQ(redirect.server, there.server);
  out.clear();
  // The third value of the address marks a WebSocket. The answer is then a refusal with its own
  // reason instead of the redirect the desktop got.
  rooms->JoinElsewhere(Address{kGuest.ip, kGuest.port, 4}, 2, there, now, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::get<rv::Refused>(*rv::Decode(out[0].bytes.data(), out[0].bytes.size())).reason,
            rv::Reason::kOtherServer);
}
