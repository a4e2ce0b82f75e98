#include "engine3d/renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine3d/aa_line.h"
#include "engine3d/clipping.h"
#include "engine3d/flare_blit.h"
#include "engine3d/lighting.h"
#include "engine3d/mesh_preparation.h"
#include "engine3d/raster_target.h"
#include "engine3d/texture_coordinates.h"
#include "engine3d/triangle_setup.h"

namespace engine3d {
namespace {

constexpr uint32_t kTextureSize = 256;
// Screen positions further out than this never come from a clipped frustum;
// they are left out so that no pixel address is formed from them.
constexpr float kScreenLimit = 32767.0f;
// Texture coordinates are shifted by whole turns of 256 texels when they
// reach this far, so that their fixed-point forms stay in range.
constexpr float kTextureLimit = 30000.0f;
constexpr uint32_t kFirstMirrorBit = 256;
// The flips of the passes: the reflected pass's triangles face the other way.
constexpr float kUnflipped = 1.0f;
constexpr float kReflected = -1.0f;

uint32_t Pack(const ColourBytes& c) {
  return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

bool UsableTexture(const Surface& surface) {
  const resources::Picture* t = surface.texture;
  return t && t->pixels && t->bits_per_pixel == 32 && t->width == int32_t(kTextureSize) &&
         t->height == int32_t(kTextureSize);
}

bool IsMirrorSurface(const Surface& surface) { return NameEquals(surface.name, "$mirror"); }

bool Drawable(const SceneObject* object) {
  return object && object->kind == kMesh && !object->hidden;
}

// The camera's inverse rotation Rc and the translation T by minus its world
// position; view = Rc . T.
struct CameraTransform {
  Matrix4 rotation;
  Matrix4 translation;
  Matrix4 view;
};

bool CameraOf(const Scene& scene, CameraTransform& camera) {
  if (!scene.camera) return false;
  camera.rotation = scene.camera->world_rotation;
  InverseRotation(camera.rotation);
  const Vector3& p = scene.camera->world_position;
  SetTranslation(camera.translation, -p.x, -p.y, -p.z);
  Product(camera.translation, camera.rotation, camera.view);
  return true;
}

Vector3 ToView(Vector3 p, const CameraTransform& camera) {
  TransformPoint(p, camera.translation);
  TransformPoint(p, camera.rotation);
  return p;
}

uint32_t LoadedPoints(const SceneObject& mesh) {
  return std::min(mesh.point_count, mesh.point_capacity);
}

uint32_t LoadedPolygons(const SceneObject& mesh) {
  return std::min(mesh.polygon_count, mesh.polygon_capacity);
}

bool HasArrays(const SceneObject& mesh) {
  return mesh.points && mesh.view_points && mesh.screen_points && mesh.polygons &&
         mesh.texture_coordinates && mesh.point_colours && mesh.polygon_colours &&
         mesh.polygon_normals && mesh.plane_distances;
}

// Skeleton, transform, cull; on a visible mesh the view points of the loaded
// points, with the flags of the loaded points and Polygons cleared. False
// when the mesh is not visible (its working counts are then the loaded ones
// and nothing of it is collected).
bool TransformAndCull(Renderer& renderer, SceneObject& mesh, const CameraTransform& camera,
                      const ClipPlaneList& planes) {
  if (mesh.own_index < renderer.projected.size()) renderer.projected[mesh.own_index] = 0;
  mesh.working_point_count = LoadedPoints(mesh);
  mesh.working_polygon_count = LoadedPolygons(mesh);
  if (!HasArrays(mesh)) {
    mesh.visible = mesh.visible_copy = 0;
    return false;
  }
  if (mesh.skeleton && renderer.scene->deform_skeleton) {
    // The deformation makes the points afresh from the rest points and the
    // bones, which do not change within a frame: a mesh prepared twice in a
    // frame (a mirror frame) is deformed once.
    const uint32_t object = mesh.own_index;
    const bool tracked = object < renderer.deformed_in_frame.size();
    if (!tracked || renderer.deformed_in_frame[object] != renderer.frame_number) {
      renderer.scene->deform_skeleton(mesh);
      ComputeBoundingBox(mesh);
      if (tracked) renderer.deformed_in_frame[object] = renderer.frame_number;
    }
  }
  // The view-space origin is taken from the world position each pass, so a
  // frame of several passes does not turn it more than once.
  mesh.view_origin = ToView(mesh.world_position, camera);
  Product(mesh.world_matrix, camera.view, mesh.model_view);
  Cull(mesh, planes);
  if (!mesh.visible) return false;
  const uint32_t points = LoadedPoints(mesh);
  TransformPoints(mesh.model_view, mesh.points, mesh.view_points, points);
  for (uint32_t i = 0; i < points; ++i) mesh.view_points[i].flags = 0;
  const uint32_t polygons = LoadedPolygons(mesh);
  for (uint32_t n = 0; n < polygons; ++n) mesh.polygons[n].flags = 0;
  return true;
}

// Flat lighting is left to LightWanted for a mesh whose lights were found
// in this round (see Light).
bool LitOnDemand(const Renderer& renderer, const SceneObject& mesh) {
  return mesh.own_index < renderer.object_round.size() &&
         renderer.object_round[mesh.own_index] != 0;
}

// Starts a new lighting round for the mesh; a round number that wraps
// around first marks every Polygon unlit again.
void NewLightingRound(Renderer& renderer, uint32_t object) {
  if (++renderer.lighting_round == 0) {
    for (std::vector<uint32_t>& rounds : renderer.polygon_round) {
      std::fill(rounds.begin(), rounds.end(), 0u);
    }
    renderer.lighting_round = 1;
  }
  renderer.object_round[object] = renderer.lighting_round;
}

void Light(Renderer& renderer, SceneObject& mesh) {
  if (renderer.shading_mode == kShadingUnlit) return;
  if (mesh.own_index < renderer.lit_in_frame.size()) {
    Matrix4 scale = mesh.world_matrix;
    ScalePart(scale);
    const Vector3 diagonal{scale.m[0], scale.m[5], scale.m[10]};
    uint32_t& lit = renderer.lit_in_frame[mesh.own_index];
    Vector3& lit_scale = renderer.lit_scale[mesh.own_index];
    if (lit == renderer.frame_number && lit_scale.x == diagonal.x &&
        lit_scale.y == diagonal.y && lit_scale.z == diagonal.z) {
      return;
    }
    lit = renderer.frame_number;
    lit_scale = diagonal;
  }
  const bool smooth = renderer.smooth != 0;
  // Flat lighting of a mesh the Renderer has room for: the lights are found
  // now, the triangles are lit when a pass shows they may be drawn.
  const uint32_t object = mesh.own_index;
  if (object < renderer.object_round.size()) {
    renderer.object_round[object] = 0;
    if (!smooth && renderer.shading_mode == kShadingLit && !renderer.plain_passes &&
        LoadedPolygons(mesh) <= renderer.polygon_round[object].size() &&
        LoadedPoints(mesh) <= renderer.point_outside.size() &&
        LoadedPolygons(mesh) <= renderer.polygon_wanted.size()) {
      const uint32_t slots = renderer.light_slots;
      const uint32_t found =
          FindMeshLights(mesh, *renderer.scene, renderer.shading_mode,
                         renderer.object_lights.data() + size_t(object) * slots, slots);
      if (found <= slots) {
        renderer.object_light_count[object] = found;
        NewLightingRound(renderer, object);
        return;
      }
    }
  }
  ClearColours(mesh, smooth);
  const Scene& scene = *renderer.scene;
  LightMeshByScene(mesh, scene, renderer.shading_mode, smooth);
  if (smooth && renderer.shading_mode == kShadingLit) {
    ComposePointColours(mesh, PointAmbient(scene));
  }
}

// The centre of the screen that drawing adds to the projected positions.
float CentreX(const Renderer& renderer) { return float(renderer.width) * 0.5f - 0.4f; }
float CentreY(const Renderer& renderer) { return float(renderer.height) * 0.5f - 0.4f; }

// The screen position of a view point before centring; false for a point
// unfit for projection (behind the eye or too far out).
bool ScreenPosition(const Point& v, float focal, float& x, float& y) {
  const float f = v.z > 0.0f ? focal / v.z : 0.0f;
  x = v.x * f;
  y = v.y * f;
  return v.z > 0.0f && std::fabs(x) <= kScreenLimit && std::fabs(y) <= kScreenLimit;
}

// True for a triangle that drawing leaves out as facing away (flip -1: the
// reflected pass, whose triangles are wound the other way).
bool FacesAway(const float (&x)[3], const float (&y)[3], float flip, bool double_sided) {
  const float area = ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) * flip;
  return area > 0.0f && !double_sided;
}

// The clip planes a pass cuts a mesh against, in order: the planes of the
// list whose bits are in the mask.
struct ClipStep {
  const ClipPlaneList* planes;
  uint32_t mask;
};

// Marks in polygon_wanted the loaded Polygons of the mesh whose colours the
// pass may draw, from the mesh's view points before clipping: not a triangle
// with all three points outside the first of the pass's planes that any of
// them is outside (clipping drops it whole, leaving no piece), and, when the
// pass's flip is known, not a triangle inside every plane that is unfit for
// projection or faces away (drawing leaves it out, by the same arithmetic).
// Anything in doubt is marked.
void MarkWanted(Renderer& renderer, const SceneObject& mesh, const ClipStep* steps, int step_count,
                const float* flip) {
  const uint32_t points = LoadedPoints(mesh);
  uint16_t* outside = renderer.point_outside.data();
  std::fill(outside, outside + points, uint16_t{0});
  uint16_t bit = 1;
  for (int s = 0; s < step_count; ++s) {
    const ClipPlaneList& list = *steps[s].planes;
    const uint32_t count = std::min(list.count, kMaxClipPlanes);
    for (uint32_t i = 0; i < count; ++i, bit = uint16_t(bit << 1)) {
      if (!(steps[s].mask & (1u << i))) continue;
      const Plane& plane = list.planes[i];
      for (uint32_t p = 0; p < points; ++p) {
        if (PlaneDistance(plane.point, plane.normal, mesh.view_points[p]) <= 0.0f) outside[p] |= bit;
      }
    }
  }
  // Where drawing would put each point: the centred screen position, and
  // a point unfit for projection marked among its planes (the top bit).
  constexpr uint16_t kUnfit = 0x8000;
  Vector3* screen = renderer.point_screen.data();
  if (flip != nullptr) {
    const float focal = renderer.scene->focal_length;
    const float cx = CentreX(renderer), cy = CentreY(renderer);
    for (uint32_t p = 0; p < points; ++p) {
      float sx, sy;
      if (!ScreenPosition(mesh.view_points[p], focal, sx, sy)) outside[p] |= kUnfit;
      screen[p] = {sx + cx, sy + cy, 0.0f};
    }
  }
  const SurfaceList* surfaces = renderer.surfaces;  // null: a pass collected without one
  uint8_t* wanted = renderer.polygon_wanted.data();
  const uint32_t polygons = LoadedPolygons(mesh);
  for (uint32_t n = 0; n < polygons; ++n) {
    const Polygon& polygon = mesh.polygons[n];
    wanted[n] = 1;
    if (!polygon.IsTriangle()) continue;
    const uint32_t* k = polygon.points;
    if (k[0] >= points || k[1] >= points || k[2] >= points) continue;
    const uint16_t any = (outside[k[0]] | outside[k[1]] | outside[k[2]]) & ~kUnfit;
    if (any != 0) {
      const uint16_t first = any & uint16_t(-any);
      wanted[n] = (outside[k[0]] & outside[k[1]] & outside[k[2]] & first) == 0;
      continue;
    }
    if (flip == nullptr || !surfaces || polygon.surface >= surfaces->count) continue;
    if ((outside[k[0]] | outside[k[1]] | outside[k[2]]) & kUnfit) {
      wanted[n] = 0;
      continue;
    }
    const float x[3] = {screen[k[0]].x, screen[k[1]].x, screen[k[2]].x};
    const float y[3] = {screen[k[0]].y, screen[k[1]].y, screen[k[2]].y};
    wanted[n] = !FacesAway(x, y, *flip, surfaces->surfaces[polygon.surface].double_sided != 0);
  }
}

// Lights the wanted Polygons that are not lit in the mesh's round yet, each
// from a cleared record, by the mesh's lights of the round.
void LightWanted(Renderer& renderer, SceneObject& mesh) {
  const uint32_t object = mesh.own_index;
  const uint32_t round = renderer.object_round[object];
  uint32_t* rounds = renderer.polygon_round[object].data();
  uint8_t* wanted = renderer.polygon_wanted.data();
  const uint32_t polygons = LoadedPolygons(mesh);
  bool any = false;
  for (uint32_t n = 0; n < polygons; ++n) {
    wanted[n] = wanted[n] != 0 && rounds[n] != round;
    if (!wanted[n]) continue;
    mesh.polygon_colours[n] = ColourRecord{};
    rounds[n] = round;
    any = true;
  }
  if (!any) return;
  LightTriangles(mesh, renderer.object_lights.data() + size_t(object) * renderer.light_slots,
                 renderer.object_light_count[object], wanted);
}

// False when clipping may have run out of room for a cut (and so left
// Polygons uncut that MarkWanted took as cut whole).
bool ClippingHadRoom(const SceneObject& mesh) {
  return mesh.working_point_count + 2 < mesh.point_capacity &&
         mesh.working_polygon_count + 2 < mesh.polygon_capacity;
}

// Lights every loaded Polygon not lit yet, with the flags of the loaded
// points and Polygons cleared first, as before clipping.
void LightAllAgain(Renderer& renderer, SceneObject& mesh) {
  for (uint32_t i = 0; i < LoadedPoints(mesh); ++i) mesh.view_points[i].flags = 0;
  const uint32_t polygons = LoadedPolygons(mesh);
  for (uint32_t n = 0; n < polygons; ++n) mesh.polygons[n].flags = 0;
  std::fill(renderer.polygon_wanted.begin(), renderer.polygon_wanted.begin() + polygons,
            uint8_t{1});
  LightWanted(renderer, mesh);
}

// The screen positions of a mesh's working points; a point unfit for
// projection is flagged instead.
void ProjectMesh(SceneObject& mesh, float focal) {
  for (uint32_t i = 0; i < mesh.working_point_count; ++i) {
    Point& v = mesh.view_points[i];
    if (v.flags != 0) continue;
    float x, y;
    if (!ScreenPosition(v, focal, x, y)) {
      v.flags |= kUnprojectable;
      continue;
    }
    mesh.screen_points[i].x = x;
    mesh.screen_points[i].y = y;
  }
}

// `flip`: the flip the pass is drawn with, or null. With it, and when the
// pass cannot fill the sort buffers (so that no record is crowded out), the
// mesh is projected now and the records that drawing would leave out
// whatever their mode are not collected: a corner unfit for drawing, a
// triangle facing away, a surface not in the list. The sort is stable, so
// the others keep their order.
void Collect(Renderer& renderer, SceneObject& mesh, SortKey key, const float* flip) {
  const uint32_t points = mesh.working_point_count;
  const bool cull = flip != nullptr && renderer.surfaces && renderer.cull_before_sorting &&
                    !renderer.plain_passes && mesh.own_index < renderer.projected.size();
  const SurfaceList* surfaces = renderer.surfaces;
  const float cx = CentreX(renderer), cy = CentreY(renderer);
  if (cull) {
    ProjectMesh(mesh, renderer.scene->focal_length);
    renderer.projected[mesh.own_index] = 1;
  }
  for (uint32_t n = 0; n < mesh.working_polygon_count; ++n) {
    const Polygon& polygon = mesh.polygons[n];
    if (polygon.IsSinglePoint() || polygon.flags != 0) continue;
    const uint32_t i0 = polygon.points[0], i1 = polygon.points[1], i2 = polygon.points[2];
    if (i0 >= points || i1 >= points || (!polygon.IsLine() && i2 >= points)) continue;
    const float z0 = mesh.view_points[i0].z, z1 = mesh.view_points[i1].z;
    // A line counts its two points as three: the middle one is their mean.
    const float z_sum = polygon.IsLine() ? (z0 + z1) * 1.5f : z0 + z1 + mesh.view_points[i2].z;
    if (renderer.sort_count >= renderer.sort_capacity) return;
    renderer.sort_a[renderer.sort_count] = {
        n, polygon.surface, key == SortKey::kFarFirst ? FarFirstKey(z_sum) : NearFirstKey(z_sum),
        &mesh};
    bool keep = true;
    if (cull) {
      // As drawing tests them; the record is written either way and kept
      // by the count, which spares a branch on the facing.
      const bool line = polygon.IsLine();
      const uint16_t flags = mesh.view_points[i0].flags | mesh.view_points[i1].flags |
                             (line ? uint16_t{0} : mesh.view_points[i2].flags);
      keep = flags == 0 && polygon.surface < surfaces->count;
      if (keep && !line) {
        const Point* s = mesh.screen_points;
        const float x[3] = {s[i0].x + cx, s[i1].x + cx, s[i2].x + cx};
        const float y[3] = {s[i0].y + cy, s[i1].y + cy, s[i2].y + cy};
        keep = !FacesAway(x, y, *flip, surfaces->surfaces[polygon.surface].double_sided != 0);
      }
    }
    renderer.sort_count += keep ? 1 : 0;
  }
}

// A mesh of a pass seen through the Scene's planes; `flip` is the flip the
// pass is drawn with, or null when it is not known yet.
void PrepareForScene(Renderer& renderer, SceneObject& mesh, const CameraTransform& camera,
                     SortKey key, bool lighting, const float* flip) {
  const ClipPlaneList& planes = *renderer.scene->clip_planes;
  if (!TransformAndCull(renderer, mesh, camera, planes)) return;
  if (lighting) Light(renderer, mesh);
  const bool on_demand = lighting && LitOnDemand(renderer, mesh);
  if (on_demand) {
    const ClipStep step{&planes, mesh.clip_mask};
    MarkWanted(renderer, mesh, &step, 1, flip);
    LightWanted(renderer, mesh);
  }
  Clip(mesh, planes);
  if (on_demand && !ClippingHadRoom(mesh)) {
    LightAllAgain(renderer, mesh);
    Clip(mesh, planes);
  }
  ComputeTextureCoordinates(mesh);
  Collect(renderer, mesh, key, flip);
}

// A mesh of the reflected pass: seen through the mirror's outline and the
// Scene's planes.
void PrepareReflected(Renderer& renderer, SceneObject& mesh, const CameraTransform& camera,
                      const ClipPlaneList& mirror_planes) {
  const ClipPlaneList& planes = *renderer.scene->clip_planes;
  if (!TransformAndCull(renderer, mesh, camera, mirror_planes)) return;
  Light(renderer, mesh);
  const bool on_demand = LitOnDemand(renderer, mesh);
  if (on_demand) {
    // The culls below, ahead of time, for the planes that will cut; a mesh
    // outside the frustum or the mirror's outline shows nothing.
    Cull(mesh, planes);
    const bool frustum = mesh.visible != 0;
    const uint32_t frustum_mask = mesh.clip_mask;
    Cull(mesh, mirror_planes);
    if (frustum && mesh.visible) {
      const ClipStep steps[2] = {{&planes, frustum_mask}, {&mirror_planes, mesh.clip_mask}};
      MarkWanted(renderer, mesh, steps, 2, &kReflected);
      LightWanted(renderer, mesh);
    }
  }
  const auto clip = [&] {
    Cull(mesh, planes);
    const bool in_frustum = mesh.visible != 0;
    Clip(mesh, planes);
    Cull(mesh, mirror_planes);
    if (!in_frustum || !mesh.visible) return false;
    // The cuts of the Scene's planes stay; the mirror's planes cut further.
    ClipAgainstList(mesh, mirror_planes, kFirstMirrorBit);
    return true;
  };
  if (!clip()) return;
  if (on_demand && !ClippingHadRoom(mesh)) {
    LightAllAgain(renderer, mesh);
    clip();
  }
  ComputeTextureCoordinates(mesh);
  Collect(renderer, mesh, SortKey::kFarFirst, &kReflected);
}

// Screen positions of the working points of every visible mesh. A mesh
// whose view points have not changed since it was last projected (when its
// records were collected, or in an earlier pass that it took no part in
// again) is not projected again: it would come out the same.
void Project(Renderer& renderer) {
  const Scene& scene = *renderer.scene;
  const float focal = scene.focal_length;
  for (uint32_t m = 0; m < scene.object_count; ++m) {
    SceneObject* mesh = scene.objects[m];
    if (!Drawable(mesh) || !mesh->visible_copy || !HasArrays(*mesh)) continue;
    const uint32_t object = mesh->own_index;
    const bool tracked = object < renderer.projected.size();
    if (tracked && renderer.projected[object]) continue;
    ProjectMesh(*mesh, focal);
    if (tracked) renderer.projected[object] = 1;
  }
}

uint32_t ChooseMode(const Surface& surface, uint32_t shading_mode, bool smooth) {
  if (UsableTexture(surface)) {
    if (IsMirrorSurface(surface)) return kModeMirrorTexture;
    if (shading_mode == kShadingLit) return kModeLitTexture;
    if (shading_mode == kShadingUnlit) return kModeTexture;
    return kModeFlatColour;
  }
  if (shading_mode == kShadingLit) return smooth ? kModeLitSmooth : kModeLitFlat;
  return kModeFlatColour;
}

// Rasteriser flags of a mode without depth buffer, with one, and with one
// written without test.
uint32_t ModeFlags(uint32_t mode, const Renderer& renderer) {
  struct Row {
    uint32_t mode, plain, depth, untested;
  };
  static constexpr Row kRows[] = {
      {kModeFlatColour, 0x2, 0xA, 0x30A},  {kModeLitFlat, 0x2, 0xA, 0x30A},
      {kModeLitSmooth, 0x6, 0xE, 0x30E},   {kModeTexture, 0x1, 0x9, 0x309},
      {kModeLitTexture, 0x41, 0x49, 0x349}, {kModeMirrorTexture, 0x101, 0x109, 0x309},
      {kModeDepthOnly, 0x2008, 0x2008, 0x2008},
  };
  for (const Row& row : kRows) {
    if (row.mode != mode) continue;
    if (!renderer.depth_buffer) return row.plain;
    return renderer.depth_without_test ? row.untested : row.depth;
  }
  return 0;
}

// Brings the u (or v) of three vertices near 0 by whole turns of the
// texture when they are too large for fixed point; false when they cannot be
// (non-numbers, or a spread that no shift helps).
bool KeepInTextureRange(float& a, float& b, float& c) {
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return false;
  auto in_range = [](float x) { return std::fabs(x) <= kTextureLimit; };
  if (in_range(a) && in_range(b) && in_range(c)) return true;
  const float turns = std::floor(a / float(kTextureSize)) * float(kTextureSize);
  a -= turns;
  b -= turns;
  c -= turns;
  return in_range(a) && in_range(b) && in_range(c);
}

// Flags of the mirror's textured pass whose depth spans can stand in for its
// depth-only pass (see OverwriteSharedDepth).
constexpr uint32_t kLoggedMirrorFlags = kRasterTexture | kRasterDepth | kRasterAdditive;

// With `log`, the depth spans of the triangles are logged; the log is
// marked incomplete as soon as a triangle that the depth-only pass would
// draw is not logged whole (a line, another flags value, texture
// coordinates out of range, a missing input).
void DrawPass(Renderer& renderer, float flip, uint32_t forced_mode,
              DepthSpanLog* log = nullptr) {
  if (log != nullptr) log->Clear();
  const SurfaceList& surfaces = *renderer.surfaces;
  const float cx = CentreX(renderer);
  const float cy = CentreY(renderer);
  const Ambient ambient = DrawingAmbient(*renderer.scene);
  resources::Picture frame;
  frame.pixels = reinterpret_cast<uint8_t*>(renderer.frame_buffer);
  frame.width = int32_t(renderer.width);
  frame.height = int32_t(renderer.height);
  frame.bits_per_pixel = 32;

  uint32_t previous_surface = kNoSurface;
  uint32_t surface_mode = kModeFlatColour;
  TriangleSetup setup;
  uint32_t flags_mode = kModeLine;  // the mode whose flags mode_flags holds
  uint32_t mode_flags = 0;
  ChosenFiller filler;
  bool filler_chosen = false;
  uint32_t filler_flags = 0;
  const void* filler_texture = nullptr;
  for (uint32_t r = 0; r < renderer.sort_count; ++r) {
    const SortRecord& record = renderer.sort_a[r];
    SceneObject& mesh = *record.mesh;
    if (record.polygon >= mesh.working_polygon_count || record.surface >= surfaces.count) continue;
    const Polygon& polygon = mesh.polygons[record.polygon];
    const Surface& surface = surfaces.surfaces[record.surface];
    if (record.surface != previous_surface) {
      surface_mode = ChooseMode(surface, renderer.shading_mode, renderer.smooth != 0);
      previous_surface = record.surface;
    }
    const bool line = polygon.IsLine();
    // Points outside a plane (left over when clipping ran out of room) or
    // unfit for projection never reach the rasteriser. A line has two
    // points; its third corner is 0.
    const uint32_t k0 = polygon.points[0], k1 = polygon.points[1];
    const uint32_t k2 = line ? k1 : polygon.points[2];
    const uint32_t points = mesh.working_point_count;
    if (k0 >= points || k1 >= points || k2 >= points) continue;
    const Point* view = mesh.view_points;
    if ((view[k0].flags | view[k1].flags | view[k2].flags) != 0) continue;
    // The corners are formed as values, not stored and read back in pairs.
    const Point* screen = mesh.screen_points;
    const float x[3] = {screen[k0].x + cx, screen[k1].x + cx, line ? 0.0f : screen[k2].x + cx};
    const float y[3] = {screen[k0].y + cy, screen[k1].y + cy, line ? 0.0f : screen[k2].y + cy};
    const float z[3] = {view[k0].z, view[k1].z, line ? 0.0f : view[k2].z};
    if (!line && FacesAway(x, y, flip, surface.double_sided != 0)) continue;

    uint32_t mode = forced_mode ? forced_mode : surface_mode;
    if (mode == kModeDepthOnly && !renderer.depth_buffer) mode = surface_mode;
    if (line) mode = kModeLine;
    if (mode == kModeLine) {
      if (log != nullptr) log->complete = false;
      const LineRecord segment{double(x[0]) + 2.0, double(x[1]) + 2.0, double(y[0]) + 2.0,
                               double(y[1]) + 2.0, Pack(surface.colour),
                               surface.colour.red,   surface.colour.green,
                               surface.colour.blue};
      DrawLine(segment, frame);
      continue;
    }

    if (mode != flags_mode) {
      mode_flags = ModeFlags(mode, renderer);
      flags_mode = mode;
    }
    setup.flags = mode_flags;
    setup.texture_bits_per_pixel = 32;
    setup.frame_buffer = renderer.frame_buffer;
    setup.depth_buffer = renderer.depth_buffer;
    int components = 0;
    for (int j = 0; j < 3; ++j) {
      setup.vertex[j].y = y[j];
      setup.vertex[j].x = x[j];
    }
    switch (mode) {
      case kModeFlatColour:
        setup.colour = Pack(surface.colour);
        break;
      case kModeLitFlat:
        setup.colour = FinalFlatColour(mesh.polygon_colours[record.polygon], surface, ambient);
        break;
      case kModeLitSmooth:
        for (int j = 0; j < 3; ++j) {
          const ColourRecord& c = mesh.point_colours[polygon.points[j]];
          for (int k = 0; k < 3; ++k) setup.vertex[j].component[k] = c.final_colour[k];
        }
        components = 3;
        break;
      case kModeTexture:
      case kModeLitTexture:
      case kModeMirrorTexture: {
        float u[3], v[3];
        for (int j = 0; j < 3; ++j) {
          u[j] = mesh.texture_coordinates[polygon.points[j]].u;
          v[j] = mesh.texture_coordinates[polygon.points[j]].v;
        }
        if (!KeepInTextureRange(u[0], u[1], u[2]) || !KeepInTextureRange(v[0], v[1], v[2])) {
          if (log != nullptr) log->complete = false;
          continue;
        }
        for (int j = 0; j < 3; ++j) {
          setup.vertex[j].component[0] = u[j];
          setup.vertex[j].component[1] = v[j];
        }
        components = 2;
        setup.texture = surface.texture->pixels;
        if (mode == kModeLitTexture) {
          const ColourRecord& c = mesh.polygon_colours[record.polygon];
          ColourBytes lit = c.diffuse;
          AddColour(lit, 0, ambient.red, ambient.green, ambient.blue);
          setup.colour = Pack(lit);
          setup.second_colour = Pack(c.specular);
        }
        break;
      }
      default:  // depth only
        break;
    }
    if (renderer.depth_buffer) {
      for (int j = 0; j < 3; ++j) setup.vertex[j].component[components] = 1.0f + 100.0f * z[j];
    }
    // The filler depends on the flags and the texture only: the buffers are
    // the pass's, the texels 32 bits, and no second texture or palette.
    if (!filler_chosen || setup.flags != filler_flags || setup.texture != filler_texture) {
      filler = ChooseFiller(setup);
      filler_chosen = true;
      filler_flags = setup.flags;
      filler_texture = setup.texture;
    }
    if (log == nullptr) {
      RasteriseTriangle(setup, filler, nullptr);
    } else if (setup.flags != kLoggedMirrorFlags || !RasteriseTriangle(setup, filler, log)) {
      log->complete = false;
      if (setup.flags != kLoggedMirrorFlags) RasteriseTriangle(setup, filler, nullptr);
    }
  }
}

// Sorts the collected records, projects the meshes and draws the records
// (logging their depth spans in `log` when given).
void SortAndDraw(Renderer& renderer, float flip, DepthSpanLog* log = nullptr) {
  RadixSort(renderer.sort_a.get(), renderer.sort_b.get(), renderer.sort_count);
  Project(renderer);
  DrawPass(renderer, flip, 0, log);
}

void ClearDepth(Renderer& renderer) {
  if (renderer.depth_buffer) {
    std::fill(renderer.depth_buffer,
              renderer.depth_buffer + size_t(renderer.width) * renderer.height, 0u);
  }
}

// The mirror's outline as four planes through the eye and its surface as a
// fifth, from its first four view points; false for a mirror too degenerate
// to have them.
bool BuildMirrorPlanes(const SceneObject& mirror, const CameraTransform& camera,
                       ClipPlaneList& planes) {
  Vector3 p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = {mirror.view_points[i].x, mirror.view_points[i].y, mirror.view_points[i].z};
  }
  const Vector3 sides[4] = {Cross(p[0], p[1]), Cross(p[1], p[3]), Cross(p[3], p[2]),
                            Cross(p[2], p[0])};
  Vector3 face = mirror.polygon_normals[0];
  face = {-face.x, -face.y, -face.z};
  TransformPoint(face, mirror.world_rotation);
  TransformPoint(face, camera.rotation);
  planes.count = 5;
  for (int i = 0; i < 4; ++i) {
    if (!(Length(sides[i]) > 0.0f)) return false;
    planes.planes[i].point = {};
    planes.planes[i].normal = sides[i];
    Normalise(planes.planes[i].normal);
  }
  if (!(Length(face) > 0.0f)) return false;
  Normalise(face);
  planes.planes[4].point = {(p[0].x + p[1].x + p[2].x + p[3].x) * 0.25f,
                            (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f,
                            (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25f};
  planes.planes[4].normal = face;
  return true;
}

// W . diag(1, 1, -1) . W^-1 for the mirror's world matrix W: reflection in
// the mirror mesh's local z = 0 plane.
Matrix4 ReflectionOf(const SceneObject& mirror) {
  Matrix4 flip;
  flip.m[10] = -1.0f;
  Matrix4 half, reflection;
  Product(InverseWorldMatrix(mirror), flip, half);
  Product(half, mirror.world_matrix, reflection);
  return reflection;
}

void DrawFlares(Renderer& renderer, const CameraTransform& camera) {
  const Scene& scene = *renderer.scene;
  const float focal = scene.focal_length;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject* light = scene.objects[i];
    if (!light || light->kind != kLight) continue;
    const resources::Picture* picture = light->flare_picture;
    if (!picture || !picture->pixels || picture->bits_per_pixel != 32 || picture->width <= 0 ||
        picture->height <= 0) {
      continue;
    }
    const Vector3 p = ToView(light->world_position, camera);
    if (!(p.z > 0.0f)) continue;
    const float centre_x = p.x * focal / p.z + float(renderer.width) * 0.5f;
    const float centre_y = p.y * focal / p.z + float(renderer.height) * 0.5f;
    const float size = focal * 7.0f / p.z;
    if (!(size < 2048.0f) || !(std::fabs(centre_x) < 1.0e9f) || !(std::fabs(centre_y) < 1.0e9f)) {
      continue;
    }
    const int32_t s = int32_t(size);
    DrawFlare(int32_t(centre_x), int32_t(centre_y), s, s, picture->width, picture->height,
              picture->Pixels32(), renderer.frame_buffer, Pack(light->light_colour),
              int32_t(renderer.width), int32_t(renderer.height));
  }
}

void ReflectedPass(Renderer& renderer, const CameraTransform& camera, const SceneObject& mirror,
                   const ClipPlaneList& mirror_planes) {
  Scene& scene = *renderer.scene;
  const Matrix4 reflection = ReflectionOf(mirror);
  const uint32_t saved = std::min<uint32_t>(scene.object_count,
                                            uint32_t(renderer.saved_world_matrices.size()));
  for (uint32_t i = 0; i < saved; ++i) {
    if (scene.objects[i]) renderer.saved_world_matrices[i] = scene.objects[i]->world_matrix;
  }
  renderer.sort_count = 0;
  for (uint32_t i = 0; i < saved; ++i) {
    SceneObject* mesh = scene.objects[i];
    if (!Drawable(mesh) || mesh->mirror) continue;
    Apply(mesh->world_matrix, reflection);
    PrepareReflected(renderer, *mesh, camera, mirror_planes);
  }
  uint32_t* depth = renderer.depth_buffer;
  renderer.depth_buffer = nullptr;  // the reflection is drawn without depth
  SortAndDraw(renderer, kReflected);
  renderer.depth_buffer = depth;
  ClearDepth(renderer);
  for (uint32_t i = 0; i < saved; ++i) {
    if (scene.objects[i]) scene.objects[i]->world_matrix = renderer.saved_world_matrices[i];
  }
}

void MirrorPass(Renderer& renderer, const CameraTransform& camera, bool write_depth) {
  Scene& scene = *renderer.scene;
  renderer.sort_count = 0;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* mesh = scene.objects[i];
    if (!Drawable(mesh) || !mesh->mirror) continue;
    const ClipPlaneList& planes = *scene.clip_planes;
    if (!TransformAndCull(renderer, *mesh, camera, planes)) continue;
    Clip(*mesh, planes);
    ComputeTextureCoordinates(*mesh);
    Collect(renderer, *mesh, SortKey::kNearFirst, &kUnflipped);
  }
  // With depth, the pass follows ReflectedPass, which leaves the depth buffer
  // all 0: the depth spans of the textured triangles then give what the
  // depth-only pass would leave, without drawing them again. The plain
  // passes draw it.
  DepthSpanLog* log = write_depth && !renderer.plain_passes && renderer.depth_buffer != nullptr &&
                              !renderer.mirror_depth.spans.empty()
                          ? &renderer.mirror_depth
                          : nullptr;
  SortAndDraw(renderer, 1.0f, log);
  if (write_depth && !(log != nullptr && OverwriteSharedDepth(*log))) {
    DrawPass(renderer, 1.0f, kModeDepthOnly);
  }
}

// `flip`: as PrepareForScene.
void ScenePass(Renderer& renderer, const CameraTransform& camera, SortKey key, const float* flip) {
  Scene& scene = *renderer.scene;
  renderer.sort_count = 0;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* mesh = scene.objects[i];
    if (Drawable(mesh) && !mesh->mirror) PrepareForScene(renderer, *mesh, camera, key, true, flip);
  }
}

