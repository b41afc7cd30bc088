// The TGA reader.
#include "game_engine/render/TgaImageReader.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kFooterBytes = 26;
// Seventeen characters and the closing zero make the 18 bytes that end the footer.
constexpr char kSignature[18] = "TRUEVISION-XFILE.";

bool Refuse(const ImageBytes& file, const char* reason)
{
    return RefuseImage("ReadTgaImage", file, reason);
}

// Joins the bytes one by one, so neither the host's byte order nor the alignment of p matters:
// 0x00 0x02 gives 512.
int32_t Le16At(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

} // namespace

bool ReadTgaImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, bytes))
        return false;
    return ReadTgaImage(ImageBytes{bytes.data(), bytes.size(), path}, pixels, palette, width, height);
}

bool ReadTgaImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    // The size is tested first, because the signature's place is counted back from the end of the
    // file. A missing footer is answered without a log line, unlike the refusals below.
    if (file.size < kHeaderBytes + kFooterBytes ||
        std::memcmp(file.data + file.size - kFooterBytes + 8, kSignature, sizeof(kSignature)) != 0)
        return false;
    const uint8_t* header = file.data;
    const int colourMapType = header[1];
    const int imageType = header[2];
    const int32_t mapLength = Le16At(header + 5);
    const int entryBits = header[7];
    const int32_t w = Le16At(header + 12);
    const int32_t h = Le16At(header + 14);
    const int pixelBits = header[16];
    const bool topDown = (header[17] & 0x20) != 0;
    if (w == 0 || h == 0)
        return Refuse(file, "the image is empty");

    // The identifier, the colour map and the pixels lie before the footer.
    ImageByteCursor in(file.data, file.size - kFooterBytes, kHeaderBytes);
    if (!in.Skip(header[0]))
        return Refuse(file, "the identifier is cut short");
    // Taken before the skip, so it points at the first map entry. The map is skipped even when no
    // palette is wanted, because the pixels follow it.
    const uint8_t* map = in.Here();
    if (colourMapType == 1) {
        if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
            return Refuse(file, "colour-map entries of 15, 16, 24 or 32 bits are read");
        // Entries take whole bytes: 15 bits need (15 + 7) / 8 = 2.
        if (!in.Skip(size_t(mapLength) * size_t((entryBits + 7) / 8)))
            return Refuse(file, "the colour map is cut short");
    }
    if (palette != nullptr) {
        if (colourMapType != 1)
            return Refuse(file, "no colour map");
        // Entries past the end of a short map stay black.
        std::memset(palette, 0, 768);
        const int32_t entries = mapLength < 256 ? mapLength : 256;
        for (int32_t i = 0; i < entries; ++i) {
            uint8_t* rgb = palette + i * 3;
            if (entryBits <= 16) {
                const int32_t value = Le16At(map + i * 2);
                // A 5-bit part is doubled to reach the 6-bit range, 31 becoming 62; the 8-bit
                // parts below are quartered, 255 becoming 63.
                rgb[0] = static_cast<uint8_t>(((value >> 10) & 31) << 1);
                rgb[1] = static_cast<uint8_t>(((value >> 5) & 31) << 1);
                rgb[2] = static_cast<uint8_t>((value & 31) << 1);
            } else {
                const uint8_t* bgr = map + i * (entryBits / 8);
                rgb[0] = static_cast<uint8_t>(bgr[2] >> 2);
                rgb[1] = static_cast<uint8_t>(bgr[1] >> 2);
                rgb[2] = static_cast<uint8_t>(bgr[0] >> 2);
            }
        }
    }
    // Set before the pixel checks, so a call that then fails on the pixels has already filled in
    // the size and any palette.
    width = w;
    height = h;
    if (pixels == nullptr)
        return true;

    if ((imageType != 1 && imageType != 9) || pixelBits != 8)
        return Refuse(file, "only 8-bit colour-mapped images are read");
    for (int32_t i = 0; i < h; ++i) {
        // Without the top-down flag the first row read is the bottom one: with h = 4, i = 0 goes
        // to row 3. The caller's buffer must hold w x h bytes.
        uint8_t* row = pixels + size_t(topDown ? i : h - 1 - i) * size_t(w);
        if (imageType == 1) {
            if (in.Left() < size_t(w))
                return Refuse(file, "the pixels are cut short");
            std::memcpy(row, in.Here(), size_t(w));
            in.Skip(size_t(w));
            continue;
        }
        int32_t x = 0;
        while (x < w) {
            uint8_t packet = 0;
            if (!in.Byte(packet))
                return Refuse(file, "the pixels are cut short");
            // The low seven bits hold the length less one and the top bit marks a run: 0x83
            // repeats the next byte 4 times, 0x03 precedes 4 plain bytes. The length is at least
            // 1, so x moves on with each packet.
            const int32_t count = (packet & 0x7F) + 1;
            // Packets that pass the end of the row are cut there.
            const int32_t kept = count < w - x ? count : w - x;
            if (packet & 0x80) {
                uint8_t value = 0;
                if (!in.Byte(value))
                    return Refuse(file, "the pixels are cut short");
                std::memset(row + x, value, size_t(kept));
            } else {
                if (in.Left() < size_t(count))
                    return Refuse(file, "the pixels are cut short");
                std::memcpy(row + x, in.Here(), size_t(kept));
                // The whole packet is skipped, not just the kept part, so the next read starts on
                // a packet byte: with w = 10, x = 8 and 5 bytes, 2 are kept and 5 skipped.
                in.Skip(size_t(count));
            }
            x += kept;
        }
    }
    return true;
}
