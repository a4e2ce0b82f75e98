#include "engine3d/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine3d {
namespace {

// The integer part of a non-negative amount, capped at 255 (the byte it is
// added to saturates there anyway); anything else, non-numbers included,
// adds nothing.
int ByteAmount(float amount) {
#if defined(__SSE2__)
  // Without branches, which the amounts of neighbouring elements take
  // unpredictably: the maximum gives its second operand, 0, for a
  // non-number, and the integer part of a value from 0 to 255 is the
  // truncating conversion.
  const __m128 low = _mm_max_ss(_mm_set_ss(amount), _mm_setzero_ps());
  return _mm_cvttss_si32(_mm_min_ss(low, _mm_set_ss(255.0f)));
#else
  if (amount >= 255.0f) return 255;
  if (amount > 0.0f) return int(amount);
  return 0;
#endif
}

int Clamp8(int value) { return std::clamp(value, 0, 255); }

Vector3 Position(const Point& p) { return {p.x, p.y, p.z}; }

// s raised to the glossiness; 0 to any power but 0 is 0, which spares the
// call for every element that gets no highlight.
float Glossy(float s, float glossiness) {
  if (s == 0.0f && glossiness > 0.0f) return 0.0f;
  return std::pow(s, glossiness);
}

struct LightInObjectSpace {
  Vector3 position;
  Vector3 camera;
  Vector3 direction;
  float cos_cone = -1.0f;
  float cos_inner = -1.0f;
};

struct Element {
  Vector3 position;
  Vector3 normal;
  const Surface* surface;
  ColourRecord* colour;
};

// The unit vector from the element to the camera, the same for every light.
Vector3 ToCamera(const Vector3& camera, const Vector3& position) {
  Vector3 v = Difference(camera, position);
  Normalise(v);
  return v;
}

// `v` is ToCamera of the element (read only for a specular surface).
void LightElement(const Element& e, const LightInObjectSpace& light,
                  const SceneObject& source, float intensity, const Vector3& v) {
  const Surface& surface = *e.surface;
  const Vector3& n = e.normal;
  float k = 1.0f, d = 1.0f, s = 0.0f;
  const bool double_sided = surface.double_sided != 0;
  if (source.light_type == kPointLight || source.light_type == kSpotLight) {
    Vector3 l = Difference(light.position, e.position);
    Normalise(l);
    bool lit = true;
    if (source.light_type == kSpotLight) {
      const float c = Dot(light.direction, l);
      if (c <= light.cos_cone) {
        lit = false;
        d = 0.0f;
      } else if (c <= light.cos_inner) {
        k = light.cos_cone == light.cos_inner
                ? 1.0f
                : (light.cos_cone - c) / (light.cos_cone - light.cos_inner);
      }
    }
    if (lit) {
      d = Dot(n, l);
      if (double_sided && d < 0.0f) d = -d;
      if (surface.specular > 0.0f) {
        Vector3 r{-l.x, -l.y, -l.z};
        Reflect(r, n);
        s = Dot(r, v);
        if (double_sided && s < 0.0f) s = -s;
        if (s < 0.0f) s = 0.0f;
        s = Glossy(s, surface.glossiness);
      }
    }
  } else {
    d = Dot(light.direction, n);
    if (surface.specular > 0.0f) {
      Vector3 r = light.direction;
      Reflect(r, n);
      s = -Dot(r, v);
      if (s < 0.0f) s = 0.0f;
      s = Glossy(s, surface.glossiness);
    }
  }
  if (d < 0.0f) d = 0.0f;
  if (s < 0.0f) s = 0.0f;
  const float diffuse = surface.diffuse * k * d * intensity;
  const float specular = surface.specular * k * s * intensity;
  const ColourBytes& c = source.light_colour;
  AddColour(e.colour->diffuse, 0, ByteAmount(diffuse * c.red),
            ByteAmount(diffuse * c.green), ByteAmount(diffuse * c.blue));
  AddColour(e.colour->specular, 0, ByteAmount(specular * c.red),
            ByteAmount(specular * c.green), ByteAmount(specular * c.blue));
}

}  // namespace

