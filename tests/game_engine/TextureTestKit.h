// The engine around the texture factory for tests: memory manager, recording device and renderer, a host
// serving files, packs written by our own writer, and DDS files whose levels carry a tag byte.
#pragma once

#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureReuseCache.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/RecordingDevice.h"

#include "FlatPackBuilders.h"
#include "testkit/DdsBuilder.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace texturekit {

using platform::Format;

// A DDS file of `levels` levels from width x height down; every byte of level i is tag + i.
inline std::string Dds(Format format, uint32_t width, uint32_t height, uint32_t levels, uint8_t tag)
{
    std::vector<uint8_t> file = testkit::DdsHeader(format, width, height, levels);
    const uint32_t unitBytes = platform::IsBlockCompressed(format) ? platform::FormatBlockBytes(format)
                                                                   : platform::FormatBitsPerPixel(format) / 8;
    for (uint32_t level = 0; level < levels; ++level) {
        const std::vector<uint8_t> unit(unitBytes, static_cast<uint8_t>(tag + level));
        testkit::AppendLevel(file, format, platform::MipDimension(width, level),
                             platform::MipDimension(height, level), unit.data());
    }
    return std::string(file.begin(), file.end());
}

// The first and last bytes of a texture level, as tag values; -1 when it can't be locked.
inline int LevelTag(platform::BaseTexture* texture, uint32_t level, bool last = false)
{
    if (!texture || texture->IsCube())
        return -1;
    auto* plain = static_cast<platform::Texture*>(texture);
    platform::SurfaceDesc desc;
    platform::LockedRect rect;
    if (plain->GetLevelDesc(level, desc) != platform::kGfxOk ||
        plain->LockRect(level, rect, 0) != platform::kGfxOk)
        return -1;
    const uint64_t bytes = platform::LevelBytes(desc.format, desc.width, desc.height);
    const int tag = static_cast<const uint8_t*>(rect.bits)[last ? bytes - 1 : 0];
    plain->UnlockRect(level);
    return tag;
}

// Fields in their order of construction; the factory goes first, returning its textures while the device
// still exists.
class TextureTest : public ::testing::Test {
protected:
    static constexpr MyMem::PoolCapacities kPools = {0, 0, 0, 0, 0, 0, 256, 0, 0};

    TextureTest()
    {
        RenderCounters::frame = 0;
        core.SetDevice(&device);
        factory = std::make_unique<TextureFactory>();
    }
    ~TextureTest() override
    {
        factory.reset();
        TextureReuseCache::Get().Clear();
    }

    // The device refuses a format from now on, and the renderer probes it again.
    void Refuse(Format format)
    {
        device.RefuseFormat(format);
        core.SetDevice(&device);
    }

    // Writes a pack through our writer into the test's directory; returns its path.
    std::string Pack(const std::string& name, const flatpacks::NamedBytes& entries, bool withIndex = false)
    {
        const std::string path = dir.File(name);
        flatpacks::WritePack(host, path, entries, withIndex);
        return path;
    }

    size_t CreatedTextures() const { return device.CallsStartingWith("CreateTexture").size(); }

    MyMem memory{1 << 22, kPools};
    platform::RecordingDevice device;
    RenderCore core;
    testkit::RecordingEngineHost host;
    testkit::TempDir dir;
    std::unique_ptr<TextureFactory> factory;
};

} // namespace texturekit
