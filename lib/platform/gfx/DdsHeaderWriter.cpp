// The header of a 32-bit A8R8G8B8 DDS file of a square image with a mip chain.
#include "platform/gfx/DdsHeaderWriter.h"

namespace platform {

void AppendDdsU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendDdsArgbHeader(std::vector<uint8_t>& out, uint32_t side, uint32_t levels)
{
    for (char c : {'D', 'D', 'S', ' '})
        out.push_back(static_cast<uint8_t>(c));
    AppendDdsU32(out, 124);                                      // header size
    AppendDdsU32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000); // caps, height, width, pitch, pixel format, levels
    AppendDdsU32(out, side);
    AppendDdsU32(out, side);
    AppendDdsU32(out, side * 4); // pitch
    AppendDdsU32(out, 0);        // depth
    AppendDdsU32(out, levels);
    for (int i = 0; i < 11; ++i)
        AppendDdsU32(out, 0);
    AppendDdsU32(out, 32);         // pixel format size
    AppendDdsU32(out, 0x40 | 0x1); // RGB with alpha
    AppendDdsU32(out, 0);          // no FourCC
    AppendDdsU32(out, 32);
    AppendDdsU32(out, 0x00FF0000u);
    AppendDdsU32(out, 0x0000FF00u);
    AppendDdsU32(out, 0x000000FFu);
    AppendDdsU32(out, 0xFF000000u);
    AppendDdsU32(out, 0x1000 | 0x8 | 0x400000); // texture, complex, mip chain
    for (int i = 0; i < 4; ++i)
        AppendDdsU32(out, 0);
}

} // namespace platform
