// The embedded pictures under data/gfx: every catalogue image exists with its
// pixel size, colour type, bit depth and exact byte count; the framed fonts
// and the close box cut into whole cells; the two door files are identical;
// the one-player board is see-through exactly over the view.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The values are the colour type numbers a PNG stores in its IHDR chunk, so an entry can be
// compared straight with the byte read from the file. Renumbering them would break that
// comparison.
enum Colour { RGB = 2, RGBA = 6, PALETTE = 3 };

// What one file must look like on disk. Width, height and colour are checked against the PNG
// header, bytes against the length of the file.
struct ImageEntry {
  const char* name;
  int width, height;
  Colour colour;
  // Length of the compressed file, not of its pixels. Saving a picture again with other
  // compression settings changes it and fails the test, even when the image looks the same.
  long bytes;
};

// Launcher, fonts, menus, play screen, HUD, occupants and walls, in catalogue order.
const ImageEntry kImages[] = {
    {"sm_back.png", 480, 360, RGB, 159412},
    {"sm_tab.png", 310, 59, RGB, 974},
    {"sm_ticker.png", 34, 17, PALETTE, 352},
    {"startblack.png", 32, 32, RGB, 156},
    {"font.png", 145, 280, RGB, 23979},
    {"font2.png", 115, 168, RGB, 10659},
    {"numbers.png", 341, 40, RGB, 5423},
    {"backer.png", 512, 384, RGB, 142123},
    {"title.png", 333, 121, RGBA, 10968},
    {"mouse.png", 26, 26, RGB, 729},
    {"black.png", 32, 32, RGB, 156},
    {"bord_corner.png", 5, 5, RGB, 185},
    {"bord_line.png", 5, 5, RGB, 174},
    {"board.png", 1024, 768, RGB, 157663},
    {"board2_1.png", 1024, 254, RGB, 55035},
    {"board2_2.png", 122, 516, RGB, 21028},
    {"splitter.png", 780, 10, RGB, 268},
    {"floor.png", 52, 67, RGB, 339},
    {"flash.png", 32, 32, RGB, 200},
    {"blast.png", 69, 74, RGBA, 11875},
    {"targ_1.png", 52, 52, RGB, 1986},
    {"targ_2.png", 50, 52, RGB, 1826},
    {"slime.png", 84, 208, RGB, 16652},
    {"tile_door.png", 156, 208, RGB, 6734},
    {"tile_door1.png", 156, 208, RGB, 6734},
    {"tile_door2.png", 52, 208, RGB, 2048},
    {"tile_door3.png", 156, 208, RGB, 14042},
    {"tile_door4.png", 52, 208, RGB, 3119},
    {"mm_back.png", 96, 96, RGB, 964},
    {"mm_room.png", 20, 20, RGB, 548},
    {"mm_you.png", 20, 20, RGB, 324},
    {"mm_hori.png", 6, 20, RGB, 225},
    {"mm_vert.png", 20, 6, RGB, 226},
    {"musti.png", 84, 84, RGB, 173},
    {"indicator.png", 24, 24, RGB, 665},
    {"bald.png", 38, 38, RGBA, 886},
    {"bar_st.png", 154, 12, RGB, 276},
    {"bar_stx.png", 154, 12, RGB, 279},
    {"bar_am.png", 24, 186, RGB, 388},
    {"bar_amx.png", 24, 186, RGB, 342},
    {"tab.png", 200, 120, RGB, 934},
    {"tab2.png", 124, 74, RGB, 797},
    {"nametab.png", 376, 57, RGB, 1027},
    {"scoretab.png", 376, 73, RGB, 1134},
    {"pausetab.png", 164, 64, RGB, 810},
    {"face_1.png", 185, 186, RGB, 28519},
    {"face_2.png", 185, 186, RGB, 30494},
    {"face_3.png", 185, 186, RGB, 33149},
    {"face_4.png", 185, 186, RGB, 31081},
    {"face_5.png", 185, 186, RGB, 31588},
    {"face_6.png", 185, 186, RGB, 32539},
    {"face_alien.png", 185, 186, RGB, 26777},
    {"viiva.png", 4, 207, RGB, 300},
    {"piste.png", 3, 3, RGB, 156},
    {"piste2.png", 2, 2, RGB, 149},
    {"dot.png", 9, 9, RGB, 245},
    {"ekg.png", 72, 372, RGB, 2334},
    {"slider_left.png", 422, 275, RGB, 25141},
    {"slider_right.png", 421, 275, RGB, 24325},
    {"alien_1.png", 140, 197, RGB, 13105},
    {"alien_2.png", 140, 197, RGB, 12293},
    {"alien_3.png", 140, 197, RGB, 13733},
    {"alien_a1.png", 172, 315, RGB, 18727},
    {"alien_a2.png", 172, 315, RGB, 18729},
    {"alien_c1.png", 202, 197, RGB, 16681},
    {"alien_c2.png", 202, 197, RGB, 11803},
    {"alien_c3.png", 202, 197, RGB, 10308},
    {"alien_c4.png", 202, 197, RGB, 8668},
    {"alien_d1.png", 172, 315, RGB, 17762},
    {"alien_d2.png", 172, 315, RGB, 17568},
    {"alien_d3.png", 172, 315, RGB, 16323},
    {"alien_d4.png", 172, 315, RGB, 17027},
    {"hugger_1.png", 243, 38, RGB, 7052},
    {"hugger_2.png", 243, 38, RGB, 6348},
    {"hugger_3.png", 251, 38, RGB, 7081},
    {"hugger_a1.png", 154, 183, RGB, 16403},
    {"hugger_c1.png", 243, 38, RGB, 5919},
    {"hugger_c2.png", 243, 38, RGB, 3890},
    {"hugger_d1.png", 154, 183, RGB, 16321},
    {"hugger_d2.png", 154, 183, RGB, 14365},
    {"hugger_d3.png", 154, 183, RGB, 12469},
    {"hugger_d4.png", 154, 183, RGB, 5900},
    {"queen_1.png", 355, 267, RGB, 35481},
    {"queen_2.png", 355, 267, RGB, 33397},
    {"queen_3.png", 355, 267, RGB, 36732},
    {"queen_a1.png", 365, 410, RGB, 58037},
    {"queen_a2.png", 365, 410, RGB, 57972},
    {"queen_d1.png", 365, 410, RGB, 56592},
    {"queen_d2.png", 365, 410, RGB, 51661},
    {"queen_d3.png", 365, 410, RGB, 40118},
    {"queen_d4.png", 365, 410, RGB, 28984},
    {"egg.png", 72, 85, RGB, 5724},
    {"egg_c1.png", 72, 85, RGB, 4677},
    {"egg_c2.png", 72, 85, RGB, 3151},
    {"egg_c3.png", 72, 85, RGB, 1840},
    {"pimo.png", 49, 145, RGB, 7236},
    {"acid_1.png", 144, 27, RGB, 3470},
    {"tile_1.png", 52, 208, RGB, 3606},
    {"tile_2.png", 52, 208, RGB, 2188},
    {"tile_3.png", 52, 208, RGB, 1311},
    {"tile_4.png", 52, 208, RGB, 866},
    {"tile_5.png", 52, 208, RGB, 1236},
    {"tile_6.png", 52, 208, RGB, 3453},
    {"tile_7.png", 52, 208, RGB, 3314},
    {"tile_8.png", 52, 208, RGB, 3325},
    {"tile_9.png", 52, 208, RGB, 3516},
    {"tile_10.png", 52, 208, RGB, 2177},
    {"tile_11.png", 52, 208, RGB, 3808},
    {"tile_12.png", 156, 208, RGB, 5814},
    {"tile_13.png", 156, 208, RGB, 2141},
    {"tile_14.png", 52, 208, RGB, 4421},
    {"tile_15.png", 52, 208, RGB, 4054},
    {"tile_16.png", 52, 208, RGB, 4466},
    {"tile_17.png", 104, 208, RGB, 4568},
    {"tile_18.png", 104, 208, RGB, 6143},
    {"tile_19.png", 156, 208, RGB, 5465},
    {"tile_20.png", 156, 208, RGB, 7343},
    {"tile_21.png", 52, 208, RGB, 4029},
    {"tile_22.png", 52, 208, RGB, 1862},
    {"tile_23.png", 156, 208, RGB, 5490},
    {"tile_24.png", 52, 208, RGB, 2148},
    {"tile_25.png", 52, 208, RGB, 2452},
};

