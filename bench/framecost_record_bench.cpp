// Records the busiest frame of a scripted game on the headless platform, for
// the replay floor of the frame-cost bench (bench/framecost_floor_bench.cpp).
//
//   framecost_record_bench PLAYERS SETUP_SCRIPT OUT_FILE
//
// Plays like scripts/frame_cost drives the real game: NEW GAME, ONE or TWO
// PLAYERS, the setup script (`set PATH VALUE` / `frame N`, as the game's
// PX719_SETUP_SCRIPT hook reads it), arrow keys held to turn, shots, and the
// status panel opened with P. Writes every image draw of the frame with the
// most draws that the SDL back end would really submit (draws that cannot
// touch their viewport are left out, as the back end skips them), one per
// line, tab-separated:
//   NAME FILTERED MASK_PIXEL SRC_X SRC_Y SRC_W SRC_H HANDLE_X HANDLE_Y X Y R G B
//   ALPHA BLEND(0 mask, 1 alpha) SCALE_X SCALE_Y ROT ORIGIN_X ORIGIN_Y
//   VIEW_X VIEW_Y VIEW_W VIEW_H OPAQUE
// MASK_PIXEL is the index of the first fully transparent pixel of the
// texture (-1 for none): the replay takes the picture's colour there as its
// mask colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_draw.h"
#include "shell/program.h"
#include "shell/setup_script.h"
#include "shell/state_registry.h"

namespace {

using namespace px;

struct Recorded {
  DrawCall call;
  std::string name;
};

class RecordingPlatform : public HeadlessPlatform {
 public:
  void Draw(const DrawCall& call) override {
    HeadlessPlatform::Draw(call);
    frame_.push_back(Recorded{call, call.name ? *call.name : std::string()});
  }
  int CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) override {
    const int id = HeadlessPlatform::CreateTexture(argb, w, h, filtered);
    filtered_[id] = filtered;
    return id;
  }
  bool Filtered(int texture) const {
    auto it = filtered_.find(texture);
    return it != filtered_.end() && it->second;
  }
  void Present() override {
    HeadlessPlatform::Present();
    if (recording && frame_.size() > best.size()) best = frame_;
    frame_.clear();
  }
  int MaskPixel(int texture) const {
    const std::vector<uint32_t>* px = TexturePixels(texture);
    if (!px) return -1;
    for (size_t i = 0; i < px->size(); ++i)
      if (((*px)[i] >> 24) == 0) return static_cast<int>(i);
    return -1;
  }
  bool recording = false;
  std::vector<Recorded> best;

 private:
  std::vector<Recorded> frame_;
  std::map<int, bool> filtered_;
};



}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PLAYERS SETUP_SCRIPT OUT_FILE\n", argv[0]);
    return 2;
  }
  const int players = std::atoi(argv[1]);
  const std::vector<px::SetupStep> setup = px::ReadSetupScript(argv[2]);
  RecordingPlatform platform;
  auto game = std::make_unique<Game>(&platform);
  ProgramOptions options;
  options.runLauncherAtOnce = true;
  options.seedFromClock = false;
  Program program(*game, options);
  program.RunToMainLoop();
  auto frames = [&](int n) {
    for (int i = 0; i < n && !program.ended(); ++i) program.Step();
  };
  auto press = [&](int vk) {
    platform.SetKey(vk, true);
    frames(1);
    platform.SetKey(vk, false);
    frames(3);
  };
  frames(5);
  press(13);  // NEW GAME
  if (players == 2) press(40);
  press(13);  // ONE or TWO PLAYERS
  if (game->shell.screenState != Play) {
    std::fprintf(stderr, "framecost_record: no play after the menus (screen %d)\n", game->shell.screenState);
    return 1;
  }
  size_t next = 0;
  int waited = 0;
  platform.SetKey(39, true);  // player 1 turns right
  if (players == 2) platform.SetKey(65, true);  // player 2 turns left
  for (int f = 0; f < 400 && !program.ended(); ++f) {
    if (f % 20 == 0) platform.SetKey(163, true);  // shots
    if (f % 20 == 1) platform.SetKey(163, false);
    if (f == 300) platform.SetKey(80, true);  // the panel slides in
    if (f == 301) platform.SetKey(80, false);
    platform.recording = f >= 100;
    program.Step();
    if (game->shell.screenState != Play) continue;
    while (next < setup.size() && setup[next].wait <= waited) {
      if (!SetState(*game, setup[next].path, setup[next].value))
        std::fprintf(stderr, "framecost_record: cannot set %s\n", setup[next].path.c_str());
      ++next;
      waited = 0;
    }
    ++waited;
  }
  std::ofstream out(argv[3]);
  int kept = 0;
  for (const Recorded& r : platform.best) {
    const DrawCall& c = r.call;
    if (!px::sdl::TouchesViewport(c)) continue;
    ++kept;
    out << r.name << '\t' << (platform.Filtered(c.texture) ? 1 : 0) << '\t' << platform.MaskPixel(c.texture);
    for (double v : {double(c.srcX), double(c.srcY), double(c.srcW), double(c.srcH), double(c.handleX),
                     double(c.handleY), double(c.x), double(c.y), double(c.r), double(c.g), double(c.b),
                     double(c.alpha), double(c.blend == Blend::Alpha ? 1 : 0), double(c.scaleX),
                     double(c.scaleY), double(c.rotation), double(c.originX), double(c.originY),
                     double(c.viewX), double(c.viewY), double(c.viewW), double(c.viewH),
                     double(c.opaque ? 1 : 0)})
      out << '\t' << v;
    out << '\n';
  }
  std::fprintf(stderr, "framecost_record: %zu draws in the busiest frame, %d submitted\n", platform.best.size(),
               kept);
  return kept > 0 ? 0 : 1;
}
