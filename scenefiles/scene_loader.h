// The scene loader: one LightWave scene file (text, LWSC version 1) into a
// Scene: the camera (always object 0, "kamer001"), the meshes that its
// LoadObject lines name (each read by the object loader), null objects,
// lights, the Bones of skeletal meshes, their fixed settings and Envelopes.
//
//   engine3d::Scene scene;
//   engine3d::CreateScene(scene, 10, nullptr);
//   std::string error;
//   if (!scenefiles::LoadScene(scene, "data\\odlar\\main.lws", &error)) ...
//
// Only the keywords it knows are read; every other line is skipped, so the
// usual scene files of that LightWave generation load as long as they use
// these keywords. Loading a second file into a Scene replaces its objects.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine3d/scene.h"

namespace scenefiles {

// Gives the bytes of an object file that a scene names; false when there is
// none by that name.
using ObjectFileSource = std::function<bool(std::string_view name, std::vector<uint8_t>& bytes)>;

struct SceneLoadOptions {
  // False: LoadObject lines add their meshes without reading the files (each
  // mesh stays empty).
  bool load_objects = true;
  // Where object files come from; unset: the program's file reader (the data
  // pack, else the disk).
  ObjectFileSource objects;
};

// Reads the named scene through the program's file reader. False when it
// cannot be opened or a load inside it fails; `error` then says why.
bool LoadScene(engine3d::Scene& scene, std::string_view name, std::string* error = nullptr);

// The same on the bytes of a scene file.
bool LoadSceneBytes(engine3d::Scene& scene, std::span<const uint8_t> bytes,
                    const SceneLoadOptions& options, std::string* error = nullptr);

// The second place a LoadObject name is looked for: "c:\temp\" and the name,
// which on disk is the relative path c:/temp/... .
std::string SecondObjectPath(std::string_view path);

}  // namespace scenefiles
