// Texture coordinates of a mesh's points from the planar or cylindrical image
// map of each point's Surface, in texels of a 256 x 256 texture (the
// rasteriser wraps them).
#pragma once

#include "engine3d/scene.h"

namespace engine3d {

// The angle of the cylindrical map: 0 when a and c are both 0, -atan(a / c)
// for c > 0, -atan(a / c) + pi for c < 0, and -pi / 2 or pi / 2 on the axis
// (c = 0) for a > 0 or a < 0.
double MappingAngle(double a, double c);

// Computes the coordinates of every loaded point from its Surface and sets
// the done flag, unless the flag is already set or the mesh has no points or
// no Polygons. A Surface with a reference object (its pointer, or the object
// its reference name finds in the Scene, looked up each time) moves its
// texture with that object's current position, rotation and scale; the flag
// is then cleared again so the coordinates follow it every frame. Planar maps
// use axis y over x over z; cylindrical maps likewise.
void ComputeTextureCoordinates(SceneObject& mesh);

}  // namespace engine3d
