/*
 * Sets up Scenes and the objects and arrays they hold, all taken from the Scene's own pool.
 * CreateScene must come first: it makes the fixed object table that AddObject fills slot by slot,
 * after zeroing and initialising each new SceneObject. ReservePoints and ReservePolygons then give
 * a mesh its parallel arrays, sized by one shared capacity. InverseWorldMatrix undoes the world
 * transform, and FindObject searches the table.
 */
#include "engine3d/scene.h"

#include <cstring>

namespace engine3d {

bool CreateScene(Scene& scene, uint32_t object_capacity, SurfaceList* surfaces) {
  scene.object_count = 0;
  // Capacity stays 0 until both allocations succeed, so after a failed CreateScene every AddObject
  // returns null.
  scene.object_capacity = 0;
  scene.objects = scene.pool.AllocateArray<SceneObject*>(object_capacity);
  scene.clip_planes = scene.pool.AllocateArray<ClipPlaneList>(1);
  // A null table is accepted only when no slots were asked for.
  if ((object_capacity > 0 && !scene.objects) || !scene.clip_planes) return false;
  scene.object_capacity = object_capacity;
  scene.zoom = 320.0f;
  if (surfaces) {
    scene.surfaces = surfaces;
  } else {
    // The owned list is held by the Scene through own_surfaces and goes with it, while surfaces
    // points at it for every user.
    scene.own_surfaces = std::make_unique<SurfaceList>();
    if (!CreateSurfaceList(*scene.own_surfaces, kOwnSurfaceCapacity)) return false;
    scene.surfaces = scene.own_surfaces.get();
  }
  scene.ambient_intensity = 0.0f;
  scene.ambient_colour = {0, 255, 255, 255};
  return true;
}

void InitialiseSceneObject(SceneObject& object, std::string_view name,
                           ObjectKind kind, Scene* scene) {
  // Plain data: zero bytes are the zero of every field (the matrices too).
  std::memset(static_cast<void*>(&object), 0, sizeof object);
  object.kind = kind;
  CopyName(object.name, name);
  object.parent_index = -1;
  object.scene = scene;
  object.bone_strength = 1.0f;
  object.bone_falloff_type = 4.0f;
  object.flare_picture = nullptr;
}

SceneObject* AddObject(Scene& scene, std::string_view name, ObjectKind kind) {
  // The table never grows, so once object_count reaches object_capacity every further call returns
  // null.
  if (scene.object_count >= scene.object_capacity) return nullptr;
  auto* object = scene.pool.AllocateArray<SceneObject>(1);
  if (!object) return nullptr;
  InitialiseSceneObject(*object, name, kind, &scene);
  // own_index equals the table slot, so objects[own_index] is this object.
  object->own_index = scene.object_count;
  scene.objects[scene.object_count++] = object;
  return object;
}

bool ReservePoints(SceneObject& object, uint32_t count) {
  if (!object.scene) return false;
  resources::MemoryPool& pool = object.scene->pool;
  auto* points = pool.AllocateArray<Point>(count);
  auto* rest = pool.AllocateArray<Point>(count);
  auto* view = pool.AllocateArray<Point>(count);
  auto* screen = pool.AllocateArray<Point>(count);
  auto* coordinates = pool.AllocateArray<TextureCoordinate>(count);
  auto* normals = pool.AllocateArray<Vector3>(count);
  auto* colours = pool.AllocateArray<ColourRecord>(count);
  auto* distances = pool.AllocateArray<float>(count);
  // With count 0, null arrays are not a failure; they are stored with capacity 0.
  if (count > 0 && !(points && rest && view && screen && coordinates && normals &&
                     colours && distances)) {
    return false;  // what was taken stays in the pool until the Scene goes
  }
  // Nothing is assigned until every array was obtained, so on failure the object keeps its old
  // arrays and capacity.
  object.points = points;
  object.rest_points = rest;
  object.view_points = view;
  object.screen_points = screen;
  object.texture_coordinates = coordinates;
  object.point_normals = normals;
  object.point_colours = colours;
  object.plane_distances = distances;
  object.point_capacity = count;
  return true;
}

bool ReservePolygons(SceneObject& object, uint32_t count) {
  if (!object.scene) return false;
  resources::MemoryPool& pool = object.scene->pool;
  auto* polygons = pool.AllocateArray<Polygon>(count);
  auto* normals = pool.AllocateArray<Vector3>(count);
  auto* colours = pool.AllocateArray<ColourRecord>(count);
  if (count > 0 && !(polygons && normals && colours)) return false;
  object.polygons = polygons;
  object.polygon_normals = normals;
  object.polygon_colours = colours;
  object.polygon_capacity = count;
  return true;
}

Matrix4 InverseWorldMatrix(const SceneObject& object) {
  Matrix4 inverse;
  SetTranslation(inverse, -object.world_position.x, -object.world_position.y,
                 -object.world_position.z);
  Matrix4 rotation = object.world_rotation;
  InverseRotation(rotation);
  Apply(inverse, rotation);
  Matrix4 scale = object.world_matrix;
  ScalePart(scale);
  // Diagonal entries 0, 5 and 10 are inverted; a scale of 2 becomes 0.5.
  for (int i : {0, 5, 10}) scale.m[i] = scale.m[i] != 0.0f ? 1.0f / scale.m[i] : 0.0f;
  Apply(inverse, scale);
  return inverse;
}

SceneObject* FindObject(const Scene& scene, std::string_view name) {
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* object = scene.objects[i];
    // Null slots are skipped; with duplicate names the lowest slot wins.
    if (object && NameEquals(object->name, name)) return object;
  }
  return nullptr;
}

}  // namespace engine3d
