/*
 * Builds the PCM record, deriving its sizes from the depth and channel count and zeroing the
 * storage plus its spare bytes. It also copies runs of whole frames between two records of the
 * same layout.
 */
#include "audio/pcm_buffer.h"

#include <cstring>

namespace audio {

PcmBuffer::PcmBuffer(int rate_, int frames_, int bits_, int stereo_, int ring_)
    : bits(bits_), channels(stereo_ ? 2 : 1), frames(frames_), stereo(stereo_ ? 1 : 0),
      ring(ring_ ? 1 : 0), rate(rate_) {
  bytes_per_sample = bits / 8;
  bytes_per_frame = bytes_per_sample * channels;
  const bool valid_depth = bits == 8 || bits == 16 || bits == 32;
  // An unsupported depth or no frames leaves data_size 0 and data null, though bytes_per_sample
  // and bytes_per_frame are still derived from bits.
  if (!valid_depth || frames <= 0) return;
  // Example: 16-bit stereo with 1000 frames gives 2 x 1000 x 2 = 4000 bytes, and 4256 are
  // allocated.
  data_size = channels * frames * bytes_per_sample;
  storage_.assign(size_t(data_size) + kPcmSpareBytes, 0);
  data = storage_.data();
}

int CopyFrames(const PcmBuffer& source, int source_frame, PcmBuffer& destination,
               int dest_frame, int frames) {
  if (destination.ring || source.bits != destination.bits ||
      source.channels != destination.channels) {
    return 0;
  }
  // The ends are summed in 64 bits, so a start near the int limit plus a frame count cannot wrap
  // past the check.
  if (frames < 0 || source_frame < 0 || dest_frame < 0 ||
      int64_t(source_frame) + frames > source.frames ||
      int64_t(dest_frame) + frames > destination.frames) {
    return 0;
  }
  if (frames == 0) return 1;
  const int frame_bytes = source.bytes_per_frame;
  std::memcpy(destination.data + size_t(dest_frame) * frame_bytes,
              source.data + size_t(source_frame) * frame_bytes, size_t(frames) * frame_bytes);
  return 1;
}

}  // namespace audio
