// Files in the working directory, shared by both platform implementations.
// Game file names use backslash separators ("data\music\track0.ogg"); they
// are read as '/' here. Nothing throws: failures return false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace px {

std::string NativePath(const std::string& name);
bool FileIsRegular(const std::string& name);
bool FileRead(const std::string& name, std::vector<uint8_t>& out);
bool FileWrite(const std::string& name, const std::vector<uint8_t>& bytes);
bool FileRemove(const std::string& name);

}  // namespace px
