// Small files of little-endian 32-bit integers in the working directory
// (api.dat, opt.dat).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace px {

// Reads every whole integer of a regular file; false when there is none to read.
bool ReadIntFile(Platform& p, const std::string& name, std::vector<int32_t>& out);
// Writes the file anew (the old one stays whole when the write fails); false
// when the write failed.
bool WriteIntFile(Platform& p, const std::string& name, const std::vector<int32_t>& ints);

}  // namespace px
