// Blocks of PCM frames: sample data, the device's mix ring and its output
// buffers all use the same record.
#pragma once

#include <cstdint>
#include <vector>

namespace audio {

// Signed little-endian samples, channels interleaved (left first). The
// allocation is the data size plus kPcmSpareBytes, all zeroed: interpolation
// and the last-sample reads find those zeros past the end.
class PcmBuffer {
 public:
  static constexpr int kPcmSpareBytes = 256;

  // bits must be 8, 16 or 32; any other depth (or a negative frame count)
  // gives a data size of 0 and no data.
  PcmBuffer(int rate, int frames, int bits, int stereo, int ring);

  PcmBuffer(const PcmBuffer&) = delete;
  PcmBuffer& operator=(const PcmBuffer&) = delete;

  int16_t* Samples16() { return reinterpret_cast<int16_t*>(data); }
  const int16_t* Samples16() const { return reinterpret_cast<const int16_t*>(data); }
  const int8_t* Samples8() const { return reinterpret_cast<const int8_t*>(data); }

  uint8_t* data = nullptr;  // null when data_size is 0
  int32_t bits = 0;         // 8, 16 or 32
  int32_t channels = 1;     // stereo + 1
  int32_t frames = 0;
  int32_t bytes_per_sample = 0;
  int32_t bytes_per_frame = 0;
  int32_t data_size = 0;  // bytes, without the spare ones
  int32_t stereo = 0;     // 0/1
  int32_t ring = 0;       // 0/1, set only for the mix ring; copies into it are refused
  int32_t rate = 0;       // frames per second

 private:
  std::vector<uint8_t> storage_;
};

// Copies `frames` frames from `source` (starting at source_frame) to the
// start of destination + dest_frame. Refused (returns 0, nothing copied)
// when the destination is a ring, the bit depths or channel counts differ,
// or either range falls outside its buffer. Returns 1 after copying.
int CopyFrames(const PcmBuffer& source, int source_frame, PcmBuffer& destination,
               int dest_frame, int frames);

}  // namespace audio
