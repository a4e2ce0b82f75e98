// Follows an XM module's song position tick by tick, the way the replay
// engine does (speed, BPM, pattern break and jump, pattern loop, pattern
// delay), without playing any sound: when each row is read and when each
// Wxx sync code is posted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct XmSyncCode {
  double ms = 0;   // start of the tick that reads the row, from the first tick
  uint8_t code = 0;
  int order = 0;
  int row = 0;
  int channel = 0;
};

struct XmSongTiming {
  bool ok = false;
  std::string error;               // why the module could not be followed
  std::vector<XmSyncCode> codes;   // in the order they are posted
  double length_ms = 0;            // until the first row read after the song went back
  std::vector<int> effects_used;   // expanded effect numbers seen (E1x..EFx = 225..239, arpeggio 255)
  std::vector<int> volume_commands_used;  // high nibbles 1..15 of volume bytes seen
};

// Plays the song from order 0 until its position first moves back in the
// order table (the end of the song or a loop) and the last row has had its
// ticks, or until ten minutes have passed (then `ok` is false).
// A tick lasts 1000 / (BPM x 0.4) ms with the BPM at the tick's start; the
// first row is read on the speed-th tick after the start.
XmSongTiming FollowXm(const std::vector<uint8_t>& module);

}  // namespace datagen
