/*
 * Shares room codes between servers by turning each notice or question into a job for one worker
 * thread that talks to Redis. Made, Ended and Lookup copy what they need and return at once; the
 * mutex guards the queue and the stop flag, while the connection is the worker's alone until it is
 * joined. Jobs run in the order queued, so a room's SET goes out before its DEL. A lookup's
 * verdict is posted back to the io_context.
 */
#include "redis_directory.h"

#include <hiredis/hiredis.h>

#include <chrono>

namespace px::server {
namespace rv = rendezvous;
namespace {

constexpr size_t kMaxJobs = 10000;
constexpr int kExpiredSeconds = 3600;
constexpr auto kReconnectPause = std::chrono::seconds(1);

std::string CodeText(const rv::Code& c) { return std::string(c.begin(), c.end()); }

bool ParseAddress(const std::string& text, rv::Address& out) {
  unsigned a, b, c, d, port;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u:%u%c", &a, &b, &c, &d, &port, &tail) != 5) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255 || port == 0 || port > 65535) return false;
  out = {a << 24 | b << 16 | c << 8 | d, static_cast<uint16_t>(port)};
  return true;
}

}  // namespace

bool ParseRedisUrl(const std::string& url, RedisUrl& out) {
  const std::string prefix = "redis://";
  if (url.rfind(prefix, 0) != 0) return false;
  std::string rest = url.substr(prefix.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t colon = rest.find(':');
  out.host = rest.substr(0, colon);
  if (out.host.empty()) return false;
  for (char c : out.host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    // At most five digits reach std::stoi, so it cannot overflow; 99999 passes here and fails the
    // range check below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    out.port = std::stoi(port);
    if (out.port < 1 || out.port > 65535) return false;
  }
  return true;
}

RedisDirectory::RedisDirectory(boost::asio::io_context& io, RedisUrl url, rv::Address self, const Limits& limits,
                               Answer answer)
    : io_(io), url_(std::move(url)), self_(self), limits_(limits), answer_(std::move(answer)),
      worker_([this] { Run(); }) {}

// The worker is joined before the context is freed, since a running job may still use it. Jobs
// still queued are dropped: Run tests stop_ before taking the next one.
RedisDirectory::~RedisDirectory() {
  {
    // Without the lock the worker could test stop_, miss the notify and sleep for good.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  if (context_) redisFree(context_);
}

void RedisDirectory::Enqueue(Job job, bool essential) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With 10000 jobs waiting a lookup is dropped and brings no answer; Made and Ended are queued
    // regardless.
    if (jobs_.size() >= kMaxJobs && !essential) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void RedisDirectory::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

bool RedisDirectory::Connect() {
  if (context_ && !context_->err) return true;
  // While Redis is away, jobs fail at once instead of each waiting for a
  // connection attempt of its own.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastAttempt_ < kReconnectPause) return false;
  lastAttempt_ = now;
  if (context_) redisFree(context_);
  const timeval timeout{1, 0};
  context_ = redisConnectWithTimeout(url_.host.c_str(), url_.port, timeout);
  if (!context_ || context_->err) return false;
  redisSetTimeout(context_, timeout);
  return true;
}

bool RedisDirectory::Command(std::string& reply, long long& integer, const std::vector<std::string>& args) {
  reply.clear();
  integer = 0;
  if (!Connect()) return false;
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  auto* r = static_cast<redisReply*>(
      redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  if (!r) return false;  // the connection failed: the next command reconnects
  // A nil reply counts as success with an empty string, so Lookup can tell an absent key from a
  // failed command.
  const bool ok = r->type != REDIS_REPLY_ERROR;
  if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) reply.assign(r->str, r->len);
  if (r->type == REDIS_REPLY_INTEGER) integer = r->integer;
  freeReplyObject(r);
  return ok;
}

void RedisDirectory::Made(const rv::Code& code) {
  const std::string where = rv::ToString(self_);
  const std::string ttl = std::to_string(limits_.waitingSeconds + limits_.silenceSeconds);
  Enqueue([this, key = "px719:code:" + CodeText(code), where, ttl] {
    std::string r;
    long long n;
    Command(r, n, {"SET", key, where, "EX", ttl});
  }, true);
}

void RedisDirectory::Ended(const rv::Code& code) {
  Enqueue([this, c = CodeText(code)] {
    std::string r;
    long long n;
    Command(r, n, {"DEL", "px719:code:" + c});
    Command(r, n, {"SET", "px719:expired:" + c, "1", "EX", std::to_string(kExpiredSeconds)});
  }, true);
}

void RedisDirectory::Lookup(const Address& from, const rv::Join& join) {
  Enqueue([this, from, nonce = join.nonce, c = CodeText(join.code)] {
    Elsewhere where;
    std::string r;
    long long n = 0;
    // Rooms asks only about codes it does not hold, so an entry naming this very server belongs to
    // a room that is gone and counts as expired. A failed GET gives kBusy, which costs the player
    // no wrong code.
    if (!Command(r, n, {"GET", "px719:code:" + c})) {
      where.kind = Elsewhere::kBusy;
    } else if (!r.empty() && ParseAddress(r, where.server)) {
      where.kind = where.server == self_ ? Elsewhere::kExpired : Elsewhere::kOnServer;
    } else if (Command(r, n, {"EXISTS", "px719:expired:" + c}) && n > 0) {
      where.kind = Elsewhere::kExpired;
    } else {
      // Wrong codes of one address, counted across servers: the burst per
      // window of burst x seconds, the same long-run rate as each server's own.
      const std::string key = "px719:wrong:" + std::to_string(from.ip);
      Command(r, n, {"INCR", key});
      // Kept aside because EXPIRE overwrites n. Only the first wrong code starts the window: with
      // a burst of 10 and 30 seconds each, the key lives 300 seconds and the 11th code in it is
      // throttled.
      const long long count = n;
      if (count == 1)
        Command(r, n, {"EXPIRE", key, std::to_string(limits_.wrongCodeBurst * limits_.wrongCodeSeconds)});
      where.kind = count > limits_.wrongCodeBurst ? Elsewhere::kThrottled : Elsewhere::kUnknown;
    }
    boost::asio::post(io_, [this, from, nonce, where] { answer_(from, nonce, where); });
  }, false);
}

}  // namespace px::server
