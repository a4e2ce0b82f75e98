// The LightWave object loader on the bytes of one object file, with and
// without its surfaces, then what a scene does with a mesh before it is drawn
// (bounds and the preparation of every object).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine3d/mesh_preparation.h"
#include "engine3d/scene.h"
#include "resources/data_pack.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_update.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Pictures that surfaces name are looked up in an empty pack: never on disk.
  resources::DecodePack(resources::data_pack, {}, "fuzz.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const bool surfaces : {true, false}) {
    engine3d::Scene scene;
    if (!engine3d::CreateScene(scene, 2, nullptr)) std::abort();
    engine3d::SceneObject* mesh = engine3d::AddObject(scene, "fuzz.lwo", engine3d::kMesh);
    scenefiles::current_surface_list = scene.surfaces;
    std::string error;
    if (!scenefiles::LoadObjectBytes(*mesh, bytes, surfaces, &error)) {
      if (error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    engine3d::ComputeBoundingBox(*mesh);
    scenefiles::PrepareScene(scene);
  }
  scenefiles::current_surface_list = nullptr;
  return 0;
}
