// Developer tool: renders a TrueType font into the UI's glyph image (a DDS file) and the text style markup
// that cuts its glyphs from it. Its output is kept in data/startup; rerun it only to change the font.
//
// Usage: vorlane_fontatlas <font.ttf> <pixel height> <image name> <style name> <output folder>
//        vorlane_fontatlas plain <image name> <side> <output folder>
//   e.g. vorlane_fontatlas /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 13 ui_font Default data/startup
// Writes <output folder>/<image name>.dds (32-bit, white with the glyph coverage as alpha) and
// <output folder>/<image name>.ui (a TextStyle with one FontCharacter per printable Latin-1 code). The
// "plain" form writes an opaque white square: the image the UI draws untextured fills with.
#include "platform/gfx/DdsHeaderWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kAtlasWidth = 256;

struct Glyph {
    int code = 0;
    int x = 0, y = 0, width = 0, advance = 0;
};

// A 32-bit A8R8G8B8 DDS file of a square image with its mip chain down to 2 x 2, as the engine's texture
// types expect; each smaller level is the box filter of the one above. Colour is white throughout.
std::vector<uint8_t> DdsFile(int side, std::vector<uint8_t> alpha)
{
    int levels = 0;
    for (int s = side; s >= 2; s /= 2)
        ++levels;
    std::vector<uint8_t> out;
    platform::AppendDdsArgbHeader(out, static_cast<uint32_t>(side), static_cast<uint32_t>(levels));
    for (int s = side; s >= 2; s /= 2) {
        for (uint8_t a : alpha)
            platform::AppendDdsU32(out, (uint32_t{a} << 24) | 0x00FFFFFFu);
        const int half = s / 2;
        std::vector<uint8_t> smaller(static_cast<size_t>(half * half));
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                const auto at = [&](int dx, int dy) {
                    return int{alpha[static_cast<size_t>((2 * y + dy) * s + 2 * x + dx)]};
                };
                smaller[static_cast<size_t>(y * half + x)] =
                    static_cast<uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
            }
        alpha = std::move(smaller);
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "vorlane_fontatlas: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // "plain <image name> <side> <output folder>": an opaque white square, the UI's untextured fill.
    if (argc == 5 && std::string(argv[1]) == "plain") {
        const int side = std::atoi(argv[3]);
        if (side < 4 || side > 256 || (side & (side - 1)) != 0)
            return Fail("the side must be a power of two in 4..256");
        if (!WriteFile(std::string(argv[4]) + "/" + argv[2] + ".dds",
                       DdsFile(side, std::vector<uint8_t>(static_cast<size_t>(side * side), 255))))
            return Fail("the output could not be written");
        return 0;
    }
    if (argc != 6)
        return Fail(
            "usage: vorlane_fontatlas <font.ttf> <pixel height> <image name> <style name> <output folder>");
    const int pixelHeight = std::atoi(argv[2]);
    if (pixelHeight < 6 || pixelHeight > 64)
        return Fail("the pixel height must lie in 6..64");
    const std::string imageName = argv[3];
    const std::string styleName = argv[4];
    const std::string folder = argv[5];

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Fail("FreeType does not start");
    if (FT_New_Face(library, argv[1], 0, &face) != 0)
        return Fail("the font does not open");
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int leading = ascender + descender;

    std::vector<int> codes;
    for (int code = 32; code <= 126; ++code)
        codes.push_back(code);
    for (int code = 160; code <= 255; ++code)
        codes.push_back(code);

    // Each glyph is a cell as tall as the leading whose left edge is the pen position, so it draws at the
    // pen.
    std::vector<Glyph> glyphs;
    std::vector<std::vector<uint8_t>> cells;
    int penX = 0, penY = 0;
    for (int code : codes) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph glyph;
        glyph.code = code;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int left = std::max(0, slot->bitmap_left);
        glyph.width = std::max(glyph.advance, left + static_cast<int>(slot->bitmap.width));
        if (penX + glyph.width > kAtlasWidth) {
            penX = 0;
            penY += leading + 1;
        }
        glyph.x = penX;
        glyph.y = penY;
        penX += glyph.width + 1;

        std::vector<uint8_t> cell(static_cast<size_t>(glyph.width * leading), 0);
        const int top = ascender - slot->bitmap_top;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= leading)
                continue;
            for (unsigned column = 0; column < slot->bitmap.width; ++column) {
                const int x = left + static_cast<int>(column);
                if (x < glyph.width)
                    cell[static_cast<size_t>(y * glyph.width + x)] =
                        slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + column];
            }
        }
        glyphs.push_back(glyph);
        cells.push_back(std::move(cell));
    }
    const int height = kAtlasWidth; // the engine's textures are square
    if (penY + leading > height)
        return Fail("the glyphs do not fit the image: choose a smaller pixel height");

    std::vector<uint8_t> alpha(static_cast<size_t>(kAtlasWidth * height), 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        for (int y = 0; y < leading; ++y)
            for (int x = 0; x < glyph.width; ++x)
                alpha[static_cast<size_t>((glyph.y + y) * kAtlasWidth + glyph.x + x)] =
                    cells[i][static_cast<size_t>(y * glyph.width + x)];
    }
    const bool imageWritten = WriteFile(folder + "/" + imageName + ".dds", DdsFile(kAtlasWidth, alpha));

    std::ofstream markup(folder + "/" + imageName + ".ui");
    markup << "<TextStyle name='" << styleName << "' Leading='" << leading << "'>\n";
    for (const Glyph& glyph : glyphs) {
        markup << "  <FontCharacter Code='" << glyph.code << "' Advance='" << glyph.advance
               << "' SourceFile='" << imageName << "' SourceRect='" << glyph.x << ',' << glyph.y << ','
               << glyph.x + glyph.width << ',' << glyph.y + leading << "'/>\n";
    }
    markup << "</TextStyle>\n";

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!imageWritten || !markup)
        return Fail("the output could not be written");
    std::printf("%s: %zu glyphs, leading %d, image %d x %d\n", imageName.c_str(), glyphs.size(), leading,
                kAtlasWidth, height);
    return 0;
}
