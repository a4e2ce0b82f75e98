// The frame buffer: the one 400 x 300 picture of 32-bit pixels that every part
// draws into, and the frame picture that describes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources/picture.h"

namespace display {

inline constexpr int32_t kFrameWidth = 400;
inline constexpr int32_t kFrameHeight = 300;
// The picture is the first 480000 bytes; the rest (32 rows' worth) is spare
// room behind it that routines running past the last row may touch.
inline constexpr size_t kFrameBufferBytes = 531200;

// Allocates the frame buffer (once; later calls keep the first) and fills in
// the frame picture: 400 x 300, 32 bits, no palette. The contents are not
// cleared.
void AllocateFrameBuffer();

// The frame picture; its pixels are null until AllocateFrameBuffer.
resources::Picture& FramePicture();

}  // namespace display
