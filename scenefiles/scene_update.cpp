/*
 * Turns each frame's Envelope values into world matrices and deforms skinned meshes. UpdateScene
 * walks the object table as a tree, starting from parent index -1. It evaluates Envelopes at
 * scene.time, chains each child's matrix after its parent's, and runs UpdateBones for each object
 * with a Skeleton. UpdateBones builds rest, inverse rest and animated matrices along the Bone
 * chains, and combines them into a deform matrix. PrecalculateBoneWeights runs UpdateScene at time
 * 0, then stores a table of weights by Bone and point. ApplySkeleton later uses that table to
 * blend the deform matrices. CameraSetUp derives zoom, focal length and clip planes from the
 * updated camera.
 */
#include "scenefiles/scene_update.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/mesh_preparation.h"
#include "scenefiles/envelope.h"
#include "scenefiles/trace.h"

namespace scenefiles {

using engine3d::Bone;
using engine3d::Matrix4;
using engine3d::Scene;
using engine3d::SceneObject;
using engine3d::Skeleton;
using engine3d::Vector3;

namespace {

Matrix4 Translation(const Vector3& v) {
  Matrix4 m;
  engine3d::SetTranslation(m, v.x, v.y, v.z);
  return m;
}

Matrix4 Rotation(const Vector3& angles) {
  Matrix4 m;
  engine3d::SetRotation(m, angles.x, angles.y, angles.z);
  return m;
}

Matrix4 Scaling(const Vector3& s) {
  Matrix4 m;
  engine3d::Scale(m, s.x, s.y, s.z);
  return m;
}

// a then b then c ...
Matrix4 Then(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  engine3d::Product(a, b, r);
  return r;
}

// m without its translation (entries 3, 7, 11, 12, 13, 14 cleared, 15 = 1).
Matrix4 WithoutTranslation(Matrix4 m) {
  // Entries 3, 7 and 11 carry the translation, as the written-out transform in ApplySkeleton
  // shows.
  for (int i : {3, 7, 11, 12, 13, 14}) m.m[i] = 0.0f;
  m.m[15] = 1.0f;
  return m;
}

Vector3 Applied(const Matrix4& m, Vector3 v) {
  engine3d::TransformPoint(v, m);
  return v;
}

Vector3 Negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }

// Normalised, or the zero vector for a zero vector (so a dot product with it
// is 0, not a non-number).
Vector3 Unit(Vector3 v) {
  const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (length == 0.0) return {0, 0, 0};
  return {float(v.x / length), float(v.y / length), float(v.z / length)};
}

void EvaluateMotion(SceneObject& object, float time) {
  // Scale is evaluated with 1 where position and rotation use 0.
  EvaluateEnvelope(object.position, time, 0.0f);
  EvaluateEnvelope(object.rotation, time, 0.0f);
  EvaluateEnvelope(object.scale, time, 1.0f);
}

// Distance of p from the segment base..tip.
double SegmentDistance(const Vector3& p, const Vector3& base, const Vector3& tip) {
  using engine3d::Difference;
  const Vector3 along = Unit(Difference(tip, base));
  const double e1 = engine3d::Dot(Unit(Difference(p, base)), along);
  const double e2 = engine3d::Dot(Unit(Difference(p, tip)), Unit(Difference(base, tip)));
  if (e1 < 0.0) return engine3d::Length(Difference(p, base));
  if (e2 < 0.0) return engine3d::Length(Difference(p, tip));
  return engine3d::Length(engine3d::Cross(Difference(p, base), along));
}

}  // namespace

