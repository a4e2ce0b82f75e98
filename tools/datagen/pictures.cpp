/*
 * Paints the data set's pictures from procedural noise (Fractal, Hash01), shape primitives on
 * Image (at, Add, Blend, Glow, Line) and the named palette colours. The 400×300 frames are built
 * by layering helpers in a fixed order: sky, stars, sun, ground grid, text, then vignette. Each
 * later layer paints over or darkens the earlier ones, so reordering changes the picture. The
 * 256×256 textures are computed per pixel, many with 64-pixel cells so they repeat across the
 * texture. FloorMap instead yields palette indices, and FlarePicture a 128-pixel white flare.
 */
#include "tools/datagen/pictures.h"

#include <algorithm>
#include <cmath>

namespace datagen {

using namespace palette;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFrameWidth = 400, kFrameHeight = 300, kTexture = 256;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Hermite ease of v between a and b: with a=0.4, b=1.0 and v=0.7, t is 0.5 and the result 0.5.
// Values outside the range clamp to 0 or 1.
float SmoothStep(float a, float b, float v) {
  const float t = Clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}

// Colour at position t (0..1) of a ramp through evenly spaced stops.
Rgb Ramp(const std::vector<Rgb>& stops, float t) {
  // Needs at least two stops. With four stops and t=0.5, t becomes 1.5, so stops 1 and 2 are mixed
  // half and half. At t=1 it becomes 3.0; the min keeps i at 2, and the fraction 1 returns the
  // last stop exactly.
  t = Clamp01(t) * float(stops.size() - 1);
  const size_t i = std::min(size_t(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - float(i));
}

// The night sky of the full-frame pictures: ink at the top, violet and a
// magenta haze at the horizon.
void Sky(Image& img, int horizon, float haze) {
  // Only rows above the horizon are painted; GroundGrid fills the rest. The doubled ink stop keeps
  // the top third pure ink, and haze scales the magenta at the bottom stop.
  for (int y = 0; y < horizon; ++y) {
    const float t = float(y) / float(horizon);
    const Rgb c = Ramp({kInk, kInk, kIndigo, kViolet * 0.9f + kMagenta * (0.3f * haze)}, t);
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = c;
  }
}

// Each star reads Hash01 channels 1 to 4 of its index with the seed, so a given seed always yields
// the same sky.
void Stars(Image& img, int count, int bottom, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    const float x = Hash01(uint32_t(i), 1, seed) * float(img.width());
    const float y = Hash01(uint32_t(i), 2, seed) * float(bottom);
    // Fewer stars near the glowing horizon.
    const float fade = 1 - SmoothStep(0.4f, 1.0f, y / float(bottom));
    // Cubing the hash keeps most stars near the 0.25 floor and few bright ones. Only stars with b
    // above 0.55 also get a glow.
    const float b = (0.25f + 0.75f * std::pow(Hash01(uint32_t(i), 3, seed), 3.0f)) * fade;
    // The tint is ice pulled 30% towards teal or amber, chosen by the fourth hash channel.
    const Rgb tint = Mix(kIce, Hash01(uint32_t(i), 4, seed) < 0.5f ? kTeal : kAmber, 0.3f);
    img.Add(int(x), int(y), tint, b);
    if (b > 0.55f) img.Glow(x + 0.5f, y + 0.5f, 4.0f, tint * (b * 0.5f));
  }
}

// A striped setting sun whose lower half is cut by widening gaps.
void Sun(Image& img, float cx, float horizon, float radius) {
  // The glow goes down first so the disc blends over it. Rows stop at the horizon, so only the
  // upper half of the disc is drawn.
  img.Glow(cx, horizon - radius * 0.4f, radius * 2.6f, kMagenta * 0.35f);
  for (int y = int(horizon - radius); y < int(horizon); ++y)
    for (int x = int(cx - radius); x <= int(cx + radius); ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - horizon;
      const float d = std::hypot(dx, dy);
      if (d > radius + 1) continue;
      // Antialiases the rim: full weight half a pixel inside the radius, zero half a pixel
      // outside.
      const float edge = Clamp01(radius + 0.5f - d);
      const float t = (y - (horizon - radius)) / radius;  // 0 at the top
      // Gaps grow towards the horizon.
      const float band = std::fmod(horizon - float(y), radius * 0.16f) / (radius * 0.16f);
      // No gaps in the top 45%. At the bottom (t=1) the gap covers 0.495 of each stripe, and rows
      // whose band position falls below it are skipped.
      const float gap = t > 0.45f ? (t - 0.45f) * 0.9f : 0.0f;
      if (band < gap) continue;
      img.Blend(x, y, Ramp({kAmber * 1.1f, kAmber, kMagenta}, t), edge);
    }
}

// A perspective grid on the ground from the horizon to the bottom edge.
void GroundGrid(Image& img, int horizon, Rgb line, float vanish_x) {
  const int h = img.height();
  for (int y = horizon; y < h; ++y) {
    const float t = float(y - horizon) / float(h - horizon);
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = Mix(kInk * 1.4f, kInk * 0.6f, t);
  }
  // Thirteen lines at y spaced by t², so they crowd towards the horizon. The first lies 1/196 of
  // the ground height below it.
  for (int k = 1; k < 14; ++k) {
    const float t = float(k) / 14.0f;
    const float y = float(horizon) + float(h - horizon) * t * t;
    img.Line(0, y, float(img.width()), y, 1.2f, line * (0.25f + 0.75f * t));
  }
  // Thirty-three lines run from 3-pixel spacing at the horizon to 42 at the bottom, giving the
  // perspective fan round vanish_x.
  for (int i = -16; i <= 16; ++i) {
    const float xb = vanish_x + float(i) * 42.0f;
    const float xt = vanish_x + float(i) * 3.0f;
    img.Line(xt, float(horizon), xb, float(h), 1.1f, line * 0.55f);
  }
  // Darken the grid near the horizon where the lines crowd together.
  for (int y = horizon; y < std::min(h, horizon + 30); ++y) {
    // Darkening weight falls from 1 at the horizon to nearly 0 thirty rows down, at most 60% ink.
    const float k = 1 - float(y - horizon) / 30.0f;
    for (int x = 0; x < img.width(); ++x) img.Blend(x, y, kInk, k * 0.6f);
  }
  // The magenta horizon line comes after the darkening, so it stays at full strength.
  img.Line(0, float(horizon), float(img.width()), float(horizon), 1.5f, kMagenta * 0.9f);
}

// Text with a soft coloured halo and a vertical colour ramp inside the
// letters. Centred on x when centre is set.
void GlowText(Image& img, const std::string& font, int size, const std::string& text,
              float x, float baseline, Rgb top, Rgb bottom, Rgb halo, int halo_radius,
              float tracking = 0) {
  // The measured width shifts the text left by half, so x is its centre.
  const float w = TextWidth(FontPath(font), size, text, tracking);
  const Mask m =
      TextMask(img.width(), img.height(), FontPath(font), size, text, x - w * 0.5f, baseline, tracking);
  // The halo is the blurred mask added at 1.6 under the letters, which are blended over it
  // afterwards.
  if (halo_radius > 0) AddMask(img, Blur(m, halo_radius), halo, 1.6f);
  // y0 approximates the top of the capitals. The colour ramp spans 0.8·size from there: with size
  // 88 and baseline 110 it runs from row 44 to about row 114.
  const float y0 = baseline - float(size) * 0.75f;
  for (int y = 0; y < img.height(); ++y)
    for (int x2 = 0; x2 < img.width(); ++x2)
      if (m.at(x2, y) > 0)
        img.Blend(x2, y, Mix(top, bottom, Clamp01((float(y) - y0) / (float(size) * 0.8f))),
                  m.at(x2, y));
}

void Vignette(Image& img, float strength) {
  const float cx = img.width() * 0.5f, cy = img.height() * 0.5f;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Distance is normalised so the centre is 0 and each corner 1. Strength 0.35 therefore
      // leaves corners at 65% brightness.
      const float d = std::hypot((x - cx) / cx, (y - cy) / cy) / 1.41421f;
      img.at(x, y) = img.at(x, y) * (1 - strength * d * d);
    }
}

