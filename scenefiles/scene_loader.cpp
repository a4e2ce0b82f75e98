/*
 * Reads a scene file's text into a Scene, one line at a time. Each line is split into the word
 * table, and Keywords tests its first word against every known keyword in a fixed order. The
 * reader keeps state from line to line: the current object that item keywords write to, the last
 * Bone added, the kind of the current item, and the falloff for Bones added later. Run must place
 * the camera at slot 0 before any line is read. Motion and envelope blocks take further lines from
 * the same LineSource and leave their last line in the word table, where the later tests of the
 * same pass still see it.
 */
#include "scenefiles/scene_loader.h"

#include <cmath>
#include <memory>

#include "resources/file_reader.h"
#include "scenefiles/motion_block.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_text.h"
#include "scenefiles/scene_update.h"
#include "scenefiles/skeleton.h"
#include "scenefiles/trace.h"

namespace scenefiles {

using engine3d::Bone;
using engine3d::Scene;
using engine3d::SceneObject;

namespace {

// What the keywords apply to while a file is read.
enum CurrentKind : uint32_t { kNone = 0, kMeshItem = 1, kCameraItem = 2, kLightItem = 3, kBoneItem = 4 };

// A float word truncated to an integer; its low 8 bits are a colour byte.
uint8_t ColourByte(std::string_view word) {
  // Examples: "255.000000" gives 255, "256" gives 0 and "-1" gives 255, because only the low 8
  // bits of the truncated value are kept.
  const float f = ReadSceneFloat(word);
  // The bound keeps the int64_t conversion in range, and a non-number fails the comparison as
  // well.
  if (!(std::fabs(f) < 9.2e18f)) return 0;  // no integer to truncate to
  return uint8_t(int64_t(f) & 0xFF);
}

// Holds the state of a single load; LoadSceneBytes builds one and runs it once.
class SceneReader {
 public:
  SceneReader(Scene& scene, std::span<const uint8_t> bytes, const SceneLoadOptions& options,
              std::string* error)
      : scene_(scene), lines_(bytes), options_(options), error_(error),
        words_(std::make_unique<WordTable>()) {}

  bool Run();

 private:
  // The message names the last line read. Fail always returns false, so callers can write return
  // Fail(...).
  bool Fail(const std::string& why) {
    if (error_) *error_ = "line " + std::to_string(lines_.line_number()) + ": " + why;
    return false;
  }
  // An empty line leaves word 0 empty, and the empty word matches no keyword.
  bool Is(std::string_view keyword) const { return (*words_)[0] == keyword; }
  bool Add(std::string_view name, engine3d::ObjectKind kind);
  bool LoadObject();
  bool AddBoneToItem();
  bool EnvelopeOrConstant(engine3d::Envelope& envelope);
  bool Keywords();

  Scene& scene_;
  LineSource lines_;
  const SceneLoadOptions& options_;
  std::string* error_;
  std::unique_ptr<WordTable> words_;

