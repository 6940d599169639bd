// Codes shared between servers through Redis (hiredis, blocking calls on a
// worker thread of their own, so the relay never waits for Redis). Keys:
//   px719:code:CODE     "IP:PORT" of the server holding the room, for as
//                       long as a code can wait
//   px719:expired:CODE  an ended room's code, for an hour
//   px719:wrong:IP      wrong codes of one address, shared by all servers
#pragma once

#include <boost/asio.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "rooms.h"

struct redisContext;

namespace px::server {

struct RedisUrl {
  std::string host;
  int port = 6379;
};
// redis://HOST[:PORT]; false for anything else.
bool ParseRedisUrl(const std::string& url, RedisUrl& out);

class RedisDirectory : public Directory {
 public:
  using Answer = std::function<void(const Address& from, uint64_t nonce, const Elsewhere& where)>;
  // `self` is this server's UDP address as players reach it; `answer` runs
  // on the io_context's thread.
  RedisDirectory(boost::asio::io_context& io, RedisUrl url, rendezvous::Address self, const Limits& limits, Answer answer);
  ~RedisDirectory() override;

  void Made(const rendezvous::Code& code) override;
  void Ended(const rendezvous::Code& code) override;
  void Lookup(const Address& from, const rendezvous::Join& join) override;

 private:
  using Job = std::function<void()>;
  void Enqueue(Job job, bool essential);
  void Run();
  // One command; its reply's string or integer (empty: nil or error).
  bool Command(std::string& reply, long long& integer, const std::vector<std::string>& args);
  bool Connect();

  boost::asio::io_context& io_;
  RedisUrl url_;
  rendezvous::Address self_;
  Limits limits_;
  Answer answer_;
  redisContext* context_ = nullptr;
  std::chrono::steady_clock::time_point lastAttempt_{};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace px::server