// Normal of a lit sphere seen face on, for an environment map whose disc has
// the given radius: x right, y down, z towards the viewer.
struct SphereNormal {
  float x, y, z;
  // Distance past the disc edge in radius units, used by the environment maps to fade the border.
  float rim;  // 0 inside the disc, rising past its edge
};
SphereNormal SphereAt(int px, int py, float radius) {
  // The disc is centred on pixel 128, the middle of a 256-pixel texture.
  float nx = (float(px) + 0.5f - 128.0f) / radius, ny = (float(py) + 0.5f - 128.0f) / radius;
  const float r = std::hypot(nx, ny);
  float rim = 0;
  // Outside the disc the normal is clamped to the edge, so z is 0. With radius 110 and px 255, nx
  // is about 1.159 and rim about 0.159.
  if (r > 1) {
    rim = r - 1;
    nx /= r;
    ny /= r;
  }
  return {nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), rim};
}

}  // namespace

Image StartPicture() {
  Image img(kFrameWidth, kFrameHeight);
  const int horizon = 206;
  Sky(img, horizon, 1.0f);
  Stars(img, 170, horizon, 11);
  Sun(img, 200, float(horizon), 56);
  GroundGrid(img, horizon, kTeal, 200);
  GlowText(img, "DejaVuSans-Bold.ttf", 88, "Kavlan", 200, 110, kIce, kAmber, kMagenta * 0.8f, 7,
           2);
  GlowText(img, "DejaVuSans.ttf", 12, "A REAL-TIME AUDIOVISUAL PRESENTATION", 200, 138,
           kIce * 0.9f, kTeal, kTeal * 0.3f, 2, 2.5f);
  Vignette(img, 0.35f);
  return img;
}

