#include "tools/datagen/scenes.h"

#include <cmath>
#include <stdexcept>

#include "tools/datagen/lightwave_scene.h"

namespace datagen {

namespace {

constexpr float kDegrees = 57.2957795f;

// Heading and pitch (degrees) that look from `from` at `to`; positive pitch
// looks down, positive heading turns towards +x.
Vec3 Aim(Vec3 from, Vec3 to) {
  const Vec3 d = to - from;
  return {std::atan2(d.x, d.z) * kDegrees, -std::atan2(d.y, std::hypot(d.x, d.z)) * kDegrees, 0};
}

Envelope Constant(float v) { return {{{0, v}}, kStop}; }

// A key of a camera circling `target` at `radius`, `height` above it.
MotionKey Orbit(int frame, Vec3 target, float angle_degrees, float radius, float height) {
  const float a = angle_degrees / kDegrees;
  const Vec3 p{target.x + radius * std::sin(a), target.y + height, target.z - radius * std::cos(a)};
  MotionKey k{frame, p, Aim(p, target)};
  return k;
}

// Keeps successive headings within 180 degrees of each other, so that the
// spline turns the short way.
void Unwrap(Motion& m) {
  for (size_t i = 1; i < m.keys.size(); ++i) {
    float& h = m.keys[i].rotation.x;
    const float prev = m.keys[i - 1].rotation.x;
    while (h - prev > 180) h -= 360;
    while (h - prev < -180) h += 360;
  }
}

void CheckCapacity(const SceneWriter& w) {
  if (1 + w.object_count() + w.light_count() > kSceneCapacity)
    throw std::logic_error("scene holds more objects than its part has room for");
}

}  // namespace

std::string WireScene() {
  SceneWriter w(900);
  // The camera sits inside the lattice; the morph part spins it by code.
  w.LoadObject("data\\morph\\panels.lwo", Still({0, 0, 0}));
  w.LoadObject("data\\morph\\lattice.lwo", Still({0, 0, 0}));
  w.Camera(Still({0, 0, 0}), Constant(3.2f));
  CheckCapacity(w);
  return w.text();
}

std::string MainScene() {
  SceneWriter w(900);
  // The camera aims a little below the flower, so the plant and its
  // reflection both stay in the picture.
  const Vec3 centre{0, 4.2f, 0};

  // 1: the mirror floor, pitched face up.
  w.LoadObject("data\\odlar\\mirror.lwo", Still({0, 0, 0}, {0, 90, 0}));

  // 2: the plant, swaying on four bones.
  w.LoadObject("data\\odlar\\stalk.lwo", Still({0, 0, 0}));
  std::vector<SceneWriter::Bone> bones;
  for (int b = 0; b < 4; ++b) {
    SceneWriter::Bone bone;
    bone.name = "Joint" + std::to_string(b + 1);
    // The root points up (pitch -90); the others continue along their parent.
    bone.rest_position = b == 0 ? Vec3{0, 0, 0} : Vec3{0, 0, 2};
    bone.rest_direction = b == 0 ? Vec3{0, -90, 0} : Vec3{0, 0, 0};
    bone.rest_length = 2;
    bone.parent = b;  // bone b + 1 hangs from bone b
    // Lower joints fall off softly, the upper ones sharply.
    bone.falloff_type = b < 2 ? 2 : 4;
    bone.scale_strength = b == 3;
    bone.strength = b == 3 ? 0.5f : 1.0f;
    Motion m;
    m.end = kRepeat;
    const int period = 120 + 20 * b;
    for (int k = 0; k <= 4; ++k) {
      const float swing = (k % 2 ? 1.0f : -1.0f) * (k == 0 || k == 4 ? 0.0f : 1.0f);
      MotionKey key;
      key.frame = k * period / 4;
      key.position = bone.rest_position;
      key.rotation = bone.rest_direction + Vec3{swing * (8.0f + 5.0f * float(b)),
                                                (k == 2 ? 6.0f : -3.0f) * (b ? 1.0f : 0.5f), 0};
      key.continuity = 0.2f;
      m.keys.push_back(key);
    }
    bone.motion = m;
    bones.push_back(bone);
  }
  w.AddBones(bones);

  // 3: a null that carries the ring round the plant.
  Motion orbit;
  orbit.end = kRepeat;
  for (int k = 0; k <= 4; ++k) {
    MotionKey key{k * 90, {0, 4.5f, 0}, {float(k) * 90.0f, 0, 0}};
    key.linear = true;
    orbit.keys.push_back(key);
  }
  const int orbit_number = w.AddNullObject("Orbit", orbit);

  // 4: the ring, spinning about its own centre through its pivot.
  Motion spin;
  spin.end = kRepeat;
  for (int k = 0; k <= 3; ++k) {
    MotionKey key{k * 40, {5.5f, 0, 0}, {0, 0, float(k) * 120.0f}};
    key.linear = true;
    spin.keys.push_back(key);
  }
  const int ring_number = w.LoadObject("data\\odlar\\ring.lwo", spin);
  w.ParentObject(orbit_number);
  w.PivotPoint({0, 1, 0});

  // 5: the moon inside the ring, turning slowly.
  Motion moon;
  moon.end = kRepeat;
  moon.keys = {{0, {0, 1, 0}, {0, 0, 0}}, {200, {0, 1, 0}, {360, 20, 0}}};
  moon.keys[1].linear = true;
  w.LoadObject("data\\odlar\\moon.lwo", moon);
  w.ParentObject(ring_number);

  w.Ambient(255, 255, 255, 0.16f);

  SceneWriter::Light sky;
  sky.name = "Moonlight";
  sky.type = SceneWriter::kDistant;
  sky.motion = Still({0, 20, -20}, {30, 40, 0});
  sky.red = 170, sky.green = 190, sky.blue = 255;
  sky.intensity = Constant(0.75f);
  w.AddLight(sky);

  SceneWriter::Light lantern;
  lantern.name = "Lantern";
  lantern.type = SceneWriter::kPoint;
  lantern.motion.end = kRepeat;
  for (int k = 0; k <= 4; ++k) {
    const float a = float(k) * 1.5707963f;
    MotionKey key{k * 75, {4.0f * std::sin(a), 2.5f + (k % 2) * 1.5f, -4.0f * std::cos(a)}};
    key.tension = -0.3f;
    lantern.motion.keys.push_back(key);
  }
  lantern.red = 255, lantern.green = 180, lantern.blue = 100;
  lantern.intensity.end = kRepeat;
  lantern.intensity.keys = {{0, 0.5f}, {45, 1.3f}, {90, 0.6f}, {150, 0.5f}};
  lantern.lens_flare = true;
  w.AddLight(lantern);

  SceneWriter::Light spot;
  spot.name = "Spot";
  spot.type = SceneWriter::kSpot;
  spot.motion = Still({0, 14, -7}, Aim({0, 14, -7}, {0, 2, 0}));
  spot.red = 255, spot.green = 110, spot.blue = 200;
  spot.intensity = Constant(1.0f);
  spot.cone.end = kRepeat;
  spot.cone.keys = {{0, 12}, {120, 34}, {240, 12}};
  spot.edge.keys = {{0, 2}, {300, 14}};
  spot.edge.keys[1].linear = true;
  w.AddLight(spot);

  // The camera circles the plant, rising and falling, on spline keys, over
  // the 26 seconds or so that the music gives this part.
  Motion cam;
  cam.end = kStop;
  const float angles[] = {-60, -20, 30, 80, 140, 200, 250, 300};
  const float heights[] = {5, 3, 1.5f, 2.5f, 5, 3, 2, 6};
  const float radii[] = {18, 14, 12, 13, 15, 12, 14, 20};
  for (int k = 0; k < 8; ++k) {
    MotionKey key = Orbit(k * 110, centre, angles[k], radii[k], heights[k]);
    key.tension = k == 7 ? 0.5f : 0.0f;
    key.continuity = k == 3 ? -0.4f : 0.0f;
    key.bias = k == 5 ? 0.3f : 0.0f;
    cam.keys.push_back(key);
  }
  Unwrap(cam);
  Envelope zoom;
  zoom.keys = {{0, 2.2f}, {250, 2.9f}, {520, 2.4f}, {770, 3.4f}};
  w.Camera(cam, zoom);
  CheckCapacity(w);
  return w.text();
}

std::string SecondScene() {
  SceneWriter w(900);
  const Vec3 centre{0, 5.9f, 0};

  // 1: the floor, its texture dragged along by the Flow null (5).
  w.LoadObject("data\\odlar\\floor.lwo", Still({0, 0, 0}));
  // 2: the pedestal.
  w.LoadObject("data\\odlar\\column.lwo", Still({0, 0, 0}));
  // 3: the crystal, spinning above the pedestal.
  Motion gem;
  gem.end = kRepeat;
  for (int k = 0; k <= 2; ++k) {
    MotionKey key{k * 120, {0, k == 1 ? 8.2f : 7.7f, 0}, {float(k) * 180.0f, 0, 0},
                  {1.2f, 1.2f, 1.2f}};
    key.linear = k != 1;
    gem.keys.push_back(key);
  }
  w.LoadObject("data\\odlar\\crystal.lwo", gem);
  // 4: the banner, hung behind the pedestal and swaying.
  Motion sway;
  sway.end = kRepeat;
  sway.keys = {{0, {0, 6, 7}, {0, 0, -3}}, {100, {0, 6.3f, 7}, {8, 0, 3}},
               {200, {0, 6, 7}, {0, 0, -3}}};
  w.LoadObject("data\\odlar\\banner.lwo", sway);
  // 5: Flow, the floor texture's reference.
  Motion flow;
  flow.end = kRepeat;
  flow.keys = {{0, {0, 0, 0}, {0, 0, 0}}, {600, {16, 0, 8}, {45, 0, 0}}};
  flow.keys[0].linear = flow.keys[1].linear = true;
  w.AddNullObject("Flow", flow);
  // 6: the colonnade round it all.
  w.LoadObject("data\\odlar\\colonnade.lwo", Still({0, 0, 0}));

  w.Ambient(200, 190, 255, 0.2f);

  SceneWriter::Light dusk;
  dusk.name = "Dusk";
  dusk.type = SceneWriter::kDistant;
  dusk.motion = Still({10, 20, -20}, {-40, 35, 0});
  dusk.red = 200, dusk.green = 170, dusk.blue = 255;
  dusk.intensity = Constant(0.7f);
  w.AddLight(dusk);

  SceneWriter::Light ember;
  ember.name = "Ember";
  ember.type = SceneWriter::kPoint;
  ember.motion = Still({0, 9.5f, -1});
  ember.red = 255, ember.green = 170, ember.blue = 90;
  // Bright, dimming, then gone: the reset end switches it off after the last
  // key, for the part's last seconds.
  ember.intensity.end = kReset;
  ember.intensity.keys = {{0, 1.5f}, {250, 1.0f}, {760, 0.2f}};
  ember.lens_flare = true;
  w.AddLight(ember);

  SceneWriter::Light beam;
  beam.name = "Beam";
  beam.type = SceneWriter::kSpot;
  beam.motion = Still({0, 16, -10}, Aim({0, 16, -10}, {0, 3, 0}));
  beam.red = 110, beam.green = 255, beam.blue = 230;
  beam.intensity = Constant(1.0f);
  beam.cone.end = kRepeat;
  beam.cone.keys = {{0, 18}, {150, 32}, {300, 18}};
  beam.edge = Constant(6);
  w.AddLight(beam);

  // A dolly on straight segments round the pedestal, inside the colonnade so
  // that its pillars stand behind the gem, never between.
  Motion cam;
  cam.end = kStop;
  const Vec3 path[] = {{-6, 3, -6.5f}, {-2, 2.5f, -8.5f}, {6, 4, -6}, {8.5f, 6.5f, 1}, {3, 10, 7.5f}};
  const int frames[] = {0, 210, 420, 630, 840};  // the part's 28 seconds
  for (int k = 0; k < 5; ++k) {
    MotionKey key{frames[k], path[k], Aim(path[k], centre)};
    key.linear = true;
    cam.keys.push_back(key);
  }
  Unwrap(cam);
  Envelope zoom;
  zoom.keys = {{0, 1.6f}, {840, 2.3f}};
  zoom.keys[1].linear = true;
  w.Camera(cam, zoom);
  CheckCapacity(w);
  return w.text();
}

}  // namespace datagen
