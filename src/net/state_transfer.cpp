/*
 * Packs a whole state with zlib, cuts it into chunks and joins them again on the other side. Begin
 * compresses, and Pump sends chunks until the window ahead of the last acknowledgement is full;
 * OnChunk appends each chunk and answers with the bytes it now holds, which OnAck uses to move the
 * window on. Offsets and acknowledgements count compressed bytes. OnAck itself sends nothing, so
 * Pump has to be called again afterwards.
 */
#include "net/state_transfer.h"

#include <zlib.h>

#include <algorithm>

namespace px::net {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK) return {};
  out.resize(size);
  return out;
}

bool Inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // A first guess, doubled by the loop when full but kept within `limit`: 1000 packed bytes start
  // with room for 5024, then 10048.
  out.assign(std::min<size_t>(limit, packed.size() * 4 + 1024), 0);
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.total_out == out.size()) {
      if (out.size() >= limit) break;
      out.resize(std::min(limit, out.size() * 2));
    }
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    status = inflate(&z, Z_NO_FLUSH);
  }
  // Input cut short leaves the loop with an error status once zlib can make no progress; bytes
  // left over after the stream's end also count as failure.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  out.resize(z.total_out);
  inflateEnd(&z);
  return whole;
}

size_t TransferSender::Begin(const Transfer& t, uint32_t token) {
  head_ = Transfer{t.what, t.game, t.frame, {}};
  token_ = token;
  packed_ = Deflate(t.bytes);
  sent_ = acked_ = 0;
  return packed_.size();
}

StateChunk TransferSender::Chunk(uint32_t offset) const {
  StateChunk c;
  c.tag = {token_, head_.game};
  c.what = head_.what;
  c.frame = head_.frame;
  c.total = static_cast<uint32_t>(packed_.size());
  c.offset = offset;
  const size_t end = std::min(packed_.size(), offset + kMaxStateChunkBytes);
  c.bytes.assign(packed_.begin() + offset, packed_.begin() + static_cast<long>(end));
  return c;
}

void TransferSender::Pump(Link& link) {
  const size_t window = kChunksInFlight * kMaxStateChunkBytes;
  // With nothing acknowledged, four full chunks go out; each full chunk acknowledged then lets one
  // more go.
  while (sent_ < packed_.size() && sent_ < acked_ + window) {
    const StateChunk c = Chunk(sent_);
    link.Send(Encode(c), true);
    sent_ += static_cast<uint32_t>(c.bytes.size());
  }
}

void TransferSender::OnAck(uint16_t game, uint32_t bytes) {
  if (game != head_.game) return;
  // Kept between the old value and sent_, so a late, smaller count does not move the window back
  // and a too large one does not pass what was sent.
  acked_ = std::max(acked_, std::min<uint32_t>(bytes, sent_));
}

TransferReceiver::Result TransferReceiver::OnChunk(const StateChunk& c, Link& link, Transfer& out) {
  if (c.offset == 0) {
    head_ = Transfer{c.what, c.tag.game, c.frame, {}};
    total_ = c.total;
    packed_.clear();
    packed_.reserve(c.total);
  }
  // Chunks must follow on without a gap. After a mismatch everything gathered is dropped, and only
  // a chunk at offset 0 can begin again.
  if (c.what != head_.what || c.tag.game != head_.game || c.frame != head_.frame || c.total != total_ ||
      c.offset != packed_.size()) {
    head_ = Transfer{};
    total_ = 0;
    packed_.clear();
    return Result::Refused;
  }
  packed_.insert(packed_.end(), c.bytes.begin(), c.bytes.end());
  const uint32_t have = static_cast<uint32_t>(packed_.size());
  link.Send(Encode(Control{c.tag, ControlCode::ChunkAck, have}), true);
  if (have < total_) return Result::Partial;
  out = Transfer{head_.what, head_.game, head_.frame, {}};
  total_ = 0;
  return Inflate(packed_, out.bytes, kMaxStateBytes) ? Result::Done : Result::Refused;
}

}  // namespace px::net