Image EndPicture() {
  Image img(kFrameWidth, kFrameHeight);
  const int horizon = 226;
  Sky(img, horizon, 0.6f);
  Stars(img, 220, horizon, 23);
  // A thin crescent moon high on the left.
  for (int y = 20; y < 90; ++y)
    for (int x = 40; x < 110; ++x) {
      // The crescent is the disc of radius 24.5 at (75,55) minus the offset disc of radius 22 at
      // (86,48). Both factors are antialiased over one pixel.
      const float a = std::hypot(x - 75.0f, y - 55.0f), b = std::hypot(x - 86.0f, y - 48.0f);
      const float k = Clamp01(24.5f - a) * Clamp01(b - 22.0f);
      img.Blend(x, y, kIce, k);
    }
  img.Glow(75, 55, 70, kTeal * 0.12f);
  Sun(img, 300, float(horizon), 30);
  GroundGrid(img, horizon, kViolet * 1.6f + kTeal * 0.2f, 300);
  GlowText(img, "DejaVuSans-Bold.ttf", 46, "Kavlan", 200, 112, kIce, kAmber, kMagenta * 0.7f, 5,
           1);
  GlowText(img, "DejaVuSerif.ttf", 17, "thank you for watching", 200, 148, kIce, kIce * 0.8f,
           kTeal * 0.25f, 2);
  GlowText(img, "DejaVuSans.ttf", 10, "PICTURES  \xC2\xB7  OBJECTS  \xC2\xB7  SCENES  \xC2\xB7  MUSIC",
           200, 178, kTeal, kTeal * 0.8f, kTeal * 0.2f, 2, 2);
  Vignette(img, 0.3f);
  return img;
}

Image MetaBack() {
  Image img(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const float d = std::hypot(x - 200.0f, y - 150.0f);
      // A radial ramp from a lighter centre to ink at 260 pixels; distance beyond that clamps to
      // ink.
      Rgb c = Ramp({kIndigo * 1.8f + kViolet * 0.2f, kIndigo, kInk}, d / 260.0f);
      // Faint rings around the blobs and a slow cloud over them.
      const float ring = std::pow(0.5f + 0.5f * std::cos(d * 0.35f), 12.0f);
      c = c + kViolet * (ring * 0.18f * (1 - Clamp01(d / 280.0f)));
      const float cloud = Fractal(x / 64.0f, y / 64.0f, 64, 4, 5);
      c = c + kMagenta * (0.08f * SmoothStep(0.5f, 0.8f, cloud));
      img.at(x, y) = c;
    }
  for (int y = 10; y < kFrameHeight; y += 20)
    for (int x = 10; x < kFrameWidth; x += 20) {
      const float d = std::hypot(x - 200.0f, y - 150.0f);
      // Dots on a 20-pixel grid, brighter the further they lie from the centre, vanishing at the
      // centre itself.
      img.Glow(float(x), float(y), 2.5f, kTeal * (0.35f * Clamp01(d / 200.0f)));
    }
  Vignette(img, 0.5f);
  return img;
}

