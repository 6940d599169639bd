// The temporary file of a write reaches the disk before it takes the old
// file's name: the flush is watched through the file layer's seam. A failed
// flush leaves the old file as it was.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {1, 2, 3}, kNew = {4, 5, 6, 7};

struct Flush {
  std::string file;                 // the file flushed
  std::vector<uint8_t> targetThen;  // opt.dat's bytes at that moment
};
std::vector<Flush> flushes;
int flushResult = 0;

int WatchedFlush(int fd) {
  char link[512] = {};
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
  Flush f{n > 0 ? fs::path(std::string(link, static_cast<size_t>(n))).filename().string() : "?", {}};
  PathRead("opt.dat", f.targetThen);
  flushes.push_back(f);
  if (flushResult != 0) errno = EIO;
  return flushResult;
}

TEST(FileFlush, TheTemporaryFileIsFlushedBeforeItReplacesTheOld) {
  const struct {
    int result;
    bool written;
  } cases[] = {{0, true}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    testing::TempWorkDir dir;
    ASSERT_TRUE(PathWrite("opt.dat", kOld));
    flushes.clear();
    flushResult = c.result;
    const FlushCall real = ReplaceFlushCall(WatchedFlush);
    std::string failure;
    const bool written = PathWrite("opt.dat", kNew, &failure);
    ReplaceFlushCall(real);
    EXPECT_EQ(written, c.written) << failure;
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].file, "opt.dat.tmp");
    EXPECT_EQ(flushes[0].targetThen, kOld);   // not yet renamed
    std::vector<uint8_t> now;
    ASSERT_TRUE(PathRead("opt.dat", now));
    EXPECT_EQ(now, c.written ? kNew : kOld);
    EXPECT_FALSE(fs::exists("opt.dat.tmp"));
  }
}

}  // namespace
}  // namespace px
#endif
