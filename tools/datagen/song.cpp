#include "tools/datagen/song.h"

namespace datagen {

// Placeholder until the module is composed: an empty file.
std::vector<uint8_t> MakeSong() { return {}; }
std::vector<Cue> CueSheet(const std::vector<uint8_t>&) { return {}; }

}  // namespace datagen