Image SingleBack() {
  Image img(kFrameWidth, kFrameHeight);
  const int horizon = 212;
  Sky(img, horizon, 1.3f);
  Stars(img, 90, horizon, 37);
  img.Glow(200, float(horizon), 220, kMagenta * 0.25f);
  // Far hills against the glow.
  for (int x = 0; x < kFrameWidth; ++x) {
    // Hill height mixes noise (up to 18 rows) with a slow sine of 6. The hills are drawn after the
    // glow so they stand dark against it.
    const float h = 18.0f * Fractal(x / 50.0f, 3.5f, 64, 4, 9) + 6.0f * std::sin(x * 0.02f);
    for (int y = int(float(horizon) - h); y < horizon; ++y) img.at(x, y) = kInk * 1.2f;
  }
  GroundGrid(img, horizon, kMagenta, 200);
  Vignette(img, 0.4f);
  return img;
}

Image Overlay() {
  Image img(kFrameWidth, kFrameHeight);
  const Rgb line = kTeal * 0.85f;
  // Corner brackets.
  const float m = 14, len = 34;
  for (int sx = 0; sx < 2; ++sx)
    for (int sy = 0; sy < 2; ++sy) {
      const float x = sx ? kFrameWidth - m : m, y = sy ? kFrameHeight - m : m;
      const float dx = sx ? -len : len, dy = sy ? -len : len;
      img.Line(x, y, x + dx, y, 2.0f, line);
      img.Line(x, y, x, y + dy, 2.0f, line);
    }
  // A sighting ring around the blobs with ticks every 10 degrees.
  for (int a = 0; a < 3600; ++a) {
    const float t = float(a) * kPi / 1800.0f;
    // 3600 samples put a point every tenth of a degree on the radius-114 ring.
    img.Add(int(200 + 114 * std::cos(t)), int(150 + 114 * std::sin(t)), kMagenta, 0.6f);
  }
  for (int k = 0; k < 36; ++k) {
    // Ticks start at radius 108, or at 100 every ninth tick, so the four ticks at 0°, 90°, 180°
    // and 270° are longer.
    const float t = float(k) * kPi / 18.0f, r0 = k % 9 == 0 ? 100.0f : 108.0f;
    img.Line(200 + r0 * std::cos(t), 150 + r0 * std::sin(t), 200 + 122 * std::cos(t),
             150 + 122 * std::sin(t), 1.2f, kMagenta * 0.8f);
  }
  img.Glow(200, 150, 150, kViolet * 0.25f);
  GlowText(img, "DejaVuSansMono.ttf", 11, "FIELD 20x20x20", 84, 36, line, line, line * 0.3f, 2);
  GlowText(img, "DejaVuSansMono.ttf", 11, "ISO 0.9101", 322, 36, line, line, line * 0.3f, 2);
  GlowText(img, "DejaVuSans-Bold.ttf", 14, "K A V L A N", 200, 291, kAmber, kAmber,
           kAmber * 0.35f, 3);
  // Scan lines.
  for (int y = 0; y < kFrameHeight; y += 3)
    for (int x = 0; x < kFrameWidth; ++x) img.Add(x, y, kTeal, 0.025f);
  return img;
}

Image IndexedPicture::ToImage() const {
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.at(x, y) = Hex(palette[indices[size_t(y) * width + x]]);
  return img;
}