void ClearColours(SceneObject& mesh, bool smooth) {
  if (smooth) {
    if (!mesh.point_colours) return;
    const uint32_t count = std::min(mesh.point_count, mesh.point_capacity);
    std::fill(mesh.point_colours, mesh.point_colours + count, ColourRecord{});
  } else {
    if (!mesh.polygon_colours) return;
    const uint32_t count = std::min(mesh.polygon_count, mesh.polygon_capacity);
    std::fill(mesh.polygon_colours, mesh.polygon_colours + count, ColourRecord{});
  }
}

namespace {

// The light and the camera in the mesh's object space; false when the light
// adds nothing to this mesh.
bool LocalLight(const SceneObject& mesh, const SceneObject& light, uint32_t shading_mode,
                LightInObjectSpace& local) {
  const float intensity = light.intensity.value.x;
  if (!(intensity >= kLightThreshold)) return false;
  if (shading_mode != kShadingLit) return false;  // mode 0's grey level is never shown
  if (!mesh.scene || !mesh.scene->surfaces || !mesh.points) return false;

  const Matrix4 inverse = InverseWorldMatrix(mesh);
  local.position = light.world_position;
  TransformPoint(local.position, inverse);
  const SceneObject* camera = mesh.scene->camera;
  local.camera = camera ? camera->world_position : Vector3{};
  TransformPoint(local.camera, inverse);
  local.direction = {0.0f, 0.0f, -1.0f};
  TransformPoint(local.direction, light.world_rotation);
  Matrix4 mesh_rotation = mesh.world_rotation;
  InverseRotation(mesh_rotation);
  TransformPoint(local.direction, mesh_rotation);
  Normalise(local.direction);
  if (light.light_type == kSpotLight) {
    const float cone = std::max(0.0f, light.cone_angle.value.x);
    const float edge = std::max(0.0f, light.edge_angle.value.x);
    const float inner = std::max(0.0f, cone - edge);
    local.cos_cone = float(std::cos(cone * kSpotDegreesToRadians));
    local.cos_inner = float(std::cos(inner * kSpotDegreesToRadians));
  }
  return true;
}

struct ActiveLight {
  const SceneObject* source;
  LightInObjectSpace local;
};

// Lights every element by the lights of the list in their order. The
// direction to the camera depends on the element only (every light brings
// the camera into object space the same way), so it is found once per
// element instead of once per light.
void LightElements(SceneObject& mesh, const ActiveLight* lights, uint32_t count, bool smooth) {
  if (count == 0) return;
  const SurfaceList& surfaces = *mesh.scene->surfaces;
  const Vector3 camera = lights[0].local.camera;
  const auto light_all = [&](const Element& e) {
    const Vector3 v = e.surface->specular > 0.0f ? ToCamera(camera, e.position) : Vector3{};
    for (uint32_t l = 0; l < count; ++l) {
      LightElement(e, lights[l].local, *lights[l].source, lights[l].source->intensity.value.x, v);
    }
  };
  if (smooth) {
    if (!mesh.point_normals || !mesh.point_colours) return;
    const uint32_t points = std::min(mesh.point_count, mesh.point_capacity);
    for (uint32_t i = 0; i < points; ++i) {
      const Point& p = mesh.points[i];
      if (p.surface >= surfaces.count) continue;
      light_all({Position(p), mesh.point_normals[i], &surfaces.surfaces[p.surface],
                 &mesh.point_colours[i]});
    }
  } else {
    if (!mesh.polygons || !mesh.polygon_normals || !mesh.polygon_colours) return;
    const uint32_t points = std::min(mesh.point_count, mesh.point_capacity);
    const uint32_t polygons = std::min(mesh.polygon_count, mesh.polygon_capacity);
    for (uint32_t n = 0; n < polygons; ++n) {
      const Polygon& polygon = mesh.polygons[n];
      if (!polygon.IsTriangle() || polygon.flags != 0) continue;
      if (polygon.surface >= surfaces.count) continue;
      const uint32_t i0 = polygon.points[0], i1 = polygon.points[1], i2 = polygon.points[2];
      if (i0 >= points || i1 >= points || i2 >= points) continue;
      const Point &p0 = mesh.points[i0], &p1 = mesh.points[i1], &p2 = mesh.points[i2];
      const Vector3 centre{(p0.x + p1.x + p2.x) * 0.3333f, (p0.y + p1.y + p2.y) * 0.3333f,
                           (p0.z + p1.z + p2.z) * 0.3333f};
      light_all({centre, mesh.polygon_normals[n], &surfaces.surfaces[polygon.surface],
                 &mesh.polygon_colours[n]});
    }
  }
}

// Lights taken together per walk over the elements; more are taken in
// further walks, which adds each element's shares in the same order.
constexpr uint32_t kLightsPerWalk = 16;

}  // namespace

