// The scene records every 3D part shares: a Scene with a fixed table of
// SceneObjects (null objects, meshes, cameras, lights), the SurfaceList its
// meshes use, the camera's viewing parameters, the ambient light and the
// clip planes. A mesh carries its Points and Polygons and every per-point and
// per-polygon array that the renderer fills each frame.
//
// Storage. A Scene owns a MemoryPool; the SceneObjects and all their arrays
// are carved from it and live as long as the Scene. Pooled records are plain
// data that start zero-filled, so they hold no owning members: pictures are
// non-owning views (see surface.h for who owns them), envelope keys and
// skeletons come from the same pool.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine3d/array_ops.h"
#include "engine3d/envelope.h"
#include "engine3d/matrix4.h"
#include "engine3d/point.h"
#include "engine3d/surface.h"
#include "engine3d/vector3.h"
#include "resources/memory_pool.h"
#include "resources/picture.h"

namespace engine3d {

struct Scene;
// Defined by the scene update beside the skeletal deformation; the scene
// records only point to them.
struct Skeleton;
struct BoneData;

enum ObjectKind : uint32_t {
  kNullObject = 0,  // a pivot for a hierarchy
  kMesh = 1,
  kCamera = 2,
  kLight = 3,
  // 4: a Bone, kept in its Skeleton rather than the table (see the scene files)
};

enum LightType : uint32_t {
  kDistantLight = 0,
  kPointLight = 1,
  kSpotLight = 2,
};

// A point index that is not there: i2 of a line, i1 of a single point.
inline constexpr uint32_t kNoPoint = 0xFFFFFFFFu;

struct Polygon {
  uint32_t points[3];  // i0, i1, i2
  uint16_t flags;      // 0 = drawable; clipping ORs plane bits in
  uint16_t surface;    // index into the Scene's SurfaceList

