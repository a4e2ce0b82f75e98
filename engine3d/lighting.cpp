#include "engine3d/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine3d {

bool lighting_vector_kernels = true;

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

#if defined(__SSE2__)

// Three lanes of four elements: x, y and z of each.
struct Lanes {
  __m128 x, y, z;
};

Lanes Splat(const Vector3& v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

// (a.x b.x + a.y b.y) + a.z b.z, as Dot sums.
__m128 Dot4(const Lanes& a, const Lanes& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

// Normalise on four vectors: the same root of the same sum, the same
// quotients.
void Normalise4(Lanes& v) {
  const __m128 length = _mm_sqrt_ps(Dot4(v, v));
  v = {_mm_div_ps(v.x, length), _mm_div_ps(v.y, length), _mm_div_ps(v.z, length)};
}

// Reflect on four vectors.
[[gnu::always_inline]] inline void Reflect4(Lanes& r, const Lanes& n) {
  const __m128 twice_dot = _mm_mul_ps(_mm_set1_ps(2.0f), Dot4(r, n));
  r = {_mm_sub_ps(r.x, _mm_mul_ps(twice_dot, n.x)), _mm_sub_ps(r.y, _mm_mul_ps(twice_dot, n.y)),
       _mm_sub_ps(r.z, _mm_mul_ps(twice_dot, n.z))};
  Normalise4(r);
}

__m128 Select(__m128 mask, __m128 if_set, __m128 otherwise) {
  return _mm_or_ps(_mm_and_ps(mask, if_set), _mm_andnot_ps(mask, otherwise));
}

__m128 Negate(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

// 0 where v < 0, v elsewhere (non-numbers stay).
__m128 NegativeToZero(__m128 v) { return _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), v); }

// ByteAmount of four amounts times one colour byte, in the byte place
// `shift` of each lane.
__m128i ByteAmounts4(__m128 amount, uint8_t colour_byte, int shift) {
  const __m128 product = _mm_mul_ps(amount, _mm_set1_ps(float(colour_byte)));
  const __m128 low = _mm_max_ps(product, _mm_setzero_ps());
  const __m128i bytes = _mm_cvttps_epi32(_mm_min_ps(low, _mm_set1_ps(255.0f)));
  switch (shift) {
    case 8: return _mm_slli_epi32(bytes, 8);
    case 16: return _mm_slli_epi32(bytes, 16);
    default: return _mm_slli_epi32(bytes, 24);
  }
}

// The three channel amounts of a light colour as the bytes of ColourBytes
// (unused, red, green, blue) of each lane.
[[gnu::always_inline]] inline __m128i ColourAmounts4(__m128 amount, const ColourBytes& c) {
  return _mm_or_si128(_mm_or_si128(ByteAmounts4(amount, c.red, 8), ByteAmounts4(amount, c.green, 16)),
                      ByteAmounts4(amount, c.blue, 24));
}

// ColourBytes as a word whose bytes from the lowest are unused, red, green,
// blue, and back.
uint32_t LoadBytes(const ColourBytes& c) {
  return uint32_t(c.unused) | uint32_t(c.red) << 8 | uint32_t(c.green) << 16 |
         uint32_t(c.blue) << 24;
}

void StoreBytes(ColourBytes& c, uint32_t word) {
  c = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

// LightElement of four elements for every light of the list, one element a
// lane: the same operations in the same order per lane, the choices made by
// masks; the glossiness power stays the plain call, lane by lane. The bytes
// add with saturation, as AddColour does for amounts of 0 to 255.
void LightFour(const Element (&e)[4], const ActiveLight* lights, uint32_t count,
               const Vector3& camera) {
  Lanes position, normal;
  float surface_diffuse[4], surface_specular[4], glossiness[4];
  uint32_t double_sided_bits[4], specular_bits[4], diffuse_bytes[4], specular_bytes[4];
  for (int i = 0; i < 4; ++i) {
    const Surface& surface = *e[i].surface;
    surface_diffuse[i] = surface.diffuse;
    surface_specular[i] = surface.specular;
    glossiness[i] = surface.glossiness;
    double_sided_bits[i] = surface.double_sided != 0 ? ~0u : 0u;
    specular_bits[i] = surface.specular > 0.0f ? ~0u : 0u;
    diffuse_bytes[i] = LoadBytes(e[i].colour->diffuse);
    specular_bytes[i] = LoadBytes(e[i].colour->specular);
  }
  position = {_mm_setr_ps(e[0].position.x, e[1].position.x, e[2].position.x, e[3].position.x),
              _mm_setr_ps(e[0].position.y, e[1].position.y, e[2].position.y, e[3].position.y),
              _mm_setr_ps(e[0].position.z, e[1].position.z, e[2].position.z, e[3].position.z)};
  normal = {_mm_setr_ps(e[0].normal.x, e[1].normal.x, e[2].normal.x, e[3].normal.x),
            _mm_setr_ps(e[0].normal.y, e[1].normal.y, e[2].normal.y, e[3].normal.y),
            _mm_setr_ps(e[0].normal.z, e[1].normal.z, e[2].normal.z, e[3].normal.z)};
  const __m128 sd = _mm_loadu_ps(surface_diffuse);
  const __m128 ss = _mm_loadu_ps(surface_specular);
  const __m128 double_sided = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(double_sided_bits)));
  const __m128 has_specular = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(specular_bits)));
  const bool any_specular = (specular_bits[0] | specular_bits[1] | specular_bits[2] | specular_bits[3]) != 0;
  __m128i diffuse_sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(diffuse_bytes));
  __m128i specular_sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(specular_bytes));

  Lanes v{};
  if (any_specular) {
    const Lanes c = Splat(camera);
    v = {_mm_sub_ps(c.x, position.x), _mm_sub_ps(c.y, position.y), _mm_sub_ps(c.z, position.z)};
    Normalise4(v);
  }
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);

  for (uint32_t l = 0; l < count; ++l) {
    const LightInObjectSpace& light = lights[l].local;
    const SceneObject& source = *lights[l].source;
    __m128 k = one, d, s = zero;
    __m128 glossy = zero;  // lanes whose s is raised to the glossiness
    if (source.light_type == kPointLight || source.light_type == kSpotLight) {
      const Lanes p = Splat(light.position);
      Lanes to_light{_mm_sub_ps(p.x, position.x), _mm_sub_ps(p.y, position.y),
                     _mm_sub_ps(p.z, position.z)};
      Normalise4(to_light);
      __m128 lit = _mm_castsi128_ps(_mm_set1_epi32(-1));
      if (source.light_type == kSpotLight) {
        const __m128 c = Dot4(Splat(light.direction), to_light);
        const __m128 cos_cone = _mm_set1_ps(light.cos_cone);
        const __m128 outside = _mm_cmple_ps(c, cos_cone);
        lit = _mm_andnot_ps(outside, lit);
        const __m128 edge = _mm_andnot_ps(outside, _mm_cmple_ps(c, _mm_set1_ps(light.cos_inner)));
        const __m128 edge_k =
            light.cos_cone == light.cos_inner
                ? one
                : _mm_div_ps(_mm_sub_ps(cos_cone, c), _mm_set1_ps(light.cos_cone - light.cos_inner));
        k = Select(edge, edge_k, one);
      }
      d = Dot4(normal, to_light);
      d = _mm_xor_ps(d, _mm_and_ps(_mm_and_ps(double_sided, _mm_cmplt_ps(d, zero)),
                                   _mm_set1_ps(-0.0f)));
      d = _mm_and_ps(lit, d);
      glossy = _mm_and_ps(lit, has_specular);
      if (any_specular) {
        Lanes r{Negate(to_light.x), Negate(to_light.y), Negate(to_light.z)};
        Reflect4(r, normal);
        s = Dot4(r, v);
        s = _mm_xor_ps(s, _mm_and_ps(_mm_and_ps(double_sided, _mm_cmplt_ps(s, zero)),
                                     _mm_set1_ps(-0.0f)));
        s = _mm_and_ps(glossy, NegativeToZero(s));
      }
    } else {
      const Lanes direction = Splat(light.direction);
      d = Dot4(direction, normal);
      glossy = has_specular;
      if (any_specular) {
        Lanes r = direction;
        Reflect4(r, normal);
        s = _mm_and_ps(glossy, NegativeToZero(Negate(Dot4(r, v))));
      }
    }
    if (any_specular) {
      alignas(16) float s_lanes[4];
      alignas(16) uint32_t glossy_lanes[4];
      _mm_store_ps(s_lanes, s);
      _mm_store_si128(reinterpret_cast<__m128i*>(glossy_lanes), _mm_castps_si128(glossy));
      for (int i = 0; i < 4; ++i) {
        if (glossy_lanes[i] != 0) s_lanes[i] = Glossy(s_lanes[i], glossiness[i]);
      }
      s = _mm_load_ps(s_lanes);
    }
    d = NegativeToZero(d);
    s = NegativeToZero(s);
    const __m128 intensity = _mm_set1_ps(source.intensity.value.x);
    const __m128 diffuse = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(sd, k), d), intensity);
    const __m128 specular = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(ss, k), s), intensity);
    diffuse_sum = _mm_adds_epu8(diffuse_sum, ColourAmounts4(diffuse, source.light_colour));
    specular_sum = _mm_adds_epu8(specular_sum, ColourAmounts4(specular, source.light_colour));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(diffuse_bytes), diffuse_sum);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(specular_bytes), specular_sum);
  for (int i = 0; i < 4; ++i) {
    StoreBytes(e[i].colour->diffuse, diffuse_bytes[i]);
    StoreBytes(e[i].colour->specular, specular_bytes[i]);
  }
}

