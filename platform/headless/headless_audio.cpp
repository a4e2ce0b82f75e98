// The simulated sound output of a headless run. Buffers play back to back
// from the moment they are written, on the virtual clock: a buffer is done
// once the clock has passed its last frame, and the owner is woken right
// there, on the thread that advanced the clock. Nothing depends on real
// time, so two runs produce the same sound byte for byte.
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/headless/headless.h"

namespace platform::headless {
namespace {

// Virtual milliseconds to frames since time 0.
uint64_t FramesAt(uint64_t ms) { return ms * kWaveRate / 1000; }

// The whole sound track of the run as a WAV file, complete after every
// append; silence fills the time before (and between) played buffers.
class WavRecorder {
 public:
  bool Open(const char* path) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::fopen(path, "wb");
    frames_ = 0;
    if (file_ == nullptr) return false;
    WriteHeader();
    return true;
  }

  // Appends the bytes of frames starting at absolute frame `start`.
  void Append(uint64_t start, const uint8_t* data, uint32_t bytes) {
    if (file_ == nullptr) return;
    static const uint8_t kSilence[1024] = {};
    while (frames_ < start) {
      const uint64_t gap = std::min<uint64_t>(start - frames_, sizeof kSilence / kWaveBytesPerFrame);
      std::fwrite(kSilence, kWaveBytesPerFrame, size_t(gap), file_);
      frames_ += gap;
    }
    std::fwrite(data, 1, bytes, file_);
    frames_ += bytes / kWaveBytesPerFrame;
    WriteHeader();
  }

 private:
  static void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
  }

  void WriteHeader() {
    const uint32_t data_bytes = uint32_t(frames_ * kWaveBytesPerFrame);
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                          'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, kWaveChannels, 0};
    Put32(header + 4, 36 + data_bytes);
    Put32(header + 24, kWaveRate);
    Put32(header + 28, kWaveRate * kWaveBytesPerFrame);
    header[32] = kWaveBytesPerFrame;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, data_bytes);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
  }

  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;  // frames in the file, from virtual time 0
};

WavRecorder g_recorder;

class SimulatedWaveOut final : public WaveOut {
 public:
  explicit SimulatedWaveOut(std::function<void()> wake)
      : wake_(std::move(wake)), open_frame_(FramesAt(TimeMs())) {}
  ~SimulatedWaveOut() override { Close(); }

  bool Write(WaveBuffer* buffer) override {
    // A buffer written after the queue ran dry starts now, not in the past.
    const uint64_t start = std::max(queue_end_, now_);
    queue_end_ = start + buffer->bytes / kWaveBytesPerFrame;
    queue_.push_back({buffer, start, queue_end_});
    return true;
  }

  bool Reset() override {
    for (const Queued& queued : queue_) queued.buffer->done.store(1, std::memory_order_release);
    queue_.clear();
    queue_end_ = 0;
    return true;
  }

  bool Close() override;  // below, next to the current output it clears
  bool WakesSynchronously() const override { return true; }
  // The first millisecond at which the clock, moving in steps, would have
  // seen the output reach where it now stands.
  bool WakeTimeMs(uint32_t* ms) const override {
    *ms = uint32_t(((open_frame_ + now_) * 1000 + kWaveRate - 1) / kWaveRate);
    return true;
  }

  // Finishes, in order, every buffer whose last frame the clock has passed.
  // When the clock jumps over several, each wake-up happens as of its
  // buffer's end, so a refilled buffer queues up without a gap.
  void Advance(uint32_t now_ms) {
    const uint64_t played = FramesAt(now_ms) - open_frame_;
    while (!queue_.empty() && queue_.front().end <= played) {
      const Queued done = queue_.front();
      queue_.pop_front();
      g_recorder.Append(open_frame_ + done.start, done.buffer->data, done.buffer->bytes);
      done.buffer->done.store(1, std::memory_order_release);
      now_ = done.end;
      wake_();
    }
    now_ = played;
  }

 private:
  struct Queued {
    WaveBuffer* buffer;
    uint64_t start;  // frames since the output opened
    uint64_t end;
  };

  std::function<void()> wake_;
  uint64_t open_frame_;
  uint64_t now_ = 0;        // frames played since the open, as the output sees it
  uint64_t queue_end_ = 0;  // where the last written buffer ends
  std::deque<Queued> queue_;
};

SimulatedWaveOut* g_output = nullptr;

bool SimulatedWaveOut::Close() {
  if (g_output == this) g_output = nullptr;
  return true;
}

}  // namespace

std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake) {
  static bool listening = false;
  if (!listening) {
    AddListener([](uint32_t now) {
      if (g_output != nullptr) g_output->Advance(now);
    });
    listening = true;
  }
  if (g_output != nullptr) return nullptr;  // one output at a time, like the real device
  auto output = std::make_unique<SimulatedWaveOut>(std::move(wake));
  g_output = output.get();
  return output;
}

bool RecordWaveOutput(const char* path) { return g_recorder.Open(path); }

}  // namespace platform::headless
