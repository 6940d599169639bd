#include "platform/le_file.h"

#include "platform/le_bytes.h"

namespace px {

bool ReadIntFile(Platform& p, const std::string& name, std::vector<int32_t>& out) {
  out.clear();
  if (!p.IsRegularFile(name)) return false;
  std::vector<uint8_t> bytes;
  if (!p.ReadFile(name, bytes)) return false;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    out.push_back(static_cast<int32_t>(static_cast<uint32_t>(GetLe(&bytes[i], 4))));
  return true;
}

bool WriteIntFile(Platform& p, const std::string& name, const std::vector<int32_t>& ints) {
  std::vector<uint8_t> bytes;
  for (int32_t i : ints) PutLe(bytes, static_cast<uint32_t>(i), 4);
  return p.WriteFile(name, bytes);
}

}  // namespace px
