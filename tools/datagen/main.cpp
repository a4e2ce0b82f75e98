// kavlan-datagen OUTDIR: writes every data file that the program names under
// OUTDIR/data (lower-case names) and packs them into OUTDIR/ruvkorg.dat.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/datagen/song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kavlan-datagen OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "data");
  const auto song = datagen::MakeSong();
  datagen::PrintCueSheet(song, stdout);
  std::ofstream(out / "data" / "tonvek.xm", std::ios::binary)
      .write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
  return 0;
}
