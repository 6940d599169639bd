// Two servers sharing one redis-server (started by the test on a free port
// of 127.0.0.1): a code made on one is joined through the other, which
// sends the guest to the server holding the room; ended codes and wrong
// codes are known to both.
#include <gtest/gtest.h>

#include "net/rendezvous_client.h"
#include "redis_process.h"
#include "server_process.h"
#include "ws_client.h"

using namespace px::server::test;
using px::testing::FreeTcpPort;
using px::testing::RedisProcess;

namespace {

template <typename T>
bool Is(const std::optional<rv::Message>& m) {
  return m && std::holds_alternative<T>(*m);
}

}  // namespace

TEST(SharedRooms, ACodeMadeOnOneServerIsJoinedThroughAnother) {
  RedisProcess redis;
  ASSERT_TRUE(redis.ready);
  ServerProcess a({"--redis", redis.Url(), "--wrong-code-burst", "2"});
  ServerProcess b({"--redis", redis.Url(), "--wrong-code-burst", "2"});
  ASSERT_TRUE(a.Running() && b.Running());
  asio::io_context io;
  Socket host(io), guest(io);
  const auto reg = host.Ask(a.Udp(), rv::Register{1, {}});
  ASSERT_TRUE(Is<rv::Registered>(reg));
  const rv::Code code = std::get<rv::Registered>(*reg).code;

  // B sends the guest to A, where the room and its relay are.
  std::optional<rv::Message> redirect;
  for (int i = 0; i < 20 && !Is<rv::Redirect>(redirect); ++i) redirect = guest.Ask(b.Udp(), rv::Join{2, code, {}});
  ASSERT_TRUE(Is<rv::Redirect>(redirect));
  EXPECT_EQ(std::get<rv::Redirect>(*redirect).server, a.UdpAddress());
  EXPECT_TRUE(Is<rv::Intro>(guest.Ask(a.Udp(), rv::Join{2, code, {}})));

  // The game's client follows the redirection by itself.
  Socket host2(io);
  const auto second = host2.Ask(a.Udp(), rv::Register{3, {}});
  ASSERT_TRUE(Is<rv::Registered>(second));
  // A's worker writes the new code to Redis a moment later: B knows it once
  // it redirects (each probe from an address of its own, so that no one
  // address collects wrong codes).
  const rv::Code secondCode = std::get<rv::Registered>(*second).code;
  bool known = false;
  for (int i = 1; i <= 20 && !known; ++i) {
    const std::string from = "127.0.1." + std::to_string(i);
    Socket probe(io, from.c_str());
    known = Is<rv::Redirect>(probe.Ask(b.Udp(), rv::Join{100u + i, secondCode, {}}));
    if (!known) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(known);
  Socket clientSocket(io);
  rv::Client client(b.UdpAddress(), {}, 4, [&](const rv::Address& to, const std::vector<uint8_t>& bytes) {
    clientSocket.Send({asio::ip::address_v4(to.ip), to.port}, bytes);
  });
  int64_t now = 0;
  client.Join(std::get<rv::Registered>(*second).code, now);
  for (int i = 0; i < 400 && client.state() == rv::Client::State::kJoining; ++i) {
    udp::endpoint from;
    const auto d = clientSocket.Receive(10, &from);
    if (!d.empty()) client.Receive({from.address().to_v4().to_uint(), from.port()}, d.data(), d.size(), now);
    client.Update(now += 10);
  }
  EXPECT_EQ(client.state(), rv::Client::State::kPunching);

  // An ended room's code is expired on both; wrong codes count on both.
  host2.Send(a.Udp(), rv::Leave{std::get<rv::Registered>(*second).token});
  client.Leave();
  // The end reaches Redis through A's worker thread: ask until B knows of it
  // (from an address of its own, clear of the joins-per-minute limit).
  Socket asker(io, "127.0.0.6");
  std::optional<rv::Message> expired;
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    expired = asker.Ask(b.Udp(), rv::Join{5, std::get<rv::Registered>(*second).code, {}});
    if (Is<rv::Refused>(expired) && std::get<rv::Refused>(*expired).reason == rv::Reason::kCodeExpired) break;
  }
  ASSERT_TRUE(Is<rv::Refused>(expired));
  EXPECT_EQ(std::get<rv::Refused>(*expired).reason, rv::Reason::kCodeExpired);
  Socket guesser(io, "127.0.0.4");
  const rv::Code wrong = *rv::ParseCode("2222-2222");
  std::vector<rv::Reason> reasons;
  for (const ServerProcess* s : {&a, &a, &b}) {
    const auto r = guesser.Ask(s->Udp(), rv::Join{6 + reasons.size(), wrong, {}});
    reasons.push_back(Is<rv::Refused>(r) ? std::get<rv::Refused>(*r).reason : rv::Reason{0});
  }
  EXPECT_EQ(reasons, (std::vector<rv::Reason>{rv::Reason::kWrongCode, rv::Reason::kWrongCode,
                                              rv::Reason::kWrongCodesThrottled}));
}

