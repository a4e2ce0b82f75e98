// The pictures of the data set, painted in one art direction: a night palette
// of deep ink blue and violet lit by teal, magenta and amber neon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/image.h"

namespace datagen {

// The colours every picture draws from.
namespace palette {
inline const Rgb kInk = Hex(0x070A1C);
inline const Rgb kIndigo = Hex(0x1B1F4B);
inline const Rgb kViolet = Hex(0x5B2A86);
inline const Rgb kMagenta = Hex(0xFF3D8B);
inline const Rgb kAmber = Hex(0xFFB347);
inline const Rgb kTeal = Hex(0x34E0D0);
inline const Rgb kIce = Hex(0xDFF6FF);
}  // namespace palette

// Full-frame pictures, 400 x 300.
Image StartPicture();
Image EndPicture();
Image MetaBack();
Image SingleBack();
// The overlay added onto the blobs: black where it adds nothing.
Image Overlay();

// The floor map of the plane and tube flights (and the super wire's
// environment map), 256 x 256, as palette indices and a 256-colour palette.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;   // top row first
  std::vector<uint32_t> palette;  // 0xRRGGBB
  Image ToImage() const;
};
IndexedPicture FloorMap();

// Textures and environment maps, 256 x 256. An environment map is a lit
// sphere: the centre is the view-facing normal, the rim the silhouette.
Image MetaTexture();
Image MetaEnvironment();
Image MorphTexture();
Image MorphEnvironment();

// Textures named by the scene objects.
Image MirrorTexture();
Image StalkTexture();
Image TileTexture();
Image ColumnTexture();
Image BannerTexture();
Image PanelTexture();
Image MoonTexture();

// The flare drawn at the lights that carry a lens flare, scaled by distance
// and tinted by the light's colour, 128 x 128.
Image FlarePicture();

}  // namespace datagen
