// The instruments of the song, synthesised: drums, bass, pad, pluck, lead,
// bell and a noise sweep. Between them they use 8- and 16-bit samples, no
// loop, forward and pingpong loops, volume and panning envelopes with sustain
// and loops, fadeout and autovibrato.
#pragma once

#include <vector>

#include "tools/datagen/xm_writer.h"

namespace datagen {

// Instrument numbers as the patterns name them (XM counts from 1).
enum Instrument : uint8_t {
  kKick = 1,
  kSnare,
  kHats,   // closed below C-5, open from C-5
  kCrash,
  kBass,
  kPad,
  kPluck,
  kLead,
  kBell,
  kSweep,
};

// All instruments, in the order of the numbers above.
std::vector<XmInstrument> MakeKit();

}  // namespace datagen
