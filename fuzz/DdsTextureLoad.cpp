// Loads fuzz bytes as a texture pack entry on the recording device: the DDS header's format and type, then
// the texture filled level by level, at full size and downsampled, and decoded as for a device without DXT.
#include "game_engine/render/DdsTextureHeader.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureFileLoader.h"
#include "game_engine/render/TextureReuseCache.h"
#include "platform/gfx/RecordingDevice.h"
#include "utils/ChunkCursor.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class SilentSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    static platform::RecordingDevice* device = [] {
        platform::PresentParams tiny;
        tiny.backBufferWidth = tiny.backBufferHeight = 1;
        return new platform::RecordingDevice(tiny);
    }();
    static RenderCore* core = [] {
        auto* made = new RenderCore();
        made->SetDevice(device);
        return made;
    }();
    if (size > 0xFFFFFFFFu)
        return 0;
    LogSink* previous = SetLogSink(&sink);
    std::vector<uint8_t> bytes(data, data + size);
    ChunkCursor cursor;
    cursor.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    uint32_t width = 0, height = 0, levels = 0;
    ParseDdsHeader(cursor, width, height, levels);

    for (uint32_t passFlags : {0u, uint32_t(RenderCore::kNoDxt1 | RenderCore::kNoDxt5)}) {
        core->passFlags = passFlags;
        for (bool downsample : {false, true}) {
            cursor.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            int32_t type = 0, textureWidth = 0, textureHeight = 0;
            platform::Texture* texture = LoadTextureFromPackData(InternedName("fuzz.dds"), cursor, type,
                                                                 textureWidth, textureHeight, downsample);
            ReleaseDeviceTexture(texture, type, true);
        }
    }
    device->ClearCalls();
    SetLogSink(previous);
    return 0;
}