#endif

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

// Lights every element by the lights of the list in their order. The
// direction to the camera depends on the element only (every light brings
// the camera into object space the same way), so it is found once per
// element instead of once per light.
// With `wanted`, only the triangles n with wanted[n] != 0 (flat only).
void LightElements(SceneObject& mesh, const ActiveLight* lights, uint32_t count, bool smooth,
                   const uint8_t* wanted = nullptr) {
  if (count == 0) return;
  const SurfaceList& surfaces = *mesh.scene->surfaces;
  const Vector3 camera = lights[0].local.camera;
  const auto light_one = [&](const Element& e) {
    const Vector3 v = e.surface->specular > 0.0f ? ToCamera(camera, e.position) : Vector3{};
    for (uint32_t l = 0; l < count; ++l) {
      LightElement(e, lights[l].local, *lights[l].source, lights[l].source->intensity.value.x, v);
    }
  };
  // Elements are taken four at a time by the vector kernel; the rest, and
  // all of them without it, one by one.
  Element batch[4];
  int batched = 0;
  const auto light_all = [&](const Element& e) {
#if defined(__SSE2__)
    if (lighting_vector_kernels) {
      batch[batched] = e;
      if (++batched == 4) {
        LightFour(batch, lights, count, camera);
        batched = 0;
      }
      return;
    }
#endif
    light_one(e);
  };
  const auto finish = [&] {
    for (int i = 0; i < batched; ++i) light_one(batch[i]);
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
    finish();
  } else {
    if (!mesh.polygons || !mesh.polygon_normals || !mesh.polygon_colours) return;
    const uint32_t points = std::min(mesh.point_count, mesh.point_capacity);
    const uint32_t polygons = std::min(mesh.polygon_count, mesh.polygon_capacity);
    for (uint32_t n = 0; n < polygons; ++n) {
      const Polygon& polygon = mesh.polygons[n];
      if (!polygon.IsTriangle() || polygon.flags != 0) continue;
      if (wanted != nullptr && wanted[n] == 0) continue;
      if (polygon.surface >= surfaces.count) continue;
      const uint32_t i0 = polygon.points[0], i1 = polygon.points[1], i2 = polygon.points[2];
      if (i0 >= points || i1 >= points || i2 >= points) continue;
      const Point &p0 = mesh.points[i0], &p1 = mesh.points[i1], &p2 = mesh.points[i2];
      const Vector3 centre{(p0.x + p1.x + p2.x) * 0.3333f, (p0.y + p1.y + p2.y) * 0.3333f,
                           (p0.z + p1.z + p2.z) * 0.3333f};
      light_all({centre, mesh.polygon_normals[n], &surfaces.surfaces[polygon.surface],
                 &mesh.polygon_colours[n]});
    }
    finish();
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

uint32_t FindMeshLights(const SceneObject& mesh, const Scene& scene, uint32_t shading_mode,
                        ActiveLight* lights, uint32_t capacity) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject* light = scene.objects[i];
    if (!light || light->kind != kLight) continue;
    ActiveLight active{light, {}};
    if (!LocalLight(mesh, *light, shading_mode, active.local)) continue;
    if (count < capacity) lights[count] = active;
    ++count;
  }
  return count;
}

void LightTriangles(SceneObject& mesh, const ActiveLight* lights, uint32_t count,
                    const uint8_t* wanted) {
  // In walks of the same size as LightMeshByScene's, which adds each
  // element's shares in the same order.
  for (uint32_t first = 0; first < count; first += kLightsPerWalk) {
    LightElements(mesh, lights + first, std::min(kLightsPerWalk, count - first), false, wanted);
  }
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
