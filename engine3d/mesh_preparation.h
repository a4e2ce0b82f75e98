// What a mesh needs once after loading (or after an effect built it): its
// radius and bounding box, its polygon and point normals, and points that
// belong to the Polygons of one Surface only.
#pragma once

#include "engine3d/scene.h"

namespace engine3d {

// The largest distance of an object-space point from the origin; 0 without
// points. Meshes only; other kinds and meshes without points are left alone.
void ComputeRadius(SceneObject& mesh);

// The object-space box of the points, starting from minimum 10000 and
// maximum -10000 on every axis (a mesh without points keeps those). Meshes
// only.
void ComputeBoundingBox(SceneObject& mesh);

// Polygon normals normalise((p1 - p0) x (p2 - p0)) of every triangle; point
// normals the normalised sum of the normals of the triangles that use the
// point, (0, 0, 1) for a point that no triangle uses. A degenerate triangle
// (zero area) gets the normal (0, 0, 0) and adds nothing to its points; a
// point whose normals cancel out gets (0, 0, 1). Lines and single points get
// no normal. Needs both normal arrays.
void ComputeNormals(SceneObject& mesh);

// Copies every point shared by Polygons of different Surfaces, so that each
// point belongs to one Surface: for each point, its Polygons in Polygon
// order; while two neighbours in that order differ in Surface, the first of
// them gets a copy of the point (with that Polygon's Surface) appended to the
// points and rest points. The point keeps the Surface of its last Polygon; a
// point that no Polygon uses gets Surface 0. Copying stops when the point
// count reaches the point capacity; the points still shared stay shared.
void SplitPointsBySurface(SceneObject& mesh);

}  // namespace engine3d