// PX_SOURCE_DIR must be defined at compile time as a string. The pictures are read from the source
// tree, so the tests do not depend on the working directory as long as that path is absolute.
std::string GfxPath(const std::string& name) {
  return std::string(PX_SOURCE_DIR) + "/data/gfx/" + name;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers test for
// emptiness before they trust a result. Binary mode matters because a platform that translates
// line endings would otherwise change the byte count and damage the PNG signature.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG stores its integers with the highest byte first, so 00 00 01 E0 gives 256 + 224 = 480. Each
// byte is widened before the shift, since moving a byte of 128 or more up by 24 bits would
// overflow a signed int. The caller must make sure that four bytes are there.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The fields hold good values only when ok is true. The default colour of -1 matches none of the
// Colour values.
struct Header {
  bool ok = false;
  int width = 0, height = 0, depth = 0, colour = -1;
};

// The signature and the IHDR chunk, which a PNG must start with.
Header ReadHeader(const std::vector<unsigned char>& d) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Header h;
  // 33 bytes are the signature (8), the chunk length (4), the chunk type (4), the IHDR data (13)
  // and its checksum (4). With this check passed, the fixed offsets below, up to 25, stay inside
  // the buffer.
  if (d.size() < 33) return h;
  for (int i = 0; i < 8; ++i)
    if (d[i] != kSig[i]) return h;
  // The chunk length sits at offset 8 and its type at 12, so the data begins at 16: width, height,
  // then one byte each for depth and colour type. The checksum is not verified here; a file
  // damaged further on is left to the decoding test.
  if (BigEndian32(&d[8]) != 13 || std::string(d.begin() + 12, d.begin() + 16) != "IHDR") return h;
  h.width = int(BigEndian32(&d[16]));
  h.height = int(BigEndian32(&d[20]));
  h.depth = d[24];
  h.colour = d[25];
  h.ok = true;
  return h;
}

