// The timedemo (--timedemo [--frames N] [--json]): every part draws its
// frames at its own time steps on the headless clock, without sound, while a
// scripted sync source plays the song's cue sheet on that clock; then the
// distribution of the frame costs per part is printed, with the start-up cost
// and the cost of a plain copy of the frame measured in the same run as the
// yardstick.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "music/sync.h"
#include "music/xm_player.h"

namespace shell {

// One part's frame costs in microseconds of the drawing thread's processor
// time (drawing only, as PresentFrame measures them).
struct PartFrameCosts {
  std::string part;
  std::vector<double> frame_us;
};

struct TimedemoReport {
  double frame_copy_us = 0.0;  // median of plain copies of the 400 x 300 frame
  double startup_ms = 0.0;     // pack, loading and every set-up
  std::vector<PartFrameCosts> parts;
};

// Median, 95th percentile (nearest rank) and worst of a part's frames; all 0
// for a part without frames.
struct FrameCostSummary {
  uint32_t frames = 0;
  double median_us = 0.0;
  double p95_us = 0.0;
  double worst_us = 0.0;
};
FrameCostSummary SummariseFrameCosts(std::vector<double> frame_us);

// The table, and the one JSON object of --json:
//   {"frame_copy_us":..,"startup_ms":..,"parts":[{"part":..,"frames":..,
//    "median_us":..,"p95_us":..,"worst_us":..},...]}
std::string FormatTimedemoTable(const TimedemoReport& report);
std::string FormatTimedemoJson(const TimedemoReport& report);

// The median cost of a plain copy of one 400 x 300 frame of 32-bit pixels,
// in microseconds of the thread's processor time.
double MeasureFrameCopyUs();

// The song's sync codes with the time, in ms from the song's start, of the
// tick that plays each; the player is ticked (not mixed) from its start until
// the song comes back round or `longest_ms` has passed. The player's channel
// voices are replaced by voices of the call's own.
std::vector<std::pair<uint32_t, int>> SongCueSheet(music::XmPlayer& player,
                                                   uint32_t longest_ms = 600000);

// Answers each code of the cue sheet once its time, counted from `start_ms`
// on the platform clock, has come; each occurrence is answered once.
class CueSheetSync : public music::SyncSource {
 public:
  CueSheetSync(std::vector<std::pair<uint32_t, int>> cues, uint32_t start_ms);
  bool SyncReached(int code) override;

 private:
  std::vector<std::vector<uint32_t>> times_;  // per code, in order
  std::vector<size_t> next_;                  // per code: the first unanswered
  uint32_t start_ms_;
};

}  // namespace shell
