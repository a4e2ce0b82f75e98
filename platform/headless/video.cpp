/*
 * Keeps the headless screen. A full-screen mode gets two zero-filled buffers of pitch × height
 * bytes, LockBackBuffer exposes the back one, and Flip captures it and then swaps them. Each Flip
 * or windowed present also counts a progress frame and moves the virtual clock to the next frame
 * time.
 */
#include <vector>

#include "platform/frame_sink.h"
#include "platform/headless/headless.h"
#include "platform/progress.h"

namespace platform::headless {
namespace {

struct Screen {
  bool open = false;
  VideoMode mode;               // full screen when bits_per_pixel != 0
  std::vector<uint8_t> buffers[2];  // the flip pair; [back] is drawn into
  int back = 0;
};

Screen g_screen;

// Bytes per row: 640 pixels at 16 bits give 1280; this is zero before a full-screen mode is set.
int32_t Pitch() { return g_screen.mode.width * (g_screen.mode.bits_per_pixel / 8); }

void NextFrame() {
  CountProgressFrame();
  // Advancing by the difference lands the clock exactly on the next frame time.
  Advance(NextFrameTime(TimeMs()) - TimeMs());
}

}  // namespace

bool OpenWindow(int32_t, int32_t) {
  g_screen = Screen{};
  g_screen.open = true;
  return true;
}

int SetFullscreenMode(const VideoMode& mode) {
  g_screen.mode = mode;
  // A fresh mode starts black, as the SDL backend's does.
  const size_t size = size_t(Pitch()) * mode.height;
  for (auto& buffer : g_screen.buffers) buffer.assign(size, 0);
  g_screen.back = 0;
  return kModeOk;
}

bool LockBackBuffer(LockedSurface* surface) {
  if (!g_screen.open || g_screen.mode.bits_per_pixel == 0) return false;
  surface->pixels = g_screen.buffers[g_screen.back].data();
  surface->pitch = Pitch();
  return true;
}

void UnlockBackBuffer() {}

void Flip() {
  if (!g_screen.open || g_screen.mode.bits_per_pixel == 0) return;
  CaptureFrame(g_screen.buffers[g_screen.back].data(), g_screen.mode.width,
               g_screen.mode.height, Pitch(), g_screen.mode.bits_per_pixel);
  g_screen.back ^= 1;
  NextFrame();
}

void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height) {
  if (!g_screen.open) return;
  // Windowed pictures are taken as 32 bits per pixel, with rows packed at width × 4 bytes.
  CaptureFrame(pixels, width, height, width * 4, 32);
  NextFrame();
}

void CloseWindow() { g_screen = Screen{}; }

}  // namespace platform::headless