// Decodes a PNG file to 8-bit RGB with libpng; empty on failure.
std::vector<unsigned char> DecodeRgb(const std::string& path, int* w, int* h) {
  std::vector<unsigned char> file = ReadFile(path);
  // The simplified libpng interface wants the structure zeroed and its version set before the
  // first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> out;
  // This step reads just the header, which fills in width and height. On any failure *w and *h
  // keep the values the caller gave them, which is why callers start them at 0.
  if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
  // The format must be chosen before the buffer is sized, because PNG_IMAGE_SIZE works from it.
  // RGB takes three bytes a pixel, so a 26 by 26 picture needs 2028 bytes, and palette images are
  // expanded to the same layout.
  image.format = PNG_FORMAT_RGB;
  out.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows. The pixel lookups in these tests rely on that,
  // as they step exactly width * 3 bytes from row to row.
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
    png_image_free(&image);
    // The buffer already has its full size here, so returning it would look like success to a
    // caller that checks for emptiness.
    return {};
  }
  *w = int(image.width);
  *h = int(image.height);
  return out;
}

// The count and the pairwise comparison work together: replacing one entry with a copy of another
// keeps the count at 122 but fails the comparison. One side is turned into a std::string so that
// the text is compared and not the two pointers.
TEST(ImageAssets, CatalogueHasEveryPictureOnce) {
  EXPECT_EQ(std::size(kImages), 122u);
  for (size_t i = 0; i < std::size(kImages); ++i)
    for (size_t j = i + 1; j < std::size(kImages); ++j)
      EXPECT_NE(std::string(kImages[i].name), kImages[j].name);
}

// A missing or malformed file ends the test at once, since its header fields would mean nothing. A
// wrong size, type or byte count is recorded and the loop goes on, so one run can report several
// pictures that differ.
TEST(ImageAssets, EveryPictureHasItsSizeTypeDepthAndByteCount) {
  for (const ImageEntry& s : kImages) {
    SCOPED_TRACE(s.name);
    std::vector<unsigned char> d = ReadFile(GfxPath(s.name));
    ASSERT_FALSE(d.empty()) << "missing";
    Header h = ReadHeader(d);
    ASSERT_TRUE(h.ok) << "not a PNG";
    EXPECT_EQ(h.width, s.width);
    EXPECT_EQ(h.height, s.height);
    EXPECT_EQ(h.depth, 8);
    EXPECT_EQ(h.colour, int(s.colour));
    EXPECT_EQ(long(d.size()), s.bytes);
  }
}

// Reading the header does not prove that the compressed pixels behind it are intact, so each
// picture is also decoded in full. The size is compared again, this time as libpng reports it.
TEST(ImageAssets, EveryPictureDecodes) {
  for (const ImageEntry& s : kImages) {
    SCOPED_TRACE(s.name);
    int w = 0, h = 0;
    std::vector<unsigned char> px = DecodeRgb(GfxPath(s.name), &w, &h);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(w, s.width);
    EXPECT_EQ(h, s.height);
  }
}