bool PictureFor256(const resources::Picture& source, resources::Picture& out) {
  if (!source.pixels || source.width <= 0 || source.height <= 0) return false;
  if (source.bits_per_pixel != 32 && !(source.bits_per_pixel == 8 && source.palette)) {
    return false;
  }
  auto pixels = std::unique_ptr<uint8_t[]>(new (std::nothrow)
                                               uint8_t[kTextureSize * kTextureSize * 4]);
  if (!pixels) return false;
  auto* texels = reinterpret_cast<uint32_t*>(pixels.get());
  const uint64_t w = uint32_t(source.width), h = uint32_t(source.height);
  for (uint64_t y = 0; y < kTextureSize; ++y) {
    const uint64_t row = y * h / kTextureSize;
    for (uint64_t x = 0; x < kTextureSize; ++x) {
      const size_t from = size_t(row * w + x * w / kTextureSize);
      uint32_t texel;
      if (source.bits_per_pixel == 32) {
        texel = source.Pixels32()[from];
      } else {
        const uint8_t* rgb = source.palette + 3 * source.pixels[from];
        texel = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
      }
      texels[y * kTextureSize + x] = texel;
    }
  }
  out = resources::Picture{};
  out.owned_pixels = std::move(pixels);
  out.pixels = out.owned_pixels.get();
  out.width = out.height = int32_t(kTextureSize);
  out.bits_per_pixel = 32;
  return true;
}

}  // namespace

