// The picture side of the platform seam: the program's one window, the
// emulated full-screen modes and the frame sink.
//
// The display (display/display.h) decides what is shown; this layer only
// owns the window and the surfaces. Full screen is emulated: the window covers
// the desktop and shows a surface of the mode's size and pixel format, scaled
// with its aspect ratio kept. Headless, there is no window: every flip or
// windowed present goes to the frame sink (PNG files with --capture) and moves
// the virtual clock on to the next frame time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct VideoMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // 32, 24 or 16 (5-5-5)
  bool operator==(const VideoMode&) const = default;
};

// The modes a full-screen switch accepts. By default every combination of
// 400 x 300, 640 x 480, 800 x 600 with 32, 24 and 16 bits; --modes narrows it.
void SetAvailableModes(std::vector<VideoMode> modes);
const std::vector<VideoMode>& AvailableModes();
bool ModeAvailable(const VideoMode& mode);

// Parses "WxHxB,WxHxB,...". False (and modes untouched) on any malformed
// entry or a depth other than 16, 24 or 32.
bool ParseModeList(const std::string& text, std::vector<VideoMode>* modes);

// Error numbers of a full-screen switch, as the display reports them.
enum ModeError : int {
  kModeOk = 0,
  kNoRenderer = 1,      // the renderer behind the window cannot be created
  kNoExclusive = 2,     // the window cannot take over the screen
  kModeRefused = 3,     // the mode is not among the available modes
  kNoSurface = 4,       // the mode's surface cannot be created
};

// Creates the window titled "Kavlan" with a client area of width x height.
// False when no window can be created (no display).
bool OpenWindow(int32_t width, int32_t height);

// Switches the window to the emulated full-screen mode; a ModeError. On
// kModeRefused the window is back to its normal state.
int SetFullscreenMode(const VideoMode& mode);

// The back buffer of the full-screen mode: mode height rows of pitch bytes.
struct LockedSurface {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
};
bool LockBackBuffer(LockedSurface* surface);
void UnlockBackBuffer();
// Shows the back buffer; the next lock gets the other buffer of the pair.
void Flip();

// Shows a 32-bit picture of width x height in the window (windowed mode).
void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height);

void ShowCursor(bool visible);

// Leaves full screen and closes the window. Safe to call when none is open.
void CloseWindow();

// Frame sink: when set, every presented picture is also written as
// DIR/frame_NNNNNN.png, numbered from 0 in presentation order.
void SetCaptureDirectory(const std::string& dir);

// Headless frame rate: each present moves the virtual clock to the next
// multiple of 1000 / fps milliseconds (frame n at n x 1000 / fps).
void SetFramesPerSecond(int32_t fps);

// Video export (--video FILE, headless only). Every presented picture goes,
// as raw RGB at the size of the first one, to an ffmpeg child process that
// encodes it at the run's frame rate; a picture stays on screen, and so in
// the video, until the next one, so the pictures keep time with the sound
// track even across sleeps. FinishVideoExport then muxes the pictures with
// the sound track into FILE. The container and codecs follow FILE's
// extension, as ffmpeg chooses them.
//
// Whether the encoder (ffmpeg) is on PATH.
bool VideoEncoderFound();
// Starts the export into `path`. The sound track comes from `sound_path`,
// which the headless sound output must be recording (--wav); when empty, it
// is recorded to a temporary WAV file beside `path`. False, with a one-line
// reason, when the export cannot start.
bool BeginVideoExport(const std::string& path, const std::string& sound_path,
                      std::string* error);
bool VideoExportActive();
// Ends the export at the current clock time: the last picture is held up to
// it, the encoder finishes, the pictures and sound are muxed into the file
// and the temporary files are removed. False, with a one-line reason, when
// the file could not be made.
bool FinishVideoExport(std::string* error);

// Whether a window can be opened at all (a display is reachable). The
// headless backend always answers true.
bool DisplayReachable(std::string* reason);

}  // namespace platform
