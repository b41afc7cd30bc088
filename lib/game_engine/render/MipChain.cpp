// Sizes of paletted mip chains.
#include "game_engine/render/MipChain.h"

// Sides halve by right shift, so odd sizes round down; the level count is the last level's index,
// so 8 x 4 gives 2.
int32_t MipLevelCount(int32_t width, int32_t height)
{
    int32_t side = width < height ? width : height;
    if (side <= 0)
        return -1;
    int32_t levels = 0;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

int64_t MipChainBytes(int32_t width, int32_t height)
{
    int64_t bytes = 0;
    if (width <= 0 || height <= 0)
        return 0;
    for (int64_t w = width, h = height; w > 0 && h > 0; w >>= 1, h >>= 1)
        bytes += w * h;
    return bytes;
}

bool IsImageSide(int32_t side)
{
    // 64 & 63 is 0, while 96 & 95 leaves 64.
    return side >= 1 && side <= 1024 && (side & (side - 1)) == 0;
}