std::unique_ptr<Renderer> CreateRenderer() { return std::make_unique<Renderer>(); }

int Configure(Renderer& renderer, const RendererSetup& setup, std::string* error) {
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return 0;
  };
  if (!setup.frame_buffer) return refuse("renderer set-up: no frame buffer");
  if (setup.width == 0 || setup.height == 0 || setup.width > 65536 || setup.height > 65536) {
    return refuse("renderer set-up: the frame size must be 1 to 65536 pixels each way");
  }
  if (setup.bits_per_pixel != 32) return refuse("renderer set-up: only 32 bits per pixel");
  renderer.frame_buffer = setup.frame_buffer;
  renderer.width = setup.width;
  renderer.height = setup.height;
  renderer.shading_mode = setup.shading_mode;
  renderer.smooth = setup.smooth;
  renderer.depth_storage.reset();
  renderer.depth_buffer = nullptr;
  renderer.mirror_depth = DepthSpanLog{};
  renderer.depth_without_test = 0;
  if (setup.depth_mode != kNoDepthBuffer) {
    const size_t size = size_t(setup.width) * setup.height;
    renderer.depth_storage.reset(new (std::nothrow) uint32_t[size]());
    if (!renderer.depth_storage) return refuse("renderer set-up: no memory for the depth buffer");
    renderer.depth_buffer = renderer.depth_storage.get();
    renderer.depth_without_test = setup.depth_mode == kDepthWithoutTest ? 1 : 0;
    // Room for the mirror's depth spans: a few triangles' worth of rows (a
    // mirror whose spans do not fit has its depth-only pass drawn).
    renderer.mirror_depth.Reserve(8 * setup.height, int32_t(setup.height));
  }
  return 1;
}

