// The LightWave object file (IFF FORM of type LWOB) as it lies on disk,
// decoded and checked but not yet turned into a mesh.
//
// Every count, length, index and string is checked against the bytes given:
// a file that breaks a rule is refused with a message that says what was
// wrong and at which offset ("POLS record at offset 1234: vertex index 900,
// expected below the point count 512"). Nothing here touches a Scene; the
// object loader applies the chunks in file order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine3d/vector3.h"

namespace scenefiles {

// Limits of the records the chunks are loaded into.
inline constexpr uint32_t kMaxPolygonVertices = 500;
inline constexpr uint32_t kSurfaceMapSize = 512;  // surface numbers 1 to 511
inline constexpr size_t kMaxNameLength = 255;     // a name field holds 256 bytes with its NUL

enum class SurfaceField : uint8_t {
  kFlags,          // FLAG: number
  kColour,         // COLR: rgb
  kTextureSize,    // TSIZ: vector
  kTextureCentre,  // TCTR: vector
  kTextureFlags,   // TFLG: number
  kMapping,        // CTEX: text
  kReference,      // TREF: text
  kPicture,        // TIMG: text
  kTransparency,   // TRAN: number
  kDiffuse,        // DIFF: number
  kSpecular,       // SPEC: number
  kGlossiness,     // GLOS: number
};

struct SurfaceSetting {
  SurfaceField field;
  uint16_t number = 0;
  uint8_t rgb[3] = {0, 0, 0};
  engine3d::Vector3 vector;
  std::string text;
};

struct LwobChunk {
  enum Kind : uint8_t { kPoints, kPolygons, kSurfaceNames, kSurface };
  Kind kind = kPoints;
  uint32_t offset = 0;  // of the chunk header in the file
  uint32_t length = 0;  // of the chunk data
  // PNTS: the points as the file gives them (y up).
  std::vector<engine3d::Vector3> points;
  // POLS: the records one after another: vertex count n, n point indices, the
  // surface number. Every index is below the point count of the PNTS chunk
  // before it, n is at most 500, the surface number is 1 to 511.
  std::vector<uint16_t> polygons;
  // SRFS: the names in order. SURF: names[0] is the surface's name.
  std::vector<std::string> names;
  std::vector<SurfaceSetting> settings;  // SURF: the sub-chunks used, in order
};

struct LwobFile {
  std::vector<LwobChunk> chunks;  // PNTS, POLS, SRFS and SURF only, in file order
};

// Decodes and checks the bytes of a whole file. With `surfaces` false the
// SRFS and SURF chunks are skipped by their lengths like every other chunk.
// On failure returns false with the reason in `error`.
bool ParseLwob(std::span<const uint8_t> bytes, bool surfaces, LwobFile& file,
               std::string& error);

}  // namespace scenefiles
