// Super wire: one loaded mesh that spins and pulses in perspective over a
// background picture, each triangle carrying the floor picture as an
// environment map that follows the turning normals.
//
// WirePart, fifth on the timeline, drains codes 240, 208 and 10, then draws
// the background, the wire and a flash every frame. Sync codes it answers:
//   208  flashes and jumps the wire's animation 100 time units ahead
//   10   ends the part (polled after Escape)
#pragma once

#include <cstdint>

#include "engine3d/point.h"
#include "engine3d/triangle_setup.h"
#include "engine3d/vector3.h"
#include "resources/picture.h"

namespace engine3d {
struct SceneObject;
}  // namespace engine3d

namespace effects {

struct WirePictures {
  resources::Picture floor_map;   // "data\floormap.tga" (a second copy), 256 x 256
  resources::Picture background;  // "data\singleback.tga", stored size
};
extern WirePictures wire_pictures;

// Loads the second floor map (32 bits, 256 x 256), then the background.
void WirePicturesSetUp();

// Creates the Scene with the mesh "Super wire", loads "data\single.lwo" into
// it without surfaces and computes its normals.
void SuperWireSetUp();

// The "Super wire" mesh (null before SuperWireSetUp).
engine3d::SceneObject* SuperWireMesh();

// The perspective of the wire: x and y times 512 / (z + 190).
void ProjectWirePoint(engine3d::Point& point);

// One vertex of a wire triangle: the projected point moved to the frame
// centre, the texel where the turned normal points (128 + 120 n).
engine3d::TriangleVertex WireVertex(const engine3d::Point& projected,
                                    const engine3d::Vector3& turned_normal);

// Turns, scales by 1.6 and projects the mesh for time t and draws its
// front-facing triangles far to near. Uses the mesh's screen points.
void SuperWireFrame(resources::Picture& frame, float t, engine3d::SceneObject& mesh);

// What WirePart remembers between frames.
struct WirePartState {
  float time_offset = 0.0f;
  int32_t flash_time = 0;  // the part opens with a full flash
};

// Polls code 208: flash at the truncated t and jump 100 units ahead.
void PollWireJump(WirePartState& state, float t);

// The part: runs frames until code 10 or Escape; returns the Escape state.
int32_t WirePart();

}  // namespace effects