int SetScene(Renderer& renderer, Scene& scene) {
  renderer.scene = &scene;
  return 1;
}

int SetSurfaces(Renderer& renderer, SurfaceList& surfaces) {
  renderer.surfaces = &surfaces;
  for (uint32_t i = 0; i < surfaces.count; ++i) {
    Surface& surface = surfaces.surfaces[i];
    if (!surface.texture || !surface.texture->pixels || UsableTexture(surface)) continue;
    if (!surfaces.pictures) break;  // a list made without picture storage
    resources::Picture copy;
    if (!PictureFor256(*surface.texture, copy)) continue;
    surfaces.pictures[i] = std::move(copy);
    surface.texture = &surfaces.pictures[i];
  }
  return 1;
}

int MakeSortBuffers(Renderer& renderer, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  if (!renderer.scene) return refuse("renderer: no scene to size the sort buffers for");
  const Scene& scene = *renderer.scene;
  uint64_t capacity = 0;
  bool has_mirror = false;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject* object = scene.objects[i];
    if (!object) continue;
    capacity += object->polygon_capacity;
    has_mirror |= object->kind == kMesh && object->mirror != 0;
  }
  if (has_mirror && scene.object_count > kMirrorSceneObjectLimit) {
    return refuse("renderer: a scene with a mirror may hold at most 128 objects, this one holds " +
                  std::to_string(scene.object_count));
  }
  if (capacity > UINT32_MAX) return refuse("renderer: too many polygons to sort");
  renderer.sort_a.reset(new (std::nothrow) SortRecord[size_t(capacity)]);
  renderer.sort_b.reset(new (std::nothrow) SortRecord[size_t(capacity)]);
  if (!renderer.sort_a || !renderer.sort_b) {
    renderer.sort_a.reset();
    renderer.sort_b.reset();
    renderer.sort_capacity = 0;
    return refuse("renderer: no memory for the sort buffers");
  }
  renderer.sort_capacity = uint32_t(capacity);
  renderer.sort_count = 0;
  renderer.lit_in_frame.assign(scene.object_capacity, 0);
  renderer.lit_scale.assign(scene.object_capacity, Vector3{});
  renderer.deformed_in_frame.assign(scene.object_capacity, 0u);
  renderer.projected.assign(scene.object_capacity, 0);
  renderer.frame_number = 0;
  renderer.saved_world_matrices.assign(std::min(scene.object_capacity, kMirrorSceneObjectLimit),
                                       Matrix4{});
  // Room for lighting on demand: the lights and the largest mesh held now.
  uint32_t lights = 0, points = 0, polygons = 0;
  renderer.polygon_round.assign(scene.object_capacity, {});
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject* object = scene.objects[i];
    if (!object) continue;
    lights += object->kind == kLight ? 1 : 0;
    if (object->kind != kMesh || object->own_index >= scene.object_capacity) continue;
    points = std::max(points, object->point_capacity);
    polygons = std::max(polygons, object->polygon_capacity);
    renderer.polygon_round[object->own_index].assign(object->polygon_capacity, 0u);
  }
  renderer.light_slots = lights;
  renderer.lighting_round = 0;
  renderer.object_lights.assign(size_t(scene.object_capacity) * lights, ActiveLight{});
  renderer.object_light_count.assign(scene.object_capacity, 0u);
  renderer.object_round.assign(scene.object_capacity, 0u);
  renderer.point_outside.assign(points, 0);
  renderer.point_screen.assign(points, Vector3{});
  renderer.polygon_wanted.assign(polygons, 0);
  return 1;
}

