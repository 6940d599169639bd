// The embedded-file registry and the loading of every picture and sound,
// in the fixed order that decides which mask colour applies to each load.
#include "shell/assets.h"

#include <algorithm>

namespace px {

namespace {

// Files are found by exact name, so these prefixes must match the registered names down to the
// backslashes.
const std::string kGfx = "data\\gfx\\";
const std::string kSfx = "data\\sfx\\";

// Numbers are not padded: "tile_", 7 and ".png" give "tile_7.png".
std::string Numbered(const std::string& prefix, int n, const std::string& ext) {
  return prefix + std::to_string(n) + ext;
}

// The handle is the point of the picture that is placed at the drawing coordinates, so changing hx
// or hy shifts the image wherever it is drawn.
int LoadHandled(Game& g, const std::string& name, int options, float hx, float hy) {
  int image = LoadImageFile(g, name, options);
  g.gfx.SetHandle(image, hx, hy);
  return image;
}

// MidHandle hands back the image it was given, which lets the load and the centring be one
// expression.
int LoadMid(Game& g, const std::string& name, int options) {
  return g.gfx.MidHandle(LoadImageFile(g, name, options));
}

// One picture set of an occupant kind: frames 1..count of prefix<n>.png.
void LoadSpriteSet(Game& g, int kind, int set, const std::string& prefix, int count, int options,
                   float hx, float hy) {
  // Frames fill slots from 1, and slot 0 stays without a picture; the attack animation in the room
  // view counts on that.
  for (int f = 1; f <= count; ++f)
    g.h.SpriteImages[kind][set][f] = LoadHandled(g, Numbered(kGfx + prefix, f, ".png"), options, hx, hy);
}

void LoadSprites(Game& g) {
  // These numbers are repeated in render/views.cpp, and both lists must stay equal or the view
  // will pick pictures from the wrong set.
  constexpr int kMoving = 1, kAttacking = 2, kCorpse = 3, kDying = 4;
  LoadSpriteSet(g, Warrior, kMoving, "alien_", 3, 1, 70, 0);
  LoadSpriteSet(g, Warrior, kAttacking, "alien_a", 2, 3, 86, 40);
  // Dying sets use the same handle as the attack set of their kind, so an occupant killed while
  // attacking does not jump sideways or up.
  LoadSpriteSet(g, Warrior, kDying, "alien_d", 4, 3, 86, 40);
  LoadSpriteSet(g, Warrior, kCorpse, "alien_c", 4, 1, 101, 0);
  LoadSpriteSet(g, Hugger, kMoving, "hugger_", 3, 1, 121, 0);
  // The hugger has one attack picture, and DrawOccupant fixes its frame to 1 for that reason.
  LoadSpriteSet(g, Hugger, kAttacking, "hugger_a", 1, 3, 77, 72);
  LoadSpriteSet(g, Hugger, kDying, "hugger_d", 4, 3, 77, 72);
  LoadSpriteSet(g, Hugger, kCorpse, "hugger_c", 2, 1, 121, 0);
  // The egg gets no attacking or dying set, and the queen below gets no corpse set; the drawing
  // code has to allow for these gaps.
  g.h.SpriteImages[Egg][kMoving][1] = LoadHandled(g, kGfx + "egg.png", 1, 36, 0);
  LoadSpriteSet(g, Egg, kCorpse, "egg_c", 3, 1, 36, 0);
  LoadSpriteSet(g, Queen, kMoving, "queen_", 3, 1, 177, 0);
  LoadSpriteSet(g, Queen, kAttacking, "queen_a", 2, 3, 182, 100);
  LoadSpriteSet(g, Queen, kDying, "queen_d", 4, 3, 182, 100);
  g.h.SpriteImages[Survivor][kMoving][1] = LoadHandled(g, kGfx + "pimo.png", kDefaultOptions, 24, 0);
}

// No mask colour is set in here. The images take the one in force, which is 255, 0, 255 when
// LoadLauncherAssets has run before.
void LoadImages(Game& g) {
  Handles& h = g.h;
  h.backer = LoadImageFile(g, kGfx + "backer.png", 3);
  h.black = LoadImageFile(g, kGfx + "black.png", 1);
  h.splitter = LoadHandled(g, kGfx + "splitter.png", 1, 0, 5);
  h.board = LoadImageFile(g, kGfx + "board.png", 1);
  h.Board2Images[1] = LoadImageFile(g, kGfx + "board2_1.png", 1);
  h.Board2Images[2] = LoadImageFile(g, kGfx + "board2_2.png", 1);
  h.floor = LoadImageFile(g, kGfx + "floor.png", 1);
  h.blast = LoadMid(g, kGfx + "blast.png", kDefaultOptions);
  // Slot 1 is the normal sight, slot 2 the one shown while a crew member's flash is not 0.
  for (int i = 1; i <= 2; ++i) h.SightImages[i] = LoadMid(g, Numbered(kGfx + "targ_", i, ".png"), 1);
  // The room view accepts tile codes 1..50, so adding a tile means raising the limit in both
  // places.
  for (int i = 1; i <= 50; ++i) h.TileImages[i] = LoadImageFile(g, Numbered(kGfx + "tile_", i, ".png"), 1);
  // The handle starts each slime strip 16 pixels left of its segment, so it overlaps the
  // neighbour.
  h.slime = LoadHandled(g, kGfx + "slime.png", 1, 16, 0);
  // The files must be numbered in this order: intact body, intact panel, broken body, broken
  // panel.
  for (int i = 1; i <= 4; ++i) h.DoorImages[i] = LoadImageFile(g, Numbered(kGfx + "tile_door", i, ".png"), 1);
  // The position in this list decides the slot: "mm_you" is third and lands in MinimapImages[3].
  // Reordering the names would change what the minimap draws.
  const char* minimap[] = {"mm_back", "mm_room", "mm_you", "mm_hori", "mm_vert", "musti"};
  for (int i = 1; i <= 6; ++i) h.MinimapImages[i] = LoadImageFile(g, kGfx + minimap[i - 1] + ".png", 1);
  // Centres the marker in place; the slot already holds the handle, so the result is not needed.
  g.gfx.MidHandle(h.MinimapImages[3]);
  h.indicator = LoadMid(g, kGfx + "indicator.png", 1);
  h.bald = LoadMid(g, kGfx + "bald.png", 1);
  h.barSt = LoadImageFile(g, kGfx + "bar_st.png", 1);
  h.barStx = LoadImageFile(g, kGfx + "bar_stx.png", 1);
  h.barAm = LoadHandled(g, kGfx + "bar_am.png", 1, 12, 186);
  h.barAmx = LoadHandled(g, kGfx + "bar_amx.png", 1, 12, 186);
  h.TabImages[1] = LoadImageFile(g, kGfx + "tab.png", 1);
  h.TabImages[2] = LoadImageFile(g, kGfx + "tab2.png", 1);
  h.nametab = LoadImageFile(g, kGfx + "nametab.png", 1);
  h.scoretab = LoadImageFile(g, kGfx + "scoretab.png", 1);
  for (int i = 1; i <= 6; ++i) h.FaceImages[i] = LoadMid(g, Numbered(kGfx + "face_", i, ".png"), 1);
  // The alien face follows the six numbered ones, so slot 7 needs a name of its own.
  h.FaceImages[7] = LoadMid(g, kGfx + "face_alien.png", 1);
  h.viiva = LoadImageFile(g, kGfx + "viiva.png", 1);
  h.piste = LoadImageFile(g, kGfx + "piste.png", 1);
  h.piste2 = LoadImageFile(g, kGfx + "piste2.png", 1);
  h.dot = LoadMid(g, kGfx + "dot.png", 1);
  h.SliderImages[1] = LoadImageFile(g, kGfx + "slider_left.png", 1);
  h.SliderImages[2] = LoadHandled(g, kGfx + "slider_right.png", 1, 421, 0);
  h.pausetab = LoadHandled(g, kGfx + "pausetab.png", 1, 82, 0);
  h.BorderImages[1] = LoadImageFile(g, kGfx + "bord_corner.png", 1);
  h.BorderImages[2] = LoadImageFile(g, kGfx + "bord_line.png", 1);
  h.title = LoadImageFile(g, kGfx + "title.png", 1);
  g.gfx.CentreHandle(h.title);
  h.mouse = LoadImageFile(g, kGfx + "mouse.png", 1);
  g.gfx.CentreHandle(h.mouse);
  LoadSprites(g);
  // With the handle at column 72, a pool is positioned by that column and not by its left edge.
  h.AcidImages[1] = LoadHandled(g, kGfx + "acid_1.png", 1, 72, 0);
}

void LoadSounds(Game& g) {
  Handles& h = g.h;
  h.PanelSounds[1] = LoadSoundFile(g, kSfx + "pausein.wav");
  h.PanelSounds[2] = LoadSoundFile(g, kSfx + "pauseout.wav");
  for (int i = 1; i <= 3; ++i) h.ShootSounds[i] = LoadSoundFile(g, Numbered(kSfx + "shoot_", i, ".wav"));
  for (int i = 1; i <= 5; ++i) h.AlertSounds[i] = LoadSoundFile(g, Numbered(kSfx + "alert_high_", i, ".wav"));
  // The low alert shares the array with the five high ones, so code choosing a high alert must
  // stay within 1..5.
  h.AlertSounds[6] = LoadSoundFile(g, kSfx + "alert_low.wav");
  h.RescueSound = LoadSoundFile(g, kSfx + "rescue.wav");
  for (int i = 1; i <= 4; ++i) h.AttackSounds[i] = LoadSoundFile(g, Numbered(kSfx + "attack_", i, ".wav"));
  for (int i = 1; i <= 4; ++i) h.DeathSounds[i] = LoadSoundFile(g, Numbered(kSfx + "death_", i, ".wav"));
}

}  // namespace

void Register(Game& g, const std::string& name, const uint8_t* bytes, size_t size) {
  // This also makes a second run of RegisterEmbeddedFiles harmless, since each name is then
  // already present.
  if (FindFile(g, name) != nullptr) return;
  g.registry.push_back(RegisteredFile{name, bytes, size});
}

// Has to run before the first load, because a file that is not yet registered loads as handle 0
// without any message.
void RegisterEmbeddedFiles(Game& g) {
  for (size_t i = 0; i < kEmbeddedFileCount; ++i)
    Register(g, kEmbeddedFiles[i].name, kEmbeddedFiles[i].bytes, kEmbeddedFiles[i].size);
}

// A linear search by exact name, case included. The pointer refers to an entry inside the
// registry, so do not keep it across a call to Register, which appends to the same container.
const RegisteredFile* FindFile(const Game& g, const std::string& name) {
  auto it = std::find_if(g.registry.begin(), g.registry.end(),
                         [&](const RegisteredFile& f) { return f.name == name; });
  return it == g.registry.end() ? nullptr : &*it;
}

int LoadImageFile(Game& g, const std::string& name, int options) {
  const RegisteredFile* f = FindFile(g, name);
  if (f == nullptr) return 0;
  return g.gfx.LoadImage(name, f->bytes, f->size, options);
}

int LoadStripFile(Game& g, const std::string& name, int cellW, int cellH, int first, int count, int options) {
  const RegisteredFile* f = FindFile(g, name);
  if (f == nullptr) return 0;
  return g.gfx.LoadStrip(name, f->bytes, f->size, cellW, cellH, first, count, options);
}

// Sounds go to the platform directly, so the mask colour has no bearing on them.
int LoadSoundFile(Game& g, const std::string& name) {
  const RegisteredFile* f = FindFile(g, name);
  if (f == nullptr) return 0;
  return g.platform->LoadSound(f->bytes, f->size, name);
}

void LoadLauncherAssets(Game& g) {
  Handles& h = g.h;
  // The mask colour applies to the loads that follow it, so each image must stay in its group:
  // black for the background, white for the next three.
  g.gfx.SetMaskColor(0, 0, 0);
  h.launcherBack = LoadImageFile(g, kGfx + "sm_back.png", 1);
  g.gfx.SetMaskColor(255, 255, 255);
  h.launcherTab = g.gfx.MidHandle(LoadImageFile(g, kGfx + "sm_tab.png", 1));
  h.launcherTicker = LoadStripFile(g, kGfx + "sm_ticker.png", 17, 17, 0, 2, 1);
  h.launcherBlack = LoadImageFile(g, kGfx + "startblack.png", 1);
  // The tick outlives the launcher: the menus play it too.
  if (h.TickSound == 0) h.TickSound = LoadSoundFile(g, kSfx + "tick.wav");
  // This colour stays in force afterwards. LoadFonts and LoadGameAssets set none themselves and
  // depend on it.
  g.gfx.SetMaskColor(255, 0, 255);
  h.launcherFont = LoadStripFile(g, kGfx + "font.png", 29, 35, 0, 40, 3);
}

void FreeLauncherAssets(Game& g) {
  Handles& h = g.h;
  // The list holds pointers so that each handle can be cleared after its image is freed, leaving
  // no stale number behind. A new launcher image must be added here as well.
  for (int* image : {&h.launcherBack, &h.launcherTab, &h.launcherTicker, &h.launcherBlack, &h.launcherFont}) {
    g.gfx.FreeImage(*image);
    *image = 0;
  }
}

void LoadFonts(Game& g) {
  // The same picture and cells as launcherFont, but loaded under a handle of its own, so freeing
  // the launcher's copy leaves the game's large text intact.
  g.h.largeFont = LoadStripFile(g, kGfx + "font.png", 29, 35, 0, 40, 3);
  g.h.smallFont = LoadStripFile(g, kGfx + "font2.png", 23, 28, 0, 30, 3);
  // Eleven cells, so DigitFrame has to yield frames 0..10.
  g.h.numberFont = LoadStripFile(g, kGfx + "numbers.png", 31, 40, 0, 11, 3);
}

void LoadGameAssets(Game& g) {
  LoadImages(g);
  LoadSounds(g);
}

}  // namespace px