IndexedPicture FloorMap() {
  // The palette is split in two: entries 0–127 are the cool ramp and 128–255 the warm one.
  IndexedPicture p{kTexture, kTexture, {}, {}};
  // Two ramps of 128 colours: the cool one for the panels and their glowing
  // joints, the warm one for the rings set into every other panel.
  for (int i = 0; i < 128; ++i) {
    const float t = float(i) / 127.0f;
    // A one-pixel Image packs the ramp colour into a palette word.
    p.palette.push_back(Image(1, 1, Ramp({kInk, kIndigo * 1.2f, kTeal * 0.8f, kIce}, t)).Words()[0]);
  }
  for (int i = 0; i < 128; ++i) {
    const float t = float(i) / 127.0f;
    p.palette.push_back(Image(1, 1, Ramp({kInk, kViolet, kMagenta, kAmber * 1.1f}, t)).Words()[0]);
  }
  p.indices.resize(size_t(kTexture) * kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      // The texture is a 4×4 grid of 64-pixel panels: lx, ly are the position in a panel and tx,
      // ty the panel.
      const int lx = x & 63, ly = y & 63, tx = x >> 6, ty = y >> 6;
      const float edge = float(std::min({lx, 63 - lx, ly, 63 - ly}));
      // Glow of the joints: at a panel edge the groove is 1, so cool reaches at least 1.03 and
      // clamps to index 127, the brightest cool.
      const float groove = std::exp(-edge / 2.2f);
      const float grain = Fractal(x / 16.0f, y / 16.0f, 16, 4, 77);
      float cool = 0.18f + 0.22f * grain + 0.85f * groove;
      // A bevel: lighter on the upper-left inner edge of every panel.
      if (edge > 2 && edge < 6 && (lx < 6 || ly < 6)) cool += 0.12f;
      float warm = 0;
      const float cx = lx - 31.5f, cy = ly - 31.5f, r = std::hypot(cx, cy);
      // Panels in a checkerboard get the warm ring (radius 17) and centre spot; the others get
      // diagonal inlay lines.
      if ((tx + ty) % 2 == 0) {
        warm = std::exp(-std::pow((r - 17.0f) / 2.2f, 2.0f)) * 0.95f +
               std::exp(-std::pow(r / 4.0f, 2.0f)) * 0.8f;
      } else {
        // Diagonal inlay lines across the other panels.
        const float d = std::fabs(std::fmod(float(lx + ly) + 64.0f, 16.0f) - 8.0f);
        // The inlay repeats every 16 pixels along lx+ly. It is kept off the 6-pixel border so it
        // does not cross the joints.
        cool += 0.25f * std::exp(-d * d / 2.0f) * (edge > 6 ? 1.0f : 0.0f);
      }
      uint8_t index;
      // Warm wins only where it beats 60% of cool and exceeds 0.12. Its index adds grain and
      // clamps into 128–255.
      if (warm > cool * 0.6f && warm > 0.12f)
        index = uint8_t(128 + std::clamp(int(warm * 127.0f + grain * 12.0f), 0, 127));
      else
        index = uint8_t(std::clamp(int(cool * 127.0f), 0, 127));
      p.indices[size_t(y) * kTexture + x] = index;
    }
  return p;
}

Image MetaTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const float warp = Fractal(x / 32.0f, y / 32.0f, 8, 5, 3);
      // Diagonal stripes with a period of 128 along x+y, bent by the warp noise.
      const float v = 0.5f + 0.5f * std::sin((x + y) * 2 * kPi / 128.0f + warp * 9.0f);
      // The 8th power keeps only narrow veins where the sine crosses zero.
      const float vein = std::pow(1 - std::fabs(std::sin((x - y) * kPi / 64.0f + warp * 7.0f)), 8.0f);
      Rgb c = Ramp({kInk, kIndigo * 1.2f, kViolet}, v) * 0.8f + kMagenta * (vein * 0.45f);
      img.at(x, y) = c;
    }
  return img;
}

