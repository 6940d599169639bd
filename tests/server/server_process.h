// px719-server started by a test on free ports of 127.0.0.1, stopped at the
// end of the test; and plain sockets to talk to it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/rendezvous.h"

// Runs the server binary as a child process and reads its two ports from the line it prints at
// startup. The endpoints built from those ports go to Socket for datagrams, or to Http and Get for
// one request over TCP. If the start fails the ports stay 0, so a test checks Running() before it
// sends anything. The UDP socket polls without blocking, while Http blocks until the server closes
// the connection.
extern char** environ;

namespace px::server::test {
namespace asio = boost::asio;
namespace rv = rendezvous;
using asio::ip::tcp;
using asio::ip::udp;

class ServerProcess {
 public:
  // `log`: a file for the server's standard error (its --verbose lines).
  explicit ServerProcess(std::vector<std::string> args = {}, const std::string& log = "") {
    std::vector<std::string> all = {PX_SERVER_BIN, "--bind", "127.0.0.1", "--udp-port", "0", "--http-port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (!log.empty()) posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must not change between here and the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, PX_SERVER_BIN, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits without printing ends the read below
    // instead of leaving it waiting.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    unsigned udp = 0, http = 0;
    // Blocks until the server has printed its ports: "px719-server: udp 40001 http 40002" gives
    // 40001 and 40002. With fewer than two numbers both ports stay 0.
    if (f && std::fscanf(f, "px719-server: udp %u http %u", &udp, &http) == 2) {
      udpPort = static_cast<uint16_t>(udp);
      httpPort = static_cast<uint16_t>(http);
    }
    if (f) std::fclose(f);
  }
  ~ServerProcess() {
    // A pid of 0 would send the signal to the test's own process group. The wait reaps the child
    // and holds the test until it is gone.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool Running() const {
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means the child has not exited; its pid or -1 counts as not running.
    return waitpid(pid_, &status, WNOHANG) == 0;
  }
  udp::endpoint Udp() const { return {asio::ip::make_address_v4("127.0.0.1"), udpPort}; }
  tcp::endpoint Http() const { return {asio::ip::make_address_v4("127.0.0.1"), httpPort}; }
  rv::Address UdpAddress() const { return {0x7F000001, udpPort}; }

  uint16_t udpPort = 0, httpPort = 0;

 private:
  pid_t pid_ = 0;
};

// A UDP socket on 127.0.0.1 (or another loopback address) with a timed receive.
class Socket {
 public:
  explicit Socket(asio::io_context& io, const char* ip = "127.0.0.1")
      : s_(io, udp::endpoint(asio::ip::make_address_v4(ip), 0)) {
    s_.non_blocking(true);
  }
  void Send(const udp::endpoint& to, const std::vector<uint8_t>& bytes) { s_.send_to(asio::buffer(bytes), to); }
  void Send(const udp::endpoint& to, const rv::Message& m) { Send(to, rv::Encode(m)); }
  // The next datagram within `ms`, or empty.
  std::vector<uint8_t> Receive(int ms = 1000, udp::endpoint* from = nullptr) {
    // Larger than the 65507 bytes a UDP datagram over IPv4 can carry, so none is cut short.
    std::vector<uint8_t> buf(70000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      boost::system::error_code ec;
      udp::endpoint sender;
      const size_t n = s_.receive_from(asio::buffer(buf), sender, 0, ec);
      if (!ec) {
        buf.resize(n);
        if (from) *from = sender;
        return buf;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return {};
  }
  // Takes the next datagram, whatever it answers, so earlier ones must have been read first.
  std::optional<rv::Message> Ask(const udp::endpoint& to, const rv::Message& m) {
    Send(to, m);
    const auto reply = Receive();
    return rv::Decode(reply.data(), reply.size());
  }
  udp::endpoint Local() const { return s_.local_endpoint(); }
  rv::Address Address() const { return {Local().address().to_v4().to_uint(), Local().port()}; }

 private:
  udp::socket s_;
};

// One HTTP exchange: the raw request, the whole answer up to the close.
inline std::string Http(const tcp::endpoint& at, const std::string& request) {
  asio::io_context io;
  tcp::socket s(io);
  s.connect(at);
  asio::write(s, asio::buffer(request));
  std::string answer;
  boost::system::error_code ec;
  std::array<char, 4096> buf;
  for (;;) {
    const size_t n = s.read_some(asio::buffer(buf), ec);
    if (ec) break;
    answer.append(buf.data(), n);
  }
  return answer;
}

inline std::string Get(const tcp::endpoint& at, const std::string& target) {
  // The Connection: close header is what lets the read loop in Http end.
  return Http(at, "GET " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n");
}

}  // namespace px::server::test
