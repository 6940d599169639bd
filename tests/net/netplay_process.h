// Child processes for the online tests: each one started with its output in
// files, waited for with a deadline (killed past it, so that no test can
// hang), and ports chosen free on the loopback interface at run time so
// that tests run side by side.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace px::testing {

inline std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// A program run through /bin/sh -c (so that a test can set variables and
// redirect), stdout and stderr to NAME.out and NAME.err in the working
// directory.
class Process {
 public:
  Process(const std::string& name, const std::string& command) : name_(name) {
    const std::string line = command + " >" + name + ".out 2>" + name + ".err";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // its own group, so that a kill reaches what it started
      execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (running()) Kill();
  }

  // True once the process has ended (its status is then kept).
  bool Exited() {
    int raw = 0;
    if (running() && waitpid(pid_, &raw, WNOHANG) == pid_) Finish(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    return !running();
  }

  // The exit status, or -1 when the process did not end by itself within
  // the deadline (it is then killed) or died of a signal.
  int Wait(int seconds) {
    if (!running()) return status_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      int raw = 0;
      const pid_t r = waitpid(pid_, &raw, WNOHANG);
      if (r == pid_) {
        Finish(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) {
        Kill();
        timed_out_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

  // Ends the process (and its group) with SIGTERM, then SIGKILL. The shell
  // ends at once; what it started may still be writing its last lines, so
  // this waits (up to 2 s) until the whole group is gone.
  void Kill() {
    if (!running()) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 100 && running(); ++i) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) Finish(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
      else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (running()) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      Finish(-1);
    }
    for (int i = 0; i < 200 && kill(-pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  bool running() const { return pid_ > 0 && !done_; }
  bool timed_out() const { return timed_out_; }
  double seconds() const { return std::chrono::duration<double>(end_ - start_).count(); }
  std::string out() const { return ReadText(name_ + ".out"); }
  std::string err() const { return ReadText(name_ + ".err"); }
  std::vector<std::string> lines() const { return TextLines(out()); }

 private:
  void Finish(int status) {
    status_ = status;
    done_ = true;
    end_ = std::chrono::steady_clock::now();
  }

  std::string name_;
  pid_t pid_ = -1;
  bool done_ = false, timed_out_ = false;
  int status_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), end_ = start_;
};

// A UDP port on 127.0.0.1 that nothing uses at the moment.
inline int FreeUdpPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

// A UDP socket bound to 127.0.0.1 on a port of the kernel's choice, with a
// receive timeout so that a missing datagram ends a wait.
class LoopbackSocket {
 public:
  LoopbackSocket() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    timeval tv{0, 300000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~LoopbackSocket() { close(fd_); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  int port() const { return port_; }

  void SendTo(int port, const std::string& data) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }

  // The next datagram and the port it came from; "" after the timeout.
  std::string Receive(int* from_port = nullptr) const {
    char buffer[65536];
    sockaddr_in a{};
    socklen_t length = sizeof a;
    const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) return "";
    if (from_port != nullptr) *from_port = ntohs(a.sin_port);
    return std::string(buffer, size_t(n));
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace px::testing
