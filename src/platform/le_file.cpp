/*
 * Converts between 32-bit integers and bytes by shifting, so the stored order is lowest byte first
 * on any host; file access goes through the Platform.
 */
#include "platform/le_file.h"

namespace px {

bool ReadIntFile(Platform& p, const std::string& name, std::vector<int32_t>& out) {
  out.clear();
  if (!p.IsRegularFile(name)) return false;
  std::vector<uint8_t> bytes;
  if (!p.ReadFile(name, bytes)) return false;
  // Trailing bytes short of four are dropped: 10 bytes give two integers, and an empty file gives
  // none yet returns true.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t v = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                 uint32_t(bytes[i + 3]) << 24;
    out.push_back(static_cast<int32_t>(v));
  }
  return true;
}

bool WriteIntFile(Platform& p, const std::string& name, const std::vector<int32_t>& ints) {
  std::vector<uint8_t> bytes;
  for (int32_t i : ints) {
    uint32_t v = static_cast<uint32_t>(i);
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(v >> s));
  }
  return p.WriteFile(name, bytes);
}

}  // namespace px
