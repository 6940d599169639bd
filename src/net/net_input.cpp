/*
 * Packs one machine's raw keys into a bit mask, and unpacks the masks of two players into raw
 * input again. Both directions walk the same two tables, so an entry added to a table is carried
 * both ways. The composed input depends on nothing but the arguments, so equal masks and bindings
 * give equal input on both machines.
 */
#include "net/net_input.h"

#include "input/keys.h"
#include "input/key_codes.h"

namespace px::net {

namespace {


struct ActionBit {
  int action;
  FrameInput bit;
};
constexpr ActionBit kActions[] = {{ActLeft, InLeft},   {ActUp, InUp},   {ActRight, InRight}, {ActDown, InDown},
                                  {ActShoot, InShoot}, {ActUse, InUse}, {ActChange, InChange}};

struct KeyBit {
  int key;
  FrameInput bit;
};
constexpr KeyBit kSharedKeys[] = {{kKeyP, InPause}, {kKeySpace, InSpace}, {kKeyEnter, InEnter}};

// A key number outside 1 to kKeyCount reads as up, so no binding can index past raw.keys.
bool Down(const RawInput& raw, int key) { return key >= 1 && key <= kKeyCount && raw.keys[key]; }

void Set(RawInput& raw, int key) {
  if (key >= 1 && key <= kKeyCount) raw.keys[key] = true;
}

}  // namespace

FrameInput LocalInput(const RawInput& raw, const int (&own)[9], const int (&sim)[3][9]) {
  FrameInput in = 0;
  for (const ActionBit& a : kActions)
    if (Down(raw, own[a.action]) || Down(raw, sim[1][a.action]) || Down(raw, sim[2][a.action])) in |= a.bit;
  for (const KeyBit& k : kSharedKeys)
    if (Down(raw, k.key)) in |= k.bit;
  if (raw.pause) in |= InPauseRequest;
  return in;
}

RawInput ComposeInput(FrameInput player1, FrameInput player2, const int (&sim)[3][9]) {
  RawInput raw;
  const FrameInput both = player1 | player2;
  for (const KeyBit& k : kSharedKeys)
    if (both & k.bit) raw.keys[k.key] = true;
  for (const ActionBit& a : kActions) {
    if (player1 & a.bit) Set(raw, sim[1][a.action]);
    if (player2 & a.bit) Set(raw, sim[2][a.action]);
  }
  raw.pause = (both & InPauseRequest) != 0;
  return raw;
}

}  // namespace px::net