TEST(SharedRooms, WithoutRedisLocalRoomsGoOnAndOtherCodesAreRefused) {
  ServerProcess server({"--redis", "redis://127.0.0.1:" + std::to_string(FreeTcpPort())});
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  Socket host(io), guest(io), guesser(io, "127.0.0.5");
  const auto reg = host.Ask(server.Udp(), rv::Register{1, {}});
  ASSERT_TRUE(Is<rv::Registered>(reg));
  EXPECT_TRUE(Is<rv::Intro>(guest.Ask(server.Udp(), rv::Join{2, std::get<rv::Registered>(*reg).code, {}})));
  const auto other = guesser.Ask(server.Udp(), rv::Join{3, *rv::ParseCode("2222-2222"), {}});
  ASSERT_TRUE(Is<rv::Refused>(other));
  EXPECT_EQ(std::get<rv::Refused>(*other).reason, rv::Reason::kServerFull);
}

TEST(SharedRooms, ADesktopReachesABrowsersRoomThroughAnotherServerAndABrowserIsToldWhereItCannotGo) {
  RedisProcess redis;
  ASSERT_TRUE(redis.ready);
  ServerProcess a({"--redis", redis.Url()});
  ServerProcess b({"--redis", redis.Url()});
  ASSERT_TRUE(a.Running() && b.Running());
  asio::io_context io;
  WsClient browserHost(a.httpPort);
  const auto reg = browserHost.Ask(rv::Register{1, {}});
  ASSERT_TRUE(Is<rv::Registered>(reg));
  const rv::Code code = std::get<rv::Registered>(*reg).code;

  // The desktop is sent from B to A and plays with the browser through A's relay.
  Socket desktop(io);
  std::optional<rv::Message> redirect;
  for (int i = 0; i < 20 && !Is<rv::Redirect>(redirect); ++i) redirect = desktop.Ask(b.Udp(), rv::Join{2, code, {}});
  ASSERT_TRUE(Is<rv::Redirect>(redirect));
  const auto intro = desktop.Ask(a.Udp(), rv::Join{2, code, {}});
  ASSERT_TRUE(Is<rv::Intro>(intro));
  EXPECT_EQ(std::get<rv::Intro>(*intro).peerPublic, rv::Address{});
  browserHost.Receive();  // the browser's introduction
  const std::vector<uint8_t> game = {1, 2, 3};
  desktop.Send(a.Udp(), game);
  EXPECT_EQ(browserHost.Receive(), game);

  // A browser on B cannot follow a redirect to A's UDP door: it is told so.
  Socket desktopHost(io);
  const auto second = desktopHost.Ask(a.Udp(), rv::Register{3, {}});
  ASSERT_TRUE(Is<rv::Registered>(second));
  // Once B sends desktops to A for the code, Redis knows it.
  redirect.reset();
  for (int i = 0; i < 20 && !Is<rv::Redirect>(redirect); ++i)
    redirect = desktop.Ask(b.Udp(), rv::Join{5, std::get<rv::Registered>(*second).code, {}});
  ASSERT_TRUE(Is<rv::Redirect>(redirect));
  WsClient browserGuest(b.httpPort);
  const auto refused = browserGuest.Ask(rv::Join{4, std::get<rv::Registered>(*second).code, {}});
  ASSERT_TRUE(Is<rv::Refused>(refused));
  EXPECT_EQ(std::get<rv::Refused>(*refused).reason, rv::Reason::kOtherServer);
}
