// Surface and SurfaceList: the material of a Polygon, shared by every mesh of
// a Scene (and by several Scenes when they are created with one list).
//
// Pictures. A Surface holds a non-owning view of its texture picture. The
// picture belongs to whoever loaded it: a loader keeps the pictures it reads
// in the list's own picture storage (`pictures`, one slot per Surface), and
// an effect that hands a Surface a picture of its own keeps that picture
// alive as long as the list. A renderer never changes a picture it does not
// own: the 256 x 256 copy that drawing needs goes into the list's storage.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine3d/array_ops.h"
#include "engine3d/vector3.h"
#include "resources/picture.h"

namespace engine3d {

struct SceneObject;

inline constexpr size_t kNameSize = 256;  // names are NUL-terminated in this

enum MappingKind : uint32_t {
  kPlanarMapping = 0,
  kCylindricalMapping = 1,
};

struct Surface {
  char name[kNameSize];
  ColourBytes colour;                  // unused, red, green, blue
  const resources::Picture* texture;   // or null; 32 bits per pixel once loaded
  Vector3 texture_size;                // x, y, z extent of the mapping
  Vector3 texture_centre;
  uint32_t texture_axis_x;             // each 0 or non-zero
  uint32_t texture_axis_y;
  uint32_t texture_axis_z;
  uint32_t world_coordinates;
  uint32_t mapping;                    // a MappingKind
  char reference_name[kNameSize];      // object whose motion moves the texture
  SceneObject* reference;              // used instead of the name when set
  float glossiness;                    // exponent of the specular term
  float specular;                      // 0 to 1
  float diffuse;                       // 0 to 1
  float transparency;                  // 0 to 1
  uint32_t double_sided;               // 1 draws and lights both faces
};

struct SurfaceList {
  uint32_t capacity = 0;
  uint32_t count = 0;
  std::unique_ptr<Surface[]> surfaces;  // capacity Surfaces, zero-filled
  // Storage for the pictures of the Surfaces, one slot per Surface (see the
  // top of this file). Empty pictures until someone fills them.
  std::unique_ptr<resources::Picture[]> pictures;
};

inline constexpr uint32_t kNoSurface = 0xFFFFFFFFu;

// A list of `capacity` zero-filled Surfaces, count 0. False when the heap
// refuses the arrays (the list is then empty with capacity 0).
bool CreateSurfaceList(SurfaceList& list, uint32_t capacity);

// The next Surface with the name copied (cut to 255 characters) and every
// other field zero; null when the list is full.
Surface* AddSurface(SurfaceList& list, std::string_view name);

// The first Surface whose name equals `name` byte for byte (letter case
// counts), else a new one; null when it is not found and the list is full.
Surface* FindOrCreateSurface(SurfaceList& list, std::string_view name);

// The slot of `surface` in the list, or kNoSurface when it is not one of the
// list's Surfaces.
uint32_t IndexOfSurface(const SurfaceList& list, const Surface* surface);

// Copies `source` up to its first NUL into `destination`, cut so that the
// terminating NUL always fits in kNameSize bytes.
void CopyName(char (&destination)[kNameSize], std::string_view source);

// True when the NUL-terminated `name` equals `other` byte for byte.
bool NameEquals(const char (&name)[kNameSize], std::string_view other);

}  // namespace engine3d
