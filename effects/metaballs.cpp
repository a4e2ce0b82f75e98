/*
 * Builds and draws the metaballs part. MetaballsSetUp loads the two 256 x 256 pictures and creates
 * one mesh with fixed room for points and Polygons. Each MetaballsFrame then rebuilds that mesh
 * from the blob field, copies the built triangles into its Polygons, turns and scales it, runs the
 * effect sort on it and rasterises the kept triangles far to near. BlobPart layers this over the
 * background, with the overlay switched by sync code 224. The state lives behind a unique_ptr, so
 * frames draw no mesh until MetaballsSetUp has run.
 */
#include "effects/metaballs.h"

#include <cmath>
#include <memory>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "effects/blob_mesh.h"
#include "effects/effect_draw.h"
#include "effects/effect_sort.h"
#include "effects/part_loop.h"
#include "engine3d/array_ops.h"
#include "engine3d/matrix4.h"
#include "engine3d/raster_target.h"
#include "engine3d/scene.h"
#include "engine3d/triangle_setup.h"
#include "music/sync.h"

namespace effects {

BlobPictures blob_pictures;

namespace {

constexpr int kCodeOverlay = 224;
constexpr int kCodeEnd = 7;
constexpr int kCodeDrained = 240;
// Passed to AddFlash with the time of the last code 224.
constexpr float kFlashRate = 8.0f;

// Everything the metaballs keep from one frame to the next: the Scene with
// the mesh, and the working arrays of the builder and the sort.
struct Metaballs {
  engine3d::Scene scene;
  engine3d::SceneObject* mesh = nullptr;
  BlobField field;
  EdgeVertexGrid grid;
  // The builder writes its triangles here first; MetaballsFrame copies them into the mesh's
  // Polygons.
  MeshTriangle triangles[kBlobMeshPolygons];
  EffectSortList sort;
};
std::unique_ptr<Metaballs> metaballs;

}  // namespace

void BlobPicturesSetUp() {
  LoadFramePicture(blob_pictures.background, "data\\metaback.tga");
  LoadFramePicture(blob_pictures.overlay, "data\\qbild.tga");
}

void MetaballsSetUp() {
  LoadTexture(blob_pictures.texture, "data\\meta_tmap.tga");
  LoadTexture(blob_pictures.environment, "data\\meta_emap.tga");

  metaballs = std::make_unique<Metaballs>();
  Metaballs& m = *metaballs;
  engine3d::CreateScene(m.scene, 4, nullptr);
  m.mesh = engine3d::AddObject(m.scene, "Blobs of Vask", engine3d::kMesh);
  // If either reservation fails, the mesh pointer is dropped, and MetaballsFrame then draws
  // nothing.
  if (m.mesh != nullptr &&
      !(engine3d::ReservePoints(*m.mesh, kBlobMeshPoints) &&
        engine3d::ReservePolygons(*m.mesh, kBlobMeshPolygons))) {
    m.mesh = nullptr;
  }
  // Reserved for the full Polygon capacity, so Sort never clamps a built mesh.
  m.sort.Reserve(kBlobMeshPolygons);
}

engine3d::SceneObject* BlobMesh() { return metaballs ? metaballs->mesh : nullptr; }

int32_t MetaballsFrame(resources::Picture& frame, float t) {
  // Set before the early return, so the target is set even when nothing is drawn.
  engine3d::SetRasterTarget(400, 300, 32);
  if (!metaballs || metaballs->mesh == nullptr) return 1;
  Metaballs& m = *metaballs;
  engine3d::SceneObject& mesh = *m.mesh;

  const auto blobs = PlaceBlobs(t);
  BlobMeshOutput out;
  out.points = mesh.points;
  out.normals = mesh.point_normals;
  // The capacities bound how many points and triangles BuildBlobMesh may write.
  out.point_capacity = mesh.point_capacity;
  out.triangles = m.triangles;
  out.triangle_capacity = mesh.polygon_capacity;
  BuildBlobMesh(blobs, m.field, m.grid, out);
  // Triangle k becomes Polygon k, so a sort record's polygon index can be used directly on
  // mesh.polygons.
  for (uint32_t k = 0; k < out.triangle_count; ++k) {
    engine3d::Polygon& polygon = mesh.polygons[k];
    polygon.points[0] = m.triangles[k].point[0];
    polygon.points[1] = m.triangles[k].point[1];
    polygon.points[2] = m.triangles[k].point[2];
    polygon.flags = 0;
    polygon.surface = 0;
  }
  mesh.point_count = out.point_count;
  mesh.polygon_count = out.triangle_count;

  // Turned and scaled in place; the turned normals go to the polygon-normal
  // array, which serves as a second point-normal array here.
  engine3d::Matrix4 rotation;
  engine3d::SetRotation(rotation, t * 0.9f, t * 0.6f, t * 0.18f);
  if (mesh.point_count > 0) {
    engine3d::Matrix4 transform = rotation;
    engine3d::Scale(transform, 1.3f, 1.3f, 1.3f);
    // Points are turned in place; this is possible because BuildBlobMesh rewrites them every
    // frame.
    engine3d::TransformPoints(transform, mesh.points, mesh.points, mesh.point_count);
    // Normals are rotated without the 1.3 scale, so the environment coordinates below are not
    // stretched.
    engine3d::TransformVectors(rotation, mesh.point_normals, mesh.polygon_normals,
                               mesh.point_count);
  }
  // Facing and depth come from the turned points, with no perspective applied.
  SortMesh(m.sort, mesh, mesh.points);

  // Each scroll value stays within -128 to 128 texels.
  const float scroll_u = float(std::sin(t * 0.01) * 128.0);
  const float scroll_v = float(std::cos(t * 0.075) * 128.0);
  if (mesh.polygon_count == 0 || m.sort.Count() == 0) return 1;

  engine3d::TriangleSetup setup =
      TexturedSetup(frame, blob_pictures.texture, &blob_pictures.environment);
  for (uint32_t n = 0; n < m.sort.Count(); ++n) {
    const engine3d::Polygon& polygon = mesh.polygons[m.sort.Records()[n].polygon];
    for (int c = 0; c < 3; ++c) {
      const uint32_t i = polygon.points[c];
      const engine3d::Point& p = mesh.points[i];
      const engine3d::Vector3& normal = mesh.point_normals[i];
      const engine3d::Vector3& turned = mesh.polygon_normals[i];
      engine3d::TriangleVertex& vertex = setup.vertex[c];
      // The offsets centre the mesh in the 400 x 300 frame.
      vertex.y = p.y + 150.0f;
      vertex.x = p.x + 200.0f;
      // Texture coordinates come from the normals as built, before turning. For example, normal.x
      // = 0.5 with scroll_u = 0 gives u = 178.
      vertex.component[0] = scroll_u + 100.0f * normal.x + 128.0f;
      vertex.component[1] = scroll_v + 100.0f * normal.y + 128.0f;
      // Environment coordinates follow the turned normals. For example, turned.x = 1 gives 238.
      vertex.component[2] = 128.0f + 110.0f * turned.x;
      vertex.component[3] = 128.0f + 110.0f * turned.y;
    }
    engine3d::RasteriseTriangle(setup);
  }
  return 1;
}

void PollBlobOverlay(BlobPartState& state, float t) {
  if (music::SyncReached(kCodeOverlay)) {
    // Each code 224 flips the overlay and restarts the flash.
    state.overlay = !state.overlay;
    state.flash_time = int32_t(t);
  }
}

int32_t BlobPart() {
  // Any code 240 still pending is removed before the part starts.
  music::DrainSync(kCodeDrained);
  BlobPartState state;
  return RunPartFrames(kCodeEnd, [&state](resources::Picture& frame, float t) {
    // The background is copied first, which wipes the previous frame. After the mesh, the overlay
    // is added only while it is toggled on, and the flash goes last.
    display::CopyPicture(blob_pictures.background, frame, 0, 0);
    MetaballsFrame(frame, t);
    PollBlobOverlay(state, t);
    if (state.overlay) display::AddPicture(blob_pictures.overlay, frame, 0, 0);
    AddFlash(frame, t, state.flash_time, kFlashRate);
  });
}

}  // namespace effects
