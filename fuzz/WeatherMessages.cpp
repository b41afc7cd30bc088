// Arbitrary bytes as weather messages (150) from the world server, unpacked and taken as the world client
// takes them: the weather manager spreads the storms over the continent's zones, then the overhead map's
// weather overlay gets the clouds' places and drift and the storms, and draws. Input: a list of records
// {one length byte, that many bytes of a message body}; every record's message is taken, then the overlay
// draws once.
#include "messages/MessageTypes.h"
#include "messages/WorldStateMessages.h"
#include "ui/core/UICanvas.h"
#include "utils/BitStream.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlengine/MapScript.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/WorldHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Three zones with their overview squares, the third without one.
class FuzzWorld final : public WorldHost {
public:
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }
    int32_t GetCurrentZone() override { return 1; }
    int32_t GetZoneCount() override { return 3; }
    void GetZoneOverview(int32_t zone, float out[4]) override
    {
        const float size = zone == 3 ? 0.0f : 8192.0f * static_cast<float>(zone);
        out[0] = out[1] = 0.0f;
        out[2] = out[3] = size;
    }
};

// The overlay over the fuzzed manager's storms, with no map window and no engine.
class FuzzOverlay final : public WeatherOverlay {
public:
    explicit FuzzOverlay(WeatherManager& weather) : m_weather(weather) {}

protected:
    HUDOverheadMap* GetMapWindow() override { return nullptr; }
    const std::vector<ZoneStorm>* GetZoneStorms(int32_t zone) override { return &m_weather.GetZoneStorms(zone); }
    EngineHandle* LocateMaterial(const char*) override { return nullptr; }

private:
    WeatherManager& m_weather;
};

class AcceptingCanvas final : public UICanvas {
public:
    AcceptingCanvas() : UICanvas({1024, 768}) {}
    UIBaseObject* NewInstance() const override { return nullptr; }
};

// The world client's own steps for one message, storms scaled from bytes as it scales them.
void Take(WeatherManager& weather, FuzzOverlay& overlay, WeatherMessage& message)
{
    constexpr float kByteFraction = 1.0f / 256.0f;
    weather.OnWeatherMessage(message);
    overlay.ClearStorms();
    for (const WeatherCloud& cloud : message.GetClouds()) {
        overlay.SetCloudLocation(cloud.locationX, cloud.locationY);
        overlay.SetCloudVelocity(cloud.velocityX, cloud.velocityY);
    }
    for (const WeatherStorm& storm : message.GetStorms())
        overlay.AddStorm(storm.locationX, storm.locationY, storm.intensity * kByteFraction,
                         storm.radius * kByteFraction, 0);
    overlay.RefreshMapStorms();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorld world;
    WeatherManager weather(nullptr, &world);
    FuzzOverlay overlay(weather);
    overlay.SetSize({1024, 768});
    overlay.SetZone(1);
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> bytes{static_cast<uint8_t>(PPT_WEATHER)};
        bytes.insert(bytes.end(), data + at, data + at + take);
        at += take;
        WeatherMessage message;
        try {
            if (!message.UnpackFrom(bytes.data(), bytes.size()))
                continue;
        } catch (const BitStream::EBufferUnderflow&) {
            continue;
        }
        Take(weather, overlay, message);
    }
    AcceptingCanvas canvas;
    overlay.Render(canvas);
    return 0;
}
