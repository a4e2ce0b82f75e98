// SDL2, opened at run time on first use. A program that never opens a window
// or a sound device (kavlan-xm render, a headless run) then never loads it,
// nor the fifty libraries that it brings with it: a few milliseconds saved on
// every start.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Every SDL function the backend calls.
#define KAVLAN_SDL_FUNCTIONS(X)                                                              \
  X(InitSubSystem) X(QuitSubSystem) X(WasInit) X(GetError) X(PollEvent)                     \
  X(ShowSimpleMessageBox) X(OpenAudioDevice) X(PauseAudioDevice) X(LockAudioDevice)         \
  X(UnlockAudioDevice) X(CloseAudioDevice) X(GetCurrentVideoDriver) X(SetHint)              \
  X(CreateWindow) X(DestroyWindow) X(RaiseWindow) X(GetDisplayBounds)                       \
  X(GetWindowDisplayIndex) X(SetWindowBordered) X(SetWindowPosition) X(SetWindowSize)       \
  X(SetWindowFullscreen) X(ShowCursor) X(CreateRenderer) X(DestroyRenderer)                 \
  X(RenderSetLogicalSize) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy)                \
  X(RenderPresent) X(CreateTexture) X(DestroyTexture) X(UpdateTexture)

// SDL_Name as Name.
struct SdlLibrary {
#define KAVLAN_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  KAVLAN_SDL_FUNCTIONS(KAVLAN_SDL_MEMBER)
#undef KAVLAN_SDL_MEMBER
};

// The functions, loaded on the first call; null when SDL2 cannot be opened
// or lacks one of them (LibraryError says why).
const SdlLibrary* Library();
const char* LibraryError();

}  // namespace platform::sdl
