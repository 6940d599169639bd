/*
 * Encodes the host's state into a Transfer, and on the guest puts an arrived state in place of the
 * running game. Send leaves waiting_ set, which holds the host's frames until the guest's Ready.
 */
#include "net/resync.h"

namespace px::net {

void Resync::Send(uint16_t game) {
  due_ = false;
  const uint32_t frame = core_.FramesRun();
  const std::vector<uint8_t> bytes = codec_.encode(g_);
  const size_t packed = core_.SendWhole(Transfer{TransferKind::Resync, game, frame, bytes});
  waiting_ = true;
  ++resyncs_;
  core_.Log("netplay: sending the whole state at frame " + std::to_string(frame) + " (" + std::to_string(packed) +
            " bytes, " + std::to_string(bytes.size()) + " unpacked)");
}

// The frames this machine has run past the state's are advanced again from it.
void Resync::Load(const Transfer& t) {
  // Checked before decoding, because decode writes into the live game.
  if (!codec_.decode || !core_.CanRunAgainFrom(t.frame)) {
    core_.Log("netplay: the host's state cannot be used here");
    return core_.Fail();
  }
  std::string why;
  if (!codec_.decode(t.bytes, g_, &why)) {
    core_.Log("netplay: the host's state was refused: " + why);
    return core_.Fail();
  }
  ++resyncs_;
  core_.Log("netplay: loaded the host's state of frame " + std::to_string(t.frame));
  const uint32_t base = t.frame;
  timeline_.SetBase(base);
  timeline_.PadLocal(base + static_cast<uint32_t>(delay_));
  digests_.RestartAfter(base);
  core_.RunAgainFrom(base);
  // Ready goes last: on hearing it the host plays on and forgets the guest's digests after base.
  core_.SendReady(base);
}

}  // namespace px::net
