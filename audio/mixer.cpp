#include "audio/mixer.h"

#include <cmath>
#include <cstdlib>

#include "audio/mix_kernels_sse2.h"

namespace audio {
namespace {

constexpr uint64_t kPositionMask = (uint64_t(1) << 48) - 1;  // 32.16 bits
// The largest 16.16 step MixVoice sets (its ratio is limited to 32767).
constexpr int64_t kLargestStep = int64_t(32768) << 16;

// What ends a block besides the end of the call.
enum class BlockEnd {
  None,
  End,          // the sample's last frame: the voice stops
  LoopEnd,      // forward loop: jump back by the loop length
  TurnAtEnd,    // pingpong: turn round at the loop end
  TurnAtStart,  // pingpong: turn round at the loop start
};

// Stops a voice from inside the mixer: a free-running voice goes back to
// the pool.
void StopInMixer(Voice& voice) {
  voice.sample = nullptr;
  if (voice.state == VoiceState::FreeRunning) voice.state = VoiceState::Free;
}

int Sign(int32_t value) { return (value > 0) - (value < 0); }

// Mixes `frames` frames of the voice into the ring from ring frame `out_frame`
// on, block by block: a block ends at the next loop or sample boundary, at
// the ring's end, or where a volume ramp must re-aim.
void RunBlocks(Voice& voice, PcmBuffer& ring, int out_frame, int frames, uint32_t flags) {
  const Sample& sample = *voice.sample;
  if ((sample.bits != 8 && sample.bits != 16) || ring.bits != 16 || !ring.stereo) return;
  const PcmBuffer* pcm = sample.pcm.get();
  if (pcm == nullptr || pcm->data == nullptr) {
    StopInMixer(voice);
    return;
  }
  const int bytes_per_sample = sample.bits / 8;
  kernels::SampleSource source;
  source.data = pcm->data;
  source.bits = sample.bits;
  source.readable = uint32_t((pcm->data_size + PcmBuffer::kPcmSpareBytes) / bytes_per_sample);
  const kernels::Filter filter = (flags & MmxMixer::kInterpolationFlag)
                                     ? kernels::Filter::Interpolated
                                     : kernels::Filter::Nearest;

  const LoopType loop = sample.loop_type;
  const bool looped = loop == LoopType::Forward || loop == LoopType::PingPong;
  int64_t step = (int64_t(voice.step) << 16) | int64_t(voice.step_fraction & 0xFFFF);
  if (voice.direction == -1) step = -step;
  uint64_t position = (uint64_t(voice.position) << 16) | (voice.fraction & 0xFFFF);
  int32_t left = voice.left_current;
  int32_t right = voice.right_current;
  bool ramping = left != voice.left_target || right != voice.right_target;

  // A pingpong voice that turned in an earlier call may stand up to one step
  // (of that call) past the loop end, moving back, or before the loop start,
  // moving forward; before frame 0 the position has wrapped round. That is
  // where it continues from, whatever its step is now.
  const int64_t signed_position = int64_t(position << 16) >> 16;  // 32.16, sign-extended
  const int64_t past_loop_end = signed_position - (int64_t(sample.loop_end) << 16);
  const bool turned_at_end = loop == LoopType::PingPong && voice.direction == -1 &&
                             past_loop_end >= 0 && past_loop_end <= kLargestStep;
  const bool turned_at_start = loop == LoopType::PingPong && voice.direction == 1 &&
                               signed_position < 0 && -signed_position <= kLargestStep;
  if (!turned_at_end && !turned_at_start &&
      (voice.position > sample.length || (looped && voice.position > sample.loop_end))) {
    StopInMixer(voice);
    return;
  }

  int16_t* const ring_frames = ring.Samples16();
  int remaining = frames;
  while (remaining > 0) {
    // The boundary ahead.
    uint32_t boundary = sample.length;
    BlockEnd end = BlockEnd::End;
    if (loop == LoopType::Forward) {
      boundary = sample.loop_end;
      end = BlockEnd::LoopEnd;
    } else if (loop == LoopType::PingPong) {
      boundary = step < 0 ? sample.loop_start : sample.loop_end;
      end = step < 0 ? BlockEnd::TurnAtStart : BlockEnd::TurnAtEnd;
    }
    // Frames to the boundary, in 32-bit position arithmetic (a position
    // just before frame 0 counts as -1).
    const int32_t whole = int32_t(boundary - uint32_t(position >> 16));
    const int64_t distance = int64_t(whole) * 65536 - int64_t(position & 0xFFFF);
    int64_t block;
    if (step == 0) {
      block = distance == 0 ? 1 : remaining;
      if (distance != 0) end = BlockEnd::None;
    } else if (std::llabs(step) >= std::llabs(distance) || (distance < 0) != (step < 0)) {
      // At or past the boundary: one frame, then handle it.
      block = 1;
    } else {
      block = distance / step + (distance % step != 0 ? 1 : 0);
    }
    if (block > remaining) {
      block = remaining;
      end = BlockEnd::None;
    }
    // The ring's end.
    bool wrap = false;
    const int to_ring_end = ring.frames - out_frame;
    if (to_ring_end <= block) {
      if (to_ring_end < block) end = BlockEnd::None;
      block = to_ring_end;
      wrap = true;
    }
    // A ramp re-aims after at most 1.5 x its remaining distance.
    int32_t left_ramp = 0;
    int32_t right_ramp = 0;
    if (ramping) {
      left_ramp = Sign(voice.left_target - left);
      right_ramp = Sign(voice.right_target - right);
      for (int32_t gap : {std::abs(voice.left_target - left), std::abs(voice.right_target - right)}) {
        const int64_t limit = int64_t(gap) * 3 / 2;
        if (gap != 0 && limit < block) {
          block = limit;
          end = BlockEnd::None;
          wrap = false;
        }
      }
    }

    if (ramping || left != 0 || right != 0) {
      kernels::Block kernel_block;
      kernel_block.out = ring_frames + size_t(out_frame) * 2;
      kernel_block.frames = int32_t(block);
      kernel_block.position = position;
      kernel_block.step = step;
      kernel_block.left = left;
      kernel_block.right = right;
      kernel_block.left_ramp = left_ramp;
      kernel_block.right_ramp = right_ramp;
      kernels::MixBlockSse2(source, filter, ramping, kernel_block);
      left = kernel_block.left;
      right = kernel_block.right;
    }
    position = (position + uint64_t(step) * uint64_t(block)) & kPositionMask;
    ramping = left != voice.left_target || right != voice.right_target;

    out_frame = wrap ? 0 : out_frame + int(block);
    switch (end) {
      case BlockEnd::None:
        break;
      case BlockEnd::LoopEnd:
        position = (position - (uint64_t(sample.loop_end - sample.loop_start) << 16)) & kPositionMask;
        break;
      case BlockEnd::TurnAtEnd:
      case BlockEnd::TurnAtStart:
        step = -step;
        voice.direction = -voice.direction;
        break;
      case BlockEnd::End:
        StopInMixer(voice);
        remaining = 0;
        continue;
    }
    remaining -= int(block);
  }

  voice.position = uint32_t(position >> 16);
  voice.fraction = uint32_t(position & 0xFFFF);
  voice.left_current = left;
  voice.right_current = right;
}

}  // namespace

int MmxMixer::MixVoice(Voice* voice, PcmBuffer* ring, int frames) {
  if (voice == nullptr || ring == nullptr || !ring->stereo || ring->frames <= 0 || frames < 0) {
    return 0;
  }
  const int64_t ring_length = ring->frames;
  const int start = int(((voice->clock % ring_length) + ring_length) % ring_length);
  voice->clock += frames;
  if (voice->sample == nullptr) return 0;

  // The 16.16 step, always forward; the block loop applies the direction.
  // Frequencies beyond what 16.16 holds are clipped to its range.
  float ratio = voice->frequency / float(ring->rate);
  if (!(ratio >= 0.0f)) ratio = 0.0f;
  ratio = std::min(ratio, 32767.0f);
  voice->step = int32_t(ratio);
  voice->step_fraction = uint32_t(double(ratio) * 65536.0 - double(voice->step) * 65536.0);

  // Panning gains: left full up to the centre, right full from it.
  int32_t left_gain = 256;
  int32_t right_gain = 256;
  if (voice->panning > 128) left_gain = (256 - voice->panning) * 2;
  if (voice->panning < 128) right_gain = voice->panning * 2;
  voice->left_target = left_gain * voice->volume / 256;
  voice->right_target = right_gain * voice->volume / 256;
  if (!(flags_ & kRampFlag)) {
    voice->left_current = voice->left_target;
    voice->right_current = voice->right_target;
  }

  RunBlocks(*voice, *ring, start, frames, flags_);
  return 1;
}

}  // namespace audio
