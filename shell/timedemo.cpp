/*
 * Turns each part's frame costs into a median, 95th percentile and worst, and prints them as a
 * table or as one JSON object, next to a measured frame-copy cost as the yardstick. SongCueSheet
 * ticks the player without mixing to list each sync code with its song time. CueSheetSync then
 * replays that list against the platform clock as a sync source, answering each occurrence once.
 */
#include "shell/timedemo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/voice.h"
#include "display/frame_buffer.h"
#include "platform/platform.h"

namespace shell {

// Takes the vector by value, so the sort works on a copy. The median averages the two middle costs
// for an even count: for 4 frames it is the mean of the 2nd and 3rd smallest.
FrameCostSummary SummariseFrameCosts(std::vector<double> frame_us) {
  FrameCostSummary summary;
  summary.frames = uint32_t(frame_us.size());
  if (frame_us.empty()) return summary;
  std::sort(frame_us.begin(), frame_us.end());
  const size_t n = frame_us.size();
  summary.median_us =
      n % 2 == 1 ? frame_us[n / 2] : (frame_us[n / 2 - 1] + frame_us[n / 2]) / 2.0;
  // Nearest rank: the smallest cost that at least 95 % of the frames reach.
  const size_t rank = size_t(std::ceil(0.95 * double(n)));
  // For 20 frames the rank is 19, so the 19th smallest cost is used; for 1 frame the rank is 1.
  summary.p95_us = frame_us[std::max<size_t>(rank, 1) - 1];
  summary.worst_us = frame_us.back();
  return summary;
}

std::string FormatTimedemoTable(const TimedemoReport& report) {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "%-14s %8s %11s %11s %11s %9s\n", "part", "frames",
                "median_us", "p95_us", "worst_us", "x_copy");
  text += line;
  for (const PartFrameCosts& part : report.parts) {
    const FrameCostSummary s = SummariseFrameCosts(part.frame_us);
    // When no positive copy cost was measured, the ratio prints as 0 instead of dividing by it.
    const double ratio = report.frame_copy_us > 0.0 ? s.median_us / report.frame_copy_us : 0.0;
    std::snprintf(line, sizeof line, "%-14s %8u %11.1f %11.1f %11.1f %9.1f\n", part.part.c_str(),
                  s.frames, s.median_us, s.p95_us, s.worst_us, ratio);
    text += line;
  }
  std::snprintf(line, sizeof line, "start-up: %.1f ms\nframe copy: %.1f us\n", report.startup_ms,
                report.frame_copy_us);
  text += line;
  return text;
}

std::string FormatTimedemoJson(const TimedemoReport& report) {
  std::string text;
  char field[256];
  std::snprintf(field, sizeof field, "{\"frame_copy_us\":%.1f,\"startup_ms\":%.1f,\"parts\":[",
                report.frame_copy_us, report.startup_ms);
  text += field;
  // Every object except the first is preceded by a comma.
  for (size_t i = 0; i < report.parts.size(); ++i) {
    const FrameCostSummary s = SummariseFrameCosts(report.parts[i].frame_us);
    // Part names are identifiers of the timeline table: nothing to escape.
    std::snprintf(field, sizeof field,
                  "%s{\"part\":\"%s\",\"frames\":%u,\"median_us\":%.1f,\"p95_us\":%.1f,"
                  "\"worst_us\":%.1f}",
                  i == 0 ? "" : ",", report.parts[i].part.c_str(), s.frames, s.median_us,
                  s.p95_us, s.worst_us);
    text += field;
  }
  text += "]}\n";
  return text;
}

// Each of the 101 samples times 8 back-to-back copies and divides by 8; the median of the samples
// is returned.
double MeasureFrameCopyUs() {
  constexpr size_t kFrameBytes = size_t(display::kFrameWidth) * display::kFrameHeight * 4;
  constexpr int kSamples = 101;
  constexpr int kCopiesPerSample = 8;  // the thread's processor clock is coarser than a copy
  std::vector<uint8_t> from(kFrameBytes, 0x5A);
  std::vector<uint8_t> to(kFrameBytes, 0);
  std::vector<double> costs;
  costs.reserve(kSamples);
  volatile uint8_t sink = 0;
  for (int i = 0; i < kSamples; ++i) {
    const double start = platform::ThreadCpuMicroseconds();
    for (int copy = 0; copy < kCopiesPerSample; ++copy) {
      // Changes one byte of the source before each copy, so each copy moves different data.
      from[size_t(i * kCopiesPerSample + copy) % kFrameBytes] = uint8_t(copy);  // not skippable
      std::memcpy(to.data(), from.data(), kFrameBytes);
      sink = to[size_t(copy) * 4096];  // each copy is read, so none is left out
    }
    costs.push_back((platform::ThreadCpuMicroseconds() - start) / kCopiesPerSample);
  }
  (void)sink;
  return SummariseFrameCosts(std::move(costs)).median_us;
}

std::vector<std::pair<uint32_t, int>> SongCueSheet(music::XmPlayer& player, uint32_t longest_ms) {
  // The call owns these voices for its duration; with no device the ticks produce no sound.
  std::vector<audio::Voice> voices(audio::MusicSource::kMaxChannels);
  for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = &voices[i];
  player.device = nullptr;
  player.Restart();
  std::vector<std::pair<uint32_t, int>> cues;
  double song_ms = 0.0;
  while (song_ms < double(longest_ms)) {
    player.sync_clock = int32_t(song_ms);
    player.Tick();
    // Stops when the song comes back round, so the sheet covers a single pass.
    if (player.wrap_count() > 0) break;
    // Take what the tick posted, in slot order (the order it was posted in).
    for (audio::SyncEvent& event : player.sync_queue) {
      const int32_t time = event.time.load(std::memory_order_relaxed);
      // A slot whose time is -1 holds no event; resetting each slot that is read keeps the next
      // tick from taking it again.
      if (time == -1) continue;
      cues.emplace_back(uint32_t(time), event.value & 0xFF);
      event.time.store(-1, std::memory_order_relaxed);
    }
    const float rate = player.GetTickRate();
    // Moves the song clock on by one tick's length: at 50 ticks per second that is 20 ms, and 20
    // ms is also used when the rate is not positive.
    song_ms += rate > 0.0f ? 1000.0 / rate : 20.0;
  }
  // Clears the pointers because the local voices are destroyed on return.
  for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = nullptr;
  return cues;
}

// Builds one list of times for each code from 0 to 255, with a read index for each. Sorting stably
// by time keeps equal-time cues in their given order.
CueSheetSync::CueSheetSync(std::vector<std::pair<uint32_t, int>> cues, uint32_t start_ms)
    : times_(256), next_(256, 0), start_ms_(start_ms) {
  std::stable_sort(cues.begin(), cues.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [time, code] : cues) times_[size_t(code & 0xFF)].push_back(time);
}

// Example: start_ms 1000 and code 3 at {500, 500, 900}. At a clock of 1600 (now 600) the first two
// calls succeed and the third fails until now reaches 900. Codes outside 0 to 255 are never
// reached.
bool CueSheetSync::SyncReached(int code) {
  if (code < 0 || code > 255) return false;
  const auto& times = times_[size_t(code)];
  size_t& next = next_[size_t(code)];
  const uint32_t now = platform::TimeMs() - start_ms_;
  if (next >= times.size() || times[next] > now) return false;
  ++next;
  return true;
}

}  // namespace shell
