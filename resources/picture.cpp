// Picture files (uncompressed BMP and TGA), depth conversion and resizing.
#include "resources/picture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/byte_reader.h"
#include "resources/file_reader.h"

namespace resources {

namespace {

// Stores the reason only when the caller asked for one; it always returns false, so callers can
// return Fail(...) directly.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string Offset(size_t at) { return " at offset " + std::to_string(at); }

// Builds the 0x00RRGGBB word: red 0x12, green 0x34 and blue 0x56 give 0x00123456.
uint32_t PackRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Writes the word in host byte order at byte index * 4; on a little-endian host its bytes land as
// blue, green, red, 0.
void StorePixel(uint8_t* pixels, size_t index, uint32_t value) {
  std::memcpy(pixels + index * 4, &value, 4);
}

// Uncompressed Windows BMP with a 40-byte info header, 8, 24 or 32 bits.
// Pixels are taken straight after the palette, rows in file order and with
// no row padding skipped, so a bottom-up file gives an upside-down picture.
bool DecodeBmp(Picture& picture, std::span<const uint8_t> file, std::string* error) {
  ByteReader in(file);
  // Offset 10 holds the data offset and 14 the info header size. Width follows at 18, height at 22
  // and the bit count at 28, and after the skip below the reader stands at 54.
  in.Seek(10);
  in.U32LE();  // data offset, not used
  const uint32_t header_size = in.U32LE();
  if (in.failed()) return Fail(error, "BMP: file shorter than its headers");
  if (header_size != 40)
    return Fail(error, "BMP: info header size " + std::to_string(header_size) + Offset(14) +
                           ", expected 40");
  const int32_t width = int32_t(in.U32LE());
  const int32_t height = int32_t(in.U32LE());
  in.U16LE();  // planes
  const uint16_t bit_count = in.U16LE();
  in.Skip(4 + 4 + 16);  // compression, image size, resolutions, colour counts
  if (in.failed()) return Fail(error, "BMP: file shorter than its headers");
  if (width <= 0 || height <= 0)
    return Fail(error, "BMP: size " + std::to_string(width) + " x " + std::to_string(height) +
                           Offset(18) + " is not positive");
  int32_t entries;
  int32_t bits;
  // 8-bit files carry a 256-entry palette; 24-bit pixels are widened while copying, so both 24 and
  // 32 give 32-bit pictures.
  if (bit_count == 8) {
    bits = 8;
    entries = 256;
  } else if (bit_count == 24 || bit_count == 32) {
    bits = 32;
    entries = 0;
  } else {
    return Fail(error, "BMP: " + std::to_string(bit_count) + " bits per pixel" + Offset(28) +
                           " is not supported (8, 24 or 32)");
  }

  const size_t count = size_t(width) * size_t(height);
  const size_t file_bytes = count * (bit_count / 8);
  const size_t needed = size_t(entries) * 4 + file_bytes;
  // Sizes are below 2^31, so the products fit; the file must hold them all.
  static_assert(sizeof(size_t) >= 8);
  // needed counts 4 bytes per palette entry plus the file's pixel bytes: an 8-bit 3 x 2 file needs
  // 1024 + 6 = 1030 bytes after offset 54.
  if (needed > in.remaining())
    return Fail(error, "BMP: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels need " + std::to_string(needed) + " bytes after offset " +
                           std::to_string(in.position()) + ", the file has " +
                           std::to_string(in.remaining()));

  Picture loaded;
  loaded.width = width;
  loaded.height = height;
  loaded.bits_per_pixel = bits;
  if (entries) {
    // The palette is allocated at 4 bytes per entry but filled at 3, so only its first 768 bytes
    // are used, in the order red, green, blue.
    loaded.owned_palette = std::make_unique<uint8_t[]>(size_t(entries) * 4);
    loaded.palette = loaded.owned_palette.get();
    for (int32_t i = 0; i < entries; ++i) {
      const uint8_t blue = in.U8(), green = in.U8(), red = in.U8();
      in.U8();
      loaded.palette[i * 3 + 0] = red;
      loaded.palette[i * 3 + 1] = green;
      loaded.palette[i * 3 + 2] = blue;
    }
  }
  loaded.owned_pixels = std::make_unique<uint8_t[]>(count * size_t(bits) / 8);
  loaded.pixels = loaded.owned_pixels.get();
  if (bit_count == 24) {
    const uint8_t* p = in.Take(file_bytes);
    // The file stores each 24-bit pixel as blue, green, red, hence p[2] is passed as red.
    for (size_t i = 0; i < count; ++i, p += 3) StorePixel(loaded.pixels, i, PackRgb(p[2], p[1], p[0]));
  } else {
    // 8- and 32-bit pixels are copied unchanged; 32-bit file bytes are already blue, green, red
    // and a fourth byte, which matches Picture's in-memory layout.
    std::memcpy(loaded.pixels, in.Take(file_bytes), file_bytes);
  }
  // picture is replaced only here, so every failure above leaves the caller's record untouched.
  picture = std::move(loaded);
  return true;
}

// Uncompressed TGA, image type 1 (colour-mapped) or 2 (true colour). The
// file's first row is the picture's bottom row whatever the descriptor says.
bool DecodeTga(Picture& picture, std::span<const uint8_t> file, std::string* error) {
  ByteReader in(file);
  const uint8_t id_length = in.U8();
  in.U8();  // colour-map type, not used
  const uint8_t image_type = in.U8();
  // These fields, width and height included, are read as signed 16-bit values, so a width field of
  // 32768 or more turns negative and is rejected below.
  const int32_t map_first = int16_t(in.U16LE());
  const int32_t map_length = int16_t(in.U16LE());
  const uint8_t map_entry_bits = in.U8();
  in.U16LE();  // x origin
  in.U16LE();  // y origin
  const int32_t width = int16_t(in.U16LE());
  const int32_t height = int16_t(in.U16LE());
  const uint8_t depth = in.U8();
  in.U8();  // descriptor, origin bit included, not used
  if (in.failed()) return Fail(error, "TGA: file shorter than its 18-byte header");
  if (image_type != 1 && image_type != 2)
    return Fail(error, "TGA: image type " + std::to_string(image_type) + Offset(2) +
                           " is not supported (uncompressed types 1 and 2)");
  if (width <= 0 || height <= 0)
    return Fail(error, "TGA: size " + std::to_string(width) + " x " + std::to_string(height) +
                           Offset(12) + " is not positive");
  if (depth == 0) return Fail(error, "TGA: pixel depth 0" + Offset(16));

  Picture loaded;
  loaded.width = width;
  loaded.height = height;
  loaded.bits_per_pixel = depth;
  const size_t count = size_t(width) * size_t(height);
  // A 768-byte palette is allocated for both image types, and make_unique zero-fills it, so
  // indexes the map never sets read as black.
  loaded.owned_palette = std::make_unique<uint8_t[]>(768);
  loaded.palette = loaded.owned_palette.get();

  in.Skip(id_length);
  // Colour map: blue, green, red and possibly a dropped fourth byte per
  // entry; only 3- and 4-byte entries are stored. The palette has 256
  // entries, so entries the map places outside them are read and dropped.
  const size_t entry_bytes = map_entry_bits / 8;
  // entry_bytes rounds the bit count down: 24 and 32 bits give 3 and 4 bytes, while 16 bits gives
  // 2 bytes that are read but not stored.
  const size_t map_at = in.position();
  // With map_first 250 and map_length 10, entries 0 to 5 fill palette slots 250 to 255, and the
  // last four are read and dropped.
  for (int32_t i = 0; i < map_length; ++i) {
    const uint8_t* entry = in.Take(entry_bytes);
    if (!entry)
      return Fail(error, "TGA: colour map of " + std::to_string(map_length) + " entries" +
                             Offset(map_at) + " runs past the end of the file");
    const int32_t index = map_first + i;
    if ((entry_bytes == 3 || entry_bytes == 4) && index >= 0 && index < 256) {
      loaded.palette[index * 3 + 0] = entry[2];
      loaded.palette[index * 3 + 1] = entry[1];
      loaded.palette[index * 3 + 2] = entry[0];
    }
  }

  // Other depths (for example 16) are accepted with their pixels left unread,
  // as long as the file holds them.
  const size_t file_pixel_bytes = depth == 24 ? 3 : depth == 32 ? 4 : (depth + 7u) / 8;
  // Other depths round up to whole bytes, so a 15-bit 10 x 10 picture must still have 200 bytes
  // left in the file.
  if (count * file_pixel_bytes > in.remaining())
    return Fail(error, "TGA: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels of " + std::to_string(depth) + " bits need " +
                           std::to_string(count * file_pixel_bytes) + " bytes after offset " +
                           std::to_string(in.position()) + ", the file has " +
                           std::to_string(in.remaining()));
  const bool wide = depth == 24 || depth == 32;
  // Non-wide pictures get one zero-filled byte per pixel; a 16-bit picture keeps only that,
  // because the loop below skips its rows.
  loaded.owned_pixels = std::make_unique<uint8_t[]>(wide ? count * 4 : count);
  loaded.pixels = loaded.owned_pixels.get();
  for (int32_t r = 0; r < height && (depth == 8 || wide); ++r) {
    // The rows are flipped vertically: with height 4 the file's first row (r 0) goes to row 3 and
    // its last row to row 0.
    const size_t row = size_t(height - 1 - r) * size_t(width);
    if (depth == 8) {
      std::memcpy(loaded.pixels + row, in.Take(size_t(width)), size_t(width));
    } else if (depth == 32) {
      std::memcpy(loaded.pixels + row * 4, in.Take(size_t(width) * 4), size_t(width) * 4);
    } else {
      const uint8_t* p = in.Take(size_t(width) * 3);
      for (int32_t x = 0; x < width; ++x, p += 3)
        StorePixel(loaded.pixels, row + size_t(x), PackRgb(p[2], p[1], p[0]));
    }
  }
  // 24-bit pixels were widened while copying, so the record reports 32 bits.
  if (depth == 24) loaded.bits_per_pixel = 32;
  picture = std::move(loaded);
  return true;
}

}  // namespace

bool DecodePicture(Picture& picture, std::span<const uint8_t> file, std::string* error) {
  std::string bmp_error;
  // Each decoder writes picture only on success, so a failed BMP attempt leaves nothing that the
  // TGA attempt has to undo.
  if (DecodeBmp(picture, file, &bmp_error)) return true;
  std::string tga_error;
  if (DecodeTga(picture, file, &tga_error)) return true;
  // Name the reader the file was most likely meant for.
  const bool looks_bmp = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
  // A file starting with "BM" gets the BMP reason; any other file gets the TGA reason.
  return Fail(error, looks_bmp ? bmp_error : tga_error);
}

bool LoadPicture(Picture& picture, std::string_view name, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, bytes)) return Fail(error, "cannot open");
  return DecodePicture(picture, bytes, error);
}