// Each object is visited once per parent chain that reaches it, starting from the call with parent
// -1.
void UpdateScene(Scene& scene, int32_t parent, const Matrix4* parent_matrix) {
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* object = scene.objects[i];
    // Only the children of `parent` are handled in this call; the recursion below reaches the
    // rest.
    if (object == nullptr || object->parent_index != parent) continue;
    // An object that names itself as parent is not its own child.
    if (parent >= 0 && uint32_t(parent) == i) continue;
    const float time = scene.time;
    EvaluateMotion(*object, time);
    if (object->kind == engine3d::kCamera) EvaluateEnvelope(object->zoom, time, 0.0f);
    if (object->kind == engine3d::kLight) {
      EvaluateEnvelope(object->intensity, time, 0.0f);
      if (object->light_type == engine3d::kSpotLight) {
        EvaluateEnvelope(object->cone_angle, time, 0.0f);
        EvaluateEnvelope(object->edge_angle, time, 0.0f);
      }
    }
    const Matrix4 rotation = Rotation(object->rotation.value);
    // Example: with pivot (0,1,0), scale 1, no rotation and position (5,0,0), the pivot point maps
    // to (0,0,0) and then to (5,0,0), so the pivot lands at the position.
    Matrix4 world = Then(Then(Then(Translation(Negated(object->pivot)),
                                   Scaling(object->scale.value)),
                              rotation),
                         Translation(object->position.value));
    Matrix4 world_rotation = rotation;
    if (parent_matrix != nullptr) {
      world = Then(world, *parent_matrix);
      // Only the parent's rotation and scale are carried into the world rotation, so that it can
      // turn directions.
      world_rotation = Then(world_rotation, WithoutTranslation(*parent_matrix));
    }
    object->world_matrix = world;
    object->world_rotation = world_rotation;
    object->world_position = Applied(world, {0, 0, 0});
    object->view_origin = object->world_position;
    // The child call gets this object's stored matrix, which is already set for this frame.
    UpdateScene(scene, int32_t(i), &object->world_matrix);
    // The Bones are updated after the children, at the same time value.
    if (object->skeleton != nullptr) UpdateBones(*object->skeleton, -1, nullptr, time);
  }
}

void UpdateBones(Skeleton& skeleton, int32_t parent, const Bone* parent_bone, float time) {
  for (uint32_t i = 0; i < skeleton.bone_count; ++i) {
    Bone* bone = skeleton.bones[i];
    if (bone == nullptr || bone->object.parent_index != parent) continue;
    if (parent >= 0 && uint32_t(parent) == i) continue;
    EvaluateMotion(bone->object, time);
    // Bones rotate before they scale; objects scale before they rotate.
    Matrix4 animated = Then(Then(Rotation(bone->object.rotation.value),
                                 Scaling(bone->object.scale.value)),
                            Translation(bone->object.position.value));
    Matrix4 inverse_direction = Rotation(bone->rest_direction);
    engine3d::InverseRotation(inverse_direction);
    // This is the inverse of rest, R(direction) then T(position): T(-position) first, then the
    // inverse rotation.
    Matrix4 inverse_rest = Then(Translation(Negated(bone->rest_position)), inverse_direction);
    Matrix4 rest = Then(Rotation(bone->rest_direction), Translation(bone->rest_position));
    if (parent_bone != nullptr) {
      // The parent's inverse acts first, because the inverse of "own then parent" is "parent
      // inverse then own inverse".
      inverse_rest = Then(parent_bone->inverse_rest, inverse_rest);
      animated = Then(animated, parent_bone->animated);
      rest = Then(rest, parent_bone->rest);
    }
    bone->inverse_rest = inverse_rest;
    bone->animated = animated;
    bone->rest = rest;
    bone->direction = Unit(Applied(WithoutTranslation(rest), {0, 0, 1}));
    bone->base = Applied(rest, {0, 0, 0});
    // A rest point is carried into the Bone's frame, then out along the animated pose. When the
    // animated matrices equal the rest matrices, deform is the identity.
    bone->deform = Then(inverse_rest, animated);
    UpdateBones(skeleton, int32_t(i), bone, time);
  }
}

void BuildClipPlanes(engine3d::ClipPlaneList& list, float width, float height, float focal_length) {
  // The half-angle of the view. A width of 640 at focal length 640 gives atan(0.5), about 26.6°,
  // and a side normal of about (0.894, 0, 0.447).
  const double ax = std::atan(double(width) * 0.5 / double(focal_length));
  const double ay = std::atan(double(height) * 0.5 / double(focal_length));
  const float cx = float(std::cos(ax)), sx = float(std::sin(ax));
  const float cy = float(std::cos(ay)), sy = float(std::sin(ay));
  list.count = 5;
  list.planes[0] = {{0, 0, 0.000001f}, {0, 0, 1}};
  list.planes[1] = {{0, 0, 0}, {cx, 0, sx}};
  list.planes[2] = {{0, 0, 0}, {-cx, 0, sx}};
  list.planes[3] = {{0, 0, 0}, {0, cy, sy}};
  list.planes[4] = {{0, 0, 0}, {0, -cy, sy}};
  list.width = width;
  list.height = height;
}

