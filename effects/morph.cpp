/*
 * The morph part keeps two Scenes: a loaded wire scene that its own Renderer draws as a backdrop,
 * and a built scene that holds the rotator mesh and three loaded target meshes. MorphSetUp loads
 * all of these and calls MakeRotator, which sizes the rotator from the targets. Each MorphFrame
 * clears the frame and renders the wire scene with a code-driven camera. It then blends the
 * targets into the rotator with MorphWeights, and turns and scales the blend into the rotator's
 * screen points. Finally it sorts those points, squashes them with ProjectMorphPoint and
 * rasterises the kept triangles far to near. Until MorphSetUp has run, frames are only blackened.
 */
#include "effects/morph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "effects/effect_draw.h"
#include "effects/effect_sort.h"
#include "effects/part_loop.h"
#include "effects/scene_set_up.h"
#include "engine3d/array_ops.h"
#include "engine3d/matrix4.h"
#include "engine3d/mesh_preparation.h"
#include "engine3d/raster_target.h"
#include "engine3d/renderer.h"
#include "engine3d/triangle_setup.h"
#include "music/sync.h"
#include "scenefiles/envelope.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_update.h"

namespace effects {

MorphPictures morph_pictures;

namespace {

constexpr const char* kTargetFiles[3] = {"data\\morph\\morph01.lwo", "data\\morph\\morph02.lwo",
                                         "data\\morph\\morph03.lwo"};

struct Morph {
  engine3d::Scene wire_scene;
  std::unique_ptr<engine3d::Renderer> wire_renderer;
  engine3d::Surface* cube_surface = nullptr;
  engine3d::Scene morph_scene;
  engine3d::SceneObject* rotator = nullptr;
  // Left null for any target that AddObject could not create.
  std::array<const engine3d::SceneObject*, 3> targets = {};
  std::vector<engine3d::Vector3> turned_normals;  // point count + 100
  EffectSortList sort;
};
std::unique_ptr<Morph> morph;

// The rotator: room for exactly the first target's points and Polygons, a
// copy of its Polygons. Its point count is the smallest of the three
// targets', so the blend never reads a point that a target lacks.
void MakeRotator(Morph& m) {
  const engine3d::SceneObject* first = m.targets[0];
  engine3d::SceneObject* rotator = m.rotator;
  if (rotator == nullptr || first == nullptr || first->polygons == nullptr) return;
  // A null target counts as zero points, which leaves the rotator with no points.
  uint32_t points = first->point_count;
  for (const engine3d::SceneObject* target : m.targets) {
    points = std::min(points, target != nullptr ? target->point_count : 0u);
  }
  // Room is reserved for the first target's full point count, while the count actually used may be
  // smaller.
  if (!engine3d::ReservePoints(*rotator, first->point_count) ||
      !engine3d::ReservePolygons(*rotator, first->polygon_count)) {
    return;
  }
  rotator->point_count = points;
  rotator->polygon_count = first->polygon_count;
  // The copied Polygons can name points at or beyond the reduced point count. SortMesh leaves such
  // Polygons out, so they are never drawn.
  std::memcpy(rotator->polygons, first->polygons,
              sizeof(engine3d::Polygon) * first->polygon_count);
  m.turned_normals.resize(size_t(first->point_count) + 100);
  // The sort gets room for every copied Polygon.
  m.sort.Reserve(first->polygon_count);
}

}  // namespace

void MorphSetUp() {
  morph = std::make_unique<Morph>();
  Morph& m = *morph;
  LoadEffectScene(m.wire_scene, 10, "data\\morph\\wire.lws", "asdasd", "asd7as");
  if (m.wire_scene.surfaces != nullptr) {
    // The Surface is looked up once here; MorphFrame resets its colour every frame.
    m.cube_surface = engine3d::FindOrCreateSurface(*m.wire_scene.surfaces, "cubesurface");
  }
  LoadTexture(morph_pictures.texture, "data\\morph\\morph_tmap.tga");
  LoadTexture(morph_pictures.environment, "data\\morph\\morph_emap.tga");

  engine3d::CreateScene(m.morph_scene, 4, nullptr);
  m.rotator = engine3d::AddObject(m.morph_scene, "Rotator of Vask", engine3d::kMesh);
  // Each target has its normals computed after loading, because BlendMorphTargets reads
  // point_normals from all three.
  for (int n = 0; n < 3; ++n) {
    engine3d::SceneObject* target =
        engine3d::AddObject(m.morph_scene, "Rotator of Vask", engine3d::kMesh);
    if (target == nullptr) continue;
    LoadEffectObject(*target, kTargetFiles[n]);
    engine3d::ComputeNormals(*target);
    m.targets[size_t(n)] = target;
  }
  // This must follow the target loop, because MakeRotator reads the targets' point and Polygon
  // counts.
  MakeRotator(m);

  // The viewport, zoom and start time are set before MakeFrameRenderer is called.
  m.wire_scene.viewport_width = 392.0f;
  m.wire_scene.viewport_height = 292.0f;
  m.wire_scene.zoom = 320.0f;
  m.wire_scene.time = 0.0f;
  m.wire_renderer = MakeFrameRenderer(m.wire_scene, engine3d::kNoDepthBuffer, 3);
}

std::array<float, 3> MorphWeights(float t) {
  // At t = 0, u = 2800 gives raw values of about 200, 121 and 194, which become weights of about
  // 0.39, 0.23 and 0.38.
  const float u = t + 2800.0f;
  const float w1 = float((std::sin(2.0933333333333333 + 0.02 * u) + 1.0) * 100.0);
  const float w2 = float((std::sin(4.173333333333333 + 0.03 * u) + 1.0) * 100.0);
  const float w3 = float((std::sin(6.28 + 0.07 * u) + 1.0) * 100.0);
  const float sum = w1 + w2 + w3;
  // Each raw value lies between 0 and 200, and dividing by the sum makes the three weights add up
  // to 1.
  return {w1 / sum, w2 / sum, w3 / sum};
}

void BlendMorphTargets(const std::array<float, 3>& w,
                       const std::array<const engine3d::SceneObject*, 3>& targets,
                       engine3d::SceneObject& rotator) {
  const engine3d::Point* p1 = targets[0]->points;
  const engine3d::Point* p2 = targets[1]->points;
  const engine3d::Point* p3 = targets[2]->points;
  const engine3d::Vector3* n1 = targets[0]->point_normals;
  const engine3d::Vector3* n2 = targets[1]->point_normals;
  const engine3d::Vector3* n3 = targets[2]->point_normals;
  // Indices run only up to the rotator's point count. MakeRotator set that count to the smallest
  // of the targets' counts, so every target has point i.
  for (uint32_t i = 0; i < rotator.point_count; ++i) {
    engine3d::Point& p = rotator.points[i];
    p.x = w[0] * p1[i].x + w[1] * p2[i].x + w[2] * p3[i].x;
    p.y = w[0] * p1[i].y + w[1] * p2[i].y + w[2] * p3[i].y;
    p.z = w[0] * p1[i].z + w[1] * p2[i].z + w[2] * p3[i].z;
    engine3d::Vector3& n = rotator.point_normals[i];
    n.x = w[0] * n1[i].x + w[1] * n2[i].x + w[2] * n3[i].x;
    n.y = w[0] * n1[i].y + w[1] * n2[i].y + w[2] * n3[i].y;
    n.z = w[0] * n1[i].z + w[1] * n2[i].z + w[2] * n3[i].z;
  }
}

void ProjectMorphPoint(engine3d::Point& point) {
  // Larger z means farther away. For example, z = 0 scales x and y by about 0.87, and z = 50 by
  // 0.65.
  const float f = 130.0f / (point.z + 150.0f);
  point.x *= f;
  point.y *= f;
}

engine3d::SceneObject* MorphRotator() { return morph ? morph->rotator : nullptr; }

int32_t MorphFrame(resources::Picture& frame, float t) {
  // The frame is cleared before the setup check, so an unset morph still shows black.
  display::FillBytes(frame.pixels, 0, size_t(frame.width) * size_t(frame.height) * 4);
  if (!morph) return 1;
  Morph& m = *morph;

  // The wire scene behind, its camera spun by code.
  if (m.cube_surface != nullptr) {
    // The cube colour is reset to grey every frame, before the wire scene is updated.
    m.cube_surface->colour.red = 128;
    m.cube_surface->colour.green = 128;
    m.cube_surface->colour.blue = 128;
  }
  m.wire_scene.time = t;
  if (m.wire_scene.camera != nullptr) {
    // The camera rotation is overwritten by code each frame, after the scene time is set and
    // before UpdateScene runs.
    scenefiles::SetConstant(m.wire_scene.camera->rotation, t * 0.06f, t * 0.2f,
                            float(std::sin(t * 0.0042) * 100.0));
  }
  scenefiles::UpdateScene(m.wire_scene, -1, nullptr);
  scenefiles::CameraSetUp(m.wire_scene);
  // The wire scene is drawn before the rotator, so the rotator covers it.
  if (m.wire_renderer) engine3d::RenderFrame(*m.wire_renderer, t);

  engine3d::SetRasterTarget(400, 300, 32);
  engine3d::SceneObject* rotator = m.rotator;
  // Blending reads all three targets, so the rotator is skipped unless every one of them exists.
  if (rotator == nullptr || rotator->points == nullptr || rotator->polygons == nullptr ||
      m.targets[0] == nullptr || m.targets[1] == nullptr || m.targets[2] == nullptr) {
    return 1;
  }
  const std::array<float, 3> weights = MorphWeights(t);
  BlendMorphTargets(weights, m.targets, *rotator);

  engine3d::Matrix4 rotation;
  engine3d::SetRotation(rotation, t * 0.9f, float(std::sin(t * 0.0177) * 100.0) + t * 0.32f,
                        0.0f);
  engine3d::Matrix4 transform = rotation;
  // Each axis is scaled by about 20.7, give or take 1, at its own rate.
  engine3d::Scale(transform, float(std::sin(t * 0.01) + 20.7), float(20.7 - std::sin(t * 0.021)),
                  float(std::cos(t * 0.012) + 20.7));
  const uint32_t point_count = rotator->point_count;
  engine3d::Point* screen = rotator->screen_points;
  // The turned points go into screen_points, leaving the blended points as they were.
  engine3d::TransformPoints(transform, rotator->points, screen, point_count);
  engine3d::Matrix4 normal_transform = rotation;
  // Normals are scaled by 120 here, so components 2 and 3 below add only the 128 offset.
  engine3d::Scale(normal_transform, 120.0f, 120.0f, 120.0f);
  engine3d::TransformVectors(normal_transform, rotator->point_normals, m.turned_normals.data(),
                             point_count);

  // Facing and depth are judged before the squash.
  SortMesh(m.sort, *rotator, screen);
  // The squash works in place on the screen points, after the sort has used them.
  for (uint32_t i = 0; i < point_count; ++i) ProjectMorphPoint(screen[i]);
  if (m.sort.Count() == 0) return 1;

  engine3d::TriangleSetup setup =
      TexturedSetup(frame, morph_pictures.texture, &morph_pictures.environment);
  for (uint32_t k = 0; k < m.sort.Count(); ++k) {
    const engine3d::Polygon& polygon = rotator->polygons[m.sort.Records()[k].polygon];
    for (int c = 0; c < 3; ++c) {
      const uint32_t i = polygon.points[c];
      const engine3d::Vector3& blended = rotator->point_normals[i];
      const engine3d::Vector3& turned = m.turned_normals[i];
      engine3d::TriangleVertex& vertex = setup.vertex[c];
      vertex.y = screen[i].y + 150.0f;
      vertex.x = screen[i].x + 200.0f;
      // Texture coordinates come from the blended normals before turning, so the texture stays
      // with the shape. For example, blended.x = 0.5 gives 188.
      vertex.component[0] = 128.0f + 120.0f * blended.x;
      vertex.component[1] = 128.0f + 120.0f * blended.y;
      vertex.component[2] = turned.x + 128.0f;
      vertex.component[3] = turned.y + 128.0f;
    }
    engine3d::RasteriseTriangle(setup);
  }
  return 1;
}

int32_t MorphPart(int code) {
  // RunPartUntilCode draws MorphFrame every frame, and the frame in which the code arrives is
  // still drawn.
  return RunPartUntilCode(code, [](resources::Picture& frame, float t) { MorphFrame(frame, t); });
}

}  // namespace effects