bool LoadSetUpPicture(Picture& picture, std::string_view name, int32_t bits, int32_t width,
                      int32_t height) {
  std::string error;
  if (!LoadPicture(picture, name, &error)) {
    // %.*s prints exactly name.size() bytes, because a string_view need not be NUL-terminated.
    std::fprintf(stderr, "kavlan: %.*s: %s\n", int(name.size()), name.data(), error.c_str());
    return false;
  }
  // Conversion comes before resizing, so an 8-bit picture brought to 32 bits is resized at 32
  // bits.
  ConvertPicture(picture, bits);
  if (width > 0 && height > 0) ResizePicture(picture, width, height);
  return true;
}

bool ConvertPicture(Picture& picture, int32_t target_bits) {
  if (!picture.pixels) return false;
  // Every other combination, for example 32 to 32 or 8 to 8, is left unchanged and still returns
  // true.
  if (target_bits != 32 || picture.bits_per_pixel != 8) return true;
  const size_t count = size_t(picture.width) * size_t(picture.height);
  auto pixels = std::make_unique<uint8_t[]>(count * 4);
  const uint8_t* palette = picture.palette;
  for (size_t i = 0; i < count; ++i) {
    // Pixel values run from 0 to 255, so palette + index * 3 stays inside the 768-byte palette;
    // without a palette every pixel becomes 0.
    const uint8_t* rgb = palette ? palette + picture.pixels[i] * 3 : nullptr;
    StorePixel(pixels.get(), i, rgb ? PackRgb(rgb[0], rgb[1], rgb[2]) : 0);
  }
  picture.owned_pixels = std::move(pixels);
  picture.pixels = picture.owned_pixels.get();
  // The palette is dropped because 32-bit pixels carry their own colour; a palette the record does
  // not own is only detached.
  picture.owned_palette.reset();
  picture.palette = nullptr;
  picture.bits_per_pixel = 32;
  return true;
}

