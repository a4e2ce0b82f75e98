// The generated scene files, read line by line with the scene loader's own
// word splitting and number readers: capacities, motion and envelope blocks,
// references between items, and the engine features the scenes exercise.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/datagen/data_set.h"
#include "tests/datagen/lightwave_reader.h"
#include "tools/datagen/lightwave_scene.h"

namespace {

using namespace datagen_test;

// Every value must print with no 'e' and no trailing '.', and read back through SceneFloat within
// 1e-4; so 1e-7 passes whether it prints as zero or as a long fraction.
TEST(SceneNumbers, ReadBackByTheLoadersReader) {
  const float values[] = {0, 1, -1, 0.5f, -0.25f, 12.5f, 3.2f, 1350, -90, 0.0001f, 123.4567f,
                          -0.0001f, 1e-7f, 40000.25f};
  for (float v : values) {
    const std::string s = datagen::SceneNumber(v);
    SCOPED_TRACE(s);
    EXPECT_EQ(s.find('e'), std::string::npos);
    EXPECT_NE(s.back(), '.');
    EXPECT_NEAR(SceneFloat(s), v, 1e-4f);
  }
}

// What one pass over a scene file finds, with the loader's rules.
struct SceneFacts {
  std::string error;
  // The camera takes object number 0, so the first LoadObject becomes object 1 and the count stays
  // one above the last item's number.
  int objects = 1;  // the camera comes first
  std::vector<std::string> loaded;
  // AddNullObject takes the count before raising it, so with the camera and one loaded object the
  // first null gets number 2.
  std::map<std::string, int> null_numbers;  // name -> object table index
  std::set<int> light_types, end_behaviours;
  std::set<std::string> envelopes;  // keywords given as "(envelope)"
  std::set<float> falloff_types;
  int bones = 0, lens_flares = 0, pivots = 0, parents = 0, bone_parents = 0;
  bool linear_key = false, spline_key = false, shaped_key = false, zoom_envelope = false;
  float fps = 0;
};

// One shared cursor, at, walks the lines; block moves it past the keys and leaves it on the
// EndBehavior line, which the loop's ++at then steps over. kind tracks the current item (1 mesh, 2
// camera, 3 light, 4 bone), and bones_here counts the bones of the current mesh.
SceneFacts ReadScene(const std::string& text) {
  SceneFacts f;
  const auto lines = Lines(text);
  size_t at = 0;
  int kind = 0, bones_here = 0;
  // Only the first failure is kept, tagged with the zero-based line index, so the message points
  // at where reading first went wrong.
  auto fail = [&](const std::string& why) {
    if (f.error.empty()) f.error = "line " + std::to_string(at) + ": " + why;
  };
  auto integer = [&](const std::string& w) {
    // The loader reads integers unsigned: every one must be plain digits.
    if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos)
      fail("not an unsigned integer: " + w);
    // After a failure the value is still returned, so reading carries on to the end of the file.
    return int(SceneInteger(w));
  };
  // A block of keys with `values` numbers each, then the end line.
  auto block = [&](int values) {
    // A block needs at least its keyword line, its channel count line and its key count line,
    // counted from the keyword at at.
    if (at + 3 > lines.size()) return fail("block cut short");
    at += 2;  // past the keyword and the channel count
    const int keys = integer(SplitWords(lines[at++]).at(0));
    if (keys < 1) fail("no keys");
    int previous = -1;
    // Each key takes two lines: its values, then five controls. The loop stops when fewer than two
    // lines remain, and the EndBehavior check then reports the cut.
    for (int k = 0; k < keys && at + 1 < lines.size(); ++k) {
      if (int(SplitWords(lines[at++]).size()) != values) fail("wrong number of values");
      const auto controls = SplitWords(lines[at++]);
      if (controls.size() != 5) return fail("key controls");
      const int frame = integer(controls[0]);
      // previous starts at -1, so a first key at frame 0 is allowed, and each later frame must be
      // strictly greater.
      if (frame <= previous) fail("frames not ascending");
      previous = frame;
      // A nonzero second control counts as linear and zero as spline; the last three controls mark
      // a shaped key when any of them is nonzero.
      const bool linear = SceneFloat(controls[1]) != 0;
      f.linear_key |= linear;
      f.spline_key |= !linear;
      for (int c = 2; c < 5; ++c) f.shaped_key |= SceneFloat(controls[size_t(c)]) != 0;
    }
    const auto end = at < lines.size() ? SplitWords(lines[at]) : std::vector<std::string>{};
    if (end.size() != 2 || end[0] != "EndBehavior") return fail("no EndBehavior line");
    const int behaviour = integer(end[1]);
    // Behaviour 2 needs a last key after frame 0: one key at frame 0 leaves previous at 0 and
    // fails, while keys at 0 and 30 pass.
    if (behaviour == 2 && previous <= 0) fail("repeat needs a last key after frame 0");
    f.end_behaviours.insert(behaviour);
  };
  for (at = 0; at < lines.size(); ++at) {
    const auto w = SplitWords(lines[at]);
    if (w.empty()) continue;
    const std::string& k = w[0];
    auto name = [&] {
      std::string n;
      // Rejoins the words after the keyword with single spaces, so the name matches the data set's
      // file names and TREF strings.
      for (size_t i = 1; i < w.size(); ++i) n += (i > 1 ? " " : "") + w[i];
      return n;
    };
    if (k == "LoadObject") {
      f.loaded.push_back(name());
      ++f.objects;
      kind = 1;
      // Bone parent numbers count from 1 within each mesh, so a new mesh restarts the count.
      bones_here = 0;
    } else if (k == "AddNullObject") {
      // The post-increment gives the null the number it will have in the loader's object table.
      f.null_numbers[name()] = f.objects++;
    } else if (k == "AddLight") {
      ++f.objects;
      kind = 3;
    } else if (k == "ShowCamera") {
      kind = 2;
    } else if (k == "AddBone") {
      // A bone may follow only its mesh or another bone of that mesh.
      if (kind != 1 && kind != 4) fail("bone without a mesh");
      kind = 4;
      ++f.bones;
      ++bones_here;
    } else if (k == "BoneFalloffType") {
      f.falloff_types.insert(float(integer(w.at(1))));
    } else if (k == "ObjectMotion" || k == "LightMotion" || k == "CameraMotion" ||
               k == "BoneMotion") {
      // Each motion key has nine values on its value line.
      block(9);
    } else if (k == "ParentObject") {
      const int n = integer(w.at(1));
      if (kind == 4) {
        ++f.bone_parents;
        // With three bones read, the third bone's parent must be 1 or 2.
        if (n < 1 || n >= bones_here) fail("bone parent is not an earlier bone");
      } else {
        ++f.parents;
        // The current item is number objects - 1, so with the camera and objects 1 and 2 read,
        // object 2 may only name parent 1.
        if (n < 1 || n >= f.objects - 1) fail("parent is not an earlier object");
      }
    } else if (k == "PivotPoint") {
      ++f.pivots;
    } else if (k == "LightType") {
      f.light_types.insert(integer(w.at(1)));
    } else if (k == "LensFlare") {
      ++f.lens_flares;
    } else if (k == "FramesPerSecond") {
      f.fps = SceneFloat(w.at(1));
    } else if (k == "LgtIntensity" || k == "ConeAngle" || k == "EdgeAngle" ||
               k == "ZoomFactor") {
      // Only the envelope form reads a block, with one value per key; a plain number on these
      // lines is passed over.
      if (w.at(1) == "(envelope)") {
        f.envelopes.insert(k);
        block(1);
      }
    }
  }
  return f;
}

