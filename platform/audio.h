// The machine's sound output, in the shape the wave output device needs: a
// stream at 44100 Hz, 16-bit stereo, that plays the buffers written to it
// one after another and reports each one as it finishes.
//
// SDL backend: an SDL audio device whose callback only copies written
// buffers out, marks each finished one done and wakes the owner; it never
// mixes, allocates or blocks. Headless backend: a simulated output on the
// virtual clock; buffers finish as virtual time passes, and the owner is
// woken synchronously on the thread that advanced the clock, so two runs
// give the same sound, byte for byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

constexpr int kWaveRate = 44100;          // frames per second
constexpr int kWaveChannels = 2;          // interleaved, left first
constexpr int kWaveBytesPerFrame = 4;     // 16-bit signed little-endian samples

// One buffer handed to the output. The owner fills data and bytes, clears
// `done` and writes it; the output sets `done` (release) once the buffer has
// played or was dropped by a reset, and does not touch it afterwards.
struct WaveBuffer {
  const uint8_t* data = nullptr;
  uint32_t bytes = 0;
  std::atomic<uint32_t> done{1};
};

class WaveOut {
 public:
  virtual ~WaveOut() = default;
  // Queues `buffer` behind those already written. False when refused.
  virtual bool Write(WaveBuffer* buffer) = 0;
  // Stops playing and marks every written buffer done. False on failure.
  virtual bool Reset() = 0;
  // Releases the output; no wake-up arrives after it. False when the output
  // is still busy (the caller retries).
  virtual bool Close() = 0;
  // True when wake-ups arrive on the thread that advances the virtual clock
  // (headless): the owner then does its refill inside the wake-up instead
  // of on a thread of its own.
  virtual bool WakesSynchronously() const = 0;
  // During a wake-up: the clock time (ms) at which the output reached the
  // end of the buffer that finished, which is earlier than the clock when
  // the headless clock jumped over several buffers at once. False when the
  // output cannot tell; the clock's own time is meant then.
  virtual bool WakeTimeMs(uint32_t* ms) const {
    (void)ms;
    return false;
  }
};

// Opens the output of the current backend, playing silence until the first
// buffer is written. `wake` is called each time a written buffer finishes;
// on SDL it runs on the sound callback's thread and must only signal. Null
// when no output can be opened.
std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake);

// Headless: writes everything the simulated output plays, from virtual time
// 0 on (silence until the output opens), to a 16-bit stereo 44100 Hz WAV
// file at `path`. The file is complete after every buffer. False when the
// file cannot be created.
bool RecordWaveOutput(const char* path);

// How many times, since the program started, a sound output ran dry while
// playing: it needed the next buffer and none had been written, because the
// owner could not refill one in time. Each dry spell counts once; what the
// output plays before its first buffer and after a reset does not count.
// Always 0 headless, where buffers are refilled on the virtual clock.
uint32_t WaveOutUnderruns();

}  // namespace platform
