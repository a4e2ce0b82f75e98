// The sound device: a pool of voices, the attached music sources, a
// one-second mix ring and the output buffers, refilled by the audio thread
// each time one of them has played.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/music_source.h"
#include "audio/pcm_buffer.h"
#include "audio/voice.h"
#include "platform/audio.h"

namespace audio {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Nonzero on success.
  virtual int Open() = 0;
  // Returns 1.
  virtual int Close() = 0;
  // Milliseconds on the clock that sync stamps use (wraps at 2^32).
  virtual uint32_t GetTime() = 0;
};

// An attached music source. `source` is published last by Attach and
// cleared by the audio thread; `stop_request` (set by Detach) and
// `restart_request` (set by a second Attach) are carried out and cleared by
// the audio thread. `placed` belongs to the audio thread: the source whose
// channel clocks it has lined up.
struct PlayerSlot {
  std::atomic<MusicSource*> source{nullptr};
  std::atomic<int32_t> stop_request{0};
  std::atomic<int32_t> restart_request{0};
  MusicSource* placed = nullptr;
};

class WaveOutDevice;

// One output buffer cycling between the audio thread and the output.
struct OutputBuffer {
  OutputBuffer(WaveOutDevice* owner, int rate, int frames);

  int32_t prepared = 0;     // handed to the output at least once
  int32_t byte_length = 0;  // frames x 4
  PcmBuffer pcm;            // 16-bit stereo
  WaveOutDevice* owner;
  platform::WaveBuffer header;  // done at construction, so the first wake-up fills it
};

class WaveOutDevice : public SoundDevice {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kPlayerSlots = 18;
  static constexpr int kRingFrames = 44100;
  // Frames a fading-out voice is mixed for before it goes back to Free.
  static constexpr int kFadeOutFrames = 1024;
  // Sync events are stamped this long before the tick is heard.
  static constexpr int kSyncLeadMs = 200;

  // `mixer` is not owned and must outlive the device.
  WaveOutDevice(int voice_count, int total_output_frames, int buffer_count, Mixer* mixer);
  ~WaveOutDevice() override;
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  // Opens the machine's sound output and starts the audio thread (headless:
  // buffers are refilled as the virtual clock passes them). 0 on failure,
  // 4 on success.
  int Open() override;
  // Stops the audio thread, which resets the output, and waits for it; then
  // closes the output on the calling thread. Returns 1.
  int Close() override;
  uint32_t GetTime() override;

  // Attaches `source`: takes one pool voice per channel, resets and
  // restarts it, then publishes it in an empty slot. The audio thread's
  // next refill starts every channel voice of a newly published source at
  // the same clock, the output start, whenever the voices were taken. A
  // source that is already attached is only restarted, by the audio thread
  // at its next refill (the song state is the audio thread's while
  // attached). 0 when the source is null, no slot is empty or the pool is
  // short of Free voices (the pool is then left as it was); 1 otherwise.
  int Attach(MusicSource* source);
  // Asks the audio thread to release `source` and waits up to 40 x 10 ms for
  // it. 0 if the source is not attached, 1 otherwise.
  int Detach(MusicSource* source);
  // The first pool voice in `state`, or null.
  Voice* FindVoiceInState(VoiceState state);
  // Claims the first pool voice in state `from` by switching it to `to`
  // (compare-and-exchange, safe against the other thread's claims), or null.
  Voice* ClaimVoice(VoiceState from, VoiceState to);

  // Extends the mix by `frames`: places new voices, mixes free-running and
  // fading-out ones, ticks every attached source until its voices reach the
  // new end, copies the new stretch of the ring to the start of `buffer`
  // and clears it in the ring. Audio thread only. Returns 1.
  int Refill(PcmBuffer* buffer, int frames);

  Mixer* mixer() const { return mixer_; }
  int voice_count() const { return voice_count_; }
  Voice* voice(int index) { return &voices_[index]; }
  PlayerSlot& player_slot(int index) { return player_slots_[index]; }
  int buffer_count() const { return buffer_count_; }
  OutputBuffer& output_buffer(int index) { return *buffers_[index]; }
  const PcmBuffer& mix_ring() const { return ring_; }
  int64_t mixed_end() const { return mixed_end_; }
  int64_t output_start() const { return output_start_; }
  // Places the device clock at `frame` (both the mixed end and the output
  // start) before anything was mixed, so that very long runs can be checked
  // without playing them. Frames counts are 64-bit and never wrap.
  void StartClockAt(int64_t frame) { mixed_end_ = output_start_ = frame; }
  int total_output_frames() const { return total_output_frames_; }

 private:
  // One wake-up of the audio loop: refills and writes every finished buffer.
  // Returns false (doing nothing) once a stop was requested.
  bool ServiceBuffers();
  // The end of the audio loop: resets the output and reports the thread
  // finished.
  void FinishOutput();
  // Lines up the channel clocks of a newly published source, carries out
  // its restart request; false when a stop request released it instead.
  bool ServiceSlot(PlayerSlot& slot, MusicSource* source);
  void AudioThreadMain();
  void Wake();
  void MixFadingOutVoices();
  void CopyAndClearRing(PcmBuffer* buffer);

  int voice_count_;
  std::vector<Voice> voices_;  // fixed at construction, so pointers stay valid
  PlayerSlot player_slots_[kPlayerSlots];
  Mixer* mixer_;
  PcmBuffer ring_;
  int64_t mixed_end_ = 0;
  int64_t output_start_ = 0;

  // Auto-reset wake-up event of the audio thread; signalled by the output.
  std::atomic<uint32_t> wake_{0};
  std::unique_ptr<platform::WaveOut> output_;
  std::thread thread_;
  bool synchronous_ = false;  // refills run inside the output's wake-up
  std::atomic<int32_t> stop_request_{0};
  std::atomic<int32_t> thread_finished_{0};

  int buffer_count_;
  int total_output_frames_;
  int sample_rate_ = kSampleRate;
  std::vector<std::unique_ptr<OutputBuffer>> buffers_;
};

}  // namespace audio
