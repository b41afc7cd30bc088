// Byte builders of small image files for the image reader tests and fuzz seeds: PCX, IFF PBM, TGA and ".zif"
// files, GIF files from our writer, and the LZW code packing of hand-made GIF data.
#pragma once

#include "game_engine/render/ReadImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace images {

using Bytes = std::string;

void PutLe16(Bytes& out, int value);
void PutLe32(Bytes& out, uint32_t value);
void PutBe16(Bytes& out, int value);
void PutBe32(Bytes& out, uint32_t value);

// A 768-byte palette whose entry i is a distinct colour with 8-bit components.
Bytes TestPalette();

// The 128-byte PCX header (version 5, run-length coded); the 16 header colours are 3 x i + c.
Bytes PcxHeader(int bitsPerPixel, int planes, int width, int height, int bytesPerLine);
// PCX run-length coding of one plane line: runs of equal bytes, and bytes with both top bits set as runs
// of 1.
Bytes PcxRle(const Bytes& line);

// An IFF chunk with its pad byte for odd lengths.
Bytes IffChunk(const char* tag, const Bytes& body);
// A FORM of type "PBM " around the chunks.
Bytes PbmForm(const Bytes& chunks);
// The 20-byte BMHD of a PBM.
Bytes Bmhd(int width, int height, int compression, int planes = 8);
// ByteRun1 coding of one row: repeats for runs of 3 or more, literals otherwise.
Bytes ByteRun1(const Bytes& row);

// A TGA file: the 18-byte header, the colour map, the pixel data, and the TGA 2.0 footer when asked.
Bytes TgaFile(int imageType, int width, int height, int mapLength, int entryBits, const Bytes& map,
              const Bytes& pixelData, bool footer = true, bool topDown = false);

// A ".zif" file with the given fields.
Bytes ZifFile(int32_t version, const std::string& name, int32_t lastMip, int32_t totalSize, int32_t width,
              int32_t height, const Bytes& palette, const Bytes& pixels);

// GIF image data from (code, code size) pairs, least significant bit first, as data sub-blocks with the
// empty block behind them.
Bytes GifCodeBlocks(const std::vector<std::pair<int, int>>& codes);
// A GIF header with a global palette of 2 << sizeBits entries and an image descriptor, up to the minimum
// code size.
Bytes GifHead(int width, int height, int sizeBits, int minimumCodeSize, uint8_t imagePacked = 0);

// What a reader made of a file: the size and palette call, then the pixel call into a buffer of exactly
// width x height bytes followed by a guard band that must stay untouched.
struct Decoded {
    bool ok = false;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    bool guardIntact = true;
};
Decoded Decode(ImageReaderFunction reader, const Bytes& file, bool withPalette = true);

// The whole contents of a file; empty when missing.
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& contents);

} // namespace images
