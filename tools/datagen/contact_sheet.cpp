/*
 * Lays out the data set's pictures and any rendered frame PNGs on a grid of labelled cells and
 * saves the result as one PNG. WriteContactSheet gathers the entries: pictures come straight from
 * their generators and frames are read back with ReadPng. It sizes the sheet from the number of
 * entries. For each cell it calls Place to shrink the picture into the cell's picture area, then
 * draws the label under it with TextMask and AddMask.
 */
#include "tools/datagen/contact_sheet.h"

#include <algorithm>
#include <filesystem>

#include "tools/datagen/image.h"
#include "tools/datagen/picture_files.h"
#include "tools/datagen/pictures.h"

namespace datagen {

namespace {

// Each cell is 208 x 176: a 200 x 150 picture area starting 4 pixels below the cell top, then the
// label, whose baseline sits 168 pixels down.
constexpr int kCellWidth = 208, kCellHeight = 176, kColumns = 6;
constexpr int kFitWidth = 200, kFitHeight = 150;

struct Entry {
  std::string label;
  Image picture;
};

// Box-filtered scaling to fit inside the cell, keeping the aspect ratio.
void Place(Image& sheet, const Image& pic, int cell_x, int cell_y) {
  // A frame that could not be read has a default, zero-width Image; returning here leaves its cell
  // as plain background.
  if (pic.width() == 0) return;
  const float scale = std::min(float(kFitWidth) / pic.width(), float(kFitHeight) / pic.height());
  const int w = std::max(1, int(pic.width() * scale)), h = std::max(1, int(pic.height() * scale));
  const int ox = cell_x + (kCellWidth - w) / 2, oy = cell_y + 4 + (kFitHeight - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each output pixel averages the source box [x/scale, (x+1)/scale), at least one pixel wide:
      // at scale 0.625, output column 1 averages source columns 1 and 2.
      const int x0 = int(x / scale), x1 = std::max(x0 + 1, int((x + 1) / scale));
      const int y0 = int(y / scale), y1 = std::max(y0 + 1, int((y + 1) / scale));
      Rgb sum;
      int n = 0;
      for (int sy = y0; sy < std::min(y1, pic.height()); ++sy)
        for (int sx = x0; sx < std::min(x1, pic.width()); ++sx) {
          sum = sum + pic.at(sx, sy);
          ++n;
        }
      if (n) sheet.at(ox + x, oy + y) = sum * (1.0f / float(n));
    }
}

Image FromWords(int w, int h, const std::vector<uint32_t>& words) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = Hex(words[size_t(y) * w + x]);
  return img;
}

}  // namespace

void WriteContactSheet(const std::string& out_png, const std::vector<std::string>& frame_pngs) {
  std::vector<Entry> entries = {
      {"startpicture.tga", StartPicture()},  {"endpicture.tga", EndPicture()},
      {"metaback.tga", MetaBack()},          {"qbild.tga", Overlay()},
      {"singleback.tga", SingleBack()},      {"floormap.tga", FloorMap().ToImage()},
      {"meta_tmap.tga", MetaTexture()},      {"meta_emap.tga", MetaEnvironment()},
      {"morph_tmap.tga", MorphTexture()},    {"morph_emap.tga", MorphEnvironment()},
      {"odlar/mirror.tga", MirrorTexture()}, {"odlar/stalk.tga", StalkTexture()},
      {"odlar/moon.tga", MoonTexture()},     {"odlar/tiles.tga", TileTexture()},
      {"odlar/column.bmp", ColumnTexture()}, {"odlar/banner.tga", BannerTexture()},
      {"morph/panel.tga", PanelTexture()},
  };
  for (const std::string& f : frame_pngs) {
    int w = 0, h = 0;
    std::vector<uint32_t> words;
    // The label is the file name without folder or extension; if ReadPng fails, the picture stays
    // empty and only the label shows.
    Entry e{std::filesystem::path(f).stem().string(), {}};
    if (ReadPng(f, w, h, words)) e.picture = FromWords(w, h, words);
    entries.push_back(std::move(e));
  }
  // Rows round up: 17 pictures plus 3 frames make 20 entries, and (20 + 5) / 6 = 4 rows; the extra
  // 28 pixels at the top hold the title.
  const int rows = int(entries.size() + kColumns - 1) / kColumns;
  Image sheet(kCellWidth * kColumns, kCellHeight * rows + 28, Hex(0x202028));
  const std::string font = FontPath("DejaVuSans.ttf");
  AddMask(sheet,
          TextMask(sheet.width(), sheet.height(), FontPath("DejaVuSans-Bold.ttf"), 14,
                   "Kavlan data set", 8, 19),
          Hex(0xFFFFFF));
  for (size_t i = 0; i < entries.size(); ++i) {
    const int cx = int(i % kColumns) * kCellWidth, cy = 28 + int(i / kColumns) * kCellHeight;
    Place(sheet, entries[i].picture, cx, cy);
    const float w = TextWidth(font, 11, entries[i].label);
    AddMask(sheet,
            TextMask(sheet.width(), sheet.height(), font, 11, entries[i].label,
                     float(cx) + (kCellWidth - w) / 2, float(cy + kFitHeight + 18)),
            Hex(0xC8C8D0));
  }
  WritePng(out_png, sheet.width(), sheet.height(), sheet.Words());
}

}  // namespace datagen
