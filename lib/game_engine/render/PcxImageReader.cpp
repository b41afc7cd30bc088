// The PCX reader.
#include "game_engine/render/PcxImageReader.h"

#include <cstring>
#include <vector>

namespace {

// Decodes version 5 PCX images held in memory; the path overload only loads the file first. The
// header is checked before anything is written, then the palette and size are handed out, and the
// rows are decoded last if pixels are wanted. Each row holds its planes one after another, and
// each plane is run-length decoded until its full line length is reached.
constexpr size_t kHeaderBytes = 128;
constexpr size_t kPaletteBytes = 768;

bool Refuse(const ImageBytes& file, const char* reason)
{
    return RefuseImage("ReadPcxImage", file, reason);
}

int32_t Le16At(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

} // namespace

bool ReadPcxImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, bytes))
        return false;
    return ReadPcxImage(ImageBytes{bytes.data(), bytes.size(), path}, pixels, palette, width, height);
}

bool ReadPcxImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    const uint8_t* header = file.data;
    if (file.size < kHeaderBytes || header[0] != 10 || header[1] != 5 || header[2] != 1)
        return false;
    const int bitsPerPixel = header[3];
    const int planes = header[65];
    if (!(bitsPerPixel == 8 && planes == 1) && !(bitsPerPixel == 1 && planes >= 1 && planes <= 8))
        return Refuse(file, "only 8-bit pixels in one plane or 1-bit pixels in up to 8 planes are read");
    // The header stores inclusive edges: 0 to 319 makes a width of 320.
    const int32_t w = Le16At(header + 8) - Le16At(header + 4) + 1;
    const int32_t h = Le16At(header + 10) - Le16At(header + 6) + 1;
    if (w <= 0 || h <= 0)
        return Refuse(file, "the image is empty");
    // Each plane of a row is stored in bytesPerLine bytes, at least the bytes its pixels need.
    const size_t bytesPerLine = size_t(Le16At(header + 66));
    // One-bit pixels round up to whole bytes: 10 pixels need 2.
    const size_t lineNeeds = bitsPerPixel == 8 ? size_t(w) : (size_t(w) + 7) / 8;
    if (bytesPerLine < lineNeeds)
        return Refuse(file, "the line length is shorter than the width");

    if (palette != nullptr) {
        std::memset(palette, 0, kPaletteBytes);
        if (bitsPerPixel == 1 && planes == 4) {
            // Sixteen colours of three bytes, starting at header byte 16.
            for (int i = 0; i < 48; ++i)
                palette[i] = static_cast<uint8_t>(header[16 + i] >> 2);
        } else if (bitsPerPixel == 8) {
            // Keeps the trailing palette from overlapping the header.
            if (file.size < kHeaderBytes + kPaletteBytes)
                return Refuse(file, "the palette is missing");
            const uint8_t* source = file.data + file.size - kPaletteBytes;
            for (size_t i = 0; i < kPaletteBytes; ++i)
                palette[i] = static_cast<uint8_t>(source[i] >> 2);
        } else {
            // Reached only when a palette is asked for; with a null palette, the pixels of these
            // depths can still be read.
            return Refuse(file, "no palette for this depth");
        }
    }
    width = w;
    height = h;
    if (pixels == nullptr)
        return true;

    ImageByteCursor in(file.data, file.size, kHeaderBytes);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(w);
        // Planes are ORed into the row, so it has to start at zero.
        std::memset(row, 0, size_t(w));
        for (int plane = 0; plane < planes; ++plane) {
            size_t produced = 0;
            while (produced < bytesPerLine) {
                uint8_t value = 0;
                size_t run = 1;
                if (!in.Byte(value))
                    return Refuse(file, "the pixel rows are cut short");
                // Two set top bits mark a run whose length is the low six bits: 0xC5 followed by 7
                // gives five sevens. A length of 0 uses up both bytes and produces nothing.
                if ((value & 0xC0) == 0xC0) {
                    run = value & 0x3F;
                    if (!in.Byte(value))
                        return Refuse(file, "the pixel rows are cut short");
                }
                // A run that passes the end of the line is cut there.
                const size_t end = produced + run < bytesPerLine ? produced + run : bytesPerLine;
                for (; produced < end; ++produced) {
                    // Padding past the needed bytes still counts towards the line, but isn't
                    // stored.
                    if (produced >= lineNeeds)
                        continue;
                    if (bitsPerPixel == 8) {
                        row[produced] = value;
                        continue;
                    }
                    // Eight pixels, the highest bit first; bits past the width are dropped.
                    const size_t x0 = produced * 8;
                    // Plane 2 adds 4 to an index: 0x80 as its second byte sets that bit in pixel
                    // 8.
                    for (size_t bit = 0; bit < 8 && x0 + bit < size_t(w); ++bit)
                        row[x0 + bit] |= static_cast<uint8_t>(((value >> (7 - bit)) & 1) << plane);
                }
            }
        }
    }
    return true;
}
