// px719-linkemu: a link emulator for the online tests, in user space (the
// test machines' kernels have no netem). It makes a TAP device in each of
// two network namespaces and carries Ethernet frames between them with a
// delay, a jitter, losses and duplicates, in order, as a long cable would.
//
// px719-linkemu NS_A DEV_A NS_B DEV_B [--delay MS] [--jitter MS] [--loss P]
//               [--duplicate P] [--seed N]
//
// Prints "linkemu: ready" once both devices exist (the caller then gives
// them addresses and brings them up); runs until SIGTERM or SIGINT. The
// devices go with the process.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }

constexpr size_t kMaxFrame = 65536;
constexpr size_t kMaxQueued = 10000;   // frames in flight each way; more are lost, as a full queue loses them

struct Options {
  std::string nsA, devA, nsB, devB;
  double delayMs = 0, jitterMs = 0, loss = 0, duplicate = 0;
  unsigned seed = 1;
};

bool Parse(int argc, char** argv, Options& o) {
  if (argc < 5) return false;
  o.nsA = argv[1];
  o.devA = argv[2];
  o.nsB = argv[3];
  o.devB = argv[4];
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    char* end = nullptr;
    const double v = std::strtod(argv[i + 1], &end);
    if (*end != '\0' || v < 0) return false;
    if (a == "--delay") o.delayMs = v;
    else if (a == "--jitter") o.jitterMs = v;
    else if (a == "--loss" && v <= 1) o.loss = v;
    else if (a == "--duplicate" && v <= 1) o.duplicate = v;
    else if (a == "--seed") o.seed = static_cast<unsigned>(v);
    else return false;
  }
  return (argc - 5) % 2 == 0 && o.devA.size() < IFNAMSIZ && o.devB.size() < IFNAMSIZ;
}

// A TAP device made inside network namespace `ns`; -1 when it cannot be.
int OpenTap(const std::string& ns, const std::string& dev) {
  const int nsFd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
  if (nsFd < 0 || setns(nsFd, CLONE_NEWNET) != 0) return -1;
  close(nsFd);
  const int fd = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  ifreq req{};
  req.ifr_flags = IFF_TAP | IFF_NO_PI;
  std::strncpy(req.ifr_name, dev.c_str(), IFNAMSIZ - 1);
  if (ioctl(fd, TUNSETIFF, &req) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Frame {
  std::vector<uint8_t> bytes;
  Clock::time_point due;
};

// One direction of the link.
class Direction {
 public:
  Direction(int from, int to, const Options& o, unsigned seed) : from_(from), to_(to), o_(o), rng_(seed) {}

  void Read(Clock::time_point now) {
    uint8_t buf[kMaxFrame];
    for (;;) {
      const ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return;
      if (Chance(o_.loss) || queue_.size() >= kMaxQueued) continue;
      const double ms = std::max(0.0, o_.delayMs + (o_.jitterMs > 0 ? Uniform(-o_.jitterMs, o_.jitterMs) : 0));
      // In order: a frame never overtakes the one before it.
      last_ = std::max(last_, now + std::chrono::microseconds(static_cast<long long>(ms * 1000)));
      const int copies = Chance(o_.duplicate) ? 2 : 1;
      for (int c = 0; c < copies; ++c) queue_.push_back({std::vector<uint8_t>(buf, buf + n), last_});
    }
  }
  void Write(Clock::time_point now) {
    while (!queue_.empty() && queue_.front().due <= now) {
      const Frame& f = queue_.front();
      (void)!write(to_, f.bytes.data(), f.bytes.size());   // a device that is down loses the frame
      queue_.pop_front();
    }
  }
  // Milliseconds to the next frame due (-1: none).
  int WaitMs(Clock::time_point now) const {
    if (queue_.empty()) return -1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.front().due - now).count();
    return static_cast<int>(std::max<long long>(0, ms));
  }

 private:
  bool Chance(double p) { return p > 0 && Uniform(0, 1) < p; }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  int from_, to_;
  const Options& o_;
  std::mt19937 rng_;
  std::deque<Frame> queue_;
  Clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: px719-linkemu NS_A DEV_A NS_B DEV_B [--delay MS] [--jitter MS] [--loss P] "
                 "[--duplicate P] [--seed N]\n");
    return 2;
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  const int a = OpenTap(o.nsA, o.devA), b = OpenTap(o.nsB, o.devB);
  if (a < 0 || b < 0) {
    std::fprintf(stderr, "px719-linkemu: cannot make the TAP devices: %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("linkemu: ready\n");
  std::fflush(stdout);
  Direction ab(a, b, o, o.seed), ba(b, a, o, o.seed + 1);
  while (!stop) {
    const auto now = Clock::now();
    ab.Write(now);
    ba.Write(now);
    int wait = -1;
    for (int w : {ab.WaitMs(now), ba.WaitMs(now)})
      if (w >= 0) wait = wait < 0 ? w : std::min(wait, w);
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (poll(fds, 2, wait < 0 ? 100 : std::max(wait, 1)) < 0 && errno != EINTR) break;
    const auto after = Clock::now();
    if (fds[0].revents & POLLIN) ab.Read(after);
    if (fds[1].revents & POLLIN) ba.Read(after);
  }
  close(a);
  close(b);
  return 0;
}
