// A world controller over the recording engine, host and weather of WorldLoadFakes.h, with its own texture
// prefetch, for the load and frame tests.
#pragma once

#include "WorldLoadFakes.h"
#include "vlengine/MapQuery.h"
#include "vlengine/TexturePrefetch.h"
#include "vlengine/VorlaneEngine.h"
#include "vlengine/WeatherManager.h"

namespace worldtest {

// Writes the weather calls of the world's frame and load to the log.
class RecordingWeather final : public WeatherManager {
public:
    explicit RecordingWeather(WorldLog& log) : m_log(log) {}
    void UpdateLiquidFog(const Vector3d&, float& fogEnd, float&, float&, uint32_t&, float level) override
    {
        m_log.Note(Format("weather UpdateLiquidFog %g", level));
        fogEnd = liquidFogEnd > 0.0f ? liquidFogEnd : fogEnd;
    }
    void DrawSky(const Vector3d&, float) override { m_log.Note("weather DrawSky"); }
    void DrawPrecipitation(const Vector3d&, float) override { m_log.Note("weather DrawPrecipitation"); }
    void DisableSkyEffects() override { m_log.Note("weather DisableSkyEffects"); }
    void CreateSkyDome(InternedName name) override
    {
        m_log.Note(Format("weather CreateSkyDome %s", name.Text()));
    }
    void SetOutdoorsVisible(bool visible) override
    {
        m_log.Note(Format("weather SetOutdoorsVisible %d", visible ? 1 : 0));
    }
    float liquidFogEnd = 0.0f;

private:
    WorldLog& m_log;
};

class TestWorld final : public VorlaneEngine {
public:
    TestWorld(WorldEngine* engine, WorldHost* host, MapQuery* query) : VorlaneEngine(engine, host, query) {}
    using VorlaneEngine::Update;
};

// The parts a world needs, with the prefetch already done unless a test asks for it.
struct WorldRig {
    explicit WorldRig(bool prefetchDone = true)
    {
        world.weather = &weather;
        world.prefetch = &prefetch;
        if (prefetchDone) {
            int32_t percent = 0;
            while (prefetch.Step(nullptr, nullptr, &percent) != nullptr) {
            }
        }
    }
    ~WorldRig() { query.ReleaseMapTrees(); }
    // Steps until the load ends; the texts returned, each with its percentage.
    std::vector<std::string> StepAll(int limit = 100000)
    {
        std::vector<std::string> texts;
        int32_t percent = -1;
        while (const char* text = world.LoadMapStep(&percent)) {
            texts.push_back(Format("%s|%d", text, percent));
            if (int(texts.size()) >= limit)
                break;
        }
        return texts;
    }

    WorldLog log;
    FakeWorldEngine engine{log};
    FakeWorldHost host{log};
    MapQuery query{&engine};
    RecordingWeather weather{log};
    TexturePrefetch prefetch;
    TestWorld world{&engine, &host, &query};
};

} // namespace worldtest
