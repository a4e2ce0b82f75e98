// LightWave scene files (text, "LWSC" version 1) as the program's scene loader
// reads them: objects, null objects, bones, lights and the camera, with motion
// blocks, "(envelope)" blocks and EndBehavior lines.
//
// Numbers are written so that the loader's own number readers take them
// exactly: integers without a sign, floats in plain decimals (no exponent).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/lightwave_object.h"

namespace datagen {

enum EndBehaviour { kReset = 0, kStop = 1, kRepeat = 2 };

// One key of a motion block: position, rotation as heading, pitch and bank in
// degrees, scale; its frame and spline controls.
struct MotionKey {
  int frame = 0;
  Vec3 position{};
  Vec3 rotation{};  // heading, pitch, bank
  Vec3 scale{1, 1, 1};
  bool linear = false;
  float tension = 0, continuity = 0, bias = 0;
};

struct Motion {
  std::vector<MotionKey> keys;
  EndBehaviour end = kStop;
};
Motion Still(Vec3 position, Vec3 rotation = {});

struct EnvelopeKey {
  int frame = 0;
  float value = 0;
  bool linear = false;
  float tension = 0, continuity = 0, bias = 0;
};

struct Envelope {
  std::vector<EnvelopeKey> keys;
  EndBehaviour end = kStop;
};

// A number as the scene loader reads it back: no exponent, no trailing dot.
std::string SceneNumber(float v);

// Builds the text of one scene file line by line.
class SceneWriter {
 public:
  explicit SceneWriter(int last_frame, float frames_per_second = 30);

  void Line(const std::string& text);
  void Blank() { Line(""); }

  // "LoadObject path" with its motion; objects are numbered 1, 2, ... in the
  // order they (and null objects) are added, before the lights.
  int LoadObject(const std::string& path, const Motion& motion);
  int AddNullObject(const std::string& name, const Motion& motion);
  void ParentObject(int number);
  void PivotPoint(Vec3 p);

  struct Bone {
    std::string name;
    Vec3 rest_position{};
    Vec3 rest_direction{};  // heading, pitch, bank
    float rest_length = 1;
    float strength = 1;
    bool active = true;
    bool scale_strength = false;
    int falloff_type = 3;   // the exponent is 2 ^ (type - 1)
    int parent = 0;         // 1-based bone number, 0 for the root
    Motion motion;
  };
  // Bones of the object loaded last; call right after LoadObject and before
  // any other item.
  void AddBones(const std::vector<Bone>& bones);

  void Ambient(uint8_t r, uint8_t g, uint8_t b, float intensity);

  enum LightType { kDistant = 0, kPoint = 1, kSpot = 2 };
  struct Light {
    std::string name;
    LightType type = kDistant;
    Motion motion;
    uint8_t red = 255, green = 255, blue = 255;
    Envelope intensity;     // one key: written as a constant
    Envelope cone, edge;    // spot lights
    bool lens_flare = false;
  };
  void AddLight(const Light& light);

  void Camera(const Motion& motion, const Envelope& zoom);

  const std::string& text() const { return text_; }
  int object_count() const { return objects_; }
  int light_count() const { return lights_; }

 private:
  void MotionBlock(const std::string& keyword, const Motion& motion);
  void EnvelopeOrConstant(const std::string& keyword, const Envelope& env);
  static std::string KeyControls(int frame, bool linear, float t, float c, float b);

  std::string text_;
  int objects_ = 0;
  int lights_ = 0;
  int falloff_type_ = 3;
  int kind_ = 0;  // what the loader's keywords apply to: 1 mesh, 4 bone, ...
};

}  // namespace datagen
