// redis-server started by a test on a free port of 127.0.0.1, with nothing
// saved to disk, stopped at the end of the test (also when it fails).
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Runs a private redis-server for the length of one object: the constructor picks a free port,
// spawns the program and polls until the port accepts a connection, and the destructor terminates
// it. Neither a failed spawn nor a server that never answers throws; both leave ready false, so a
// test checks ready before it uses Url.
extern char** environ;

namespace px::testing {

inline sockaddr_in LoopbackTcp(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// A TCP port on 127.0.0.1 that nothing uses at the moment.
inline uint16_t FreeTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = LoopbackTcp(0);
  // Port 0 lets the kernel choose; getsockname then reads the choice back.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

inline bool AcceptsOnLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = LoopbackTcp(port);
  const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return accepted;
}

inline bool RedisInstalled() { return std::system("command -v redis-server >/dev/null 2>&1") == 0; }

class RedisProcess {
 public:
  RedisProcess() : port(FreeTcpPort()) {
    const std::string portText = std::to_string(port);
    std::vector<std::string> args = {"redis-server", "--port", portText, "--bind", "127.0.0.1", "--save", "",
                                     "--appendonly", "no", "--dir", "/tmp", "--logfile", ""};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "redis-server", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // At most 200 tries with 25 ms between them, about five seconds. A failed spawn skips the
    // loop.
    for (int i = 0; i < 200 && pid_ > 0 && !ready; ++i) {
      ready = AcceptsOnLoopback(port);
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  // A copy would signal and wait for the same process a second time.
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;
  ~RedisProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      // Collects the ended child, so no zombie stays behind in the test process.
      waitpid(pid_, &status, 0);
    }
  }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port); }
  uint16_t port;
  bool ready = false;

 private:
  pid_t pid_ = 0;
};

}  // namespace px::testing
