/*
 * Keeps a fixed-capacity array of Surfaces named by NUL-terminated fixed-size fields. Names are
 * cut the same way when stored and when compared, so a lookup with a long name, or one holding a
 * NUL, finds the Surface stored under it. CreateSurfaceList must run first. AddSurface then fills
 * slots in order until the capacity is reached, and FindOrCreateSurface searches the used slots
 * before adding one.
 */
#include "engine3d/surface.h"

#include <cstring>
#include <new>

namespace engine3d {
namespace {

// The part of `name` that a name field keeps: up to the first NUL, at most
// kNameSize - 1 bytes.
std::string_view StoredName(std::string_view name) {
  const size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  // A 300-byte name, for example, keeps 255 bytes, leaving the last byte of the field for the
  // terminating NUL.
  return name.substr(0, std::min(name.size(), kNameSize - 1));
}

}  // namespace

void CopyName(char (&destination)[kNameSize], std::string_view source) {
  const std::string_view kept = StoredName(source);
  std::memcpy(destination, kept.data(), kept.size());
  // Zeroing the rest of the field leaves no bytes of an earlier, longer name behind.
  std::memset(destination + kept.size(), 0, kNameSize - kept.size());
}

bool NameEquals(const char (&name)[kNameSize], std::string_view other) {
  return std::string_view(name, strnlen(name, kNameSize)) == StoredName(other);
}

bool CreateSurfaceList(SurfaceList& list, uint32_t capacity) {
  list.capacity = 0;
  list.count = 0;
  list.surfaces.reset(new (std::nothrow) Surface[capacity]());
  list.pictures.reset(new (std::nothrow) resources::Picture[capacity]);
  if (!list.surfaces || !list.pictures) {
    list.surfaces.reset();
    list.pictures.reset();
    return false;
  }
  list.capacity = capacity;
  return true;
}

Surface* AddSurface(SurfaceList& list, std::string_view name) {
  if (list.count >= list.capacity) return nullptr;
  Surface& surface = list.surfaces[list.count++];
  CopyName(surface.name, name);
  surface.texture = nullptr;
  surface.reference = nullptr;
  surface.glossiness = 0.0f;
  surface.specular = 0.0f;
  surface.diffuse = 0.0f;
  surface.transparency = 0.0f;
  surface.reference_name[0] = '\0';
  return &surface;
}

Surface* FindOrCreateSurface(SurfaceList& list, std::string_view name) {
  for (uint32_t i = 0; i < list.count; ++i) {
    if (NameEquals(list.surfaces[i].name, name)) return &list.surfaces[i];
  }
  return AddSurface(list, name);
}

uint32_t IndexOfSurface(const SurfaceList& list, const Surface* surface) {
  // The search runs over all capacity slots, not just count, so a pointer to an unused slot still
  // gets its index.
  for (uint32_t i = 0; i < list.capacity; ++i) {
    if (&list.surfaces[i] == surface) return i;
  }
  return kNoSurface;
}

}  // namespace engine3d
