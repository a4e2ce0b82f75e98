// The Renderer: draws one frame of a Scene into a frame buffer. Each visible
// mesh is taken to view space, culled by its bounding box, lit, clipped
// against the frustum planes its box straddles and given texture
// coordinates; the surviving Polygons of all meshes are sorted by depth,
// projected and handed to the triangle rasteriser. A Scene may hold one
// planar mirror (a four-point mesh whose mirror flag is set); the scene is
// then also drawn reflected in it, clipped to its outline, and the lights'
// flare pictures are drawn after that frame.
//
// An effect makes one Renderer per Scene at set-up, in five steps:
//
//   auto renderer = CreateRenderer();
//   Configure(*renderer, setup);       // frame buffer, size, depth, shading
//   SetScene(*renderer, scene);
//   SetSurfaces(*renderer, *scene.surfaces);  // 256 x 256 texture copies
//   MakeSortBuffers(*renderer);        // sized for the objects held now
//
// and then calls RenderFrame once per frame after the scene update. The
// caller clears the frame buffer; the Renderer clears only its depth buffer.
// Nothing is allocated while drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/lighting.h"
#include "engine3d/scene.h"
#include "engine3d/sort_records.h"
#include "engine3d/triangle_setup.h"

namespace engine3d {

enum DepthMode : uint32_t {
  kNoDepthBuffer = 0,
  kDepthTested = 1,      // cleared each frame and tested
  kDepthWithoutTest = 2, // written without a test, never cleared here
};

struct RendererSetup {
  uint32_t* frame_buffer = nullptr;  // width x height 32-bit pixels
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits_per_pixel = 32;
  uint32_t depth_mode = kNoDepthBuffer;  // a DepthMode
  uint32_t shading_mode = 1;             // a ShadingMode (lighting.h)
  uint32_t smooth = 0;  // non-zero: per-point lighting and colour interpolation
};

// The most objects a Scene drawn with a mirror may hold.
inline constexpr uint32_t kMirrorSceneObjectLimit = 128;

struct Renderer {
  uint32_t* frame_buffer = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  Scene* scene = nullptr;
  SurfaceList* surfaces = nullptr;
  uint32_t sort_capacity = 0;  // polygon capacities of the objects at creation
  uint32_t sort_count = 0;     // records of the current pass
  std::unique_ptr<SortRecord[]> sort_a;  // holds the result of a sort
  std::unique_ptr<SortRecord[]> sort_b;
  uint32_t shading_mode = 1;
  uint32_t smooth = 0;
  uint32_t* depth_buffer = nullptr;  // width x height values, or null
  uint32_t depth_without_test = 0;   // 1 for depth mode 2
  std::unique_ptr<uint32_t[]> depth_storage;
  // The world matrices saved while a mirror frame reflects the scene.
  std::vector<Matrix4> saved_world_matrices;
  // 1: every mesh is lit whole and every record is collected, the plain
  // passes whose frames the faster ones below must draw the same.
  uint32_t plain_passes = 0;
  // The frame in which each object of the table was last lit, and the scale
  // part of its world matrix then: a mirror frame prepares a mesh twice, and
  // when the scale part is the same the second lighting gives the same
  // colours (lights, camera and the mesh's rotation and position do not
  // change within a frame), so it is skipped.
  uint32_t frame_number = 0;
  std::vector<uint32_t> lit_in_frame;
  std::vector<Vector3> lit_scale;
  // The frame in which each object's skeleton last deformed its points.
  std::vector<uint32_t> deformed_in_frame;
  // Records drawing would leave out are not collected while this is set
  // (the frame's passes cannot fill the sort buffers).
  uint32_t cull_before_sorting = 0;
  // 1 for an object whose view points are projected and unchanged since.
  std::vector<uint8_t> projected;
  // Flat lighting is done as the passes need it: a Polygon that no pass can
  // show is not lit. Per object: the lights it is lit by in this frame
  // (found where the whole mesh used to be lit, so with the mesh as it was
  // then), their number (above light_slots: the mesh was lit whole), and
  // the lighting round they belong to (0: lit whole); per loaded Polygon the
  // round in which its colours were made. All sized by MakeSortBuffers.
  uint32_t light_slots = 0;
  uint32_t lighting_round = 0;
  std::vector<ActiveLight> object_lights;  // light_slots per object
  std::vector<uint32_t> object_light_count;
  std::vector<uint32_t> object_round;
  std::vector<std::vector<uint32_t>> polygon_round;
  std::vector<uint16_t> point_outside;  // scratch: clip planes a point is outside
  std::vector<Vector3> point_screen;    // scratch: where drawing puts a point
  std::vector<uint8_t> polygon_wanted;  // scratch: Polygons a pass may show
  // The depth spans of the mirror's textured pass, from which its depth-only
  // pass is made without drawing the triangles again (room made by
  // Configure with a depth buffer).
  DepthSpanLog mirror_depth;
};

std::unique_ptr<Renderer> CreateRenderer();

// Copies the frame buffer, size, shading mode and smooth flag; with a depth
// mode other than 0, allocates the depth buffer. Returns 1, or 0 with the
// reason in `error` for a missing frame buffer, a zero size or bits per pixel
// other than 32.
int Configure(Renderer& renderer, const RendererSetup& setup, std::string* error = nullptr);

int SetScene(Renderer& renderer, Scene& scene);

// Records the list and gives every Surface whose texture is not yet 256 x 256
// at 32 bits a copy of that size in the list's picture storage (the picture
// it was given is not changed). A Surface without a picture, or with one
// that has no pixels, is left alone.
int SetSurfaces(Renderer& renderer, SurfaceList& surfaces);

// Sizes the two sort buffers for the polygon capacities of the objects the
// Scene holds now (objects added later are not drawn beyond that room).
// Refuses, with the reason in `error`, a Scene that has a mirror and more
// than 128 objects, or a Renderer without a Scene.
int MakeSortBuffers(Renderer& renderer, std::string* error = nullptr);

// Draws the Scene. `frame` is the Scene's time; drawing does not use it.
void RenderFrame(Renderer& renderer, float frame);

// The steps of a frame, for the effects and tools that draw a single pass.

// Which key the records of a pass are collected with.
enum class SortKey { kFarFirst, kNearFirst };

// Prepares every mesh that is neither hidden nor a mirror with the Scene's
// clip planes and collects its records (the sort count starts at 0).
void CollectScenePass(Renderer& renderer, SortKey key);

// Sorts the collected records and draws them; flip is +1, or -1 for the
// reflected pass, whose triangles face the other way.
void DrawSortedPass(Renderer& renderer, float flip);

// Modes a Surface is drawn with (the mode table of the drawing step).
enum SurfaceMode : uint32_t {
  kModeFlatColour = 0,      // Surface colour
  kModeTexture = 1,         // texture unchanged
  kModeLitTexture = 3,      // texture x (diffuse + ambient) + specular
  kModeMirrorTexture = 9,   // texture added to the picture
  kModeLitFlat = 101,       // final flat colour of the Polygon
  kModeLitSmooth = 200,     // final colours of the points, interpolated
  kModeDepthOnly = 2463,    // depth written, pixels untouched
  kModeLine = 10000,        // an anti-aliased line in the Surface colour
};

// Flag set on a view point that projection cannot use (behind the near plane,
// or too far out to address pixels); Polygons that use it are not drawn.
inline constexpr uint16_t kUnprojectable = 0x8000;

}  // namespace engine3d