void CollectScenePass(Renderer& renderer, SortKey key) {
  if (++renderer.frame_number == 0) ++renderer.frame_number;
  CameraTransform camera;
  renderer.sort_count = 0;
  if (!renderer.scene || !renderer.sort_a || !renderer.scene->clip_planes ||
      !CameraOf(*renderer.scene, camera)) {
    return;
  }
  ScenePass(renderer, camera, key, nullptr);
}

void DrawSortedPass(Renderer& renderer, float flip) {
  if (!renderer.scene || !renderer.surfaces || !renderer.sort_a || !renderer.frame_buffer) return;
  SortAndDraw(renderer, flip);
}

void RenderFrame(Renderer& renderer, float /*frame*/) {
  if (!renderer.scene || !renderer.surfaces || !renderer.sort_a || !renderer.frame_buffer ||
      !renderer.scene->clip_planes) {
    return;
  }
  Scene& scene = *renderer.scene;
  // The rasteriser draws into the raster target; it must describe this frame.
  const RasterTarget& target = CurrentRasterTarget();
  if (target.width != int32_t(renderer.width) || target.height != int32_t(renderer.height)) {
    if (!SetRasterTarget(int32_t(renderer.width), int32_t(renderer.height), 32)) return;
  }
  // Frame 0 never matches, so a new Renderer lights everything.
  if (++renderer.frame_number == 0) ++renderer.frame_number;
  CameraTransform camera;
  if (!CameraOf(scene, camera)) {
    if (!renderer.depth_without_test) ClearDepth(renderer);
    return;
  }
  const bool depth = renderer.depth_buffer != nullptr;
  // A pass collects at most the polygon capacities of its meshes; when all
  // of them together fit the sort buffers, no record is ever crowded out.
  uint64_t capacities = 0;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    if (scene.objects[i]) capacities += scene.objects[i]->polygon_capacity;
  }
  renderer.cull_before_sorting = capacities <= renderer.sort_capacity;

  // Mirrors in front of the camera; the first one gives the planes.
  int in_front = 0;
  const SceneObject* mirror = nullptr;
  ClipPlaneList mirror_planes{};
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    SceneObject* mesh = scene.objects[i];
    if (!Drawable(mesh) || !mesh->mirror) continue;
    if (mesh->point_count < 4 || mesh->polygon_count < 1) continue;
    if (!TransformAndCull(renderer, *mesh, camera, *scene.clip_planes)) continue;
    ClipPlaneList planes{};
    if (!BuildMirrorPlanes(*mesh, camera, planes) || !(planes.planes[4].point.z > 0.0f)) continue;
    if (++in_front == 1) {
      mirror = mesh;
      mirror_planes = planes;
    }
  }

  if (in_front == 0) {
    ScenePass(renderer, camera, depth ? SortKey::kNearFirst : SortKey::kFarFirst, &kUnflipped);
    if (depth && !renderer.depth_without_test) ClearDepth(renderer);
    SortAndDraw(renderer, 1.0f);
    return;
  }
  if (in_front >= 2) {
    DrawFlares(renderer, camera);
    return;
  }
  if (depth) {
    ReflectedPass(renderer, camera, *mirror, mirror_planes);
    MirrorPass(renderer, camera, true);
    ScenePass(renderer, camera, SortKey::kNearFirst, &kUnflipped);
    SortAndDraw(renderer, 1.0f);
    DrawFlares(renderer, camera);
  } else {
    ScenePass(renderer, camera, SortKey::kFarFirst, &kUnflipped);
    SortAndDraw(renderer, 1.0f);
    ReflectedPass(renderer, camera, *mirror, mirror_planes);
    MirrorPass(renderer, camera, false);
  }
}

}  // namespace engine3d