  // The object that item keywords write to. It stays null until AddLight, ShowCamera, LoadObject
  // or AddNullObject, and lines that need it are skipped while it is null.
  SceneObject* item_ = nullptr;
  // Set by AddBoneToItem and not cleared when a later item becomes current.
  Bone* bone_ = nullptr;
  uint32_t kind_ = kNone;
  // The falloff exponent from the last BoneFalloffType line. It is copied into each Bone at
  // creation, so it only affects Bones added after that line.
  float falloff_ = 4.0f;
};

// Adds the object and makes it the current item, so the following lines write to it.
bool SceneReader::Add(std::string_view name, engine3d::ObjectKind kind) {
  SceneObject* object = engine3d::AddObject(scene_, name, kind);
  if (object == nullptr) {
    // The table is full: the scene names more objects than the Scene was
    // made for, and there would be no item for the lines that follow.
    return Fail("the scene holds more objects than the " +
                std::to_string(scene_.object_capacity) + " the scene was made for");
  }
  item_ = object;
  return true;
}

bool SceneReader::LoadObject() {
  // The path is every word after the keyword, so a name that contains spaces is rejected.
  const std::string path = words_->Join(1);
  const std::string second = SecondObjectPath(path);
  Trace("Loading Object");
  // The mesh is added before any file is read, so it exists in the table even when the read fails.
  if (!Add(path, engine3d::kMesh)) return false;
  kind_ = kMeshItem;
  if (!options_.load_objects) {
    item_->kind = engine3d::kMesh;
    return true;
  }
  std::string first_error;
  // The path as written is tried first, then the second place. A name that is not found is
  // skipped, and the first one that parses ends the search.
  for (const std::string* name : {&path, &second}) {
    std::vector<uint8_t> bytes;
    const bool found = options_.objects ? options_.objects(*name, bytes)
                                        : resources::ReadWholeFile(*name, bytes);
    if (!found) continue;
    std::string why;
    if (LoadObjectBytes(*item_, bytes, true, &why)) return true;
    // Only the first parse error is kept. It is reported instead of "cannot open" because it says
    // more.
    if (first_error.empty()) first_error = *name + ": " + why;
  }
  return Fail(first_error.empty() ? "cannot open the object " + path : first_error);
}

bool SceneReader::AddBoneToItem() {
  // AddBone lines are accepted without effect unless the current item is a mesh.
  if (item_ == nullptr || item_->kind != engine3d::kMesh) return true;  // ignored
  // The Skeleton is created with the first Bone of a mesh.
  if (item_->skeleton == nullptr) {
    Trace("Initierar skelett...");
    if (CreateSkeleton(*item_) == nullptr) return Fail("no memory for a skeleton");
  }
  Trace("AddBone");
  Bone* bone = AddBone(*item_->skeleton);
  if (bone == nullptr) {
    Trace("Got NULL from AddBone()");
    return Fail("more than " + std::to_string(engine3d::kSkeletonCapacity) +
                " bones on one object");
  }
  bone->object.bone_falloff_type = falloff_;
  bone_ = bone;
  kind_ = kBoneItem;
  // The Scene's deform hook is set only once a Bone exists.
  scene_.deform_skeleton = ApplySkeleton;
  return true;
}

bool SceneReader::EnvelopeOrConstant(engine3d::Envelope& envelope) {
  const WordTable& w = *words_;
  // A second word of "(envelope)" starts a block of key lines, read from the same LineSource. Any
  // other word is a constant: "LgtIntensity 0.8" becomes a single key {0.8, 0, 0}.
  if (w[1] == "(envelope)") {
    if (!ReadEnvelopeBlock(lines_, *words_, scene_, envelope)) return Fail("no memory for keys");
    return true;
  }
  auto* key = scene_.pool.AllocateArray<engine3d::EnvelopeKey>(1);
  if (key == nullptr) return Fail("no memory for keys");
  key->value = {ReadSceneFloat(w[1]), 0.0f, 0.0f};
  envelope.keys = key;
  envelope.key_count = 1;
  return true;
}

// One pass over the keyword table, in its order; every test looks at the
// first word of the line in the word table at that moment (a block reader
// leaves its last line there).
bool SceneReader::Keywords() {
  // The block readers refill the same table, so this reference shows their last line after they
  // return.
  const WordTable& w = *words_;
  if (Is("AddLight")) {
    // The light is added under a fixed name, and a later LightName line renames it.
    if (!Add("sdf", engine3d::kLight)) return false;
    kind_ = kLightItem;
    Trace("Adding light");
  }
  if (Is("LightName") && item_) engine3d::CopyName(item_->name, w.Join(1));
  if (Is("ShowCamera")) {
    // The camera becomes current again; it is not added a second time.
    item_ = scene_.camera;
    kind_ = kCameraItem;
  }
  if (Is("LoadObject") && !LoadObject()) return false;
  if (Is("PivotPoint") && item_) {
    // The file's y is negated here, as it is for Bone rest positions.
    item_->pivot = {ReadSceneFloat(w[1]), -ReadSceneFloat(w[2]), ReadSceneFloat(w[3])};
  }
  if (Is("AddNullObject")) {
    Trace("Found Null object");
    if (!Add(w.Join(1), engine3d::kNullObject)) return false;
  }
  if (Is("AddBone") && !AddBoneToItem()) return false;
  if (Is("BoneFalloffType")) {
    // The value n gives 2^(n-1): 1 gives 1, 3 gives 4, 0 gives 0.5. PrecalculateBoneWeights uses
    // it as the power of the distance.
    falloff_ = float(std::pow(2.0, double(int64_t(ReadUnsigned(w[1])) - 1)));
    Trace("->$> BoneFalloffType");
  }
  // Bone keywords are read only after a Bone exists.
  if (bone_) {
    if (Is("BoneRestPosition")) {
      bone_->rest_position = {ReadSceneFloat(w[1]), -ReadSceneFloat(w[2]), ReadSceneFloat(w[3])};
      Trace("----> BoneRestPosition");
    }
    if (Is("BoneRestDirection")) {
      // The angles are reordered: engine x is the second value, y is the negated first and z is
      // the negated third.
      bone_->rest_direction = {ReadSceneFloat(w[2]), -ReadSceneFloat(w[1]), -ReadSceneFloat(w[3])};
      Trace("----> BoneRestDirection");
    }
    if (Is("BoneRestLength")) {
      bone_->rest_length = ReadSceneFloat(w[1]);
      Trace("------> BoneRestLength");
    }
    if (Is("BoneStrength")) {
      bone_->object.bone_strength = ReadSceneFloat(w[1]);
      Trace("---> BoneStrength");
    }
    if (Is("BoneActive")) {
      // Any value other than 0 makes the Bone active.
      bone_->active = ReadUnsigned(w[1]);
      Trace("---> BoneStrength");
    }
    if (Is("ScaleBoneStrength")) {
      bone_->scale_strength = ReadUnsigned(w[1]);
      Trace("---> ScaleBoneStrength");
    }
    if (Is("BoneMotion")) {
      Trace("Read BONE Motion");
      if (!ReadMotionBlock(lines_, *words_, bone_->object)) return Fail("no memory for keys");
    }
  }
  // Each motion keyword fills the current item, whatever kind it is.
  for (const char* motion : {"ObjectMotion", "LightMotion", "CameraMotion"}) {
    if (Is(motion) && item_ && !ReadMotionBlock(lines_, *words_, *item_)) {
      return Fail("no memory for keys");
    }
  }
  if (Is("ParentObject")) {
    const uint32_t n = ReadUnsigned(w[1]);
    // As long as a Bone is the current item, ParentObject lines set the Bone's parent instead of
    // the object's.
    if (kind_ == kBoneItem && bone_) {
      // LightWave numbers Bones from 1; a number outside the Skeleton is no
      // parent.
      bone_->object.parent_index = (n >= 1 && n <= engine3d::kSkeletonCapacity) ? int32_t(n - 1) : -1;
    } else if (item_) {
      // The camera holds slot 0, so LightWave's 1-based numbers of objects
      // listed first land on them. A number outside the table is no parent.
      item_->parent_index = n < scene_.object_capacity ? int32_t(n) : -1;
    }
  }
  if (Is("AmbIntensity")) scene_.ambient_intensity = ReadSceneFloat(w[1]);
  if (Is("AmbientColor")) {
    scene_.ambient_colour.red = ColourByte(w[1]);
    scene_.ambient_colour.green = ColourByte(w[2]);
    scene_.ambient_colour.blue = ColourByte(w[3]);
  }
  if (Is("LightType") && item_) {
    const uint32_t n = ReadUnsigned(w[1]);
    // A light type above kSpotLight is ignored, and the previous type is kept.
    if (n <= engine3d::kSpotLight) item_->light_type = n;
  }
  if (Is("FramesPerSecond")) scene_.frames_per_second = ReadSceneFloat(w[1]);
  // The line's value is not read: any LensFlare line turns the flag on.
  if (Is("LensFlare") && item_) item_->lens_flare = 1;
  if (Is("LightColor") && item_) {
    item_->light_colour.red = ColourByte(w[1]);
    item_->light_colour.green = ColourByte(w[2]);
    item_->light_colour.blue = ColourByte(w[3]);
  }
  // These four lines write to the current item without checking its kind.
  if (Is("LgtIntensity") && item_ && !EnvelopeOrConstant(item_->intensity)) return false;
  if (Is("ConeAngle") && item_ && !EnvelopeOrConstant(item_->cone_angle)) return false;
  if (Is("EdgeAngle") && item_ && !EnvelopeOrConstant(item_->edge_angle)) return false;
  if (Is("ZoomFactor") && item_ && !EnvelopeOrConstant(item_->zoom)) return false;
  return true;
}

bool SceneReader::Run() {
  Trace("Loading scene");
  // Clearing the count and the camera makes a second load replace the objects of the first.
  scene_.object_count = 0;
  scene_.camera = nullptr;
  SceneObject* camera = engine3d::AddObject(scene_, "kamer001", engine3d::kCamera);
  if (camera == nullptr) return Fail("the scene has no room for its camera");
  scene_.camera = camera;
  // The current surface list is set only when the Scene has surfaces.
  if (scene_.surfaces != nullptr) current_surface_list = scene_.surfaces;
  Trace("Opened scene file");
  while (true) {
    // The last line is run through Keywords before the loop ends. An empty file leaves only the
    // camera and returns true.
    words_->Split(lines_.Next());
    if (!Keywords()) return false;
    // The end is checked after Keywords, so a block that reads to the end of the file also ends
    // the load.
    if (lines_.AtEnd()) return true;
  }
}

}  // namespace

std::string SecondObjectPath(std::string_view path) {
  return "c:\\temp\\" + std::string(path);
}

bool LoadSceneBytes(Scene& scene, std::span<const uint8_t> bytes, const SceneLoadOptions& options,
                    std::string* error) {
  SceneReader reader(scene, bytes, options, error);
  return reader.Run();
}

// With default options, object files are read through the same file reader.
bool LoadScene(Scene& scene, std::string_view name, std::string* error) {
  Trace(name);
  std::vector<uint8_t> bytes;
  if (!resources::ReadWholeFile(name, bytes)) {
    if (error) *error = "cannot open";
    return false;
  }
  return LoadSceneBytes(scene, bytes, SceneLoadOptions{}, error);
}

}  // namespace scenefiles
