// kavlan-datagen OUTDIR: writes every data file that the program names under
// OUTDIR/data (lower-case names) and packs them into OUTDIR/ruvkorg.dat.
//
// kavlan-datagen --contact-sheet OUT.png [FRAME.png ...]: one picture showing
// every generated picture, followed by the given frames of the presentation.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/datagen/contact_sheet.h"
#include "tools/datagen/dataset.h"
#include "tools/datagen/song.h"

namespace {

// Prints both command forms, to stdout for help and to stderr on a usage error.
void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: kavlan-datagen OUTDIR\n"
               "       kavlan-datagen --contact-sheet OUT.png [FRAME.png ...]\n"
               "Writes the data set under OUTDIR/data and packs it into OUTDIR/ruvkorg.dat,\n"
               "or draws a contact sheet of every generated picture and the given frames.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Help is checked first, before the arguments are validated, and exits 0.
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    Usage(stdout);
    return 0;
  }
  try {
    if (argc >= 3 && !std::strcmp(argv[1], "--contact-sheet")) {
      // Every argument after OUT.png is a frame path, and there may be none.
      std::vector<std::string> frames(argv + 3, argv + argc);
      datagen::WriteContactSheet(argv[2], frames);
      std::printf("kavlan-datagen: contact sheet written to %s\n", argv[2]);
      return 0;
    }
    // A lone argument starting with '-' counts as an unknown option, not a directory. Exit code 2
    // marks usage errors and 1 marks runtime failures.
    if (argc != 2 || argv[1][0] == '-') {
      Usage(stderr);
      return 2;
    }
    // The time covers both building the data set and writing it.
    const auto start = std::chrono::steady_clock::now();
    const auto files = datagen::MakeDataSet();
    std::string error;
    if (!datagen::WriteDataSet(files, argv[1], &error)) {
      std::fprintf(stderr, "kavlan-datagen: %s\n", error.c_str());
      return 1;
    }
    size_t total = 0;
    for (const auto& f : files) {
      total += f.bytes.size();
      // The song is found by its path inside the data set, and its cue sheet also goes to stdout.
      if (f.name == "data\\tonvek.xm") datagen::PrintCueSheet(f.bytes, stdout);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("kavlan-datagen: %zu files, %zu bytes, packed into %s/ruvkorg.dat in %lld ms\n",
                files.size(), total, argv[1], static_cast<long long>(ms));
  } catch (const std::exception& e) {
    // Any std::exception from generating or writing ends the run with code 1 and its message.
    std::fprintf(stderr, "kavlan-datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
