/*
 * Implements the floating-point canvas and the painting helpers built on it. Colours stay as
 * unclamped floats while painting, so added light can exceed 1; they are clamped and rounded to
 * bytes only in Bytes and Words. Noise, Fractal and Hash01 give repeatable pseudo-random values
 * from integer inputs. Text goes through FreeType into a coverage Mask, which Blur can soften and
 * PaintMask or AddMask then apply to an Image.
 */
#include "tools/datagen/image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace datagen {

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb Mix(Rgb a, Rgb b, float k) { return a * (1 - k) + b * k; }
// Each 8-bit channel is divided by 255: 0xFF8000 gives (1, about 0.502, 0).
Rgb Hex(uint32_t rgb) {
  return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f,
          float(rgb & 255) / 255.0f};
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void Image::Add(int x, int y, Rgb c, float k) {
  // Pixels outside the canvas are ignored, so shapes may cross the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  at(x, y) = at(x, y) + c * k;
}

void Image::Blend(int x, int y, Rgb c, float k) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // k is clamped to 0..1, so the result lies between the old colour and c.
  at(x, y) = Mix(at(x, y), c, std::clamp(k, 0.0f, 1.0f));
}

void Image::Glow(float cx, float cy, float radius, Rgb c) {
  const int x0 = std::max(0, int(cx - radius)), x1 = std::min(width_ - 1, int(cx + radius) + 1);
  const int y0 = std::max(0, int(cy - radius)), y1 = std::min(height_ - 1, int(cy + radius) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
      if (d >= 1) continue;
      // The weight added is (1 - d)^4: full at the centre, 0.0625 halfway out and zero at the
      // radius.
      const float k = (1 - d) * (1 - d);
      Add(x, y, c, k * k);
    }
}

void Image::Line(float x0, float y0, float x1, float y1, float width, Rgb c) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The floor on the squared length keeps a zero-length line from dividing by zero; such a line
  // then draws as a round dot.
  const float len2 = std::max(1e-6f, dx * dx + dy * dy);
  const int bx0 = std::max(0, int(std::min(x0, x1) - width - 1));
  const int bx1 = std::min(width_ - 1, int(std::max(x0, x1) + width + 1));
  const int by0 = std::max(0, int(std::min(y0, y1) - width - 1));
  const int by1 = std::min(height_ - 1, int(std::max(y0, y1) + width + 1));
  for (int y = by0; y <= by1; ++y)
    for (int x = bx0; x <= bx1; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // t is the projection of the pixel centre onto the line, clamped to its ends, so d is the
      // distance to the nearest point of the segment and the ends come out rounded.
      const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
      const float d = std::hypot(px - t * dx, py - t * dy);
      // Coverage falls linearly over one pixel at the edge: for width 2, k = 1.5 - d, which is
      // full within 0.5 and zero beyond 1.5.
      const float k = std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f);
      if (k > 0) Add(x, y, c, k);
    }
}

static uint8_t ToByte(float v) {
  return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::vector<uint8_t> Image::Bytes() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (const Rgb& p : pixels_) {
    out.push_back(ToByte(p.r));
    out.push_back(ToByte(p.g));
    out.push_back(ToByte(p.b));
  }
  return out;
}

std::vector<uint32_t> Image::Words() const {
  std::vector<uint32_t> out;
  out.reserve(pixels_.size());
  for (const Rgb& p : pixels_)
    out.push_back(uint32_t(ToByte(p.r)) << 16 | uint32_t(ToByte(p.g)) << 8 | ToByte(p.b));
  return out;
}

float Hash01(uint32_t a, uint32_t b, uint32_t c) {
  // Mixes the three inputs by multiplying and xor-shifting; the top 24 bits then become a float in
  // [0, 1).
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return float(h >> 8) / float(1u << 24);
}

static float Smooth(float t) { return t * t * (3 - 2 * t); }

float Noise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  // Smooth (3t^2 - 2t^3) weights the bilinear blend between the four cell corners, so the slope is
  // zero at cell borders.
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  auto corner = [&](int cx, int cy) {
    // The double modulo wraps negative coordinates too: -1 with period 4 becomes 3, so the noise
    // repeats every period cells.
    cx = ((cx % period) + period) % period;
    cy = ((cy % period) + period) % period;
    return Hash01(uint32_t(cx), uint32_t(cy), seed);
  };
  const float a = corner(ix, iy), b = corner(ix + 1, iy);
  const float c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float Fractal(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles frequency and period, halves amplitude and shifts the seed by 101.
    // Dividing by the summed amplitudes (1.75 for three octaves) keeps the result in 0..1.
    sum += Noise(x, y, period, seed + uint32_t(o) * 101u) * amp;
    weight += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / weight;
}

