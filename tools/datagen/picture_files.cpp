/*
 * Turns pictures into TGA and BMP byte streams and moves PNG files to and from packed 0x00RRGGBB
 * words through libpng's simplified API. The TGA and BMP encoders build a header with the
 * little-endian Put16/Put32 helpers, then walk rows from the bottom up. Each RGB triple from
 * Image::Bytes is emitted as blue, green, red. The encoders only return bytes, while WritePng and
 * ReadPng read and write files themselves.
 */
#include "tools/datagen/picture_files.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace datagen {

namespace {

// Writes the low 16 bits least significant byte first: 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Little-endian 32 bits as two halves: 0x11223344 becomes 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The 18-byte TGA header with no identification field.
std::vector<uint8_t> TgaHeader(int type, int map_length, int map_bits, int width, int height,
                               int depth, int descriptor) {
  std::vector<uint8_t> out;
  out.push_back(0);                      // identification length
  // Colour-map type is 1 exactly when a map length is given, so EncodeTgaMapped's header declares
  // a map and the true-colour ones do not.
  out.push_back(map_length ? 1 : 0);     // colour-map type
  out.push_back(uint8_t(type));          // 1 colour-mapped, 2 true colour
  Put16(out, 0);                         // first map index
  Put16(out, uint32_t(map_length));      // map length
  out.push_back(uint8_t(map_bits));      // map entry size
  Put16(out, 0);                         // x origin
  Put16(out, 0);                         // y origin
  Put16(out, uint32_t(width));
  Put16(out, uint32_t(height));
  out.push_back(uint8_t(depth));
  out.push_back(uint8_t(descriptor));    // bottom-left origin, alpha bits
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeTga24(const Image& img) {
  // Descriptor 0 means no alpha bits and the origin bit clear, so the file is read bottom row
  // first.
  auto out = TgaHeader(2, 0, 0, img.width(), img.height(), 24, 0);
  const auto rgb = img.Bytes();
  // Rows go out from the last image row to the first, which matches the bottom-left origin in the
  // header.
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = 0; x < img.width(); ++x) {
      const size_t i = (size_t(y) * img.width() + x) * 3;
      // TGA stores each pixel as blue, green, red, so the RGB bytes are reversed here.
      out.push_back(rgb[i + 2]);
      out.push_back(rgb[i + 1]);
      out.push_back(rgb[i]);
    }
  return out;
}

std::vector<uint8_t> EncodeTga32(const Image& img, const std::vector<uint8_t>& alpha) {
  // Descriptor 8 declares eight alpha bits per pixel and leaves the origin bit clear, as in the
  // 24-bit writer.
  auto out = TgaHeader(2, 0, 0, img.width(), img.height(), 32, 8);
  const auto rgb = img.Bytes();
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = 0; x < img.width(); ++x) {
      const size_t p = size_t(y) * img.width() + x, i = p * 3;
      out.push_back(rgb[i + 2]);
      out.push_back(rgb[i + 1]);
      out.push_back(rgb[i]);
      // Alpha is indexed by pixel number p in the same top-first order as the picture, so the flip
      // matches its colour.
      out.push_back(alpha[p]);
    }
  return out;
}

std::vector<uint8_t> EncodeTgaMapped(int width, int height, const std::vector<uint8_t>& indices,
                                     const std::vector<uint32_t>& palette) {
  // Eight-bit indices with 24-bit map entries; the map length is the palette's size, and its
  // entries start at index 0.
  auto out = TgaHeader(1, int(palette.size()), 24, width, height, 8, 0);
  for (uint32_t c : palette) {
    // A 0xRRGGBB word has blue in its low byte, so shifting by 0, 8 and 16 writes blue, green,
    // red.
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c >> 16));
  }
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) out.push_back(indices[size_t(y) * width + x]);
  return out;
}

std::vector<uint8_t> EncodeBmp24(const Image& img) {
  // Rows are written unpadded, so width times 3 must be a multiple of 4: width 4 gives 12 bytes
  // and passes, width 5 gives 15 and throws.
  if (img.width() * 3 % 4 != 0) throw std::invalid_argument("BMP rows would need padding");
  const uint32_t data_size = uint32_t(img.width() * img.height() * 3);
  std::vector<uint8_t> out = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header, so pixel data starts right after
  // them.
  Put32(out, 54 + data_size);  // file size
  Put32(out, 0);               // reserved
  Put32(out, 54);              // data offset
  Put32(out, 40);              // info header size
  Put32(out, uint32_t(img.width()));
  // A positive height marks the rows as stored bottom-up, matching the loop below.
  Put32(out, uint32_t(img.height()));
  Put16(out, 1);   // planes
  Put16(out, 24);  // bits per pixel
  Put32(out, 0);   // no compression
  Put32(out, data_size);
  // 2835 pixels per metre is the usual way to express 72 dots per inch.
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  const auto rgb = img.Bytes();
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = 0; x < img.width(); ++x) {
      const size_t i = (size_t(y) * img.width() + x) * 3;
      out.push_back(rgb[i + 2]);
      out.push_back(rgb[i + 1]);
      out.push_back(rgb[i]);
    }
  return out;
}

void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& words) {
  // The simplified API needs a zeroed png_image with its version set before any call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  // The words are unpacked into 8-bit R, G, B triples, the byte order PNG_FORMAT_RGB expects.
  rgb.reserve(words.size() * 3);
  for (uint32_t w : words) {
    rgb.push_back(uint8_t(w >> 16));
    rgb.push_back(uint8_t(w >> 8));
    rgb.push_back(uint8_t(w));
  }
  // Row stride 0 lets libpng take packed rows from the width, and no colour map is passed.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path + ": " + image.message);
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& words) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Setting the format after begin_read asks libpng to convert whatever the file holds into 8-bit
  // RGB.
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE depends on the format just set, so this line must come after it.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = int(image.width);
  height = int(image.height);
  words.resize(size_t(width) * height);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return true;
}

}  // namespace datagen
