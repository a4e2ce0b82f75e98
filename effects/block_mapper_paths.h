// The two builds of the block mapper, named so that tests can hold the
// vector path to the plain one. BlockMapper (map_grid.h) uses the vector path
// where the processor has it.
#pragma once

#include <cstdint>

#include "effects/map_grid.h"

namespace effects::detail {

// Portable C++: one pixel at a time, bytes saturated with integer masks.
void BlockMapperPlain(const MapGrid& grid, const uint32_t* texture,
                      uint32_t* destination);

// SSE2: the eight texels of a block row shaded with two saturating byte adds.
// Present when the build targets SSE2 (every x86-64 build does).
#if defined(__SSE2__)
#define KAVLAN_BLOCK_MAPPER_SSE2 1
void BlockMapperSse2(const MapGrid& grid, const uint32_t* texture,
                     uint32_t* destination);
#endif

}  // namespace effects::detail
