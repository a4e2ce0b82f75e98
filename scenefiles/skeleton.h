// Skeletons: the Bones that deform a mesh, and the per-point weights that
// say how much each Bone moves each point.
//
// All three records are plain data carved from the owning Scene's pool.
#pragma once

#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// A Bone is a SceneObject record of kind 4 (name, own and parent index in
// its Skeleton, the position, rotation and scale Envelopes, bone strength
// and falloff exponent) followed by its rest placement and results.
inline constexpr ObjectKind kBone = ObjectKind(4);

struct Bone {
  SceneObject object;        // kind kBone; own and parent index in the Skeleton
  Vector3 rest_position;     // y turned over like every position read
  Vector3 rest_direction;    // pitch, negated heading, negated bank (degrees)
  float rest_length;
  uint32_t active;           // 0: the Bone moves nothing and weighs nothing
  uint32_t scale_strength;   // non-zero: strength times rest length
  Matrix4 rest;              // rest placement, then the parents' rest placements
  Matrix4 inverse_rest;      // the inverse of rest, built step by step
  Matrix4 animated;          // animated placement, then the parents'
  Matrix4 deform;            // inverse rest, then animated
  Vector3 base;              // where rest puts the origin
  Vector3 direction;         // rest's rotation applied to (0, 0, 1), unit length
};

inline constexpr uint32_t kSkeletonCapacity = 30;

struct Skeleton {
  resources::MemoryPool* pool;  // the owning Scene's
  Scene* scene;
  uint32_t capacity;            // kSkeletonCapacity
  uint32_t bone_count;
  Bone** bones;                 // capacity pointers, the first bone_count set
};

// One row per Bone, one weight per point in each row; the weights of a point
// add up to 1 over the rows, or are all 0 for a point that no Bone weighs.
struct BoneData {
  uint32_t rows;     // Bones
  uint32_t columns;  // points
  float* weights;    // rows x columns, row-major
  uint32_t* unweighted;        // the points that no Bone weighs: they keep
  uint32_t unweighted_count;   // their rest position

  float& At(uint32_t bone, uint32_t point) { return weights[size_t(bone) * columns + point]; }
};

static_assert(std::is_trivially_copyable_v<Bone> && std::is_trivially_copyable_v<Skeleton> &&
              std::is_trivially_copyable_v<BoneData>);

}  // namespace engine3d

namespace scenefiles {

// A Skeleton with room for 30 Bones from the mesh's Scene pool, attached to
// the mesh; null when memory runs out.
engine3d::Skeleton* CreateSkeleton(engine3d::SceneObject& mesh);

// A Bone named "HundBen", initialised like any SceneObject (strength 1,
// falloff exponent 4, parent -1, inactive) and added to the Skeleton; null
// when the Skeleton is full or memory runs out.
engine3d::Bone* AddBone(engine3d::Skeleton& skeleton);

}  // namespace scenefiles