Image MetaEnvironment() {
  Image img(kTexture, kTexture);
  // The key light comes from upper left and front; lk below normalises it, so its length need not
  // be 1.
  struct { float x, y, z; } const key{-0.45f, -0.6f, 0.66f};
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const SphereNormal n = SphereAt(x, y, 110);
      const float lk = std::hypot(key.x, std::hypot(key.y, key.z));
      const float d = std::max(0.0f, (n.x * key.x + n.y * key.y + n.z * key.z) / lk);
      // Reflection of the view direction (0, 0, 1) against the key light.
      const float rz = 2 * n.z * n.z - 1, rx = 2 * n.z * n.x, ry = 2 * n.z * n.y;
      // Specular term: the reflected view ray against the key light, sharpened by the exponent 40.
      const float s = std::pow(std::max(0.0f, (rx * key.x + ry * key.y + rz * key.z) / lk), 40.0f);
      // Rim light grows as the normal turns away from the viewer, where z drops towards 0.
      const float rim = std::pow(1 - n.z, 2.5f);
      const float under = std::max(0.0f, n.y * 0.7f + n.x * 0.3f);
      Rgb c = kIndigo * (0.5f * d) + kTeal * (0.7f * rim) + kMagenta * (0.35f * under * rim) +
              kIce * (1.1f * s);
      // Past the disc the colour fades as 1/(1+4·rim), halving at a quarter radius beyond the
      // edge.
      img.at(x, y) = c * (n.rim > 0 ? 1.0f / (1 + n.rim * 4) : 1.0f);
    }
  return img;
}

Image MorphTexture() {
  Image img(kTexture, kTexture);
  // Overlapping scales: rows of circles, every other row shifted by half.
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      // best holds the centre row of the circle chosen so far; 1e9 means none yet. A pixel inside
      // no circle keeps shade 0.
      float best = 1e9f, shade = 0;
      // Rows of 32-pixel scales; the scale of the lower row lies on top.
      const int row = y / 32;
      // Checks circles centred on this row's top line and the next, with columns from −1 to 9 so
      // the whole width is covered.
      for (int r = row; r <= row + 1; ++r)
        for (int k = -1; k <= 9; ++k) {
          const float cx = float(k * 32 + (r % 2) * 16), cy = float(r * 32);
          const float d = std::hypot(float(x) - cx, float(y) - cy);
          // Among circles within 26 pixels this keeps the one with the smallest centre y. For
          // equal rows the leftmost wins, since later ones fail the comparison.
          if (d < 26.0f && cy >= best) continue;
          if (d < 26.0f) {
            best = cy;
            shade = d / 26.0f;
          }
        }
      // The outer part of each scale darkens, and a thin amber edge shows between 0.78 and 1 of
      // the radius.
      const float edge = SmoothStep(0.78f, 0.95f, shade);
      Rgb c = Ramp({kAmber * 0.55f, kMagenta * 0.4f, kViolet * 0.45f}, shade) * (1 - 0.7f * edge) +
              kAmber * (0.5f * edge * (1 - SmoothStep(0.95f, 1.0f, shade)));
      img.at(x, y) = c;
    }
  return img;
}

Image MorphEnvironment() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const SphereNormal n = SphereAt(x, y, 120);
      // Chrome: the view ray reflected into a sky above and a dark ground
      // below a bright horizon.
      const float ry = 2 * n.z * n.y;  // y down
      Rgb c;
      // Negative ry means the reflected ray points up, since y runs down, so it samples the sky
      // ramp. Positive ry samples the ground.
      if (ry < 0)
        c = Ramp({kViolet * 0.8f + kTeal * 0.3f, kIndigo, kInk}, std::pow(-ry, 0.7f));
      else
        c = Ramp({kAmber * 0.6f, kMagenta * 0.25f, kInk}, std::pow(ry, 0.5f));
      // A bright band at the horizon, where ry is near 0. It falls to 1/e by ry≈0.08.
      c = c + kIce * (0.45f * std::exp(-ry * ry * 150.0f));
      // A highlight spot on the upper left of the ball, vanishing a third of a radius from (−0.35,
      // −0.45).
      c = c + kIce * std::pow(std::max(0.0f, 1 - std::hypot(n.x + 0.35f, n.y + 0.45f) * 3.0f), 2.0f);
      // Past the silhouette (blended normals shorter than one never reach
      // it) the chrome fades out.
      img.at(x, y) = c * (n.rim > 0 ? 1.0f / (1 + n.rim * 12) : 1.0f);
    }
  return img;
}

