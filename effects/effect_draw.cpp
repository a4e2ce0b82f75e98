/*
 * Shared loading and set-up helpers for the mesh effects. Pictures are converted to 32 bits, and
 * textures are also resized to 256 x 256. TexturedSetup gets its texture pointers through
 * TexturePixels, so a texture of the wrong size or depth reaches the rasteriser as null. SortMesh
 * turns a SceneObject's Polygon array into the point-index callback that EffectSortList::Sort
 * expects.
 */
#include "effects/effect_draw.h"

namespace effects {

void LoadFramePicture(resources::Picture& picture, std::string_view name) {
  resources::LoadSetUpPicture(picture, name, 32);
}

void LoadTexture(resources::Picture& picture, std::string_view name) {
  resources::LoadSetUpPicture(picture, name, 32, kEffectTextureSize, kEffectTextureSize);
}

// Null unless the picture has pixels, 32 bits per pixel and exactly kEffectTextureSize on both
// sides.
const uint32_t* TexturePixels(const resources::Picture& picture) {
  if (picture.pixels == nullptr || picture.bits_per_pixel != 32 ||
      picture.width != kEffectTextureSize || picture.height != kEffectTextureSize) {
    return nullptr;
  }
  return picture.Pixels32();
}

engine3d::TriangleSetup TexturedSetup(resources::Picture& frame, const resources::Picture& texture,
                                      const resources::Picture* environment) {
  engine3d::TriangleSetup setup;
  setup.flags = engine3d::kRasterTexture;
  setup.texture_bits_per_pixel = 32;
  setup.frame_buffer = frame.Pixels32();
  setup.texture = TexturePixels(texture);
  if (environment != nullptr) {
    // The second-texture flag is OR-ed onto the plain texture flag rather than replacing it.
    setup.flags |= engine3d::kRasterSecondTexture;
    setup.second_texture = TexturePixels(*environment);
  }
  return setup;
}

void SortMesh(EffectSortList& sort, const engine3d::SceneObject& mesh,
              const engine3d::Point* points) {
  const engine3d::Polygon* polygons = mesh.polygons;
  const uint32_t point_count = mesh.point_count;
  sort.Sort(mesh.polygon_count, points,
            [polygons, point_count](uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2) {
              i0 = polygons[k].points[0];
              i1 = polygons[k].points[1];
              i2 = polygons[k].points[2];
              // Lines and single points of a loaded mesh are not drawn here.
              return i0 < point_count && i1 < point_count && i2 < point_count;
            });
}

}  // namespace effects
