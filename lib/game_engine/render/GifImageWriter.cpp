// The GIF writer.
#include "game_engine/render/GifImageWriter.h"

#include "game_engine/render/GifLzw.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Writes the low byte first and keeps only 16 bits: 320 becomes 64, then 1.
void PutLe16(std::vector<uint8_t>& out, int32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

bool WriteGifImage(const char* path, int32_t width, int32_t height, const uint8_t* pixels,
                   const uint8_t* palette)
{
    // Opening comes first, so a bad path fails before any encoding; an existing file is emptied at
    // this point.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;

    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
    PutLe16(out, width);
    PutLe16(out, height);
    out.push_back(247); // a global palette of 256 entries, 8-bit colour resolution
    out.push_back(0);   // background
    out.push_back(0);   // aspect
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            out.push_back(palette != nullptr ? palette[i * 3 + c] : static_cast<uint8_t>(i));
    out.push_back(',');
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, width);
    PutLe16(out, height);
    out.push_back(0);
    out.push_back(8); // LZW minimum code size
    // A width or height of zero or less gives no pixels, instead of a huge unsigned product.
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    auto encoder = std::make_unique<GifLzwEncoder>();
    encoder->Encode(pixels, count, out);
    // An empty sub-block ends the image data, and the semicolon ends the GIF.
    out.push_back(0);
    out.push_back(';');

    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The close stands first in the condition so that it runs even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
