// The object loader: one LightWave object file (LWOB) into a mesh
// SceneObject, with its points (y turned over), its polygons cut into
// triangle fans, and, when asked, the Surfaces they use.
//
//   scenefiles::current_surface_list = scene.surfaces;
//   std::string error;
//   if (!scenefiles::LoadObject(*mesh, "data\\single.lwo", true, &error)) ...
//
// Surfaces. The polygons of a file number their surfaces 1, 2, ... through
// the file's SRFS list; the loader turns those numbers into indices of the
// current SurfaceList through one surface map shared by every load. A file
// read without surfaces (or one whose POLS comes before its SRFS) takes its
// surface indices from the map that the load before it left.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine3d/scene.h"
#include "scenefiles/lwob_file.h"

namespace scenefiles {

// The SurfaceList that surfaces are found in or added to. When null, a load
// with surfaces uses the list of the mesh's own Scene. Process-wide; the
// scene loader points it at its Scene's list, and it stays set after a load.
extern engine3d::SurfaceList* current_surface_list;

// Entry k: the SurfaceList index of the k-th name of the last SRFS chunk
// read (entry 0 is never written). Process-wide, shared by every load.
extern uint32_t surface_map[kSurfaceMapSize];

// Reads the named file through the program's file reader (data pack or disk)
// and loads it. The object becomes a mesh first. False when the file cannot
// be opened or is refused; `error` (if given) then says why, without the file
// name. A refused file leaves the mesh with no points and no Polygons.
bool LoadObject(engine3d::SceneObject& mesh, std::string_view name, bool surfaces,
                std::string* error = nullptr);

// The same on the bytes of a file.
bool LoadObjectBytes(engine3d::SceneObject& mesh, std::span<const uint8_t> bytes,
                     bool surfaces, std::string* error = nullptr);

// What a load read from the file beside what the mesh holds afterwards.
struct ObjectFileCounts {
  uint32_t file_points = 0;    // as PNTS gave them, before the split by surface
  uint32_t file_polygons = 0;  // POLS records
};

// As LoadObjectBytes, also giving the file's own counts.
bool LoadObjectBytes(engine3d::SceneObject& mesh, std::span<const uint8_t> bytes,
                     bool surfaces, std::string* error, ObjectFileCounts* counts);

}  // namespace scenefiles
