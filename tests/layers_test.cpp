// Every #include of src/ against the table of allowed uses in docs/layers.md:
// a header included alone links nothing, so the build cannot catch a layer
// that reads one above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string name;
  std::vector<std::string> files;   // `src/folder/`, `src/*.h` or `src/file.cpp`
  std::set<std::string> uses;
};

struct SourceFile {
  std::string path;                   // relative to the source root: src/...
  std::vector<std::string> includes;  // as written, relative to src/
};

std::vector<std::string> Backticked(const std::string& cell) {
  std::vector<std::string> out;
  static const std::regex tick("`([^`]+)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), tick), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row.substr(1));
  std::string cell;
  while (std::getline(in, cell, '|')) cells.push_back(cell);
  return cells;
}

// The rows of the table whose first cell is a backticked layer name, in order.
std::vector<Layer> ParseTable(const std::string& doc) {
  std::vector<Layer> layers;
  std::stringstream in(doc);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells = Cells(line);
    if (cells.size() < 4) continue;
    std::vector<std::string> name = Backticked(cells[0]);
    if (name.size() != 1) continue;
    std::vector<std::string> uses = Backticked(cells[3]);
    layers.push_back({name[0], Backticked(cells[1]), {uses.begin(), uses.end()}});
  }
  return layers;
}

bool Matches(const std::string& pattern, const std::string& path) {
  const fs::path p(path);
  const std::string dir = p.parent_path().generic_string() + "/";
  if (pattern.back() == '/') return dir == pattern;
  const size_t star = pattern.find("/*");
  if (star != std::string::npos)
    return dir == pattern.substr(0, star + 1) && p.extension() == pattern.substr(star + 2);
  return pattern == path;
}

// The layer a file of src/ lies in; nullptr when none.
const Layer* LayerOf(const std::vector<Layer>& layers, const std::string& path) {
  for (const Layer& l : layers)
    for (const std::string& pattern : l.files)
      if (Matches(pattern, path)) return &l;
  return nullptr;
}

// One line per fault: a layer using one that is not below it, a file in no
// layer, an include of a layer its own may not use, or of no file of src/.
std::vector<std::string> Faults(const std::vector<Layer>& layers, const std::vector<SourceFile>& files) {
  std::vector<std::string> faults;
  std::set<std::string> below;
  for (const Layer& l : layers) {
    for (const std::string& use : l.uses)
      if (!below.count(use)) faults.push_back("layer " + l.name + " uses " + use + ", which is not below it");
    below.insert(l.name);
  }
  std::set<std::string> known;
  for (const SourceFile& f : files) known.insert(f.path);
  for (const SourceFile& f : files) {
    const Layer* own = LayerOf(layers, f.path);
    if (!own) {
      faults.push_back(f.path + ": in no layer");
      continue;
    }
    for (const std::string& inc : f.includes) {
      const std::string target = "src/" + inc;
      if (!known.count(target)) {
        faults.push_back(f.path + ": includes \"" + inc + "\", no file of src/");
        continue;
      }
      const Layer* used = LayerOf(layers, target);
      if (used && used != own && !own->uses.count(used->name))
        faults.push_back(f.path + " (" + own->name + ") includes \"" + inc + "\" (" + used->name + ")");
    }
  }
  return faults;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<SourceFile> ReadSources(const fs::path& root) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    SourceFile f{fs::relative(entry.path(), root).generic_string(), {}};
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, include)) f.includes.push_back(m[1]);
    files.push_back(f);
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return files;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

TEST(Layers, EveryIncludeOfTheSourcesIsAnAllowedUse) {
  const fs::path root = PX_SOURCE_DIR;
  const std::vector<Layer> layers = ParseTable(ReadText(root / "docs/layers.md"));
  ASSERT_GE(layers.size(), 2u) << "docs/layers.md has no table of layers";
  const std::vector<SourceFile> files = ReadSources(root);
  ASSERT_FALSE(files.empty());
  const std::vector<std::string> faults = Faults(layers, files);
  EXPECT_TRUE(faults.empty()) << "against the table of docs/layers.md:\n" << Lines(faults);
}

// The checker itself, on a small table: each kind of fault is found, and
// allowed uses pass.
TEST(Layers, TheCheckerNamesEachKindOfFault) {
  const std::string doc =
      "| Layer | Files | What | May use |\n"
      "|---|---|---|---|\n"
      "| `base` | `src/base/` | x | — |\n"
      "| `top` | `src/top/`, `src/main.cpp` | x | `base` |\n"
      "| `odd` | `src/*.h` | x | `later` |\n"
      "| `later` | `src/later/` | x | `base` |\n";
  const std::vector<Layer> layers = ParseTable(doc);
  ASSERT_EQ(layers.size(), 4u);
  struct Case {
    std::vector<SourceFile> files;
    std::vector<std::string> faults;   // besides the table's own
  };
  const std::string tableFault = "layer odd uses later, which is not below it";
  const std::vector<Case> cases = {
      {{{"src/base/a.h", {}}, {"src/top/b.cpp", {"base/a.h", "top/b.h"}}, {"src/top/b.h", {}},
        {"src/main.cpp", {"top/b.h", "base/a.h"}}},
       {}},
      {{{"src/base/a.cpp", {"top/b.h"}}, {"src/top/b.h", {}}},
       {"src/base/a.cpp (base) includes \"top/b.h\" (top)"}},
      {{{"src/top/b.cpp", {"later/c.h"}}, {"src/later/c.h", {}}},
       {"src/top/b.cpp (top) includes \"later/c.h\" (later)"}},
      {{{"src/base/sub/d.cpp", {}}, {"src/e.cpp", {}}},
       {"src/base/sub/d.cpp: in no layer", "src/e.cpp: in no layer"}},
      {{{"src/top/b.cpp", {"gone.h"}}}, {"src/top/b.cpp: includes \"gone.h\", no file of src/"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want = {tableFault};
    want.insert(want.end(), c.faults.begin(), c.faults.end());
    EXPECT_EQ(Faults(layers, c.files), want) << c.files.front().path;
  }
}

}  // namespace
