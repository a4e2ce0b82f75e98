/*
 * Draws the super wire part. SuperWireSetUp builds a one-mesh scene from the loaded object,
 * computes point normals and sizes the buffers for turned normals and sorting. Each frame of
 * WirePart copies the background, then SuperWireFrame draws the wire: it turns and scales the
 * mesh, sorts its polygons, projects the points and rasterises each sorted triangle, textured from
 * the floor map by its turned normals. WirePart then polls code 208 and adds the flash. The shared
 * state lives in the file-local super_wire; until SuperWireSetUp creates it, no wire is drawn.
 */
#include "effects/super_wire.h"

#include <memory>
#include <vector>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "effects/effect_draw.h"
#include "effects/effect_sort.h"
#include "effects/scene_set_up.h"
#include "effects/part_loop.h"
#include "engine3d/array_ops.h"
#include "engine3d/matrix4.h"
#include "engine3d/mesh_preparation.h"
#include "engine3d/raster_target.h"
#include "engine3d/scene.h"
#include "music/sync.h"
#include "scenefiles/object_loader.h"

namespace effects {

WirePictures wire_pictures;

namespace {

constexpr int kCodeJump = 208;
constexpr int kCodeEnd = 10;
constexpr int kCodeDrained = 240;
constexpr float kFlashRate = 8.0f;

// mesh points into scene and stays null when AddObject fails.
struct SuperWire {
  engine3d::Scene scene;
  engine3d::SceneObject* mesh = nullptr;
  // The turned point normals of a frame, one per point.
  std::vector<engine3d::Vector3> turned_normals;
  EffectSortList sort;
};
// SuperWireMesh and SuperWireFrame check this for null before use.
std::unique_ptr<SuperWire> super_wire;

}  // namespace

void WirePicturesSetUp() {
  LoadTexture(wire_pictures.floor_map, "data\\floormap.tga");
  LoadFramePicture(wire_pictures.background, "data\\singleback.tga");
}

void SuperWireSetUp() {
  super_wire = std::make_unique<SuperWire>();
  SuperWire& w = *super_wire;
  engine3d::CreateScene(w.scene, 1, nullptr);
  w.mesh = engine3d::AddObject(w.scene, "Super wire", engine3d::kMesh);
  // Without a mesh the buffers stay empty, and WirePart shows only the background and the flash.
  if (w.mesh == nullptr) return;
  // The result is not checked: normals are computed on whatever the loader left in the mesh.
  LoadEffectObject(*w.mesh, "data\\single.lwo");
  engine3d::ComputeNormals(*w.mesh);
  // Sized here, and grown in SuperWireFrame if the point count is larger by then.
  w.turned_normals.resize(w.mesh->point_count);
  w.sort.Reserve(w.mesh->polygon_count);
}

engine3d::SceneObject* SuperWireMesh() { return super_wire ? super_wire->mesh : nullptr; }

void ProjectWirePoint(engine3d::Point& point) {
  const float f = 512.0f / (point.z + 190.0f);
  point.x *= f;
  point.y *= f;
}

engine3d::TriangleVertex WireVertex(const engine3d::Point& projected,
                                    const engine3d::Vector3& turned_normal) {
  engine3d::TriangleVertex vertex;
  // Moves the projected origin to 200, 150, the centre of the 400 x 300 frame.
  vertex.y = projected.y + 150.0f;
  vertex.x = projected.x + 200.0f;
  // A normal component of 1 gives texel 248, -1 gives 8 and 0 gives 128.
  vertex.component[0] = 128.0f + 120.0f * turned_normal.x;
  vertex.component[1] = 128.0f + 120.0f * turned_normal.y;
  return vertex;
}

void SuperWireFrame(resources::Picture& frame, float t, engine3d::SceneObject& mesh) {
  if (!super_wire || mesh.points == nullptr || mesh.screen_points == nullptr) return;
  SuperWire& w = *super_wire;
  const uint32_t point_count = mesh.point_count;
  if (w.turned_normals.size() < point_count) w.turned_normals.resize(point_count);

  engine3d::Matrix4 rotation;
  engine3d::SetRotation(rotation, t * 1.4f, t * 1.45f, t);
  // The normals get the rotation only, not the 1.6 scale. Scaled, a unit normal would reach 128 +
  // 120 x 1.6 = 320, past the 256 texture.
  engine3d::TransformVectors(rotation, mesh.point_normals, w.turned_normals.data(), point_count);
  engine3d::Matrix4 transform = rotation;
  engine3d::Scale(transform, 1.6f, 1.6f, 1.6f);
  engine3d::Point* screen = mesh.screen_points;
  engine3d::TransformPoints(transform, mesh.points, screen, point_count);

  engine3d::SetRasterTarget(400, 300, 32);
  // Facing and depth are judged before the perspective.
  SortMesh(w.sort, mesh, screen);
  // The projection overwrites the screen points in place, after the sort has used them.
  for (uint32_t i = 0; i < point_count; ++i) ProjectWirePoint(screen[i]);

  // The plain texture filler (flags 1) draws the environment map untinted.
  engine3d::TriangleSetup setup = TexturedSetup(frame, wire_pictures.floor_map);
  for (uint32_t n = 0; n < w.sort.Count(); ++n) {
    // Each record names a polygon, and its first three points make the triangle.
    const engine3d::Polygon& polygon = mesh.polygons[w.sort.Records()[n].polygon];
    for (int c = 0; c < 3; ++c) {
      const uint32_t i = polygon.points[c];
      setup.vertex[c] = WireVertex(screen[i], w.turned_normals[i]);
    }
    engine3d::RasteriseTriangle(setup);
  }
}

void PollWireJump(WirePartState& state, float t) {
  if (music::SyncReached(kCodeJump)) {
    state.flash_time = int32_t(t);
    // The jump takes effect from the next frame, since this frame's wire is already drawn with the
    // old offset.
    state.time_offset += 100.0f;
  }
}

int32_t WirePart() {
  // Draining forgets occurrences from before the part, so only new ones end the part or make it
  // jump.
  music::DrainSync(kCodeDrained);
  music::DrainSync(kCodeJump);
  music::DrainSync(kCodeEnd);
  WirePartState state;
  engine3d::SceneObject* mesh = SuperWireMesh();
  return RunPartFrames(kCodeEnd, [&state, mesh](resources::Picture& frame, float t) {
    display::CopyPicture(wire_pictures.background, frame, 0, 0);
    // The jumps add to the part clock, so the wire's animation runs ahead of the flash timing.
    if (mesh != nullptr) SuperWireFrame(frame, state.time_offset + t, *mesh);
    PollWireJump(state, t);
    AddFlash(frame, t, state.flash_time, kFlashRate);
  });
}

}  // namespace effects
