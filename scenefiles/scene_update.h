// Scene update: once after loading, prepare the meshes; every frame, turn
// the Envelopes of all objects and Bones into matrices along their parent
// chains, set up the camera and its clip planes, and let the Bones deform
// their meshes.
//
//   scenefiles::PrepareScene(scene);           // once
//   scene.time = frame;                        // every frame
//   scenefiles::UpdateScene(scene, -1, nullptr);
//   scenefiles::CameraSetUp(scene);
//   ... the renderer calls ApplySkeleton for every mesh with a Skeleton
//
// Matrices: "A then B" is engine3d::Product(A, B, r), A acting first.
#pragma once

#include "engine3d/scene.h"
#include "scenefiles/skeleton.h"

namespace scenefiles {

// Marks the Surfaces named "$mirror"; for every mesh in table order computes
// radius, bounding box and normals, precalculates the bone weights, and sets
// the mirror flag of a mesh of exactly 2 Polygons and 4 points that uses a
// "$mirror" Surface.
void PrepareScene(engine3d::Scene& scene);

// For every object whose parent index is `parent`, in table order: evaluates
// its Envelopes at the Scene's time, sets its world matrix
// T(-pivot) then S(scale) then R(rotation) then T(position), then `parent_matrix`
// if given; its world rotation R(rotation), then the parent matrix without
// its translation; its world position and view-space origin; then updates
// its children and its Bones. An object whose parent index names no object
// (or whose parents form a loop) is never reached.
void UpdateScene(engine3d::Scene& scene, int32_t parent, const engine3d::Matrix4* parent_matrix);

// For every Bone whose parent index is `parent`, in Skeleton order: the
// animated matrix R then S then T, the rest and inverse rest matrices, then
// the parent Bone's, the base, direction and deform matrix; then its children.
void UpdateBones(engine3d::Skeleton& skeleton, int32_t parent, const engine3d::Bone* parent_bone,
                 float time);

// The Scene's zoom (camera zoom value x 100), focal length (viewport width x
// zoom / 320) and its five clip planes.
void CameraSetUp(engine3d::Scene& scene);

// The near plane at z = 0.000001 and the four side planes of a viewport of
// w x h pixels at focal length f, normals pointing inside.
void BuildClipPlanes(engine3d::ClipPlaneList& list, float width, float height, float focal_length);

// Copies the points into the rest points; for a mesh with Bones and no bone
// data yet, weighs every point against every Bone at frame 0 (distance to
// the Bone's segment, strength, falloff exponent), normalised per point.
// Inactive Bones, Bones of strength 0 and Bones of rest length 0 weigh
// nothing; a point that no Bone weighs keeps its rest position.
void PrecalculateBoneWeights(engine3d::SceneObject& mesh);

// Points := the weighted sum of each active Bone's deform matrix applied to
// the rest points. Meshes without Bones or bone data, or with no active
// Bone, keep their points.
void ApplySkeleton(engine3d::SceneObject& mesh);

}  // namespace scenefiles