void CameraSetUp(Scene& scene) {
  // Without a camera, the previous zoom is kept. Example: a zoom value of 3.2 gives 320, and a
  // width of 640 then gives a focal length of 640 × 320 / 320 = 640.
  if (scene.camera != nullptr) scene.zoom = scene.camera->zoom.value.x * 100.0f;
  scene.focal_length = scene.viewport_width * scene.zoom * 0.003125f;
  if (scene.clip_planes != nullptr) {
    BuildClipPlanes(*scene.clip_planes, scene.viewport_width, scene.viewport_height,
                    scene.focal_length);
  }
}

void PrecalculateBoneWeights(SceneObject& mesh) {
  if (mesh.points == nullptr || mesh.rest_points == nullptr) return;
  // The rest points are refreshed on every call, even when there are no Bones.
  std::memcpy(mesh.rest_points, mesh.points, sizeof(engine3d::Point) * mesh.point_count);
  Skeleton* skeleton = mesh.skeleton;
  // Weights are computed only once per mesh; existing bone data is kept.
  if (skeleton == nullptr || skeleton->bone_count == 0 || mesh.bone_data != nullptr) return;
  Scene* scene = mesh.scene;
  if (scene == nullptr) return;

  Trace("Precalculating bone veretexlist factors");
  const uint32_t rows = skeleton->bone_count;
  const uint32_t columns = mesh.point_count;
  auto* data = scene->pool.AllocateArray<engine3d::BoneData>(1);
  float* weights = scene->pool.AllocateArray<float>(size_t(rows) * columns);
  uint32_t* unweighted = scene->pool.AllocateArray<uint32_t>(columns);
  // If an allocation fails, bone_data stays null, and ApplySkeleton leaves the mesh unchanged.
  if (data == nullptr || (columns > 0 && (weights == nullptr || unweighted == nullptr))) return;
  *data = {rows, columns, weights, unweighted, 0};
  Trace("Boneprecalc is allocated");

  // The bases and directions of every Bone at frame 0.
  scene->time = 0.0f;
  // The Scene's time is left at 0 after this.
  UpdateScene(*scene, -1, nullptr);

  std::vector<double> w(rows);
  for (uint32_t p = 0; p < columns; ++p) {
    const Vector3 point{mesh.rest_points[p].x, mesh.rest_points[p].y, mesh.rest_points[p].z};
    double sum = 0.0;
    uint32_t infinite = 0;
    for (uint32_t b = 0; b < rows; ++b) {
      const Bone& bone = *skeleton->bones[b];
      double s = bone.object.bone_strength;
      if (bone.scale_strength) s *= bone.rest_length;
      // The strength is clamped to 0..1 after the optional scaling by rest length.
      s = s > 1.0 ? 1.0 : s < 0.0 ? 0.0 : s;
      // An inactive Bone weighs nothing; a Bone of rest length 0 has no
      // segment to measure from, and weighs nothing either.
      if (!bone.active || bone.rest_length == 0.0f || !(s > 0.0)) {
        w[b] = 0.0;
        continue;
      }
      const Vector3 tip = engine3d::Sum(
          bone.base, {bone.direction.x * bone.rest_length, bone.direction.y * bone.rest_length,
                      bone.direction.z * bone.rest_length});
      double distance = SegmentDistance(point, bone.base, tip);
      if (distance == 0.0) distance = 1e-11;
      // Example: with falloff 2, Bones at distances 1 and 2 give 1 and 0.5, which normalise to 2/3
      // and 1/3.
      w[b] = std::sqrt(s / std::pow(distance, double(bone.object.bone_falloff_type)));
      // A steep falloff can make the power of a small distance 0, and that division gives
      // infinity.
      if (std::isinf(w[b])) ++infinite;
      sum += w[b];
    }
    for (uint32_t b = 0; b < rows; ++b) {
      double weight = 0.0;
      if (infinite > 0) {
        // Points on top of Bones with a steep falloff: those Bones share the
        // point.
        weight = std::isinf(w[b]) ? 1.0 / infinite : 0.0;
      } else if (sum > 0.0) {
        weight = w[b] / sum;
      }
      data->At(b, p) = float(weight);
    }
    // These points are restored to their rest position after each blend.
    if (infinite == 0 && !(sum > 0.0)) data->unweighted[data->unweighted_count++] = p;
  }
  mesh.bone_data = data;
}

