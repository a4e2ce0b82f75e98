#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

#include <memory>
#include <string>

namespace platform::sdl {
namespace {

// The library's own name: the one every SDL2 2.x installs.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

std::string& Error() {
  static std::string error;
  return error;
}

std::unique_ptr<SdlLibrary> Load() {
  // A program that also links SDL2 (the tests that drive its event queue)
  // gets the copy it has, with the same state.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    Error() = std::string("SDL2 cannot be loaded: ") + (reason != nullptr ? reason : kLibraryName);
    return nullptr;
  }
  auto library = std::make_unique<SdlLibrary>();
  bool complete = true;
#define KAVLAN_SDL_LOAD(name)                                                            \
  library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, "SDL_" #name)); \
  if (library->name == nullptr && complete) {                                            \
    complete = false;                                                                    \
    Error() = std::string(kLibraryName) + " has no SDL_" #name;                          \
  }
  KAVLAN_SDL_FUNCTIONS(KAVLAN_SDL_LOAD)
#undef KAVLAN_SDL_LOAD
  // The library stays open for the life of the process, as a linked one would.
  return complete ? std::move(library) : nullptr;
}

}  // namespace

const SdlLibrary* Library() {
  static const std::unique_ptr<SdlLibrary> library = Load();
  return library.get();
}

const char* LibraryError() { return Error().c_str(); }

}  // namespace platform::sdl
