// What the world needs from the program above its library: client option values, the game objects and
// buildings, and the map script.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class MapScript;
class ResourceDatabase;

class WorldHost {
public:
    virtual ~WorldHost() = default;

    // The detail-flora level option ("vle_detail"), which the frame's detail flora draws at.
    virtual void SetDetailFloraLevel(int32_t level) = 0;
    virtual int32_t GetDetailFloraLevel() { return 0; }
    // Toggles the working-set analysis bit of the debug flag word; answers whether it is now on.
    virtual bool ToggleWorkingSetAnalysis() = 0;
    // Whether the triangle-web rebuild bit of the render flag word was set; the bit is cleared.
    virtual bool TakeTriangleWebRebuild() = 0;
    // Sets the lighting state of the building nearest the point (1 normal, 2 hacked, 3 offline, other values
    // derived from the building); nothing when there is no building.
    virtual void SetNearestBuildingLighting(const Vector3d& point, int32_t state) = 0;
    // The map script of a map, read on creation.
    virtual std::unique_ptr<MapScript> CreateMapScript(InternedName mapName) = 0;
    // The height of the continent's terrain grid under (x, y); 0 without a grid or outside it.
    virtual float GetTerrainHeightAt(float /*x*/, float /*y*/) { return 0.0f; }

    // The sound service's 2D samples, for the weather's ambience and thunder. A handle is 0 when the sample
    // could not be loaded (or there is no sound); the calls on handle 0 do nothing.
    virtual platform::QuickHandle Play2D(InternedName /*name*/, int32_t /*loopCount*/) { return 0; }
    virtual void SetVolume2DByHandle(platform::QuickHandle /*handle*/, float /*volume*/, float /*pan*/) {}
    virtual void Stop2D(platform::QuickHandle /*handle*/) {}

    // What the weather reads of the game. The game's current zone (0 before any); the zone table's row count
    // (zones 1 .. count); a zone's overview rectangle (minX, minY, maxX, maxY), all 0 for an unknown zone;
    // a zone's environment class (3 snow, 0 dust storm, others rain).
    virtual int32_t GetCurrentZone() { return 0; }
    virtual int32_t GetZoneCount() { return 0; }
    virtual void GetZoneOverview(int32_t /*zone*/, float out[4]) { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    virtual int32_t GetZoneEnvironment(int32_t /*zone*/) { return 1; }
    // The "Weather" option bits (1 particle effects, 2 cloud effects) and the far distance "max_yon".
    virtual uint32_t GetWeatherOptions() { return 3; }
    virtual float GetMaxYon() { return 1e30f; }
    // The "game_objects" resource database (the sky resources), or null.
    virtual ResourceDatabase* GetObjectDatabase() { return nullptr; }

    // The client options the world's load and frame read: the engine feature bits, the render and debug
    // flag words, the time-of-day factor, the texture prefetch level (0 none .. 4 all, written back when the
    // texture memory limits it) and the full-resolution texture flags.
    virtual bool IsEngineFeatureEnabled(uint32_t /*mask*/) { return false; }
    virtual uint32_t GetRenderFlags() { return 0; }
    virtual uint32_t GetDebugFlags() { return 0; }
    virtual float GetTimeOfDayFactor() { return 1.0f; }
    virtual int32_t GetPrefetchLevel() { return 4; }
    virtual void SetPrefetchLevel(int32_t /*level*/) {}
    virtual uint32_t GetFullResTextureFlags() { return 0; }

    // The sound service's frame and listener (position, angles, ground code).
    virtual void UpdateAudio(float /*seconds*/) {}
    virtual void SetAudioListener(const Vector3d& /*position*/, const int32_t /*angles*/[3],
                                  int32_t /*groundCode*/)
    {
    }
};