std::string FontPath(const std::string& file_name) {
  const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                        "/usr/local/share/fonts/"};
  // The folders are tried in order, and the first that holds the file wins.
  for (const char* d : dirs) {
    const std::string p = std::string(d) + file_name;
    if (std::filesystem::exists(p)) return p;
  }
  throw std::runtime_error("font " + file_name +
                           " not found: install fonts-dejavu-core (scripts/setup)");
}

namespace {

// One FreeType face at one size, closed when done.
class Face {
 public:
  Face(const std::string& file, int pixel_size) {
    // Each Face owns its own FreeType library instance. If the face cannot be opened, the library
    // is released here, because the destructor does not run when a constructor throws.
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(library_, file.c_str(), 0, &face_)) {
      FT_Done_FreeType(library_);
      throw std::runtime_error("cannot open font " + file);
    }
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixel_size));
  }
  ~Face() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Decodes UTF-8 to code points (the texts are ours and well formed).
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    // The lead byte gives the sequence length and its payload bits; each continuation byte adds
    // six more bits.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += size_t(n);
  }
  return out;
}

}  // namespace

float TextWidth(const std::string& font_file, int pixel_size, const std::string& text,
                float tracking) {
  Face face(font_file, pixel_size);
  float pen = 0;
  FT_UInt previous = 0;
  for (uint32_t cp : CodePoints(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), cp);
    // Glyph index 0 is the missing glyph, so kerning is only looked up between two found glyphs.
    // Kerning and advances are in 26.6 fixed point, hence the division by 64.
    if (previous && glyph) {
      FT_Vector kern;
      FT_Get_Kerning(face.get(), previous, glyph, FT_KERNING_DEFAULT, &kern);
      pen += float(kern.x) / 64.0f;
    }
    FT_Load_Glyph(face.get(), glyph, FT_LOAD_DEFAULT);
    pen += float(face.get()->glyph->advance.x) / 64.0f + tracking;
    previous = glyph;
  }
  // Tracking is added after every glyph, so the last glyph's share is taken back off.
  return pen - tracking;
}

Mask TextMask(int width, int height, const std::string& font_file, int pixel_size,
              const std::string& text, float x, float y, float tracking) {
  Mask m{width, height, std::vector<float>(size_t(width) * height, 0.0f)};
  Face face(font_file, pixel_size);
  float pen = x;
  FT_UInt previous = 0;
  for (uint32_t cp : CodePoints(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), cp);
    if (previous && glyph) {
      FT_Vector kern;
      FT_Get_Kerning(face.get(), previous, glyph, FT_KERNING_DEFAULT, &kern);
      pen += float(kern.x) / 64.0f;
    }
    // A glyph that fails to render is skipped without moving the pen.
    if (FT_Load_Glyph(face.get(), glyph, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot slot = face.get()->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int left = int(std::lround(pen)) + slot->bitmap_left;
    // bitmap_top is the glyph's height above the baseline, so subtracting it from y puts the
    // bitmap's first row in the right place.
    const int top = int(std::lround(y)) - slot->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        const int px = left + int(col), py = top + int(row);
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        float& v = m.value[size_t(py) * width + px];
        // Bitmap rows are pitch bytes apart; where glyphs overlap, the stronger coverage is kept
        // instead of summing the two.
        v = std::max(v, bm.buffer[row * unsigned(bm.pitch) + col] / 255.0f);
      }
    pen += float(slot->advance.x) / 64.0f + tracking;
    previous = glyph;
  }
  return m;
}

Mask Blur(const Mask& m, int radius, int passes) {
  // Each pass blurs horizontally from a into b, then vertically back into a, averaging 2 * radius
  // + 1 samples with edge pixels repeated past the border.
  Mask a = m, b = m;
  const int w = m.width, h = m.height;
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += a.at(std::clamp(x + k, 0, w - 1), y);
        b.value[size_t(y) * w + x] = s / float(2 * radius + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += b.at(x, std::clamp(y + k, 0, h - 1));
        a.value[size_t(y) * w + x] = s / float(2 * radius + 1);
      }
  }
  return a;
}

void PaintMask(Image& img, const Mask& m, Rgb c, float k) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (m.at(x, y) > 0) img.Blend(x, y, c, m.at(x, y) * k);
}

void AddMask(Image& img, const Mask& m, Rgb c, float k) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (m.at(x, y) > 0) img.Add(x, y, c, m.at(x, y) * k);
}

}  // namespace datagen
