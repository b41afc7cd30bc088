// Byte builders of small image files.
#include "ImageBuilders.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace images {

// Builds small image files as byte strings, field by field, for tests and fuzz seeds. The integer
// writers append to a string and the format builders stack on them: chunks go inside a form, coded
// lines follow a PCX header, and code blocks continue where the GIF head stops. Sizes and counts
// are written as given and not checked against the data, so a caller can also make files that
// contradict themselves. The decoding helper runs a reader over such bytes and records what it did
// to its buffers.
void PutLe16(Bytes& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first: 0x12345678 becomes 78 56 34 12.
void PutLe32(Bytes& out, uint32_t value)
{
    PutLe16(out, int(value & 0xFFFF));
    PutLe16(out, int(value >> 16));
}

void PutBe16(Bytes& out, int value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// The high half goes first: 0x12345678 becomes 12 34 56 78.
void PutBe32(Bytes& out, uint32_t value)
{
    PutBe16(out, int(value >> 16));
    PutBe16(out, int(value & 0xFFFF));
}

// Red equals the index, which alone makes each entry distinct. Entry 3 is 3, 111, 252.
Bytes TestPalette()
{
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>((i * 37) & 0xFF);
        palette += static_cast<char>(255 - i);
    }
    return palette;
}

Bytes PcxHeader(int bitsPerPixel, int planes, int width, int height, int bytesPerLine)
{
    Bytes header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = static_cast<char>(bitsPerPixel);
    // PCX stores the last column and row, not the size. The minimum corner at offsets 4 to 7 stays
    // 0, so a width of 100 is stored as 99.
    header[8] = static_cast<char>((width - 1) & 0xFF);
    header[9] = static_cast<char>((width - 1) >> 8);
    header[10] = static_cast<char>((height - 1) & 0xFF);
    header[11] = static_cast<char>((height - 1) >> 8);
    // The bytes run 1, 4, 7 and so on up to 142, so the second colour is 10, 13, 16.
    for (int i = 0; i < 48; ++i)
        header[16 + i] = static_cast<char>(3 * i + 1);
    header[65] = static_cast<char>(planes);
    header[66] = static_cast<char>(bytesPerLine & 0xFF);
    header[67] = static_cast<char>(bytesPerLine >> 8);
    return header;
}

Bytes PcxRle(const Bytes& line)
{
    Bytes out;
    for (size_t i = 0; i < line.size();) {
        size_t run = 1;
        // A count has only the six bits below 0xC0, hence the limit of 63.
        while (i + run < line.size() && line[i + run] == line[i] && run < 63)
            ++run;
        const auto value = static_cast<uint8_t>(line[i]);
        // A lone byte of 0xC0 or more would be read as a count, so it is written as a run of 1.
        if (run > 1 || (value & 0xC0) == 0xC0)
            out += static_cast<char>(0xC0 | run);
        out += static_cast<char>(value);
        i += run;
    }
    return out;
}

// tag must have at least four characters. The length field leaves out the pad byte: a body of
// "odd" is stored with length 3 but takes 4 bytes.
Bytes IffChunk(const char* tag, const Bytes& body)
{
    Bytes out(tag, 4);
    PutBe32(out, uint32_t(body.size()));
    out += body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

Bytes PbmForm(const Bytes& chunks)
{
    Bytes out = "FORM";
    // The form's length covers the four type bytes as well as the chunks.
    PutBe32(out, uint32_t(4 + chunks.size()));
    return out + "PBM " + chunks;
}

Bytes Bmhd(int width, int height, int compression, int planes)
{
    Bytes out;
    PutBe16(out, width);
    PutBe16(out, height);
    PutBe16(out, 0);
    PutBe16(out, 0);
    out += static_cast<char>(planes);
    out += '\0'; // masking
    out += static_cast<char>(compression);
    out += '\0';
    PutBe16(out, 0); // transparent colour
    out += '\1';     // aspect
    out += '\1';
    PutBe16(out, width);
    PutBe16(out, height);
    return out;
}

// Hex 00 01 02 03 04 05 becomes 05 and the six bytes; FA FA FA FA 07 FF becomes FD FA 01 07 FF.
Bytes ByteRun1(const Bytes& row)
{
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 128)
            ++run;
        if (run >= 3) {
            // A repeat is stored as 1 - run in a signed byte: 3 gives 0xFE and 128 gives 0x81. The
            // value 0x80, which ByteRun1 treats as no operation, is not produced.
            out += static_cast<char>(1 - int(run));
            out += row[i];
            i += run;
            continue;
        }
        size_t literal = 0;
        while (i + literal < row.size() && literal < 128) {
            const size_t at = i + literal;
            // A literal stops where three equal bytes begin, so they become a repeat. That cannot
            // happen at its first byte, since run was below 3 there; literal is therefore at least
            // 1 and the count byte below cannot go under 0.
            if (at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2])
                break;
            ++literal;
        }
        out += static_cast<char>(literal - 1);
        out += row.substr(i, literal);
        i += literal;
    }
    return out;
}

