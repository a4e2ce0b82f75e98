// The window, the emulated full-screen modes and the presents on SDL2.
#include <cstdlib>
#include <vector>

#include "platform/frame_sink.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_library.h"

namespace platform::sdl {
namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the picture shown: frame or mode surface
  int32_t client_width = 0;
  int32_t client_height = 0;
  VideoMode mode;                   // full screen when bits_per_pixel != 0
  std::vector<uint8_t> buffers[2];  // the flip pair of the emulated mode
  int back = 0;
};

Window g_window;

// For the calls made with a window, a renderer or a texture at hand: there is
// none unless SDL2 was loaded.
const SdlLibrary& Sdl() { return *Library(); }

int32_t ModePitch() { return g_window.mode.width * (g_window.mode.bits_per_pixel / 8); }

Uint32 TextureFormat(int32_t bpp) {
  switch (bpp) {
    case 24:
      return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    case 16:
      return SDL_PIXELFORMAT_RGB555;
    default:
      return SDL_PIXELFORMAT_ARGB8888;  // bytes blue, green, red, fourth
  }
}

// Replaces the texture with one of the given size and depth; the picture is
// scaled to the window with its aspect ratio kept.
bool MakeTexture(int32_t width, int32_t height, int32_t bpp) {
  if (g_window.texture != nullptr) Sdl().DestroyTexture(g_window.texture);
  g_window.texture = Sdl().CreateTexture(g_window.renderer, TextureFormat(bpp),
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
  if (g_window.texture == nullptr) return false;
  Sdl().RenderSetLogicalSize(g_window.renderer, width, height);
  return true;
}

void Show() {
  Sdl().SetRenderDrawColor(g_window.renderer, 0, 0, 0, 255);
  Sdl().RenderClear(g_window.renderer);
  if (g_window.texture != nullptr) {
    Sdl().RenderCopy(g_window.renderer, g_window.texture, nullptr, nullptr);
  }
  Sdl().RenderPresent(g_window.renderer);
}

}  // namespace

bool DisplayReachable(std::string* reason) {
  // SDL falls back to its invisible drivers when no window system answers;
  // those count only when asked for by name (SDL_VIDEODRIVER).
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool named = requested != nullptr && requested[0] != '\0';
  if (!named && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    if (reason != nullptr) *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  const SdlLibrary* sdl = Library();
  if (sdl == nullptr) {
    if (reason != nullptr) *reason = LibraryError();
    return false;
  }
  if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (reason != nullptr) *reason = sdl->GetError();
    return false;
  }
  const std::string driver = sdl->GetCurrentVideoDriver();
  // Closed again until the window opens: while it is up, SDL turns Ctrl-C
  // into a quit event, which nobody reads during the setup dialog.
  sdl->QuitSubSystem(SDL_INIT_VIDEO);
  if (!named && (driver == "offscreen" || driver == "dummy")) {
    if (reason != nullptr) *reason = "no window system answered";
    return false;
  }
  return true;
}

bool OpenWindow(int32_t width, int32_t height) {
  if (g_window.window != nullptr) return true;
  const SdlLibrary* sdl = Library();
  if (sdl == nullptr) return false;
  if (sdl->WasInit(SDL_INIT_VIDEO) == 0 && sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_window.client_width = width;
  g_window.client_height = height;
  g_window.window = sdl->CreateWindow("Kavlan", 10, 10, width, height,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (g_window.window == nullptr) return false;
  // Presents in step with the display's vertical sync wherever a renderer
  // offers it, the software one included, so drawing never runs ahead of
  // the screen and takes the processor from the audio thread.
  g_window.renderer = sdl->CreateRenderer(g_window.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (g_window.renderer == nullptr) {
    g_window.renderer = sdl->CreateRenderer(g_window.window, -1,
                                           SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  }
  if (g_window.renderer == nullptr) {
    g_window.renderer = sdl->CreateRenderer(g_window.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (g_window.renderer != nullptr) {
    sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    MakeTexture(width, height, 32);
    Show();
  }
  sdl->RaiseWindow(g_window.window);
  PumpEvents();
  return true;
}

int SetFullscreenMode(const VideoMode& mode) {
  if (g_window.renderer == nullptr) return kNoRenderer;
  // Cover the desktop by hand first: without a window manager the
  // full-screen request alone leaves the window where it was.
  SDL_Rect desktop;
  if (Sdl().GetDisplayBounds(Sdl().GetWindowDisplayIndex(g_window.window), &desktop) == 0) {
    Sdl().SetWindowBordered(g_window.window, SDL_FALSE);
    Sdl().SetWindowPosition(g_window.window, desktop.x, desktop.y);
    Sdl().SetWindowSize(g_window.window, desktop.w, desktop.h);
  }
  if (Sdl().SetWindowFullscreen(g_window.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return kNoExclusive;
  }
  if (!MakeTexture(mode.width, mode.height, mode.bits_per_pixel)) return kNoSurface;
  g_window.mode = mode;
  const size_t size = size_t(ModePitch()) * mode.height;
  for (auto& buffer : g_window.buffers) buffer.assign(size, 0);
  g_window.back = 0;
  PumpEvents();
  return kModeOk;
}

void LeaveFullscreen() {
  if (g_window.window == nullptr) return;
  Sdl().SetWindowFullscreen(g_window.window, 0);
  Sdl().SetWindowBordered(g_window.window, SDL_TRUE);
  Sdl().SetWindowSize(g_window.window, g_window.client_width, g_window.client_height);
  Sdl().SetWindowPosition(g_window.window, 10, 10);
}

bool LockBackBuffer(LockedSurface* surface) {
  if (g_window.renderer == nullptr || g_window.mode.bits_per_pixel == 0) return false;
  surface->pixels = g_window.buffers[g_window.back].data();
  surface->pitch = ModePitch();
  return true;
}

void UnlockBackBuffer() {}

void Flip() {
  if (g_window.renderer == nullptr || g_window.mode.bits_per_pixel == 0) return;
  const std::vector<uint8_t>& shown = g_window.buffers[g_window.back];
  Sdl().UpdateTexture(g_window.texture, nullptr, shown.data(), ModePitch());
  Show();
  CaptureFrame(shown.data(), g_window.mode.width, g_window.mode.height, ModePitch(),
               g_window.mode.bits_per_pixel);
  g_window.back ^= 1;
  PumpEvents();
}

void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height) {
  if (g_window.renderer == nullptr) return;
  Sdl().UpdateTexture(g_window.texture, nullptr, pixels, width * 4);
  Show();
  CaptureFrame(pixels, width, height, width * 4, 32);
  PumpEvents();
}

void ShowCursor(bool visible) {
  const SdlLibrary* sdl = Library();
  if (sdl != nullptr && sdl->WasInit(SDL_INIT_VIDEO) != 0) {
    sdl->ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
}

void Redraw() {
  if (g_window.renderer != nullptr) Show();
}

void CloseWindow() {
  if (g_window.texture != nullptr) Sdl().DestroyTexture(g_window.texture);
  if (g_window.renderer != nullptr) Sdl().DestroyRenderer(g_window.renderer);
  if (g_window.window != nullptr) {
    Sdl().SetWindowFullscreen(g_window.window, 0);
    Sdl().DestroyWindow(g_window.window);
  }
  g_window = Window{};
  const SdlLibrary* sdl = Library();
  if (sdl != nullptr && sdl->WasInit(SDL_INIT_VIDEO) != 0) sdl->QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform::sdl
