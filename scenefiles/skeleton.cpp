/*
 * Builds a mesh's Skeleton and its Bones from the owning Scene's memory pool, so nothing here is
 * freed on its own; CreateSkeleton must run first, since AddBone uses the pool and scene it
 * records.
 */
#include "scenefiles/skeleton.h"

namespace scenefiles {

using engine3d::Bone;
using engine3d::Skeleton;

Skeleton* CreateSkeleton(engine3d::SceneObject& mesh) {
  if (mesh.scene == nullptr) return nullptr;
  resources::MemoryPool& pool = mesh.scene->pool;
  auto* skeleton = pool.AllocateArray<Skeleton>(1);
  Bone** bones = pool.AllocateArray<Bone*>(engine3d::kSkeletonCapacity);
  // Either allocation failing returns null before the mesh is touched, so mesh.skeleton keeps its
  // earlier value.
  if (skeleton == nullptr || bones == nullptr) return nullptr;
  skeleton->pool = &pool;
  skeleton->scene = mesh.scene;
  skeleton->capacity = engine3d::kSkeletonCapacity;
  skeleton->bone_count = 0;
  skeleton->bones = bones;
  mesh.skeleton = skeleton;
  return skeleton;
}

Bone* AddBone(Skeleton& skeleton) {
  if (skeleton.bone_count >= skeleton.capacity) return nullptr;
  auto* bone = skeleton.pool->AllocateArray<Bone>(1);
  if (bone == nullptr) return nullptr;
  engine3d::InitialiseSceneObject(bone->object, "HundBen", engine3d::kBone, skeleton.scene);
  bone->object.own_index = skeleton.bone_count;
  skeleton.bones[skeleton.bone_count++] = bone;
  return bone;
}

}  // namespace scenefiles
