// Culling and clipping of a mesh in view space against a list of planes:
// the view frustum of the camera, or the outline of a planar mirror.
//
// A point or Polygon whose flags half-word is not 0 is outside some plane and
// is not drawn. Plane i of a list is known by its clip bit, first_bit << i:
// 1, 2, 4, ... for the frustum, 256, 512, ... for a mirror's planes.
#pragma once

#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// Tests the eight corners of the mesh's bounding box, taken to view space by
// its model-view matrix, against every plane of the list (a corner on a plane
// is inside). Visible (both copies) = no plane has all eight corners outside;
// clip mask bit i = plane i has between one and seven outside.
void Cull(SceneObject& mesh, const ClipPlaneList& planes);

// Resets the working counts to the loaded counts; then, when the mesh is
// visible, cuts it against each plane of the list whose bit is in the clip
// mask, in plane order, with the clip bit first_bit << i.
void Clip(SceneObject& mesh, const ClipPlaneList& planes, uint32_t first_bit = 1);

// Cuts the mesh against each plane of the list whose bit is in the clip mask,
// in plane order, with the clip bit first_bit << i, keeping what earlier
// planes appended (Clip without the reset).
void ClipAgainstList(SceneObject& mesh, const ClipPlaneList& planes, uint32_t first_bit);

// Cuts the working triangles and lines that straddle one plane (a point on
// the plane counts as outside). Cut Polygons get the bit in their flags; their
// inside parts are appended as new Points and Polygons, with positions,
// texture coordinates and the twelve colour bytes interpolated along the cut
// edges. When the arrays have no room for a cut, clipping against this plane
// stops: that Polygon stays hidden and the ones after it are left as they
// are (their outside points keep their bits, so drawing leaves them out).
// A line with one end outside becomes a line from its inside end to the cut.
void ClipAgainstPlane(SceneObject& mesh, const Plane& plane, uint32_t bit);

}  // namespace engine3d
