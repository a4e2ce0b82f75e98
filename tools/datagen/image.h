// A small floating-point RGB canvas for painting the pictures of the data set:
// gradients, soft light, noise, lines and text, then quantised to 8 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..1 for displayable colours; light may exceed 1
};

Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, float k);
Rgb operator*(Rgb a, Rgb b);
Rgb Mix(Rgb a, Rgb b, float k);  // a at k = 0, b at k = 1
Rgb Hex(uint32_t rgb);           // 0xRRGGBB

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb& at(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  const Rgb& at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

  // Adds light with weight k, or blends towards colour c with weight k.
  void Add(int x, int y, Rgb c, float k = 1.0f);
  void Blend(int x, int y, Rgb c, float k);

  // A soft round light: colour c at the centre fading to nothing at radius.
  void Glow(float cx, float cy, float radius, Rgb c);
  // An anti-aliased line of the given width, added as light.
  void Line(float x0, float y0, float x1, float y1, float width, Rgb c);
  // Clamped 0..255 bytes, rows top first: red, green, blue per pixel.
  std::vector<uint8_t> Bytes() const;
  // Top-first 0x00RRGGBB words.
  std::vector<uint32_t> Words() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

// A coverage mask (0..1 per pixel) of the same layout as an Image.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> value;
  float at(int x, int y) const { return value[size_t(y) * width + x]; }
};

// Deterministic value noise in 0..1, tiling with the given period (in cells).
float Noise(float x, float y, int period, uint32_t seed);
// Sum of octaves of Noise, tiling over `period` cells at the first octave.
float Fractal(float x, float y, int period, int octaves, uint32_t seed);
// A fixed hash of integers to 0..1, the source of every "random" choice.
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// Text through FreeType from a font file of fonts-dejavu-core. The mask has the
// image's size; the text's baseline starts at (x, y) in pixels.
Mask TextMask(int width, int height, const std::string& font_file, int pixel_size,
              const std::string& text, float x, float y, float tracking = 0);
// Width in pixels of a line of text, for centring.
float TextWidth(const std::string& font_file, int pixel_size, const std::string& text,
                float tracking = 0);
// Box blur of a mask, repeated for a soft, near-Gaussian glow.
Mask Blur(const Mask& m, int radius, int passes = 3);
// Paints colour c through a mask with weight k (blend) or as added light.
void PaintMask(Image& img, const Mask& m, Rgb c, float k = 1.0f);
void AddMask(Image& img, const Mask& m, Rgb c, float k = 1.0f);

// The font files the pictures use, from fonts-dejavu-core.
std::string FontPath(const std::string& file_name);

}  // namespace datagen