struct SceneCase {
  const char* name;
  int objects;  // the camera included
};
const SceneCase kScenes[] = {
    {"data\\morph\\wire.lws", 3},
    {"data\\odlar\\main.lws", 9},
    {"data\\odlar\\second.lws", 10},
};

// Each scene must read without error, hold exactly its listed count and no more than ten objects,
// and load only files the data set makes.
TEST(GeneratedScenes, ReadCleanlyWithinTheirCapacity) {
  std::set<std::string> files;
  for (const auto& f : DataSet()) files.insert(f.name);
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.name);
    const SceneFacts f = ReadScene(FileText(c.name));
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(f.objects, c.objects);
    // Ten is the most objects the test allows a scene, camera included.
    EXPECT_LE(f.objects, 10);
    EXPECT_GT(f.fps, 0.0f) << "without FramesPerSecond the scene never moves";
    for (const std::string& obj : f.loaded) EXPECT_EQ(files.count(obj), 1u) << obj;
  }
}

// A scene's objects share one list of surfaces, found by name: a name used by
// two objects would give both the settings of whichever was read last.
TEST(GeneratedScenes, SurfaceNamesAreUniqueWithinEachScene) {
  for (const SceneCase& c : kScenes) {
    std::map<std::string, std::string> owner;
    for (const std::string& obj : ReadScene(FileText(c.name)).loaded)
      for (const auto& s : ReadLwob(FileBytes(obj)).surfaces) {
        // emplace keeps the first owner, so a second object with the same surface name fails and
        // the message names both objects.
        const auto [it, fresh] = owner.emplace(s.name, obj);
        EXPECT_TRUE(fresh) << c.name << ": " << s.name << " in " << it->second << " and " << obj;
      }
  }
}