  bool IsLine() const { return points[2] == kNoPoint && points[1] != kNoPoint; }
  bool IsSinglePoint() const { return points[1] == kNoPoint; }
  bool IsTriangle() const { return points[1] != kNoPoint && points[2] != kNoPoint; }
};
static_assert(sizeof(Polygon) == 16);

// Lighting results of one point or Polygon.
struct ColourRecord {
  ColourBytes diffuse;       // unused, red, green, blue
  ColourBytes specular;      // unused, red, green, blue
  uint8_t grey;              // light level of the single-intensity shading
  uint8_t final_colour[3];   // red, green, blue
};
static_assert(sizeof(ColourRecord) == 12);

// Texture coordinates of one point, laid out like a Point.
struct TextureCoordinate {
  float u;  // texels of a 256 x 256 texture
  float v;
  float unused_z;
  uint32_t unused_word;
};
static_assert(sizeof(TextureCoordinate) == sizeof(Point));

inline constexpr uint32_t kMaxClipPlanes = 6;

struct ClipPlaneList {
  uint32_t count;               // 5 once the camera set-up built it
  Plane planes[kMaxClipPlanes];
  float width;                  // the viewport it was built for
  float height;
};

struct SceneObject {
  char name[kNameSize];          // a loaded scene's camera is "kamer001"
  ObjectKind kind;
  uint32_t point_count;          // as loaded
  uint32_t polygon_count;
  Vector3 pivot;                 // the world matrix begins with -pivot
  uint32_t point_capacity;       // sizes of the arrays below
  uint32_t polygon_capacity;
  Point* points;                 // object space, bones may deform them
  Point* rest_points;            // as loaded; bones deform from these
  Point* view_points;            // this frame, view space; flags = clip bits
  Point* screen_points;          // x, y after the division, before centring
  Polygon* polygons;
  Vector3* polygon_normals;      // object space, unit length
  Vector3* point_normals;        // object space, unit length
  ColourRecord* polygon_colours; // flat lighting results
  ColourRecord* point_colours;   // smooth lighting results
  TextureCoordinate* texture_coordinates;
  uint32_t texture_coordinates_done;  // clear it to force a recomputation
  Skeleton* skeleton;            // bones that deform this mesh, or null
  BoneData* bone_data;           // per-point bone factors, or null
  float bone_strength;           // 1.0 at creation
  float bone_falloff_type;       // falloff exponent, 4.0 at creation
  uint32_t visible;              // this frame: box not wholly outside a plane
  uint32_t clip_mask;            // this frame: bit i = box straddles plane i
  float radius;                  // largest distance of a point from the origin
  Vector3 box_minimum;           // object space
  Vector3 box_maximum;
  float* plane_distances;        // scratch for clipping, one per point
  uint32_t working_polygon_count;  // loaded plus appended by clipping
  uint32_t working_point_count;
  uint32_t visible_copy;         // the same as visible; the renderer tests it
  ColourBytes light_colour;      // lights
  Envelope intensity;            // lights
  const resources::Picture* flare_picture;  // lights; non-owning, or null
  uint32_t lens_flare;
  Envelope cone_angle;           // spot lights, degrees
  Envelope edge_angle;
  Envelope zoom;                 // cameras: the zoom factor
  uint32_t light_type;           // a LightType
  uint32_t own_index;            // slot in the Scene's table
  int32_t parent_index;          // -1 for none
  uint32_t mirror;               // 1: drawn as a planar mirror
  uint32_t hidden;               // 1: never drawn
  Matrix4 world_matrix;          // object to world, scale and parents included
  Matrix4 model_view;            // object to view, this frame
  Matrix4 world_rotation;        // own rotation then the parent's (no translation)
  Envelope position;             // motion channels
  Envelope rotation;
  Envelope scale;
  Vector3 world_position;
  Vector3 view_origin;           // world position, turned to view space per pass
  Scene* scene;                  // owner
};

// Pooled records start as zero-filled memory and are never destroyed one by
// one, so they must be plain data.
static_assert(std::is_trivially_copyable_v<SceneObject> &&
              std::is_trivially_destructible_v<SceneObject>);
static_assert(std::is_trivially_copyable_v<Polygon> &&
              std::is_trivially_copyable_v<ColourRecord> &&
              std::is_trivially_copyable_v<TextureCoordinate> &&
              std::is_trivially_copyable_v<ClipPlaneList> &&
              std::is_trivially_copyable_v<EnvelopeKey>);

// Applies the skeleton of a mesh to its points; set on the Scene by whoever
// gives its meshes skeletons (the scene loader).
using SkeletonDeformer = void (*)(SceneObject& mesh);

struct Scene {
  resources::MemoryPool pool;    // source of all Scene storage
  uint32_t object_capacity = 0;  // never grows
  uint32_t object_count = 0;
  SceneObject** objects = nullptr;  // slot i: the object added i-th
  SurfaceList* surfaces = nullptr;  // shared when given at creation
  float frames_per_second = 0.0f;
  float time = 0.0f;                // current frame of the animation
  ClipPlaneList* clip_planes = nullptr;
  SceneObject* camera = nullptr;
  ColourBytes ambient_colour;       // unused, red, green, blue
  float ambient_intensity = 0.0f;
  float viewport_width = 0.0f;      // pixels
  float viewport_height = 0.0f;
  float zoom = 0.0f;                // zoom factor x 100
  float focal_length = 0.0f;        // pixels per unit of x / z
  SkeletonDeformer deform_skeleton = nullptr;
  // The list made for a Scene created without one.
  std::unique_ptr<SurfaceList> own_surfaces;
};

inline constexpr uint32_t kOwnSurfaceCapacity = 512;

// Sets up an empty Scene: an object table of `object_capacity` null slots and
// a clip plane list from the pool, zoom 320, ambient white at intensity 0.
// Without `surfaces` the Scene gets a list of its own with 512 Surfaces; a
// given list is shared and must outlive the Scene. False when memory runs
// out. Call it once per Scene.
bool CreateScene(Scene& scene, uint32_t object_capacity, SurfaceList* surfaces);

// A new SceneObject from the pool, initialised and stored in the next slot;
// null when the table is full or memory runs out.
SceneObject* AddObject(Scene& scene, std::string_view name, ObjectKind kind);

// Every field 0, then the kind, the name (cut to 255 characters), parent -1,
// the owning Scene, bone strength 1 and bone falloff 4.
void InitialiseSceneObject(SceneObject& object, std::string_view name,
                           ObjectKind kind, Scene* scene);

// Take the point arrays (points, rest, view, screen, texture coordinates,
// point normals and colours, plane distances) or the Polygon arrays (Polygons,
// their normals and colours) for `count` entries from the Scene's pool and set
// the capacity. False, with nothing changed, when memory runs out or the
// object has no Scene.
bool ReservePoints(SceneObject& object, uint32_t count);
bool ReservePolygons(SceneObject& object, uint32_t count);

// The inverse of an object's world matrix, taken as (scale part of the world
// matrix, inverted on its diagonal) . (inverse of the world rotation) .
// translation by -world position. A zero scale stays 0 instead of becoming
// infinite.
Matrix4 InverseWorldMatrix(const SceneObject& object);

// The first object in table order whose name equals `name` exactly; null
// when there is none.
SceneObject* FindObject(const Scene& scene, std::string_view name);

}  // namespace engine3d
