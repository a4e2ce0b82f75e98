// Anything the wave output device can play. The device takes channel voices
// for it at attach time, ticks it from the audio thread and stamps its sync
// clock; the part loops ask it, from the main thread, whether a sync code of
// the song has been heard.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/voice.h"

namespace audio {

class WaveOutDevice;

// One slot of the sync queue. `time` is published last: a slot counts as
// taken only once its channel and value are written.
struct SyncEvent {
  std::atomic<int32_t> time{-1};  // ms on the device's clock; -1 = free slot
  int32_t channel = 0;
  int32_t value = 0;  // the sync code, 0..255
};

class MusicSource {
 public:
  static constexpr int kMaxChannels = 32;
  static constexpr int kSyncSlots = 256;
  static constexpr int kSyncCodes = 256;
  static constexpr int kMaxMasterVolume = 32;

  MusicSource() = default;
  virtual ~MusicSource() = default;
  MusicSource(const MusicSource&) = delete;
  MusicSource& operator=(const MusicSource&) = delete;

  // Builds the song from a module in memory; nonzero on success.
  virtual int Load(const uint8_t* data, int32_t size) = 0;
  virtual int LoadFile(const char* path) = 0;
  virtual int IsLoaded() = 0;
  // One replay tick: advances the song and writes every channel's voice.
  virtual int Tick() = 0;
  // Binds each channel to its channel voice, stops it and resets the channel.
  virtual int ResetChannels() = 0;
  // Rewinds the song to its start.
  virtual int Restart() = 0;
  // Ticks per second.
  virtual float GetTickRate() = 0;

  // Stores `volume` limited to 0..32. Returns 1.
  int SetMasterVolume(int volume);

  // Called by the device's Attach: claims the first Free voice of its pool
  // for each channel, marking it Owned, and remembers the device. When the
  // pool runs short every voice taken so far goes back to Free and 0 is
  // returned (the device is not remembered); 1 when every channel has a
  // voice.
  int TakeVoices(WaveOutDevice* device);
  // Called by the audio thread when a detach was requested: every channel
  // voice goes back to Free and the source drops its voice and device
  // pointers, so that it no longer touches a device that may be gone.
  void ReleaseVoices();

  // Queues sync `value` from `channel`, stamped with the current sync clock,
  // into the first free slot; dropped when all slots are taken. Runs on the
  // audio thread, inside Tick.
  void PostSyncEvent(int channel, int value);
  // Takes every queued event whose time has come (device clock) and counts
  // it under its code; then, if the count of `code` is nonzero, consumes one
  // occurrence and returns the count before that. 0 when not reached. An
  // unattached (or released) source answers from the counts alone.
  uint32_t SyncReached(int code);

  Voice* channel_voices[kMaxChannels] = {};  // null until attached
  int32_t channel_count = 0;                 // set by Load
  int32_t master_volume = 9;                 // 0..32
  // Set when voices are taken, cleared when they are released; read by the
  // querying thread, so it is handed over atomically.
  std::atomic<WaveOutDevice*> device{nullptr};
  int32_t sync_clock = 0;  // ms stamp of the tick being computed; written by the device
  SyncEvent sync_queue[kSyncSlots];
  int32_t sync_counters[kSyncCodes] = {};  // touched only by the querying thread
};

}  // namespace audio
