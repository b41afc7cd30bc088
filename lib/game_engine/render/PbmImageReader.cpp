// The IFF PBM reader.
#include "game_engine/render/PbmImageReader.h"

#include <cstring>
#include <vector>

namespace {

// Reads an IFF PBM image by walking the chunks inside its FORM. The path overload loads the file
// and passes the bytes to the memory overload, which takes the size and packing from BMHD, the
// palette from CMAP and the indices from BODY through ReadBody. BMHD has to come before BODY,
// since rows can't be decoded without the size and the packing flag. Malformed images go through
// Refuse with a reason, while a file of another format just returns false.
bool Refuse(const ImageBytes& file, const char* reason)
{
    return RefuseImage("ReadPbmImage", file, reason);
}

// Decodes the rows of a BODY chunk; false when the chunk ends before the last row.
bool ReadBody(ImageByteCursor body, bool packed, int32_t width, int32_t height, uint8_t* pixels)
{
    // Rows are stored with an even number of bytes; the pad byte of an odd width is read and dropped.
    const size_t stored = size_t(width) + (width & 1);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(width);
        if (!packed) {
            if (body.Left() < stored)
                return false;
            std::memcpy(row, body.Here(), size_t(width));
            body.Skip(stored);
            continue;
        }
        size_t x = 0;
        while (x < stored) {
            uint8_t control = 0;
            if (!body.Byte(control))
                return false;
            // Read as signed, the control byte gives literals from 0 to 127 and repeats from -1 to
            // -127; -128 produces nothing. 0xFE is -2, so the next byte is written three times.
            const int n = static_cast<int8_t>(control);
            if (n == -128)
                continue;
            if (n >= 0) {
                // n + 1 literal bytes; those past the row's end are dropped.
                const size_t count = size_t(n) + 1;
                if (body.Left() < count)
                    return false;
                // x also counts the pad byte and bytes past the row, so the loop ends the row
                // although they aren't stored.
                for (size_t i = 0; i < count; ++i, ++x)
                    if (x < size_t(width))
                        row[x] = body.Here()[i];
                body.Skip(count);
            } else {
                // The next byte 1 - n times, cut at the row's end.
                uint8_t value = 0;
                if (!body.Byte(value))
                    return false;
                // With 10 stored bytes, x at 8 and n at -4, five copies would reach 13 and are cut
                // at 10.
                const size_t end = x + size_t(1 - n) < stored ? x + size_t(1 - n) : stored;
                for (; x < end; ++x)
                    if (x < size_t(width))
                        row[x] = value;
            }
        }
    }
    return true;
}

} // namespace

bool ReadPbmImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, bytes))
        return false;
    return ReadPbmImage(ImageBytes{bytes.data(), bytes.size(), path}, pixels, palette, width, height);
}

bool ReadPbmImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    // The size test comes first because the comparisons read up to byte 11.
    if (file.size < 12 || std::memcmp(file.data, "FORM", 4) != 0 ||
        std::memcmp(file.data + 8, "PBM ", 4) != 0)
        return false;
    uint32_t formLength = 0;
    ImageByteCursor(file.data, file.size, 4).Be32(formLength);
    if (formLength <= 807)
        return Refuse(file, "the FORM is too short");
    // The size is at least 12 here, so the subtraction can't wrap.
    if (formLength > file.size - 8)
        return Refuse(file, "the FORM is longer than the file");
    // The chunks lie between the form type and the end of the FORM.
    const size_t formEnd = 8 + size_t(formLength);
    // The cursor starts behind the form type and ends with the FORM, so bytes after it are
    // ignored.
    ImageByteCursor in(file.data, formEnd, 12);
    // Cleared up front, so entries that a short or absent CMAP doesn't supply stay black.
    if (palette != nullptr)
        std::memset(palette, 0, 768);

    bool haveHeader = false;
    bool haveBody = false;
    bool packed = false;
    int32_t w = 0, h = 0;
    while (in.Left() >= 8) {
        const uint8_t* tag = in.Here();
        uint32_t length = 0;
        in.Skip(4);
        in.Be32(length);
        if (length > in.Left())
            return Refuse(file, "a chunk is longer than the FORM");
        // The chunk gets its own cursor, bounded by its length; reading it leaves the main cursor
        // at the start of the chunk's data, where the skip at the loop's end expects it.
        const ImageByteCursor chunk(file.data, in.Position() + length, in.Position());
        if (std::memcmp(tag, "BMHD", 4) == 0) {
            if (haveHeader)
                return Refuse(file, "a second BMHD");
            if (length != 20)
                return Refuse(file, "BMHD is not 20 bytes");
            ImageByteCursor fields = chunk;
            uint16_t fieldWidth = 0, fieldHeight = 0;
            fields.Be16(fieldWidth);
            fields.Be16(fieldHeight);
            // Bytes 8 and 10 can be read directly because the length was checked to be 20.
            const uint8_t planes = chunk.Here()[8];
            if (planes != 8)
                return Refuse(file, "only 8 planes are read");
            if (fieldWidth == 0 || fieldHeight == 0)
                return Refuse(file, "the image is empty");
            w = fieldWidth;
            h = fieldHeight;
            packed = chunk.Here()[10] != 0;
            haveHeader = true;
        } else if (std::memcmp(tag, "CMAP", 4) == 0) {
            if (palette != nullptr) {
                const size_t count = length < 768 ? length : 768;
                // Drops two bits to get 6-bit components: 255 becomes 63.
                for (size_t i = 0; i < count; ++i)
                    palette[i] = static_cast<uint8_t>(chunk.Here()[i] >> 2);
            }
        } else if (std::memcmp(tag, "BODY", 4) == 0) {
            if (!haveHeader)
                return Refuse(file, "BODY comes before BMHD");
            if (pixels != nullptr && !ReadBody(chunk, packed, w, h, pixels))
                return Refuse(file, "the body is cut short");
            haveBody = true;
        }
        // Chunks of odd length are followed by a pad byte.
        if (!in.Skip(size_t(length) + (length & 1)))
            break;
    }
    if (!haveHeader)
        return Refuse(file, "no BMHD");
    width = w;
    height = h;
    if (pixels != nullptr && !haveBody)
        return Refuse(file, "no BODY");
    return true;
}
