// The SDL sound output. The callback runs on SDL's audio thread: it copies
// out the buffers written to it, marks each finished one done and wakes the
// owner. It never mixes, allocates, locks or waits; the buffers reach it
// through a single-producer, single-consumer ring of pointers.
#include "platform/sdl/sdl_audio.h"

#include "platform/sdl/sdl_library.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::sdl {
namespace {

// Counted by the callbacks, read by anyone.
std::atomic<uint32_t> g_underruns{0};

class SdlWaveOut final : public WaveOut {
 public:
  explicit SdlWaveOut(std::function<void()> wake) : wake_(std::move(wake)) {}
  ~SdlWaveOut() override { Close(); }

  bool Start() {
    if (sdl_ == nullptr || sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kWaveRate;
    want.format = AUDIO_S16LSB;
    want.channels = kWaveChannels;
    want.samples = 1024;
    want.callback = &SdlWaveOut::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    sdl_->PauseAudioDevice(device_, 0);
    return true;
  }

  bool Write(WaveBuffer* buffer) override {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= queue_.size()) return false;
    queue_[tail % queue_.size()] = buffer;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  bool Reset() override {
    if (device_ == 0) return true;
    // Holding the device lock keeps the callback out while the queue empties.
    sdl_->LockAudioDevice(device_);
    if (current_ != nullptr) current_->done.store(1, std::memory_order_release);
    current_ = nullptr;
    playing_ = false;  // the silence after a reset is no underrun
    dry_ = false;
    uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    for (; head != tail; ++head) queue_[head % queue_.size()]->done.store(1, std::memory_order_release);
    head_.store(head, std::memory_order_release);
    sdl_->UnlockAudioDevice(device_);
    return true;
  }

  bool Close() override {
    if (device_ != 0) {
      sdl_->CloseAudioDevice(device_);  // waits for a running callback
      device_ = 0;
    }
    if (subsystem_) {
      sdl_->QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    return true;
  }

  bool WakesSynchronously() const override { return false; }

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
    static_cast<SdlWaveOut*>(userdata)->Fill(stream, uint32_t(length));
  }

  void Fill(uint8_t* stream, uint32_t length) {
    while (length > 0) {
      if (current_ == nullptr) {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
          // Ran dry: the owner has not refilled the next buffer in time.
          if (playing_ && !dry_) g_underruns.fetch_add(1, std::memory_order_relaxed);
          dry_ = true;
          break;
        }
        current_ = queue_[head % queue_.size()];
        playing_ = true;
        dry_ = false;
        offset_ = 0;
        head_.store(head + 1, std::memory_order_release);
      }
      const uint32_t count = std::min(length, current_->bytes - offset_);
      std::memcpy(stream, current_->data + offset_, count);
      stream += count;
      length -= count;
      offset_ += count;
      if (offset_ >= current_->bytes) {
        current_->done.store(1, std::memory_order_release);
        current_ = nullptr;
        wake_();
      }
    }
    if (length > 0) std::memset(stream, 0, length);
  }

  std::function<void()> wake_;
  const SdlLibrary* sdl_ = Library();  // null without SDL2: Start fails
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  // Written buffers, head taken by the callback, tail added by Write.
  std::array<WaveBuffer*, 32> queue_{};
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
  WaveBuffer* current_ = nullptr;  // the buffer being played (callback side)
  uint32_t offset_ = 0;            // bytes of it already copied out
  bool playing_ = false;           // a buffer was taken since the open or reset
  bool dry_ = false;               // the last fill found no buffer
};

}  // namespace

std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake) {
  auto output = std::make_unique<SdlWaveOut>(std::move(wake));
  if (!output->Start()) return nullptr;
  return output;
}

uint32_t Underruns() { return g_underruns.load(std::memory_order_relaxed); }

}  // namespace platform::sdl
