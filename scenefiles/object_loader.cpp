/*
 * Turns the decoded chunks of one LWOB file into a mesh SceneObject. ParseLwob checks the bytes
 * first; then each chunk is applied in file order: points are copied with y negated, POLS records
 * become fans, SRFS names map to SurfaceList indices through the shared surface_map, and SURF
 * settings are written onto their Surfaces. A later PNTS or POLS chunk replaces what an earlier
 * one wrote. Once all chunks are applied, SplitPointsBySurface runs on the mesh and the file's own
 * counts are reported. Every refusal in LoadObjectBytes zeroes the mesh's point and polygon
 * counts.
 */
#include "scenefiles/object_loader.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine3d/mesh_preparation.h"
#include "resources/file_reader.h"
#include "resources/picture.h"
#include "scenefiles/trace.h"

namespace scenefiles {

using engine3d::Polygon;
using engine3d::SceneObject;
using engine3d::Surface;
using engine3d::SurfaceList;

TraceHook trace_hook = nullptr;
SurfaceList* current_surface_list = nullptr;
uint32_t surface_map[kSurfaceMapSize] = {};

namespace {

// Room beyond the loaded counts for what clipping and the split by surface
// append.
constexpr uint32_t kPointMargin = 4000;
constexpr uint32_t kPolygonMargin = 2000;

// Clears the counts so that a refused load never leaves a half-built mesh counted; error may be
// null.
bool Refuse(SceneObject& mesh, std::string* error, const std::string& why) {
  mesh.point_count = 0;
  mesh.polygon_count = 0;
  if (error) *error = why;
  return false;
}

void ApplyPoints(SceneObject& mesh, const LwobChunk& chunk) {
  for (uint32_t i = 0; i < mesh.point_count; ++i) {
    engine3d::Point& p = mesh.points[i];
    p.x = chunk.points[i].x;
    p.y = -chunk.points[i].y;  // the file's y axis points up
    p.z = chunk.points[i].z;
  }
}

// The records become Polygons: none for n = 0, a single point for 1, a line
// for 2, and for n >= 3 a fan about the first vertex with the file's order
// reversed, (p0, p(i+1), p(i)). Reading stops when the count reaches the
// capacity less one.
void ApplyPolygons(SceneObject& mesh, const LwobChunk& chunk) {
  // One slot of capacity stays unwritten. Writes stop once count reaches it, and the room flag
  // ends the record loop too, so a full mesh keeps the polygons that fit.
  const uint32_t limit = mesh.polygon_capacity - 1;
  uint32_t count = 0;
  const std::vector<uint16_t>& records = chunk.polygons;
  auto write = [&](uint32_t i0, uint32_t i1, uint32_t i2, uint16_t surface) {
    if (count >= limit) return false;
    Polygon& polygon = mesh.polygons[count++];
    polygon.points[0] = i0;
    polygon.points[1] = i1;
    polygon.points[2] = i2;
    polygon.flags = 0;
    // Record surface numbers are 1 to 511, so the index lies inside the map; an entry that no SRFS
    // has written holds 0.
    polygon.surface = uint16_t(surface_map[surface] & 0xFFFF);
    return true;
  };
  using engine3d::kNoPoint;
  bool room = true;
  // Each record takes n + 2 entries: the count, n indices and the surface number.
  for (size_t at = 0; at < records.size() && room; at += records[at] + 2) {
    const uint16_t n = records[at];
    const uint16_t* v = &records[at + 1];
    const uint16_t surface = records[at + 1 + n];
    if (n == 1) room = write(v[0], kNoPoint, kNoPoint, surface);
    if (n == 2) room = write(v[0], v[1], kNoPoint, surface);
    // For n = 4 with v = {a, b, c, d} this writes (a, c, b) and (a, d, c), n - 2 triangles in all.
    for (uint32_t i = 1; n >= 3 && i + 1 < n && room; ++i) {
      room = write(v[0], v[i + 1], v[i], surface);
    }
  }
  mesh.polygon_count = count;
}

void ApplySetting(SurfaceList& list, Surface& surface, const SurfaceSetting& s) {
  using engine3d::CopyName;
  switch (s.field) {
    case SurfaceField::kFlags:
      // Bit 0x100 of the flags sets double-sided; the other bits are ignored.
      surface.double_sided = (s.number & 256) ? 1 : 0;
      break;
    case SurfaceField::kColour:
      surface.colour.red = s.rgb[0];
      surface.colour.green = s.rgb[1];
      surface.colour.blue = s.rgb[2];
      break;
    case SurfaceField::kTextureSize:
      surface.texture_size = s.vector;
      break;
    case SurfaceField::kTextureCentre:
      surface.texture_centre = s.vector;
      break;
    case SurfaceField::kTextureFlags:
      // The fields hold the masked bit itself, so the y, z and world fields are 2, 4 and 8 when
      // set, not 1.
      surface.texture_axis_x = s.number & 1;
      surface.texture_axis_y = s.number & 2;
      surface.texture_axis_z = s.number & 4;
      surface.world_coordinates = s.number & 8;
      break;
    case SurfaceField::kMapping:
      // Any other mapping text leaves the mapping as it was.
      if (s.text == "Planar Image Map") surface.mapping = engine3d::kPlanarMapping;
      if (s.text == "Cylindrical Image Map") surface.mapping = engine3d::kCylindricalMapping;
      break;
    case SurfaceField::kReference:
      CopyName(surface.reference_name, s.text);
      break;
    case SurfaceField::kPicture: {
      Trace("Loading texture");
      // The list keeps the picture; one that cannot be loaded leaves the slot
      // (and the Surface) as they were.
      resources::Picture& slot = list.pictures[engine3d::IndexOfSurface(list, &surface)];
      std::string why;
      if (resources::LoadPicture(slot, s.text, &why)) {
        resources::ConvertPicture(slot, 32);
      } else {
        std::fprintf(stderr, "kavlan: %s: %s; the surface is left untextured\n", s.text.c_str(),
                     why.c_str());
      }
      if (slot.pixels != nullptr) surface.texture = &slot;
      break;
    }
    case SurfaceField::kTransparency:
      // 16-bit values over 256, so 256 gives 1.0 and 128 gives 0.5; glossiness keeps the raw
      // number.
      surface.transparency = float(s.number) / 256.0f;
      break;
    case SurfaceField::kDiffuse:
      surface.diffuse = float(s.number) / 256.0f;
      break;
    case SurfaceField::kSpecular:
      surface.specular = float(s.number) / 256.0f;
      break;
    case SurfaceField::kGlossiness:
      surface.glossiness = float(s.number);
      break;
  }
}

}  // namespace

bool LoadObjectBytes(SceneObject& mesh, std::span<const uint8_t> bytes, bool surfaces,
                     std::string* error, ObjectFileCounts* counts) {
  mesh.kind = engine3d::kMesh;
  LwobFile file;
  std::string why;
  if (!ParseLwob(bytes, surfaces, file, why)) return Refuse(mesh, error, why);

  SurfaceList* list = current_surface_list;
  if (list == nullptr && mesh.scene != nullptr) list = mesh.scene->surfaces;
  // Without surfaces the parser drops SRFS and SURF chunks, so the list is dereferenced only when
  // it was found here.
  if (surfaces && list == nullptr) return Refuse(mesh, error, "no surface list to load into");

  // Zeroed before the chunks, so a file with no PNTS or POLS ends with an empty mesh, and read
  // stays zero for a missing chunk.
  mesh.point_count = 0;
  mesh.polygon_count = 0;
  ObjectFileCounts read;
  for (const LwobChunk& chunk : file.chunks) {
    switch (chunk.kind) {
      case LwobChunk::kPoints: {
        const uint32_t count = uint32_t(chunk.points.size());
        if (!engine3d::ReservePoints(mesh, count + kPointMargin)) {
          return Refuse(mesh, error, "no memory for " + std::to_string(count) + " points");
        }
        mesh.point_count = count;
        read.file_points = count;
        ApplyPoints(mesh, chunk);
        break;
      }
      case LwobChunk::kPolygons: {
        if (!engine3d::ReservePolygons(mesh, chunk.length / 8 + kPolygonMargin)) {
          return Refuse(mesh, error, "no memory for the polygons");
        }
        // Counts only the last POLS chunk's records, matching the polygons that remain.
        read.file_polygons = 0;
        for (size_t at = 0; at < chunk.polygons.size(); at += chunk.polygons[at] + 2) {
          ++read.file_polygons;
        }
        ApplyPolygons(mesh, chunk);
        break;
      }
      case LwobChunk::kSurfaceNames:
        for (size_t k = 0; k < chunk.names.size(); ++k) {
          Surface* surface = engine3d::FindOrCreateSurface(*list, chunk.names[k]);
          if (surface == nullptr) {
            return Refuse(mesh, error, "SRFS chunk at offset " + std::to_string(chunk.offset) +
                          ": the surface list is full (" + std::to_string(list->capacity) +
                          " surfaces)");
          }
          // Name k of the SRFS list is surface number k + 1; map entries beyond this list's names
          // keep the values that earlier loads left.
          surface_map[k + 1] = engine3d::IndexOfSurface(*list, surface);
        }
        break;
      case LwobChunk::kSurface: {
        Surface* surface = engine3d::FindOrCreateSurface(*list, chunk.names[0]);
        if (surface == nullptr) {
          return Refuse(mesh, error, "SURF chunk at offset " + std::to_string(chunk.offset) +
                        ": the surface list is full (" + std::to_string(list->capacity) +
                        " surfaces)");
        }
        // Settings are applied in sub-chunk order, so a repeated sub-chunk overrides the earlier
        // one.
        for (const SurfaceSetting& setting : chunk.settings) ApplySetting(*list, *surface, setting);
        break;
      }
    }
  }
  // Runs only after every chunk is applied; counts are written only on success.
  engine3d::SplitPointsBySurface(mesh);
  if (counts) *counts = read;
  return true;
}

bool LoadObjectBytes(SceneObject& mesh, std::span<const uint8_t> bytes, bool surfaces,
                     std::string* error) {
  return LoadObjectBytes(mesh, bytes, surfaces, error, nullptr);
}

bool LoadObject(SceneObject& mesh, std::string_view name, bool surfaces, std::string* error) {
  mesh.kind = engine3d::kMesh;
  std::vector<uint8_t> bytes;
  // A file that cannot be read returns before LoadObjectBytes, so the mesh's point and polygon
  // counts are not cleared.
  if (!resources::ReadWholeFile(name, bytes)) {
    if (error) *error = "cannot open";
    return false;
  }
  return LoadObjectBytes(mesh, bytes, surfaces, error, nullptr);
}

}  // namespace scenefiles