TEST(ImageAssets, FramedPicturesCutIntoWholeCells) {
  // The expected cell size and the number of cells, counted over columns and rows. For font.png,
  // 145 / 29 = 5 columns and 280 / 35 = 8 rows make 40 frames.
  struct Strip {
    const char* name;
    int cell_w, cell_h, frames;
  };
  const Strip strips[] = {
      {"font.png", 29, 35, 40},
      {"font2.png", 23, 28, 30},
      {"numbers.png", 31, 40, 11},
      {"sm_ticker.png", 17, 17, 2},
  };
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.name);
    Header h = ReadHeader(ReadFile(GfxPath(s.name)));
    ASSERT_TRUE(h.ok);
    // The remainders need their own check because integer division drops a partial cell: a width
    // of 150 would still give 5 columns of 29.
    EXPECT_EQ(h.width % s.cell_w, 0);
    EXPECT_EQ(h.height % s.cell_h, 0);
    EXPECT_EQ((h.width / s.cell_w) * (h.height / s.cell_h), s.frames);
  }
}

TEST(ImageAssets, ClosedDoorFilesAreByteIdentical) {
  std::vector<unsigned char> a = ReadFile(GfxPath("tile_door.png"));
  std::vector<unsigned char> b = ReadFile(GfxPath("tile_door1.png"));
  // Two missing files would both read as empty and compare equal, so one of them must be shown to
  // hold data first. Equal byte counts in the catalogue do not prove equal contents either.
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

// Pure magenta is the mask colour, and the match is exact: a pixel of 254, 0, 255 counts as drawn.
// The buffer must be packed RGB and x, y must lie inside the picture, since nothing is checked
// here. With w = 145, pixel (2, 1) starts at byte (145 + 2) * 3 = 441.
bool IsMagenta(const std::vector<unsigned char>& px, int w, int x, int y) {
  const unsigned char* p = &px[(size_t(y) * w + x) * 3];
  return p[0] == 255 && p[1] == 0 && p[2] == 255;
}

TEST(ImageAssets, BoardIsTransparentExactlyOverTheView) {
  int w = 0, h = 0;
  std::vector<unsigned char> px = DecodeRgb(GfxPath("board.png"), &w, &h);
  // These two checks also catch a failed decode, which leaves both sizes at 0. They must stop the
  // test before the loop indexes the pixels.
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  // Mismatches are counted rather than checked one by one, so a shifted board gives two totals
  // instead of a failure for each of up to 786432 pixels.
  long wrong_inside = 0, wrong_outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Both ends are included, so the opening is 901 - 122 + 1 = 780 pixels wide and 341 - 67 + 1
      // = 275 high. That leaves 122 columns on either side of the 1024.
      bool view = x >= 122 && x <= 901 && y >= 67 && y <= 341;
      bool magenta = IsMagenta(px, w, x, y);
      if (view && !magenta) ++wrong_inside;
      if (!view && magenta) ++wrong_outside;
    }
  EXPECT_EQ(wrong_inside, 0);
  EXPECT_EQ(wrong_outside, 0);
}