Image MirrorTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const float warp = Fractal(x / 64.0f, y / 64.0f, 4, 5, 41);
      // Veins slanted by the 0.6 factor on x, made thin by the 14th power.
      const float vein = std::pow(1 - std::fabs(std::sin((x * 0.6f + y) * kPi / 128.0f + warp * 8)), 14.0f);
      const int lx = x & 63, ly = y & 63;
      // Teal joints on the 64-pixel tile edges, fading within a couple of pixels.
      const float joint = std::exp(-float(std::min({lx, 63 - lx, ly, 63 - ly})) / 1.2f);
      img.at(x, y) = kInk * 1.2f + kIndigo * (0.4f * warp) + kIce * (0.12f * vein) +
                     kTeal * (0.35f * joint);
    }
  return img;
}

Image StalkTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      // Three periods across and two down make a whole number of cycles, so the spiral repeats at
      // the texture's edges.
      const float spiral = std::sin(2 * kPi * (x / 256.0f * 3 + y / 256.0f * 2));
      // Peaks where y is 16 more than a multiple of 32, giving eight thin amber bands.
      const float band = std::pow(std::fabs(std::sin(kPi * y / 32.0f)), 30.0f);
      const float grain = Fractal(x / 32.0f, y / 32.0f, 8, 3, 19);
      Rgb c = Mix(kTeal * 0.55f, kIndigo * 1.4f, 0.5f + 0.5f * spiral) * (0.8f + 0.4f * grain) +
              kAmber * (0.8f * band);
      img.at(x, y) = c;
    }
  return img;
}

Image TileTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      // Tile parity picks both the noise seed and the colour pair, so neighbouring tiles differ.
      const int lx = x & 63, ly = y & 63, tile = (x >> 6) + (y >> 6);
      const float marble = Fractal(x / 32.0f, y / 32.0f, 8, 5, tile % 2 ? 61 : 67);
      Rgb c = tile % 2 ? Mix(kViolet * 0.7f, kIndigo, marble) : Mix(kInk * 1.5f, kIndigo * 0.9f, marble);
      const float edge = float(std::min({lx, 63 - lx, ly, 63 - ly}));
      c = c + kAmber * (0.9f * std::exp(-edge / 1.1f));
      // A four-pointed star inlaid at every corner.
      const float cx = float(((x + 32) & 63) - 32), cy = float(((y + 32) & 63) - 32);
      // The star is 1 at the corner and thins along the axes. At (0,5) it is 0.4; at (2,2) it is
      // already below 0 and clamps away.
      const float star = std::max(0.0f, 1 - (std::fabs(cx) * std::fabs(cy) * 0.5f +
                                             std::hypot(cx, cy) * 0.12f));
      c = c + kTeal * (0.9f * Clamp01(star));
      img.at(x, y) = c;
    }
  return img;
}

Image ColumnTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      // Sixteen flutes around the column, a carved band of glyphs in the middle.
      const float flute = 0.6f + 0.4f * std::fabs(std::sin(kPi * x / 16.0f));
      const float stone = Fractal(x / 32.0f, y / 32.0f, 8, 4, 29);
      Rgb c = Mix(kIndigo * 1.1f, kViolet * 1.1f, stone) * flute;
      if (y >= 104 && y < 152) {
        // The band (rows 104–151) holds three rows of 16-pixel cells. Each cell is a 4×4 grid of
        // 4-pixel blocks, and only its inner 2×2 blocks can light.
        const int cell = x / 16, row = (y - 104) / 16;
        const int gx = (x % 16) / 4, gy = ((y - 104) % 16) / 4;
        const bool on = gx > 0 && gx < 3 && gy > 0 && gy < 3 &&
                        Hash01(uint32_t(cell), uint32_t(row * 4 + gx), uint32_t(gy)) < 0.6f;
        c = kInk * 1.3f + (on ? kAmber * 0.9f : kViolet * 0.1f);
        // Rows 104, 105, 150 and 151 frame the band in amber.
        if (y < 106 || y >= 150) c = kAmber * 0.7f;
      }
      img.at(x, y) = c;
    }
  return img;
}

