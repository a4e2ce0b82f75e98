/*
 * Generates every file of the data set in memory, then writes it out both as loose files and as
 * one pack. MakeDataSet calls each picture, mesh, scene and song generator and encodes the result
 * in the format its file name asks for. WriteDataSet takes that list and writes each file to its
 * lower-case, forward-slash path under the output folder. Only when every write succeeds does it
 * pack the same bytes, under their original backslash names, into ruvkorg.dat.
 */
#include "tools/datagen/dataset.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "resources/pack_writer.h"
#include "tools/datagen/lightwave_object.h"
#include "tools/datagen/objects.h"
#include "tools/datagen/picture_files.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/scenes.h"
#include "tools/datagen/song.h"

namespace datagen {

namespace {

// The scene text's characters as bytes, without a terminating zero.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Alpha of the overlay: its brightest channel, so the black stays clear.
std::vector<uint8_t> LuminanceAlpha(const Image& img) {
  // One alpha byte per pixel, in the same top-first order as the colour bytes: a pixel with bytes
  // (51, 204, 26) gets alpha 204, and pure black gets 0.
  std::vector<uint8_t> alpha;
  const auto rgb = img.Bytes();
  for (size_t i = 0; i < rgb.size(); i += 3)
    alpha.push_back(std::max({rgb[i], rgb[i + 1], rgb[i + 2]}));
  return alpha;
}

}  // namespace

std::vector<DataFile> MakeDataSet() {
  std::vector<DataFile> files;
  // The order of the add calls is the order of the returned list, and so of the records in the
  // pack.
  auto add = [&](const char* name, std::vector<uint8_t> bytes) {
    files.push_back({name, std::move(bytes)});
  };
  // Pictures of the parts, in the order the program loads them.
  add("data\\startpicture.tga", EncodeTga24(StartPicture()));
  const IndexedPicture floor = FloorMap();
  // The floor map is a palette picture, so it is stored as a colour-mapped TGA built from its
  // indices and palette rather than as 24-bit colour.
  add("data\\floormap.tga", EncodeTgaMapped(floor.width, floor.height, floor.indices, floor.palette));
  add("data\\metaback.tga", EncodeTga24(MetaBack()));
  const Image overlay = Overlay();
  add("data\\qbild.tga", EncodeTga32(overlay, LuminanceAlpha(overlay)));
  add("data\\singleback.tga", EncodeTga24(SingleBack()));
  add("data\\endpicture.tga", EncodeTga24(EndPicture()));
  add("data\\meta_tmap.tga", EncodeTga24(MetaTexture()));
  add("data\\meta_emap.tga", EncodeTga24(MetaEnvironment()));
  add("data\\morph\\morph_tmap.tga", EncodeTga24(MorphTexture()));
  add("data\\morph\\morph_emap.tga", EncodeTga24(MorphEnvironment()));

  // Meshes loaded directly by the effects.
  add("data\\single.lwo", EncodeLwob(SuperWire()));
  add("data\\morph\\morph01.lwo", EncodeLwob(MorphTarget(1)));
  add("data\\morph\\morph02.lwo", EncodeLwob(MorphTarget(2)));
  add("data\\morph\\morph03.lwo", EncodeLwob(MorphTarget(3)));

  // The wire scene and what it names.
  add("data\\morph\\wire.lws", Text(WireScene()));
  add("data\\morph\\panels.lwo", EncodeLwob(Panels()));
  add("data\\morph\\lattice.lwo", EncodeLwob(Lattice()));
  add("data\\morph\\panel.tga", EncodeTga24(PanelTexture()));

  // The two scenes of the scene parts and what they name.
  add("data\\odlar\\main.lws", Text(MainScene()));
  add("data\\odlar\\mirror.lwo", EncodeLwob(MirrorFloor()));
  add("data\\odlar\\stalk.lwo", EncodeLwob(Stalk()));
  add("data\\odlar\\ring.lwo", EncodeLwob(Ring()));
  add("data\\odlar\\moon.lwo", EncodeLwob(Moon()));
  add("data\\odlar\\mirror.tga", EncodeTga24(MirrorTexture()));
  add("data\\odlar\\stalk.tga", EncodeTga24(StalkTexture()));
  add("data\\odlar\\moon.tga", EncodeTga24(MoonTexture()));
  add("data\\odlar\\second.lws", Text(SecondScene()));
  add("data\\odlar\\floor.lwo", EncodeLwob(TiledFloor()));
  add("data\\odlar\\column.lwo", EncodeLwob(Column()));
  add("data\\odlar\\crystal.lwo", EncodeLwob(Crystal()));
  add("data\\odlar\\banner.lwo", EncodeLwob(Banner()));
  add("data\\odlar\\colonnade.lwo", EncodeLwob(Colonnade()));
  add("data\\odlar\\tiles.tga", EncodeTga24(TileTexture()));
  add("data\\odlar\\column.bmp", EncodeBmp24(ColumnTexture()));
  add("data\\odlar\\banner.tga", EncodeTga24(BannerTexture()));
  // Not named by any file: the scene set-ups give it to flared lights.
  add("data\\flare.tga", EncodeTga24(FlarePicture()));

  add("data\\tonvek.xm", MakeSong());
  return files;
}

std::string DiskPath(const std::string& name) {
  std::string path;
  for (char c : name)
    path.push_back(c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c))));
  return path;
}

bool WriteDataSet(const std::vector<DataFile>& files, const std::string& out_dir,
                  std::string* error) {
  namespace fs = std::filesystem;
  std::vector<resources::PackRecord> records;
  for (const DataFile& f : files) {
    const fs::path path = fs::path(out_dir) / DiskPath(f.name);
    // Creates every missing folder on the way, such as data/odlar, before the file is opened.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    // Stops at the first failed write, storing the path in error when it is non-null; the pack is
    // then not written at all.
    if (!out) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
    records.push_back({f.name, f.bytes});
  }
  return resources::WritePack(records, (fs::path(out_dir) / "ruvkorg.dat").string(), error);
}

}  // namespace datagen