// Glyph cells must keep to their cell: a glyph that bled into the next cell
// would show up as a stray sliver beside every letter drawn after it.
TEST(ImageAssets, FontGlyphsStayInsideTheirAdvanceWidths) {
  // Advance widths by frame for the letters of both fonts (blank, A..Z).
  const int advance[27] = {10, 20, 20, 17, 19, 17, 16, 20, 20, 9, 20, 20, 16, 23,
                           20, 19, 19, 19, 21, 17, 19, 18, 17, 23, 18, 17, 19};
  // The spacing is how far past its advance a letter may reach. It is added to the advance width
  // to form the limit for the rightmost drawn column.
  struct Font {
    const char* name;
    int cell_w, cell_h, spacing;
  };
  // The large font's letters may reach past their advance into part of the
  // +8 spacing; the small font's letters keep within advance + its spacing.
  const Font fonts[] = {{"font.png", 29, 35, 6}, {"font2.png", 23, 28, 3}};
  for (const Font& f : fonts) {
    int w = 0, h = 0;
    std::vector<unsigned char> px = DecodeRgb(GfxPath(f.name), &w, &h);
    ASSERT_FALSE(px.empty());
    int cols = w / f.cell_w;
    for (int frame = 0; frame <= 26; ++frame) {
      SCOPED_TRACE(std::string(f.name) + " frame " + std::to_string(frame));
      // Frames run left to right, then down. With 5 columns, frame 7 of font.png is column 2 of
      // row 1, so its cell starts at (58, 35).
      int x0 = (frame % cols) * f.cell_w, y0 = (frame / cols) * f.cell_h;
      // Holds the rightmost drawn column, counted from the left of the cell. It stays -1 when the
      // cell is wholly magenta, which sets an empty cell apart from one drawn only in column 0.
      int right = -1;
      for (int y = 0; y < f.cell_h; ++y)
        for (int x = 0; x < f.cell_w; ++x)
          if (!IsMagenta(px, w, x0 + x, y0 + y) && x > right) right = x;
      if (frame == 0) {
        EXPECT_EQ(right, -1) << "the blank frame must be empty";
      } else {
        EXPECT_GE(right, 0) << "a letter frame must not be empty";
        // Columns count from 0, hence the strict comparison. Frame 9 of font.png has an advance of
        // 9, so its last drawn column may be at most 14. For an advance of 23 the limit is 29, the
        // full cell width, and the check cannot fail.
        EXPECT_LT(right, advance[frame] + f.spacing);
      }
    }
  }
}

// The code tints these pictures by multiplying with a colour, so they must
// be pure greys (the magenta mask aside) or a room would show stray hues.
TEST(ImageAssets, TintedPicturesAreGrey) {
  std::vector<std::string> names = {"slime.png", "floor.png", "font.png", "font2.png",
                                    "numbers.png", "mm_room.png", "tab.png", "tab2.png",
                                    "bar_st.png", "bar_am.png", "face_alien.png",
                                    "tile_door.png", "tile_door1.png", "tile_door2.png",
                                    "tile_door3.png", "tile_door4.png"};
  // The numbered tiles and faces are added by loop, so a new tile or face must have its upper
  // bound raised here to be covered.
  for (int n = 1; n <= 25; ++n) names.push_back("tile_" + std::to_string(n) + ".png");
  for (int n = 1; n <= 6; ++n) names.push_back("face_" + std::to_string(n) + ".png");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    int w = 0, h = 0;
    std::vector<unsigned char> px = DecodeRgb(GfxPath(name), &w, &h);
    ASSERT_FALSE(px.empty());
    long coloured = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &px[(size_t(y) * w + x) * 3];
        // Grey means three equal channels, compared without tolerance. Mask pixels are passed over
        // first, as magenta itself would count as coloured.
        if (!IsMagenta(px, w, x, y) && (p[0] != p[1] || p[1] != p[2])) ++coloured;
      }
    EXPECT_EQ(coloured, 0);
  }
}

// Frames the character tables never reach must stay blank, and every glyph
// frame must hold something to draw.
TEST(ImageAssets, FontFramesAreBlankOrDrawnWhereExpected) {
  // first_blank_tail is the first frame of the unused run at the end. When it equals frames there
  // is no such run, as with font.png and numbers.png.
  struct Case {
    const char* name;
    int cell_w, cell_h, first_blank_tail;
    int frames;
  };
  const Case cases[] = {{"font.png", 29, 35, 40, 40}, {"font2.png", 23, 28, 27, 30},
                        {"numbers.png", 31, 40, 11, 11}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    std::vector<unsigned char> px = DecodeRgb(GfxPath(c.name), &w, &h);
    ASSERT_FALSE(px.empty());
    int cols = w / c.cell_w;
    // The digit strip has a drawn picture in frame 0, while both fonts keep that frame blank.
    bool numbers = std::string(c.name) == "numbers.png";
    for (int f = 0; f < c.frames; ++f) {
      SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(f));
      long drawn = 0;
      for (int y = 0; y < c.cell_h; ++y)
        for (int x = 0; x < c.cell_w; ++x)
          if (!IsMagenta(px, w, (f % cols) * c.cell_w + x, (f / cols) * c.cell_h + y)) ++drawn;
      // For font2.png this expects frames 0, 27, 28 and 29 to be blank and 1 to 26 to be drawn.
      // For font.png just frame 0 is blank, and for numbers.png none.
      bool blank = (!numbers && f == 0) || f >= c.first_blank_tail;
      if (blank)
        EXPECT_EQ(drawn, 0);
      else
        EXPECT_GT(drawn, 0);
    }
  }
}

}  // namespace
