/*
 * Runs the sound device on a platform wave output, either through an audio thread woken by the
 * output or, when the output wakes synchronously, by refilling inline. Each wake-up refills every
 * output buffer marked done, in order, and writes it back. Refill advances the device clock, mixes
 * the pool voices by state, and ticks each attached source until its first channel voice reaches
 * the mixed end. It then copies the new stretch of the one-second ring into the buffer and clears
 * it there. Attach and Detach run on the caller's thread and reach the audio thread only through
 * the slot atomics and the voice state words.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/sound_device.h"
#include "platform/platform.h"

namespace audio {
namespace {

constexpr int kDetachTries = 40;
constexpr uint32_t kDetachWaitMs = 10;
constexpr uint32_t kClosePollMs = 100;
constexpr auto kCloseRetry = std::chrono::milliseconds(200);

}  // namespace

OutputBuffer::OutputBuffer(WaveOutDevice* owner_device, int rate, int frames)
    : byte_length(frames * 4), pcm(rate, frames, 16, 1, 0), owner(owner_device) {
  header.data = pcm.data;
  header.bytes = uint32_t(byte_length);
  header.done.store(1, std::memory_order_relaxed);
}

WaveOutDevice::WaveOutDevice(int voice_count, int total_output_frames, int buffer_count,
                             Mixer* mixer)
    : voice_count_(voice_count > 0 ? voice_count : 0),
      voices_(size_t(voice_count_)),
      mixer_(mixer),
      ring_(kSampleRate, kRingFrames, mixer != nullptr ? mixer->GetBitsPerSample() : 16, 1, 1),
      buffer_count_(buffer_count > 0 ? buffer_count : 0),
      total_output_frames_(total_output_frames) {
  for (int i = 0; i < buffer_count_; ++i) {
    // Each buffer gets an equal share rounded down: 33000 frames over 6 buffers gives 5500 each,
    // and any remainder is not used.
    buffers_.push_back(
        std::make_unique<OutputBuffer>(this, sample_rate_, total_output_frames_ / buffer_count_));
  }
}

WaveOutDevice::~WaveOutDevice() {
  // A device destroyed while still open stops its thread first.
  if (thread_.joinable() || output_ != nullptr) Close();
}

uint32_t WaveOutDevice::GetTime() { return platform::TimeMs(); }

int WaveOutDevice::Open() {
  // A second Open while the output is held is refused.
  if (output_ != nullptr) return 0;
  wake_.store(0, std::memory_order_relaxed);
  stop_request_.store(0, std::memory_order_release);
  thread_finished_.store(0, std::memory_order_release);
  output_ = platform::OpenWaveOut([this] { Wake(); });
  if (output_ == nullptr) return 0;
  if (!output_->Reset()) {
    while (!output_->Close()) std::this_thread::sleep_for(kCloseRetry);
    output_.reset();
    return 0;
  }
  // The first wake-up is the open itself: it finds every buffer done and
  // fills them all, in order.
  synchronous_ = output_->WakesSynchronously();
  if (synchronous_) {
    Wake();
  } else {
    // The flag is preset so the thread's first pass runs ServiceBuffers without waiting for the
    // output.
    wake_.store(1, std::memory_order_release);
    thread_ = std::thread([this] { AudioThreadMain(); });
  }
  return 4;
}

void WaveOutDevice::Wake() {
  if (synchronous_) {
    // Headless: the refill runs right here, on the thread that moved the clock.
    if (output_ != nullptr && !ServiceBuffers()) FinishOutput();
    return;
  }
  wake_.store(1, std::memory_order_release);
  wake_.notify_one();
}

int WaveOutDevice::Close() {
  if (output_ == nullptr && !thread_.joinable()) return 1;
  // Cleared first so that the poll below waits for this stop rather than seeing an earlier finish.
  thread_finished_.store(0, std::memory_order_release);
  stop_request_.store(1, std::memory_order_release);
  Wake();
  while (thread_finished_.load(std::memory_order_acquire) == 0) platform::Sleep(kClosePollMs);
  if (thread_.joinable()) thread_.join();
  // The output is closed here, on the thread that opened it, once the audio
  // thread has ended.
  if (output_ != nullptr) {
    while (!output_->Close()) std::this_thread::sleep_for(kCloseRetry);
    output_.reset();
  }
  return 1;
}

void WaveOutDevice::AudioThreadMain() {
  for (;;) {
    while (wake_.exchange(0, std::memory_order_acq_rel) == 0) wake_.wait(0, std::memory_order_acquire);
    if (!ServiceBuffers()) break;
  }
  FinishOutput();
}

bool WaveOutDevice::ServiceBuffers() {
  // Checked before any buffer, so once Close asks to stop no buffer is refilled or written.
  if (stop_request_.load(std::memory_order_acquire) != 0) return false;
  for (auto& buffer : buffers_) {
    platform::WaveBuffer& header = buffer->header;
    // A buffer the output refused stays not done and drops out of the cycle.
    if (header.done.load(std::memory_order_acquire) == 0) continue;
    // Example: 22000 bytes gives 5500 frames.
    Refill(&buffer->pcm, buffer->byte_length / 4);
    header.data = buffer->pcm.data;
    header.bytes = uint32_t(buffer->byte_length);
    // Cleared before the header is handed over; the buffer is refilled only once done is set
    // again.
    header.done.store(0, std::memory_order_relaxed);
    buffer->prepared = 1;
    output_->Write(&header);
  }
  return true;
}

void WaveOutDevice::FinishOutput() {
  if (output_ != nullptr && !output_->Reset()) platform::ShowMessage("reset fault", "asdf");
  thread_finished_.store(1, std::memory_order_release);
}

int WaveOutDevice::Attach(MusicSource* source) {
  if (source == nullptr) return 0;
  PlayerSlot* empty = nullptr;
  // Every slot is scanned even after an empty one is found, so a source attached further on is
  // restarted rather than attached twice; the last empty slot is the one used.
  for (PlayerSlot& slot : player_slots_) {
    MusicSource* held = slot.source.load(std::memory_order_acquire);
    if (held == nullptr) {
      empty = &slot;
    } else if (held == source) {
      slot.restart_request.store(1, std::memory_order_release);
      return 1;
    }
  }
  if (empty == nullptr) return 0;
  // When voices run short, nothing is published.
  if (!source->TakeVoices(this)) return 0;
  source->ResetChannels();
  source->Restart();
  // Both requests are cleared before the release store of source, so the audio thread never sees
  // the new source with a stale request.
  empty->stop_request.store(0, std::memory_order_relaxed);
  empty->restart_request.store(0, std::memory_order_relaxed);
  empty->source.store(source, std::memory_order_release);
  return 1;
}

int WaveOutDevice::Detach(MusicSource* source) {
  PlayerSlot* held = nullptr;
  for (PlayerSlot& slot : player_slots_) {
    if (source != nullptr && slot.source.load(std::memory_order_acquire) == source) {
      held = &slot;
      break;
    }
  }
  if (held == nullptr) return 0;
  held->stop_request.store(1, std::memory_order_release);
  // Returns 1 after at most 40 waits, even if the audio thread has not yet emptied the slot.
  for (int i = 0; i < kDetachTries; ++i) {
    platform::Sleep(kDetachWaitMs);
    if (held->source.load(std::memory_order_acquire) != source) break;
  }
  return 1;
}

Voice* WaveOutDevice::FindVoiceInState(VoiceState state) {
  for (Voice& voice : voices_) {
    if (voice.state == state) return &voice;
  }
  return nullptr;
}

Voice* WaveOutDevice::ClaimVoice(VoiceState from, VoiceState to) {
  for (Voice& voice : voices_) {
    // Because Claim is compare-and-exchange, a voice taken by the other thread between checks is
    // passed over rather than shared.
    if (voice.state.Claim(from, to)) return &voice;
  }
  return nullptr;
}

bool WaveOutDevice::ServiceSlot(PlayerSlot& slot, MusicSource* source) {
  if (slot.stop_request.load(std::memory_order_acquire) == 1) {
    // The slot is emptied last with a release store, so an Attach that finds it null also sees
    // both requests cleared.
    source->ReleaseVoices();
    slot.placed = nullptr;
    slot.stop_request.store(0, std::memory_order_relaxed);
    slot.restart_request.store(0, std::memory_order_relaxed);
    slot.source.store(nullptr, std::memory_order_release);
    return false;
  }
  if (slot.placed != source) {
    // Newly published: its voices were taken from the pool while this
    // thread may have been moving the free ones on, so some may stand a
    // buffer apart. All of them start here, at the output start.
    const int channels = std::clamp(source->channel_count, 0, int32_t(MusicSource::kMaxChannels));
    for (int i = 0; i < channels; ++i) {
      if (source->channel_voices[i] != nullptr) source->channel_voices[i]->clock = output_start_;
    }
    slot.placed = source;
  }
  // The exchange clears the request in the same step, so an Attach arriving during Restart sets it
  // again for the next refill and is not lost.
  if (slot.restart_request.exchange(0, std::memory_order_acq_rel) != 0) source->Restart();
  return true;
}

void WaveOutDevice::MixFadingOutVoices() {
  for (Voice& voice : voices_) {
    if (voice.state != VoiceState::FadingOut) continue;
    mixer_->MixVoice(&voice, &ring_, kFadeOutFrames);
    voice.Reset();
    voice.state = VoiceState::Free;
  }
}

int WaveOutDevice::Refill(PcmBuffer* buffer, int frames) {
  // mixed_end_ now marks the end of this buffer, while output_start_ stays at its start until the
  // copy.
  mixed_end_ += frames;

  for (Voice& voice : voices_) {
    // Example: an unplaced voice with output_start_ at 88200 is placed at 88200.
    if (voice.clock == -1) voice.clock = output_start_;
    switch (voice.state) {
      case VoiceState::FreeRunning:
        while (voice.state == VoiceState::FreeRunning && voice.clock < mixed_end_) {
          // Repeats while the clock is short of the mixed end and the state is still FreeRunning,
          // mixing at most one ring length per call.
          mixer_->MixVoice(&voice, &ring_, int(std::min<int64_t>(mixed_end_ - voice.clock, kRingFrames)));
        }
        break;
      case VoiceState::Free:
        // Free voices follow the device clock, so a voice claimed later starts at the current end.
        voice.clock = mixed_end_;
        break;
      case VoiceState::FadingOut:
        // A fading voice gets its kFadeOutFrames in one call and is freed in the same refill.
        mixer_->MixVoice(&voice, &ring_, kFadeOutFrames);
        voice.Reset();
        voice.state = VoiceState::Free;
        break;
      case VoiceState::Owned:
        break;
    }
  }

  for (PlayerSlot& slot : player_slots_) {
    MusicSource* source = slot.source.load(std::memory_order_acquire);
    if (source == nullptr || !ServiceSlot(slot, source)) continue;
    // Stamped as of this buffer's own wake-up: a headless clock that jumps
    // over several buffers refills each as of its end, as the sound is.
    uint32_t now = 0;
    // When the output reports no wake-up time, the current clock is used instead.
    if (output_ == nullptr || !output_->WakeTimeMs(&now)) now = GetTime();
    // Example: 33000 output frames at 44100 Hz give now + 748 - 200, so stamps sit 548 ms after
    // the wake-up.
    source->sync_clock = int32_t(now) +
                         int32_t(int64_t(total_output_frames_) * 1000 / sample_rate_) -
                         kSyncLeadMs;
    Voice* first = source->channel_count > 0 ? source->channel_voices[0] : nullptr;
    // Only the first channel voice's clock decides when the source has caught up; each tick mixes
    // every channel by the same frame count.
    while (first != nullptr && first->clock < mixed_end_) {
      source->Tick();
      const float tick_rate = source->GetTickRate();
      int frames_per_tick = 1;
      // A rate at or below 0, or above the sample rate, leaves one frame per tick. Example: 50
      // ticks/s gives 882 frames and moves sync_clock by 20 ms.
      if (tick_rate > 0.0f && tick_rate <= float(sample_rate_)) {
        frames_per_tick = int(float(sample_rate_) / tick_rate);
        source->sync_clock = int32_t(float(source->sync_clock) + 1000.0f / tick_rate);
      }
      const int channels = std::min(source->channel_count, int32_t(MusicSource::kMaxChannels));
      for (int i = 0; i < channels; ++i) {
        if (source->channel_voices[i] != nullptr) {
          mixer_->MixVoice(source->channel_voices[i], &ring_, frames_per_tick);
        }
      }
      // Notes handed to fading-out voices during this tick are mixed before the next tick.
      MixFadingOutVoices();
    }
  }

  CopyAndClearRing(buffer);
  // This comes after the copy, because CopyAndClearRing reads the run as output_start_ to
  // mixed_end_.
  output_start_ = mixed_end_;
  return 1;
}

void WaveOutDevice::CopyAndClearRing(PcmBuffer* buffer) {
  const int length = ring_.frames;
  // Capped at one ring length, since a longer run would overlap itself.
  const int count = int(std::min<int64_t>(mixed_end_ - output_start_, length));
  const int start = int(output_start_ % length);
  // A run that reaches the ring's end is two pieces, the second maybe empty.
  const int first = start + count >= length ? length - start : count;
  const int second = count - first;
  // A ring destination or a different depth skips the copy, but the stretch is still cleared.
  if (buffer != nullptr && !buffer->ring && buffer->bits == ring_.bits) {
    // Both pieces are cut to the buffer's frames, so a shorter buffer takes only the start of the
    // run.
    CopyFrames(ring_, start, *buffer, 0, std::min(first, buffer->frames));
    if (second > 0 && first < buffer->frames) {
      CopyFrames(ring_, 0, *buffer, first, std::min(second, buffer->frames - first));
    }
  }
  const int frame_bytes = ring_.bytes_per_frame;
  // Cleared so that the next pass around the ring mixes onto silence.
  std::fill_n(ring_.data + size_t(start) * frame_bytes, size_t(first) * frame_bytes, 0);
  if (second > 0) std::fill_n(ring_.data, size_t(second) * frame_bytes, 0);
}

}  // namespace audio