Image BannerTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const float folds = 0.85f + 0.15f * std::sin(x * 2 * kPi / 64.0f);
      img.at(x, y) = Ramp({kMagenta * 0.75f, kViolet, kIndigo}, y / 255.0f) * folds;
    }
  for (int x = 0; x < kTexture; ++x) {
    // Rows 14 and 241 are mirror images under the flip below, so the trim lines stay symmetric.
    img.Add(x, 14, kAmber, 0.8f);
    img.Add(x, 241, kAmber, 0.8f);
  }
  GlowText(img, "DejaVuSerif-Bold.ttf", 52, "Kavlan", 128, 140, kIce, kAmber, kInk * 0.5f, 3);
  // Stars are drawn only in the top 100 rows, above the title.
  Stars(img, 30, 100, 53);
  // The planar map runs its v axis upwards, so the picture is stored upside
  // down to read the right way on the banner.
  Image flipped(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) flipped.at(x, y) = img.at(x, kTexture - 1 - y);
  return flipped;
}

Image PanelTexture() {
  Image img(kTexture, kTexture, kInk * 0.8f);
  for (int k = 0; k < kTexture; k += 32) {
    // Grid lines every 32 pixels, placed on pixel centres.
    img.Line(float(k) + 0.5f, 0, float(k) + 0.5f, kTexture, 1.0f, kIndigo * 0.9f);
    img.Line(0, float(k) + 0.5f, kTexture, float(k) + 0.5f, 1.0f, kIndigo * 0.9f);
  }
  for (int y = 0; y <= kTexture; y += 64)
    for (int x = 0; x <= kTexture; x += 64) img.Glow(float(x), float(y), 7, kTeal * 0.45f);
  return img;
}

Image MoonTexture() {
  Image img(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y)
    for (int x = 0; x < kTexture; ++x) {
      const float g = Fractal(x / 32.0f, y / 32.0f, 8, 5, 91);
      img.at(x, y) = Mix(kIndigo * 1.4f, kIce * 0.75f, SmoothStep(0.3f, 0.75f, g));
    }
  for (int i = 0; i < 26; ++i) {
    const float cx = Hash01(uint32_t(i), 7, 5) * 256, cy = Hash01(uint32_t(i), 8, 5) * 256;
    // Squaring the hash makes most craters small: radius 4 to 18.
    const float r = 4 + 14 * std::pow(Hash01(uint32_t(i), 9, 5), 2.0f);
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
      for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
        // Wrapping with &255 lets a crater crossing an edge continue on the opposite side; adding
        // 256 first handles coordinates down to −256.
        const int wx = (x + 256) & 255, wy = (y + 256) & 255;
        const float d = std::hypot(x - cx, y - cy) / r;
        // The crater floor is darkened to 70% and a ring out to 1.25 radii brightened by 25%.
        if (d < 1) img.at(wx, wy) = img.at(wx, wy) * 0.7f;
        else if (d < 1.25f) img.at(wx, wy) = img.at(wx, wy) * 1.25f;
      }
  }
  return img;
}

Image FlarePicture() {
  // White, so the light's colour tints it: a soft core, a thin halo ring and
  // six fading streaks, black at the border (the flare is added).
  constexpr int kSize = 128;
  Image img(kSize, kSize);
  const float c = (kSize - 1) / 2.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x - c) / c, dy = (y - c) / c;
      const float r = std::hypot(dx, dy);
      // Pixels outside the inscribed circle are skipped and keep the picture's initial colour.
      if (r >= 1.0f) continue;
      const float core = std::pow(std::max(0.0f, 1 - r / 0.45f), 2.2f);
      const float glow = 0.28f * std::pow(1 - r, 3.0f);
      const float ring = 0.22f * std::exp(-std::pow((r - 0.72f) / 0.035f, 2.0f));
      const float a = std::atan2(dy, dx);
      // |cos 3a| peaks every 60°, giving six streaks; the 60th power makes them thin, and they
      // fade towards the border.
      const float streak = 0.55f * std::pow(std::abs(std::cos(3 * a)), 60.0f) * std::pow(1 - r, 1.5f);
      const float k = std::min(1.0f, core + glow + ring + streak);
      // Besides the ice, amber follows the ring alone, reaching 0.15 at its peak.
      img.at(x, y) = kIce * k + kAmber * (0.15f * ring / 0.22f);
    }
  return img;
}

}  // namespace datagen
