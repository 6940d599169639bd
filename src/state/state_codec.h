// The whole play state as bytes, for a kept game (save.dat) and for online
// resyncs. Little-endian, fixed sizes; docs/state.md describes the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"

namespace px {

constexpr uint32_t kStateFormatVersion = 1;

// The whole play state as bytes: magic, format version, game version, then every
// simulation table and the random generator's state. Byte order and sizes fixed.
std::vector<uint8_t> EncodeState(const Game& g);
// Loads a state made by EncodeState into g. On any failure (other version,
// damaged, truncated, wrong size, or a state that breaks the game's own
// limits) g is left exactly as it was, `why` says what failed, and false is returned.
bool DecodeState(const std::vector<uint8_t>& bytes, Game& g, std::string* why);

}  // namespace px
