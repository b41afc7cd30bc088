// What the world needs from the program above its library: client option values, the game objects and
// buildings, and the map script.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class MapScript;

class WorldHost {
public:
    virtual ~WorldHost() = default;

    // The detail-flora level option ("vle_detail").
    virtual void SetDetailFloraLevel(int32_t level) = 0;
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
};