bool ResizePicture(Picture& picture, int32_t new_width, int32_t new_height) {
  if (!picture.pixels || (picture.width == new_width && picture.height == new_height))
    return false;
  if (new_width <= 0 || new_height <= 0 || picture.width <= 0 || picture.height <= 0)
    return false;
  const int32_t bits = picture.bits_per_pixel;
  auto pixels = std::make_unique<uint8_t[]>(size_t(new_width) * size_t(new_height) *
                                            size_t(bits > 0 ? bits : 0) / 8);
  // Unsigned products and quotients; taken in 64 bits so that no size a
  // file can hold wraps around.
  const uint64_t old_width = uint32_t(picture.width), old_height = uint32_t(picture.height);
  for (uint64_t y = 0; y < uint64_t(new_height); ++y) {
    // Nearest-neighbour mapping by integer division: shrinking width 4 to 2 takes source columns 0
    // and 2, and growing width 2 to 5 takes 0, 0, 0, 1, 1.
    const uint64_t source_row = y * old_height / uint64_t(new_height);
    for (uint64_t x = 0; x < uint64_t(new_width); ++x) {
      const uint64_t source_column = x * old_width / uint64_t(new_width);
      const size_t from = size_t(source_row * old_width + source_column);
      const size_t to = size_t(y * uint64_t(new_width) + x);
      if (bits == 8) {
        pixels[to] = picture.pixels[from];
      } else if (bits == 32) {
        std::memcpy(pixels.get() + to * 4, picture.pixels + from * 4, 4);
      }
    }
  }
  // The record now owns the new pixels even when the old ones belonged to someone else, such as
  // the frame; that old buffer is left as it was.
  picture.owned_pixels = std::move(pixels);
  picture.pixels = picture.owned_pixels.get();
  picture.width = new_width;
  picture.height = new_height;
  return true;
}

}  // namespace resources
