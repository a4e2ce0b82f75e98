// LoadPicture through the file reader (the input is the one file of a pack in
// memory), then what the parts do with a loaded picture: the conversion to 32
// bits, a resize to the floor-map size and to a size taken from the picture,
// and drawing it into the frame at places that need clipping.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "display/frame_routines.h"
#include "resources/data_pack.h"
#include "resources/picture.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int32_t kFrameWidth = 400;
constexpr int32_t kFrameHeight = 300;

// Draws `picture` and `other` into the frame at places that need clipping.
void Draw(const resources::Picture& picture, const resources::Picture& other) {
  static uint32_t frame_pixels[kFrameWidth * kFrameHeight];
  resources::Picture frame;
  frame.pixels = reinterpret_cast<uint8_t*>(frame_pixels);
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.bits_per_pixel = 32;
  const int32_t w = picture.width, h = picture.height;
  const int32_t places[][2] = {{0, 0}, {-w / 2, -h / 2}, {kFrameWidth - w / 2, kFrameHeight - h / 2},
                               {kFrameWidth, 0}, {-w, kFrameHeight - 1}};
  for (const auto& place : places) {
    display::CopyPicture(picture, frame, place[0], place[1]);
    display::AddPicture(other, frame, place[0], place[1]);
    display::CrossFade(picture, frame, place[0], place[1], w + 17, h + 3, w / 3, h / 5, 200, 100,
                       50, frame);
  }
  display::AddColour(frame, 255, 1, 128);
  display::SubtractColour(frame, 255, 255, 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One record, served straight from the input.
  resources::DataPack& pack = resources::data_pack;
  if (!pack.entries) pack.entries = std::make_unique<resources::PackEntry[]>(1);
  pack.mode = resources::kPackMode;
  pack.count = 1;
  resources::PackEntry& entry = pack.entries[0];
  std::snprintf(entry.name, sizeof entry.name, "data\\fuzz.tga");
  entry.size = int32_t(size);
  entry.data = data;

  resources::Picture picture;
  std::string error;
  if (!resources::LoadPicture(picture, "data\\fuzz.tga", &error)) {
    Check(!error.empty() && picture.pixels == nullptr);
    return 0;
  }
  Check(picture.pixels != nullptr && picture.width > 0 && picture.height > 0);
  // Depths other than 8 and 32 (16, say) load with their pixels unread.
  Check(picture.bits_per_pixel > 0);
  Check(resources::ConvertPicture(picture, 32));
  if (picture.bits_per_pixel != 32) {
    // Drawing routines leave pictures of other depths alone.
    Draw(picture, picture);
    return 0;
  }

  resources::Picture resized;
  resized.width = picture.width;
  resized.height = picture.height;
  resized.bits_per_pixel = 32;
  resized.owned_pixels = std::make_unique<uint8_t[]>(size_t(picture.width) * picture.height * 4);
  resized.pixels = resized.owned_pixels.get();
  std::memcpy(resized.pixels, picture.pixels, size_t(picture.width) * picture.height * 4);
  resources::ResizePicture(resized, 256, 256);
  resources::ResizePicture(picture, picture.width % 509 + 1, picture.height % 401 + 1);

  Draw(picture, resized);
  return 0;
}
