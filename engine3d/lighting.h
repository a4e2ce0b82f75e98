// Lighting: each light of a Scene adds its diffuse and specular share to the
// ColourRecords of a mesh's points (smooth shading) or triangles (flat
// shading), in the mesh's object space; the ambient light and the Surface
// colour then make the final colours that drawing hands to the rasteriser.
#pragma once

#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// Degrees to radians for spot cone angles: the exact factor, not the
// shortened one of the rotations.
inline constexpr double kSpotDegreesToRadians = 0.017453292519444445;

// Lights below this intensity are skipped.
inline constexpr float kLightThreshold = 0.001f;

// Shading modes of a renderer.
enum ShadingMode : uint32_t {
  kShadingUnlitFlat = 0,  // surface colours; the lighting is not shown
  kShadingLit = 1,        // diffuse, specular and ambient
  kShadingUnlit = 3,      // surface colour or texture unchanged, no lighting
};

// A light of a Scene brought into a mesh's object space, with the camera.
struct LightInObjectSpace {
  Vector3 position;
  Vector3 camera;
  Vector3 direction;
  float cos_cone = -1.0f;
  float cos_inner = -1.0f;
};

// A light that adds to a mesh, and where it is in the mesh's object space.
struct ActiveLight {
  const SceneObject* source = nullptr;
  LightInObjectSpace local;
};

// Zeroes the ColourRecords of the loaded points (smooth) or of the loaded
// Polygons (flat).
void ClearColours(SceneObject& mesh, bool smooth);

// Adds the light's share to the mesh's ColourRecords: every loaded point
// (smooth) or every loaded drawable triangle (flat). The light and the
// Scene's camera are brought into the mesh's object space once, so no normal
// is transformed. Shading mode 0 gathers nothing (no drawing mode shows it).
void LightMesh(SceneObject& mesh, const SceneObject& light, uint32_t shading_mode,
               bool smooth);

// LightMesh for every light of the Scene in the Scene's order, with the same
// result; the elements are walked once for all of them.
void LightMeshByScene(SceneObject& mesh, const Scene& scene, uint32_t shading_mode,
                      bool smooth);

// The lights of the Scene that add to the mesh, in the Scene's order, as
// LightMeshByScene finds them with the mesh and lights as they are now. The
// first `capacity` are written to `lights`; returns how many there are.
uint32_t FindMeshLights(const SceneObject& mesh, const Scene& scene, uint32_t shading_mode,
                        ActiveLight* lights, uint32_t capacity);

// Flat lighting of some triangles by lights found by FindMeshLights: adds
// their shares to the ColourRecord of every loaded drawable triangle n with
// wanted[n] != 0, exactly as LightMeshByScene adds them (the records are not
// cleared first).
void LightTriangles(SceneObject& mesh, const ActiveLight* lights, uint32_t count,
                    const uint8_t* wanted);

// True: elements are lit four at a time by an SSE2 kernel where the build
// has one; false: one by one. Both give the same bytes (tests hold them
// equal).
extern bool lighting_vector_kernels;

// Ambient light per channel (red, green, blue).
struct Ambient {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The integer part of each ambient colour byte times the ambient intensity,
// as the point colours use it (not reduced to 8 bits).
Ambient PointAmbient(const Scene& scene);

// The same reduced to its low 8 bits, as the drawing step uses it (1.5 x 255
// = 382 gives 126).
Ambient DrawingAmbient(const Scene& scene);

// Smooth lit shading, per loaded point and channel with the point's Surface:
// diffuse := min(255, diffuse + ambient); final := min(255, diffuse x
// surface colour >> 8); final := min(255, final + specular).
void ComposePointColours(SceneObject& mesh, const Ambient& ambient);

// The flat lit colour of a Polygon as 0x00RRGGBB: per channel, diffuse +
// ambient (saturating), times the surface colour, shifted right by 8, capped,
// plus the specular byte (saturating).
uint32_t FinalFlatColour(const ColourRecord& colour, const Surface& surface,
                         const Ambient& ambient);

}  // namespace engine3d
