// Image files read into memory.
#include "game_engine/render/ImageFile.h"

#include "game_engine/render/ReadImage.h"
#include "utils/LogSink.h"

#include <vector>

// Loads an image in two passes over the same bytes: FindImageReader picks a reader and gives the
// size, then that reader fills the pixels. The size is checked before the allocation, and the
// members take the result only after the second pass succeeds. Pointers from an earlier Load are
// invalid as soon as this starts.
uint8_t* ImageFile::Load(const char* path, int32_t& width, int32_t& height)
{
    m_pixels.reset();
    m_width = m_height = 0;
    width = height = 0;

    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, bytes)) {
        LogWrite(LOG_ERROR, "ImageFile", "Load", "%s: can't be read", path);
        return nullptr;
    }
    const ImageBytes file{bytes.data(), bytes.size(), path};
    int32_t w = 0, h = 0;
    const int reader = FindImageReader(file, m_palette, w, h);
    if (reader < 0) {
        LogWrite(LOG_ERROR, "ImageFile", "Load", "%s: not a readable image", path);
        return nullptr;
    }
    if (w > kMaxSide || h > kMaxSide) {
        LogWrite(LOG_ERROR, "ImageFile", "Load", "%s: %d x %d is larger than %d a side", path, w, h,
                 kMaxSide);
        return nullptr;
    }
    auto pixels = std::make_unique<uint8_t[]>(size_t(w) * size_t(h));
    if (!kImageReaders[reader](file, pixels.get(), m_palette, w, h))
        return nullptr;
    // Scales components to 8 bits: 63 becomes 252, while 64 would wrap to 0.
    for (uint8_t& component : m_palette)
        component = static_cast<uint8_t>(component * 4);
    m_pixels = std::move(pixels);
    m_width = width = w;
    m_height = height = h;
    return m_pixels.get();
}
