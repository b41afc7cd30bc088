// The GIF reader.
#include "game_engine/render/GifImageReader.h"

#include "game_engine/render/GifLzw.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Logs the reason under the reader's name and hands back the result for the caller to return.
bool Refuse(const ImageBytes& file, const char* reason)
{
    return RefuseImage("ReadGifImage", file, reason);
}

} // namespace

bool ReadGifImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, bytes))
        return false;
    return ReadGifImage(ImageBytes{bytes.data(), bytes.size(), path}, pixels, palette, width, height);
}

bool ReadGifImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    // The three version bytes are skipped unread. A file of another format returns false silently,
    // so it isn't logged as a bad GIF.
    if (file.size < 6 || std::memcmp(file.data, "GIF", 3) != 0)
        return false;
    ImageByteCursor in(file.data, file.size, 6);

    uint8_t screen[7];
    for (uint8_t& byte : screen)
        if (!in.Byte(byte))
            return Refuse(file, "the screen descriptor is cut short");
    if ((screen[4] & 0x80) == 0)
        return Refuse(file, "no global palette");
    // The low three bits give the palette size: 0 means 2 entries and 7 means 256.
    const int entries = 2 << (screen[4] & 7);
    if (in.Left() < size_t(entries) * 3)
        return Refuse(file, "the global palette is cut short");
    if (palette != nullptr) {
        std::memset(palette, 0, 768);
        // Dropping two bits turns 8-bit components into 6-bit ones, so 255 becomes 63.
        for (int i = 0; i < entries * 3; ++i)
            palette[i] = static_cast<uint8_t>(in.Here()[i] >> 2);
    }
    in.Skip(size_t(entries) * 3);

    // Extension blocks (comments, graphic controls, applications) before the image: a label and sub-blocks.
    uint8_t separator = 0;
    for (;;) {
        if (!in.Byte(separator))
            return Refuse(file, "no image");
        if (separator != '!')
            break;
        std::vector<uint8_t> skipped;
        // One byte is added to step over the extension's label; the join then moves the position
        // past the sub-blocks, where the cursor resumes.
        size_t position = in.Position() + 1;
        if (!JoinGifSubBlocks(file.data, file.size, position, skipped))
            return Refuse(file, "an extension block is cut short");
        in = ImageByteCursor(file.data, file.size, position);
    }
    if (separator != ',')
        return Refuse(file, "no image descriptor");
    uint16_t w = 0, h = 0;
    uint8_t packed = 0;
    // The four bytes skipped are the image's left and top position.
    if (!in.Skip(4) || !in.Le16(w) || !in.Le16(h) || !in.Byte(packed))
        return Refuse(file, "the image descriptor is cut short");
    if (w == 0 || h == 0)
        return Refuse(file, "the image is empty");
    if (packed & 0x80)
        return Refuse(file, "local palettes are not read");
    if (packed & 0x40)
        return Refuse(file, "interlaced images are not read");
    // The size is set before the null test, so a caller can ask for it first, allocate width x
    // height bytes and call again. It stays set if decoding then fails.
    width = w;
    height = h;
    if (pixels == nullptr)
        return true;

    uint8_t minimumCodeSize = 0;
    if (!in.Byte(minimumCodeSize))
        return Refuse(file, "the image data is missing");
    if (minimumCodeSize < 2 || minimumCodeSize > 9)
        return Refuse(file, "the LZW minimum code size is not 2 to 9");
    std::vector<uint8_t> codes;
    size_t position = in.Position();
    // The result is not tested here: sub-blocks that are cut short may still hold the whole image,
    // so the decoder's status and pixel count decide.
    JoinGifSubBlocks(file.data, file.size, position, codes);

    // Widening before the multiplication matters, as 65535 x 65535 does not fit in an int.
    const size_t count = size_t(w) * h;
    size_t produced = 0;
    auto decoder = std::make_unique<GifLzwDecoder>();
    switch (decoder->Decode(minimumCodeSize, codes.data(), codes.size(), pixels, count, produced)) {
    case GifLzwDecoder::Status::End:
        return true;
    case GifLzwDecoder::Status::NoData:
        // Without an end code the image must at least be whole.
        return produced == count ? true : Refuse(file, "the image data is cut short");
    case GifLzwDecoder::Status::BadCode:
        break;
    }
    return Refuse(file, "a bad LZW code");
}