void ApplySkeleton(SceneObject& mesh) {
  Skeleton* skeleton = mesh.skeleton;
  engine3d::BoneData* data = mesh.bone_data;
  if (skeleton == nullptr || skeleton->bone_count == 0 || data == nullptr) return;
  // Only points that have both a weight column and a rest point are blended.
  const uint32_t count = std::min(mesh.point_count, data->columns);
  bool first = true;
  for (uint32_t b = 0; b < skeleton->bone_count && b < data->rows; ++b) {
    const Bone& bone = *skeleton->bones[b];
    if (!bone.active) continue;
    // Row b is read as consecutive floats starting at At(b, 0).
    const float* row = &data->At(b, 0);
    const float* e = bone.deform.m;
    for (uint32_t i = 0; i < count; ++i) {
      // TransformPoint by the bone's matrix, written out so that it is
      // inlined into the loop.
      const engine3d::Point& r = mesh.rest_points[i];
      const Vector3 q{e[0] * r.x + e[1] * r.y + e[2] * r.z + e[3],
                      e[4] * r.x + e[5] * r.y + e[6] * r.z + e[7],
                      e[8] * r.x + e[9] * r.y + e[10] * r.z + e[11]};
      engine3d::Point& p = mesh.points[i];
      const float w = row[i];
      // The first active Bone overwrites the points; the later ones add to them.
      if (first) {
        p.x = w * q.x;
        p.y = w * q.y;
        p.z = w * q.z;
      } else {
        p.x += w * q.x;
        p.y += w * q.y;
        p.z += w * q.z;
      }
    }
    first = false;
  }
  if (first) return;  // no active Bone
  for (uint32_t k = 0; k < data->unweighted_count; ++k) {
    const uint32_t i = data->unweighted[k];
    if (i >= count) continue;
    mesh.points[i].x = mesh.rest_points[i].x;
    mesh.points[i].y = mesh.rest_points[i].y;
    mesh.points[i].z = mesh.rest_points[i].z;
  }
}

void PrepareScene(Scene& scene) {
  std::vector<bool> mirror;
  if (scene.surfaces != nullptr) {
    mirror.resize(scene.surfaces->count);
    for (uint32_t s = 0; s < scene.surfaces->count; ++s) {
      // Flags are indexed by Surface number, matching the surface field of each Polygon.
      mirror[s] = engine3d::NameEquals(scene.surfaces->surfaces[s].name, "$mirror");
    }
  }
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* mesh = scene.objects[i];
    if (mesh == nullptr || mesh->kind != engine3d::kMesh) continue;
    engine3d::ComputeRadius(*mesh);
    engine3d::ComputeBoundingBox(*mesh);
    if (mesh->polygon_normals != nullptr && mesh->point_normals != nullptr) {
      engine3d::ComputeNormals(*mesh);
    }
    // For each mesh with Bones and no bone data, this reruns UpdateScene at time 0.
    PrecalculateBoneWeights(*mesh);
    bool uses_mirror = false;
    for (uint32_t k = 0; k < mesh->polygon_count; ++k) {
      const uint16_t s = mesh->polygons[k].surface;
      // A Surface number beyond the list counts as not mirrored.
      if (s < mirror.size() && mirror[s]) uses_mirror = true;
    }
    if (uses_mirror && mesh->polygon_count == 2 && mesh->point_count == 4) mesh->mirror = 1;
  }
}

}  // namespace scenefiles
