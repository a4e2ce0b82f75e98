// Writers for the picture files of the data set: uncompressed TGA (true colour
// type 2 at 24 or 32 bits, colour-mapped type 1 with a 24-bit map), Windows BMP
// (24 bits) and PNG (for the contact sheet only).
//
// TGA and BMP rows are written bottom row first, as both formats store them
// when the origin bit or a negative height does not say otherwise; the
// program's reader turns TGA rows over and keeps BMP rows in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/image.h"

namespace datagen {

std::vector<uint8_t> EncodeTga24(const Image& img);
// Alpha per pixel (0..255), top row first, same size as the picture.
std::vector<uint8_t> EncodeTga32(const Image& img, const std::vector<uint8_t>& alpha);
// indices: width x height palette indices, top row first; palette: up to 256
// colours 0xRRGGBB, stored from map index 0.
std::vector<uint8_t> EncodeTgaMapped(int width, int height, const std::vector<uint8_t>& indices,
                                     const std::vector<uint32_t>& palette);
// Width x 3 must be a multiple of 4 (the program's reader skips no row padding).
std::vector<uint8_t> EncodeBmp24(const Image& img);

// PNG of 0x00RRGGBB words, top row first; throws on failure.
void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& words);
// Reads a PNG into 0x00RRGGBB words; false when the file cannot be read.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& words);

}  // namespace datagen
