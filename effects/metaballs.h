// Metaballs: three blobs that melt into one another and apart, rebuilt by
// marching cubes every frame, turned, and drawn with a texture that slides
// over the surface plus an environment map that follows the turning normals.
//
// BlobPart, third on the timeline, draws the background picture, the
// metaballs, the overlay picture while it is toggled on, and a flash.
// Sync codes it answers, polled once a frame in this order:
//   224  toggles the overlay and flashes
//   7    ends the part (even while the overlay is on)
// Code 240 is drained at the start.
#pragma once

#include <cstdint>

#include "resources/picture.h"

namespace engine3d {
struct Scene;
struct SceneObject;
}  // namespace engine3d

namespace effects {

inline constexpr uint32_t kBlobMeshPoints = 3000;
inline constexpr uint32_t kBlobMeshPolygons = 3000;

struct BlobPictures {
  resources::Picture background;   // "data\metaback.tga", stored size
  resources::Picture overlay;      // "data\qbild.tga", stored size
  resources::Picture texture;      // "data\meta_tmap.tga", 256 x 256
  resources::Picture environment;  // "data\meta_emap.tga", 256 x 256
};
extern BlobPictures blob_pictures;

// Loads the background, then the overlay, both at 32 bits.
void BlobPicturesSetUp();

// Loads the texture and the environment map (32 bits, 256 x 256), creates
// the Scene with the mesh "Blobs of Vask" and reserves its 3000 points and
// 3000 Polygons.
void MetaballsSetUp();

// The mesh, once MetaballsSetUp ran (null before).
engine3d::SceneObject* BlobMesh();

// Builds the mesh for time t, turns it and draws it into the frame (centred,
// without perspective). Returns 1.
int32_t MetaballsFrame(resources::Picture& frame, float t);

// What BlobPart remembers between frames.
struct BlobPartState {
  bool overlay = false;
  int32_t flash_time = -100;  // no flash at the start
  bool done = false;
};

// Polls code 224 (toggle and flash at the truncated t).
void PollBlobOverlay(BlobPartState& state, float t);

// The part: runs frames until code 7 or Escape; returns the Escape state.
int32_t BlobPart();

}  // namespace effects
