// The backend-independent half of video.h: the mode table, the frame sink and
// the dispatch to the SDL or headless backend.
#include "platform/video.h"

#include <cstdio>
#include <cstdlib>

#include "platform/frame_sink.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

// Resolutions form the outer loop and depths the inner one, so the nine modes come out as 400x300
// at 32, 24 and 16 bits, then 640x480, then 800x600.
std::vector<VideoMode> DefaultModes() {
  std::vector<VideoMode> modes;
  for (auto [w, h] : {std::pair{400, 300}, std::pair{640, 480}, std::pair{800, 600}}) {
    for (int32_t bpp : {32, 24, 16}) modes.push_back({w, h, bpp});
  }
  return modes;
}

// This is the state that every function here shares. `captured` numbers the capture files.
// `capture_failed` latches the first PNG write failure so that its message is printed only once.
struct VideoSettings {
  std::vector<VideoMode> modes = DefaultModes();
  std::string capture_dir;
  uint32_t captured = 0;
  bool capture_failed = false;
  int32_t fps = 60;
};

// The function-local static is built on its first call, so the default mode table exists before
// any function here reads it.
VideoSettings& Settings() {
  static VideoSettings settings;
  return settings;
}

// The backend is asked again on every call, so each dispatch below follows whichever backend is
// current at that moment.
bool Headless() { return CurrentBackend() == Backend::Headless; }

}  // namespace

void SetAvailableModes(std::vector<VideoMode> modes) { Settings().modes = std::move(modes); }
const std::vector<VideoMode>& AvailableModes() { return Settings().modes; }

// This is a linear search with VideoMode's defaulted ==, which compares width, height and depth.
// An empty list accepts no mode.
bool ModeAvailable(const VideoMode& mode) {
  for (const VideoMode& m : Settings().modes) {
    if (m == mode) return true;
  }
  return false;
}

// The loop also runs when start equals the text size, so an empty text or a trailing comma
// produces an empty entry, which sscanf rejects. For example, "640x480x32," fails on its second
// entry.
bool ParseModeList(const std::string& text, std::vector<VideoMode>* modes) {
  std::vector<VideoMode> parsed;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    VideoMode mode;
    int consumed = 0;
    // %n records how many characters were matched, so trailing text such as "640x480x32x" fails
    // the size check. Width and height must be 1 to 8192.
    if (std::sscanf(entry.c_str(), "%dx%dx%d%n", &mode.width, &mode.height,
                    &mode.bits_per_pixel, &consumed) != 3 ||
        consumed != int(entry.size()) || mode.width <= 0 || mode.height <= 0 ||
        mode.width > 8192 || mode.height > 8192 ||
        (mode.bits_per_pixel != 16 && mode.bits_per_pixel != 24 && mode.bits_per_pixel != 32)) {
      // The function returns before `*modes` is assigned, so the caller's list is kept on any
      // failure.
      return false;
    }
    parsed.push_back(mode);
    start = end + 1;
  }
  *modes = std::move(parsed);
  return true;
}

void SetCaptureDirectory(const std::string& dir) { Settings().capture_dir = dir; }

// Zero or a negative rate falls back to 60, so NextFrameTime never divides by zero.
void SetFramesPerSecond(int32_t fps) { Settings().fps = fps > 0 ? fps : 60; }
int32_t FramesPerSecond() { return Settings().fps; }

uint32_t FramesBefore(uint32_t time_ms, int32_t fps) {
  // Frame n starts at floor(n x 1000 / fps), which is below time_ms exactly
  // when n < time_ms x fps / 1000.
  const uint64_t scaled = uint64_t(time_ms) * uint64_t(fps);
  // This rounds time_ms x fps / 1000 up. For example, at 60 fps and 17 ms the product is 1020, and
  // (1020 + 999) / 1000 = 2, because frames 0 (0 ms) and 1 (16 ms) start before 17. The 64-bit
  // product cannot overflow.
  return uint32_t((scaled + 999) / 1000);
}

void CaptureFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                  int32_t bpp) {
  // The headless export is fed before the capture directory is checked, so it receives frames even
  // without --capture.
  if (Headless()) headless::ExportFrame(pixels, width, height, pitch, bpp);
  VideoSettings& s = Settings();
  if (s.capture_dir.empty()) return;
  char name[32];
  // The counter advances even when the write fails. %06u pads to six digits and widens past
  // 999999. The 32-byte buffer holds the longest 10-digit name.
  std::snprintf(name, sizeof name, "/frame_%06u.png", s.captured++);
  if (!WritePng(s.capture_dir + name, pixels, width, height, pitch, bpp) && !s.capture_failed) {
    s.capture_failed = true;
    std::fprintf(stderr, "kavlan: cannot write %s%s; capture stops here\n",
                 s.capture_dir.c_str(), name);
  }
  // Clearing the directory makes every later call stop at the empty check, so no further files are
  // attempted after a failure.
  if (s.capture_failed) s.capture_dir.clear();
}

// The result is the first frame start strictly after now_ms. At 60 fps with now 16, frame = 0 + 1
// = 1, but 1000 / 60 = 16 is not after 16, so the loop moves to frame 2 and returns 33.
uint32_t NextFrameTime(uint32_t now_ms) {
  const uint64_t fps = uint64_t(Settings().fps);
  uint64_t frame = uint64_t(now_ms) * fps / 1000 + 1;
  while (frame * 1000 / fps <= now_ms) ++frame;
  return uint32_t(frame * 1000 / fps);
}

bool OpenWindow(int32_t width, int32_t height) {
  return Headless() ? headless::OpenWindow(width, height) : sdl::OpenWindow(width, height);
}

int SetFullscreenMode(const VideoMode& mode) {
  if (!ModeAvailable(mode)) {
    // Only the SDL backend has a full-screen state to undo before the refusal is returned. The
    // backend's own SetFullscreenMode is not reached.
    if (!Headless()) sdl::LeaveFullscreen();
    return kModeRefused;
  }
  return Headless() ? headless::SetFullscreenMode(mode) : sdl::SetFullscreenMode(mode);
}

bool LockBackBuffer(LockedSurface* surface) {
  return Headless() ? headless::LockBackBuffer(surface) : sdl::LockBackBuffer(surface);
}

// Both branches are void calls, so the conditional expression serves only as a dispatch statement.
void UnlockBackBuffer() { Headless() ? headless::UnlockBackBuffer() : sdl::UnlockBackBuffer(); }

void Flip() { Headless() ? headless::Flip() : sdl::Flip(); }

void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height) {
  Headless() ? headless::PresentWindowed(pixels, width, height)
             : sdl::PresentWindowed(pixels, width, height);
}

void ShowCursor(bool visible) {
  // The headless backend has no cursor, so the call is dropped.
  if (!Headless()) sdl::ShowCursor(visible);
}

void CloseWindow() { Headless() ? headless::CloseWindow() : sdl::CloseWindow(); }

bool DisplayReachable(std::string* reason) {
  // The headless answer leaves `reason` untouched.
  return Headless() ? true : sdl::DisplayReachable(reason);
}

}  // namespace platform
