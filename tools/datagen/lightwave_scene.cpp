/*
 * Builds the text of a LightWave scene file into one string, line by line. The constructor writes
 * the header with the frame range and rate. Callers then add objects and null objects, their
 * bones, parenting and pivots, the ambient light, the lights and the camera, and read the result
 * from text(). All numbers pass through SceneNumber, and motions and envelopes share the
 * key-control line from KeyControls. The counters objects_ and lights_ and the kind_ tag record
 * what has been written, so that some call orders the loader would misread throw instead.
 */
#include "tools/datagen/lightwave_scene.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace datagen {

// A single key at frame 0 with unit scale and default spline controls, ending with kStop.
Motion Still(Vec3 position, Vec3 rotation) {
  Motion m;
  m.keys.push_back({0, position, rotation});
  return m;
}

// %f never uses an exponent, and even the largest float fits buf. Trailing zeros and a bare dot
// are then stripped, which stops at the dot at the latest. Examples: 30 gives "30.0000" and ends
// as "30", 0.25 gives "0.25", and -0.00001 gives "-0.0000", then "-0", then "0".
std::string SceneNumber(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", double(v));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// The header is the format id and version, the frames from 0 to last_frame at step 1, and the
// rate.
SceneWriter::SceneWriter(int last_frame, float frames_per_second) {
  Line("LWSC");
  Line("1");
  Blank();
  Line("FirstFrame 0");
  Line("LastFrame " + std::to_string(last_frame));
  Line("FrameStep 1");
  Line("FramesPerSecond " + SceneNumber(frames_per_second));
  Blank();
}

void SceneWriter::Line(const std::string& text) { text_ += text + "\n"; }

// The control line holds the frame, 1 for linear or 0 for spline, then tension, continuity and
// bias.
std::string SceneWriter::KeyControls(int frame, bool linear, float t, float c, float b) {
  if (frame < 0) throw std::invalid_argument("key frames are written unsigned");
  return "  " + std::to_string(frame) + " " + (linear ? "1" : "0") + " " + SceneNumber(t) +
         " " + SceneNumber(c) + " " + SceneNumber(b);
}

void SceneWriter::MotionBlock(const std::string& keyword, const Motion& m) {
  if (m.keys.empty()) throw std::invalid_argument("a motion needs a key");
  Line(keyword + " (unnamed)");
  Line("  9");
  Line("  " + std::to_string(m.keys.size()));
  for (const MotionKey& k : m.keys) {
    Line("  " + SceneNumber(k.position.x) + " " + SceneNumber(k.position.y) + " " +
         SceneNumber(k.position.z) + " " + SceneNumber(k.rotation.x) + " " +
         SceneNumber(k.rotation.y) + " " + SceneNumber(k.rotation.z) + " " +
         SceneNumber(k.scale.x) + " " + SceneNumber(k.scale.y) + " " + SceneNumber(k.scale.z));
    Line(KeyControls(k.frame, k.linear, k.tension, k.continuity, k.bias));
  }
  Line("EndBehavior " + std::to_string(int(m.end)));
}

void SceneWriter::EnvelopeOrConstant(const std::string& keyword, const Envelope& env) {
  if (env.keys.empty()) throw std::invalid_argument(keyword + " needs a value");
  if (env.keys.size() == 1) {
    Line(keyword + " " + SceneNumber(env.keys[0].value));
    return;
  }
  Line(keyword + " (envelope)");
  Line("  1");
  Line("  " + std::to_string(env.keys.size()));
  for (const EnvelopeKey& k : env.keys) {
    Line("  " + SceneNumber(k.value));
    Line(KeyControls(k.frame, k.linear, k.tension, k.continuity, k.bias));
  }
  Line("EndBehavior " + std::to_string(int(env.end)));
}

// The returned 1-based number counts loaded and null objects together, and ParentObject takes it.
// Setting kind_ to 1 lets ParentObject through again after bones.
int SceneWriter::LoadObject(const std::string& path, const Motion& motion) {
  if (lights_) throw std::logic_error("objects come before the lights");
  Blank();
  Line("LoadObject " + path);
  Line("ShowObject 8 7");
  MotionBlock("ObjectMotion", motion);
  kind_ = 1;
  return ++objects_;
}

// Leaves kind_ unchanged, so after bones ParentObject keeps throwing until a loaded object, a
// light or the camera is written.
int SceneWriter::AddNullObject(const std::string& name, const Motion& motion) {
  if (lights_) throw std::logic_error("objects come before the lights");
  Blank();
  Line("AddNullObject " + name);
  Line("ShowObject 8 7");
  MotionBlock("ObjectMotion", motion);
  return ++objects_;
}

void SceneWriter::ParentObject(int number) {
  // After bones, the loader gives ParentObject to the last bone until an
  // object, light or camera line comes (a null object does not reset it).
  if (kind_ == 4) throw std::logic_error("ParentObject after bones would parent a bone");
  Line("ParentObject " + std::to_string(number)); }

void SceneWriter::PivotPoint(Vec3 p) {
  Line("PivotPoint " + SceneNumber(p.x) + " " + SceneNumber(p.y) + " " + SceneNumber(p.z));
}

// falloff_type_ keeps the last BoneFalloffType written across calls, so a line appears only when
// the type changes. It starts at 3, the Bone default, so bones left at 3 write none.
void SceneWriter::AddBones(const std::vector<Bone>& bones) {
  for (const Bone& b : bones) {
    if (b.falloff_type != falloff_type_) {
      // The falloff applies to the bones added after it.
      Line("BoneFalloffType " + std::to_string(b.falloff_type));
      falloff_type_ = b.falloff_type;
    }
    Line("AddBone");
    Line("BoneName " + b.name);
    Line("ShowBone 1 7");
    Line(std::string("BoneActive ") + (b.active ? "1" : "0"));
    Line("BoneRestPosition " + SceneNumber(b.rest_position.x) + " " +
         SceneNumber(b.rest_position.y) + " " + SceneNumber(b.rest_position.z));
    Line("BoneRestDirection " + SceneNumber(b.rest_direction.x) + " " +
         SceneNumber(b.rest_direction.y) + " " + SceneNumber(b.rest_direction.z));
    Line("BoneRestLength " + SceneNumber(b.rest_length));
    Line(std::string("ScaleBoneStrength ") + (b.scale_strength ? "1" : "0"));
    Line("BoneStrength " + SceneNumber(b.strength));
    MotionBlock("BoneMotion", b.motion);
    // The parent line follows the bone's own motion; 0 writes nothing.
    if (b.parent > 0) Line("ParentObject " + std::to_string(b.parent));
  }
  // kind_ 4 makes ParentObject throw until another object, light or camera is written. An empty
  // list leaves kind_ as it was.
  if (!bones.empty()) kind_ = 4;
}

// uint8_t values reach to_string as ints, so they print as numbers from 0 to 255, not as
// characters.
void SceneWriter::Ambient(uint8_t r, uint8_t g, uint8_t b, float intensity) {
  Blank();
  Line("AmbientColor " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
  Line("AmbIntensity " + SceneNumber(intensity));
}

// Once a light is added, LoadObject and AddNullObject throw. Intensity, and for spot lights the
// cone and edge, each need at least one key; cone and edge are not written for other types.
void SceneWriter::AddLight(const Light& l) {
  Blank();
  Line("AddLight");
  Line("LightName " + l.name);
  Line("ShowLight 1 7");
  MotionBlock("LightMotion", l.motion);
  Line("LightColor " + std::to_string(l.red) + " " + std::to_string(l.green) + " " +
       std::to_string(l.blue));
  EnvelopeOrConstant("LgtIntensity", l.intensity);
  Line("LightType " + std::to_string(int(l.type)));
  if (l.type == kSpot) {
    EnvelopeOrConstant("ConeAngle", l.cone);
    EnvelopeOrConstant("EdgeAngle", l.edge);
  }
  if (l.lens_flare) Line("LensFlare 1");
  // kind_ 3 ends any bone scope, so ParentObject is accepted again.
  kind_ = 3;
  ++lights_;
}

// The camera counts as neither object nor light. kind_ 2 also ends a bone scope.
void SceneWriter::Camera(const Motion& motion, const Envelope& zoom) {
  Blank();
  Line("ShowCamera 1 7");
  MotionBlock("CameraMotion", motion);
  kind_ = 2;
  EnvelopeOrConstant("ZoomFactor", zoom);
  Line("Resolution 1");
  Line("PixelAspectRatio 1");
}

}  // namespace datagen