void LightMesh(SceneObject& mesh, const SceneObject& light, uint32_t shading_mode,
               bool smooth) {
  ActiveLight active{&light, {}};
  if (LocalLight(mesh, light, shading_mode, active.local)) LightElements(mesh, &active, 1, smooth);
}

void LightMeshByScene(SceneObject& mesh, const Scene& scene, uint32_t shading_mode,
                      bool smooth) {
  ActiveLight lights[kLightsPerWalk];
  uint32_t count = 0;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject* light = scene.objects[i];
    if (!light || light->kind != kLight) continue;
    lights[count].source = light;
    lights[count].local = LightInObjectSpace{};
    if (!LocalLight(mesh, *light, shading_mode, lights[count].local)) continue;
    if (++count == kLightsPerWalk) {
      LightElements(mesh, lights, count, smooth);
      count = 0;
    }
  }
  LightElements(mesh, lights, count, smooth);
}

namespace {

int AmbientChannel(uint8_t byte, float intensity) {
  // The integer part, kept inside the range of an int whatever the intensity.
  const float value = float(byte) * intensity;
  if (!(value > -1.0e9f)) return 0;
  if (value >= 1.0e9f) return 1000000000;
  return int(value);
}

}  // namespace

Ambient PointAmbient(const Scene& scene) {
  const float i = scene.ambient_intensity;
  return {AmbientChannel(scene.ambient_colour.red, i),
          AmbientChannel(scene.ambient_colour.green, i),
          AmbientChannel(scene.ambient_colour.blue, i)};
}

Ambient DrawingAmbient(const Scene& scene) {
  const Ambient a = PointAmbient(scene);
  return {a.red & 0xFF, a.green & 0xFF, a.blue & 0xFF};
}

void ComposePointColours(SceneObject& mesh, const Ambient& ambient) {
  if (!mesh.scene || !mesh.scene->surfaces || !mesh.points || !mesh.point_colours) return;
  const SurfaceList& surfaces = *mesh.scene->surfaces;
  const uint32_t count = std::min(mesh.point_count, mesh.point_capacity);
  for (uint32_t i = 0; i < count; ++i) {
    ColourRecord& c = mesh.point_colours[i];
    const uint16_t s = mesh.points[i].surface;
    const ColourBytes surface = s < surfaces.count ? surfaces.surfaces[s].colour : ColourBytes{};
    auto channel = [](uint8_t& diffuse, int ambient_part, uint8_t surface_byte,
                      uint8_t specular) {
      diffuse = uint8_t(Clamp8(int(diffuse) + ambient_part));
      const int lit = std::min(255, (int(diffuse) * surface_byte) >> 8);
      return uint8_t(std::min(255, lit + specular));
    };
    c.final_colour[0] = channel(c.diffuse.red, ambient.red, surface.red, c.specular.red);
    c.final_colour[1] = channel(c.diffuse.green, ambient.green, surface.green, c.specular.green);
    c.final_colour[2] = channel(c.diffuse.blue, ambient.blue, surface.blue, c.specular.blue);
  }
}

uint32_t FinalFlatColour(const ColourRecord& colour, const Surface& surface,
                         const Ambient& ambient) {
  auto channel = [](uint8_t diffuse, int ambient_part, uint8_t surface_byte,
                    uint8_t specular) {
    const int lit = Clamp8(diffuse + ambient_part);
    const int shaded = std::min(255, (lit * surface_byte) >> 8);
    return uint32_t(std::min(255, shaded + specular));
  };
  return channel(colour.diffuse.red, ambient.red, surface.colour.red, colour.specular.red) << 16 |
         channel(colour.diffuse.green, ambient.green, surface.colour.green,
                 colour.specular.green)
             << 8 |
         channel(colour.diffuse.blue, ambient.blue, surface.colour.blue, colour.specular.blue);
}

}  // namespace engine3d