TEST(GeneratedScenes, WireSceneHasTheCubeSurface) {
  const SceneFacts f = ReadScene(FileText("data\\morph\\wire.lws"));
  bool found = false;
  for (const std::string& obj : f.loaded) {
    const ReadObject o = ReadLwob(FileBytes(obj));
    found |= o.Surface("cubesurface") != nullptr;
  }
  EXPECT_TRUE(found);
}

TEST(GeneratedScenes, TextureReferencesNameANullOfTheirScene) {
  for (const SceneCase& c : kScenes) {
    const SceneFacts f = ReadScene(FileText(c.name));
    for (const std::string& obj : f.loaded) {
      for (const auto& s : ReadLwob(FileBytes(obj)).surfaces) {
        if (!s.Str("TREF").empty()) {
          // A non-empty TREF must name exactly one null added in the same scene.
          EXPECT_EQ(f.null_numbers.count(s.Str("TREF")), 1u) << c.name << ": " << s.Str("TREF");
        }
      }
    }
  }
}

TEST(GeneratedScenes, MainSceneHasASkeletonWithTwoFalloffs) {
  const std::string text = FileText("data\\odlar\\main.lws");
  const SceneFacts f = ReadScene(text);
  EXPECT_GE(f.bones, 3);
  EXPECT_GE(f.falloff_types.size(), 2u);
  // A single chain of n bones has n - 1 parent lines.
  EXPECT_EQ(f.bone_parents, f.bones - 1) << "one chain: every bone but the root has a parent";
  for (const char* k : {"BoneRestPosition", "BoneRestDirection", "BoneRestLength", "BoneStrength",
                        "BoneActive", "ScaleBoneStrength", "BoneMotion"})
    EXPECT_NE(text.find(std::string("\n") + k + " "), std::string::npos) << k;
  // The mirror is in this scene: its object is the four-point $mirror quad.
  bool mirror = false;
  for (const std::string& obj : f.loaded) {
    const ReadObject o = ReadLwob(FileBytes(obj));
    // One four-point record gives 4 - 2 = 2 triangles, which separates the quad from other
    // objects.
    mirror |= o.point_count() == 4 && o.Triangles() == 2 && o.Surface("$mirror");
  }
  EXPECT_TRUE(mirror);
}

// No single scene has to carry every feature; the test checks what the three scenes cover
// together.
TEST(GeneratedScenes, TogetherExerciseEveryAnimationFeature) {
  SceneFacts all;
  for (const SceneCase& c : kScenes) {
    const SceneFacts f = ReadScene(FileText(c.name));
    all.light_types.insert(f.light_types.begin(), f.light_types.end());
    all.end_behaviours.insert(f.end_behaviours.begin(), f.end_behaviours.end());
    all.envelopes.insert(f.envelopes.begin(), f.envelopes.end());
    all.lens_flares += f.lens_flares;
    all.pivots += f.pivots;
    all.parents += f.parents;
    all.linear_key |= f.linear_key;
    all.spline_key |= f.spline_key;
    all.shaped_key |= f.shaped_key;
  }
  EXPECT_EQ(all.light_types, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(all.end_behaviours, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(all.envelopes,
            (std::set<std::string>{"LgtIntensity", "ConeAngle", "EdgeAngle", "ZoomFactor"}));
  EXPECT_GT(all.lens_flares, 0);
  EXPECT_GT(all.pivots, 0);
  EXPECT_GE(all.parents, 2) << "a hierarchy at least two deep";
  EXPECT_TRUE(all.linear_key);
  EXPECT_TRUE(all.spline_key);
  EXPECT_TRUE(all.shaped_key) << "a key with tension, continuity or bias";
}

}  // namespace