Bytes TgaFile(int imageType, int width, int height, int mapLength, int entryBits, const Bytes& map,
              const Bytes& pixelData, bool footer, bool topDown)
{
    Bytes out;
    // The three bytes "id!" after the 18-byte header make a reader honour the identifier length to
    // find the colour map.
    out += '\3'; // identifier length
    out += static_cast<char>(mapLength > 0 ? 1 : 0);
    out += static_cast<char>(imageType);
    PutLe16(out, 0);
    PutLe16(out, mapLength);
    out += static_cast<char>(entryBits);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, width);
    PutLe16(out, height);
    out += '\x08';
    out += static_cast<char>(topDown ? 0x20 : 0);
    out += "id!";
    out += map;
    out += pixelData;
    // The footer is 26 bytes: two zero offsets of 4 bytes, then 17 characters of signature and its
    // closing zero, which the length 18 takes in.
    if (footer)
        out += Bytes(8, '\0') + Bytes("TRUEVISION-XFILE.", 18);
    return out;
}

Bytes ZifFile(int32_t version, const std::string& name, int32_t lastMip, int32_t totalSize, int32_t width,
              int32_t height, const Bytes& palette, const Bytes& pixels)
{
    Bytes out;
    PutLe32(out, uint32_t(version));
    // A longer name is cut and a shorter one filled with zeros, so the next field lies at offset
    // 68. A name of 64 characters or more leaves no terminating zero.
    Bytes nameBytes = name.substr(0, 64);
    nameBytes.resize(64, '\0');
    out += nameBytes;
    PutLe32(out, uint32_t(lastMip));
    PutLe32(out, uint32_t(totalSize));
    PutLe32(out, uint32_t(width));
    PutLe32(out, uint32_t(height));
    return out + palette + pixels;
}

Bytes GifCodeBlocks(const std::vector<std::pair<int, int>>& codes)
{
    Bytes data;
    uint32_t bits = 0;
    int count = 0;
    for (const auto& [code, size] : codes) {
        // At most 7 bits wait here between codes. A code must fit its stated size, or its upper
        // bits mix with the next one. The pairs {4,3} {0,3} {5,3} give 0x144, stored as 44 01.
        bits |= uint32_t(code) << count;
        count += size;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    Bytes out;
    // A sub-block's length is one byte, so 255 is the most it can hold.
    for (size_t i = 0; i < data.size(); i += 255) {
        const Bytes piece = data.substr(i, 255);
        out += static_cast<char>(piece.size());
        out += piece;
    }
    return out + '\0';
}

Bytes GifHead(int width, int height, int sizeBits, int minimumCodeSize, uint8_t imagePacked)
{
    Bytes out = "GIF89a";
    PutLe16(out, width);
    PutLe16(out, height);
    // 0x80 announces the global palette, and sizeBits in the low three bits means 2 << sizeBits
    // entries: 1 gives 4 entries, 12 bytes.
    out += static_cast<char>(0x80 | 0x70 | sizeBits);
    out += '\0';
    out += '\0';
    for (int i = 0; i < (2 << sizeBits); ++i) {
        out += static_cast<char>(i * 4);
        out += static_cast<char>(i * 8);
        out += static_cast<char>(252 - i * 4);
    }
    out += ',';
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, width);
    PutLe16(out, height);
    out += static_cast<char>(imagePacked);
    out += static_cast<char>(minimumCodeSize);
    return out;
}

Decoded Decode(ImageReaderFunction reader, const Bytes& file, bool withPalette)
{
    Decoded out;
    const ImageBytes bytes{reinterpret_cast<const uint8_t*>(file.data()), file.size(), "test image"};
    out.palette.assign(768, 0xAA);
    uint8_t* palette = withPalette ? out.palette.data() : nullptr;
    // When the size call fails, pixels stays empty and guardIntact keeps its default of true, so
    // ok has to be checked first.
    if (!reader(bytes, nullptr, palette, out.width, out.height))
        return out;
    constexpr size_t kGuard = 64;
    const size_t count = size_t(out.width) * size_t(out.height);
    std::vector<uint8_t> buffer(count + kGuard, 0xEE);
    out.ok = reader(bytes, buffer.data(), palette, out.width, out.height);
    // The guard is checked before resize cuts it off. The pixels are kept even when the second
    // call failed.
    out.guardIntact = std::all_of(buffer.begin() + count, buffer.end(), [](uint8_t b) { return b == 0xEE; });
    buffer.resize(count);
    out.pixels = std::move(buffer);
    return out;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& contents)
{
    // The temporary stream closes at the end of the statement, so the data is in the file on
    // return. An existing file is replaced, but a missing directory is not created.
    std::ofstream(path, std::ios::binary) << contents;
}

} // namespace images
