// Sizes of paletted mip chains: the level count, the bytes of all levels, and the sides a paletted image
// may have.
#pragma once

#include <cstdint>

// log2 of the smaller side (rounded down): the index of the smallest level; -1 when a side is 0 or less.
int32_t MipLevelCount(int32_t width, int32_t height);
// The sum of width x height over the halvings of both sides while both are non-zero; 0 for a side of 0 or
// less.
int64_t MipChainBytes(int32_t width, int32_t height);
// True for the powers of two from 1 to 1024.
bool IsImageSide(int32_t side);
