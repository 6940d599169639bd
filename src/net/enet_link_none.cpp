// The link of a build made without ENet (a Windows build whose libraries
// could not include it): online play says it is not there.
#include "net/enet_link.h"

namespace px::net {

namespace {

// The three factories hand this one pair to their callers, so every way of going online fails with
// the same words.
const OpenError kNoOnlinePlay = {"this build of the game has no online play (it was made without ENet)",
                                  "THIS BUILD HAS NO ONLINE PLAY"};

}  // namespace

EnetLink::EnetLink(ENetHost* host, bool listening, const Identity& me) : host_(host), listening_(listening), me_(me) {}
EnetLink::~EnetLink() = default;

// Null with `error` filled is how a caller learns there is no link; NetGame::Step then shows the
// reason instead of connecting.
std::unique_ptr<EnetLink> EnetLink::Listen(uint16_t, const Identity&, OpenError& error, const char*) {
  error = kNoOnlinePlay;
  return nullptr;
}

std::unique_ptr<EnetLink> EnetLink::Join(const Endpoint&, const Identity&, OpenError& error) {
  error = kNoOnlinePlay;
  return nullptr;
}

std::unique_ptr<EnetLink> EnetLink::Unconnected(const Identity&, OpenError& error) {
  error = kNoOnlinePlay;
  return nullptr;
}

// False leaves `ip` as the caller set it.
bool ResolveIPv4(const std::string&, uint32_t&) { return false; }
void EnetLink::ConnectTo(uint32_t, uint16_t, const std::string&) {}
void EnetLink::SetIntercept(Intercept) {}
void EnetLink::SendRaw(uint32_t, uint16_t, const std::vector<uint8_t>&) {}
bool EnetLink::PeerAddress(uint32_t&, uint16_t&) const { return false; }
// Nothing here changes state_, so it would stay Working. As no factory makes an object, these
// members are here to satisfy the linker, the virtual ones for the vtable.
Handshake EnetLink::Service(uint32_t) { return state_; }
bool EnetLink::TakeTurnedAway() { return false; }
uint16_t EnetLink::port() const { return 0; }
uint64_t EnetLink::wireBytesSent() const { return 0; }
uint64_t EnetLink::wireBytesReceived() const { return 0; }
void EnetLink::Send(const std::vector<uint8_t>&, bool) {}
bool EnetLink::Receive(std::vector<uint8_t>&) { return false; }
void EnetLink::Close() {}

}  // namespace px::net
