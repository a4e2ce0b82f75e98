// Picture: every picture of the system, the frame buffer included, is handed
// around as this record.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace resources {

struct Picture {
  // width x height pixels, rows top first, no padding. At 32 bits each pixel
  // is one 32-bit word 0xXXRRGGBB (bytes blue, green, red, fourth byte in
  // memory); at 8 bits each pixel is a palette index.
  uint8_t* pixels = nullptr;
  // For 8-bit pictures, 256 entries of 3 bytes: red, green, blue.
  uint8_t* palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // 8 or 32 after a successful load; a TGA of another depth (16) keeps it,
  // with its pixels unread (zero).
  int32_t bits_per_pixel = 0;

  // Storage behind pixels and palette when the record owns them (a loaded
  // picture); empty when the pixels belong to someone else (the frame).
  std::unique_ptr<uint8_t[]> owned_pixels;
  std::unique_ptr<uint8_t[]> owned_palette;

  uint32_t* Pixels32() const { return reinterpret_cast<uint32_t*>(pixels); }
};

// Fills `picture` from the named file, read through a FileReader: an
// uncompressed Windows BMP is tried first, then an uncompressed TGA (types 1
// and 2). The file's first TGA row is the picture's bottom row whatever the
// descriptor says; BMP rows are kept in file order. 8-bit files give 8-bit
// pictures with a 256-entry palette, 24- and 32-bit files give 32-bit ones.
// A file that cannot be opened or that neither reader accepts leaves the
// record as it was and returns false, with the reason in `error` if given
// (for example "cannot open"; the caller adds the file name).
bool LoadPicture(Picture& picture, std::string_view name, std::string* error = nullptr);

// The same readers on the bytes of a file.
bool DecodePicture(Picture& picture, std::span<const uint8_t> file,
                   std::string* error = nullptr);

// How a part's set-up loads a picture: LoadPicture, ConvertPicture to
// `bits`, then ResizePicture when a size is given. A picture that cannot be
// loaded stays empty (parts do not draw empty pictures) and is reported with
// one line on stderr, "kavlan: NAME: reason"; false then.
bool LoadSetUpPicture(Picture& picture, std::string_view name, int32_t bits,
                      int32_t width = 0, int32_t height = 0);

// Brings an 8-bit picture to 32 bits through its palette (fourth byte 0) and
// drops the palette. Only target 32 changes anything. False when the picture
// has no pixels.
bool ConvertPicture(Picture& picture, int32_t target_bits);

// Nearest-neighbour resize: destination (x, y) takes source column
// x * width / new width and row y * height / new height (unsigned). False when
// the picture has no pixels, already has that size, or the size is not
// positive.
bool ResizePicture(Picture& picture, int32_t new_width, int32_t new_height);

}  // namespace resources
