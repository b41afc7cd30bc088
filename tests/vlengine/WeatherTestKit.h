// Stand-ins for the weather's tests: an engine that hands out a device and the lighting override, texture
// files served to the chunk reader from memory, and a one-colour DDS texture.
#pragma once

#include "game_engine/render/LightModifier.h"
#include "testkit/DdsBuilder.h"
#include "utils/ChunkReader.h"
#include "vlengine/WorldEngine.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace weathertest {

class WeatherEngine final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override
    {
        return false;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    platform::Device* GetDevice() override { return device; }
    LightModifier* GetLightingOverride() override
    {
        ++overrideRequests;
        return &lighting;
    }

    platform::Device* device = nullptr;
    LightModifier lighting;
    int overrideRequests = 0;
};

// A 4 x 4 A8R8G8B8 texture of one colour (0xAARRGGBB).
inline std::vector<uint8_t> SolidDds(uint32_t argb)
{
    std::vector<uint8_t> file = testkit::DdsHeader(platform::Format::A8R8G8B8, 4, 4, 1);
    uint8_t pixel[4];
    std::memcpy(pixel, &argb, 4);
    testkit::AppendLevel(file, platform::Format::A8R8G8B8, 4, 4, pixel);
    return file;
}

// Installed as the chunk readers' source while it lives; counts the reads of each name.
class TextureFiles final : public ChunkFileSource {
public:
    TextureFiles() { m_previous = ChunkReader::SetFileSource(this); }
    ~TextureFiles() override { ChunkReader::SetFileSource(m_previous); }
    TextureFiles(const TextureFiles&) = delete;
    TextureFiles& operator=(const TextureFiles&) = delete;

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        ++reads[name.Text()];
        const auto found = files.find(name.Text());
        if (found == files.end())
            return nullptr;
        length = static_cast<uint32_t>(found->second.size());
        auto data = std::make_unique<uint8_t[]>(found->second.size());
        std::memcpy(data.get(), found->second.data(), found->second.size());
        return data;
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, int> reads;

private:
    ChunkFileSource* m_previous = nullptr;
};

} // namespace weathertest
