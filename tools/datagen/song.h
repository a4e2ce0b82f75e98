// The music module "data\tonvek.xm": composed and synthesised by the generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {

// The whole module file, byte for byte the same on every run.
std::vector<uint8_t> MakeSong();

// One Wxx sync code of the module, in song order, with the time it is played
// (milliseconds from the song's start) computed from the module's own rows,
// speeds and tempos.
struct Cue {
  uint32_t ms = 0;
  uint8_t code = 0;
  int order = 0;  // position in the order table
  int row = 0;
};
// Empty when the module cannot be followed (see FollowXm in xm_timing.h).
std::vector<Cue> CueSheet(const std::vector<uint8_t>& module);

// Prints the cue sheet, one code a line ("  37.500 s  code   5  order 5 row 0"),
// and the song's length.
void PrintCueSheet(const std::vector<uint8_t>& module, std::FILE* out);

}  // namespace datagen
