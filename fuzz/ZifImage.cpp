// Runs arbitrary bytes as a ".zif" paletted image read through the chunk readers' file source, then reads
// its levels and builds a level from it.
#include "game_engine/render/PalettedImage.h"
#include "utils/ChunkReader.h"

#include <cstring>
#include <vector>

namespace {

// Answers every file name with the current input. It only borrows the bytes, so data and size must
// be set before each load.
class FuzzFile final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName, uint32_t& length) override
    {
        length = uint32_t(size);
        // The extra byte keeps the allocation from being empty for an empty input; length still
        // reports size alone.
        auto copy = std::make_unique<uint8_t[]>(size + 1);
        if (size > 0)
            std::memcpy(copy.get(), data, size);
        return copy;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    static FuzzFile file;
    // The static initializer registers the source once per process, and the static file it points
    // to is refilled for each input.
    static const bool installed = (ChunkReader::SetFileSource(&file), true);
    (void)installed;
    file.data = data;
    file.size = size;

    PalettedImage image;
    if (!image.LoadZif("fuzz"))
        return 0;
    const int32_t last = image.GetLastMip();
    const uint8_t* level = image.GetLevel(last);
    volatile uint8_t sink = level[0];
    sink = image.GetPixel(image.GetWidth() - 1, image.GetHeight() - 1);
    (void)sink;
    // Halving rounds down: 5 by 3 gives 2 by 1, two bytes, while a side of 1 gives 0 and skips the
    // build.
    std::vector<uint8_t> rebuilt(size_t(image.GetWidth() >> 1) * size_t(image.GetHeight() >> 1));
    if (!rebuilt.empty())
        image.BuildMipLevel(image.GetWidth() >> 1, image.GetHeight() >> 1, rebuilt.data());
    return 0;
}
