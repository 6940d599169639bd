// Whole states between the two machines (a game's start, the host's state
// for a resync), compressed and sent in chunks. The sender keeps only a few
// chunks ahead of what the receiver has acknowledged, so that a slow link is
// not flooded and an outage in the middle loses nothing: when the link is
// back the transfer goes on from the last acknowledged byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"

namespace px::net {

// Chunks sent beyond the receiver's acknowledgement.
constexpr uint32_t kChunksInFlight = 4;

struct Transfer {
  TransferKind what = TransferKind::Start;
  uint16_t game = 0;
  uint32_t frame = 0;
  std::vector<uint8_t> bytes;   // as the sender gave them (uncompressed)
};

// zlib's stream format; Inflate refuses anything that is not one whole
// stream of at most `limit` bytes.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes);
bool Inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t limit);

class TransferSender {
 public:
  // Starts sending `t` (any unfinished transfer is dropped); returns the
  // bytes that travel.
  size_t Begin(const Transfer& t, uint32_t token);
  // Sends the chunks the acknowledgements allow.
  void Pump(Link& link);
  // The receiver has the first `bytes` bytes of the transfer of game
  // `game`. A game has one transfer under way at a time, and an
  // acknowledgement travels in order with the Ready that ends its transfer.
  void OnAck(uint16_t game, uint32_t bytes);
  bool busy() const { return acked_ < packed_.size(); }

 private:
  StateChunk Chunk(uint32_t offset) const;

  Transfer head_;
  uint32_t token_ = 0;
  std::vector<uint8_t> packed_;
  uint32_t sent_ = 0, acked_ = 0;
};

class TransferReceiver {
 public:
  enum class Result { Partial, Done, Refused };
  // Adds a chunk; acknowledges it over `link`. Done: `out` holds the whole
  // transfer. Refused: the chunk does not continue the transfer under way,
  // or the whole does not unpack.
  Result OnChunk(const StateChunk& c, Link& link, Transfer& out);

 private:
  Transfer head_;
  uint32_t total_ = 0;
  std::vector<uint8_t> packed_;
};

}  // namespace px::net
