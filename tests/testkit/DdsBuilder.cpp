// DDS files for tests: headers and levels of repeated blocks or pixels.
#include "testkit/DdsBuilder.h"

#include "platform/gfx/FormatInfo.h"

namespace testkit {

using platform::Format;

// Zero bytes are added when the field would reach past the end, so a patch can also lengthen the
// file; DdsHeader writes its number fields through here.
void PatchDds32(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    if (file.size() < offset + 4)
        file.resize(offset + 4);
    // Lowest byte first whatever the host's byte order: 0x20000 is stored as 00 00 02 00.
    for (int i = 0; i < 4; ++i)
        file[offset + i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> DdsHeader(Format format, uint32_t width, uint32_t height, uint32_t mipCount, bool cube)
{
    // The 4-byte tag plus the 124-byte description; fields not patched below stay zero.
    std::vector<uint8_t> file(128, 0);
    file[0] = 'D', file[1] = 'D', file[2] = 'S', file[3] = ' ';
    PatchDds32(file, 4, 124);
    PatchDds32(file, 8, 0x1007 | 0x20000); // caps, height, width, pixel format, mip count
    PatchDds32(file, 12, height);
    PatchDds32(file, 16, width);
    PatchDds32(file, 28, mipCount);
    PatchDds32(file, 76, 32);
    // Starts as plain RGB; formats with alpha add bit 0x1 and set a mask for it.
    uint32_t flags = 0x40, bits = 0, r = 0, g = 0, b = 0, a = 0;
    switch (format) {
    case Format::A8R8G8B8:
        flags = 0x41, bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0xFF000000u;
        break;
    case Format::X8R8G8B8:
        bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF;
        break;
    case Format::R8G8B8:
        bits = 24, r = 0xFF0000, g = 0xFF00, b = 0xFF;
        break;
    case Format::R5G6B5:
        bits = 16, r = 0xF800, g = 0x7E0, b = 0x1F;
        break;
    case Format::X1R5G5B5:
        bits = 16, r = 0x7C00, g = 0x3E0, b = 0x1F;
        break;
    case Format::A1R5G5B5:
        flags = 0x41, bits = 16, r = 0x7C00, g = 0x3E0, b = 0x1F, a = 0x8000;
        break;
    case Format::A4R4G4B4:
        flags = 0x41, bits = 16, r = 0xF00, g = 0xF0, b = 0xF, a = 0xF000;
        break;
    // The format's own enum value is written as the four-character code, so it must equal that
    // code. Bit count and masks stay zero. A format without a case above also lands here.
    default:
        flags = 0x4;
        PatchDds32(file, 84, static_cast<uint32_t>(format));
        break;
    }
    PatchDds32(file, 80, flags);
    PatchDds32(file, 88, bits);
    PatchDds32(file, 92, r);
    PatchDds32(file, 96, g);
    PatchDds32(file, 100, b);
    PatchDds32(file, 104, a);
    // One level and no cube gives 0x1000, four levels give 0x401008; a cube then changes nothing,
    // since 0x8 is already set.
    PatchDds32(file, 108, 0x1000 | (mipCount > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
    PatchDds32(file, 112, cube ? 0x200 | 0xFC00 : 0);
    return file;
}

void AppendLevel(std::vector<uint8_t>& file, Format format, uint32_t width, uint32_t height,
                 const uint8_t* unit)
{
    // `unit` must hold at least this many bytes: one block or one pixel.
    const uint32_t unitBytes = platform::IsBlockCompressed(format) ? platform::FormatBlockBytes(format)
                                                                   : platform::FormatBitsPerPixel(format) / 8;
    const uint64_t bytes = platform::LevelBytes(format, width, height);
    // Whole units only: a 32-byte level with an 8-byte block takes four copies.
    for (uint64_t i = 0; i < bytes; i += unitBytes)
        file.insert(file.end(), unit, unit + unitBytes);
}

void AppendMipChain(std::vector<uint8_t>& file, Format format, uint32_t width, uint32_t height,
                    uint32_t levels, const uint8_t* unit)
{
    // Levels follow each other largest first with no padding; a cube map needs one such chain per
    // face.
    for (uint32_t level = 0; level < levels; ++level)
        AppendLevel(file, format, platform::MipDimension(width, level), platform::MipDimension(height, level),
                    unit);
}

} // namespace testkit
