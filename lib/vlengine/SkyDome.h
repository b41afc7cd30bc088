// The sky dome: the stack of up to ten mesh and effect layers that a sky resource names, drawn first and
// around the eye.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"
#include "vlengine/SkyLayer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ResourceDatabase;
class WorldEngine;

class SkyDome {
public:
    static constexpr int32_t kMaxLayers = 10;
    static constexpr float kSkyRange = 15000.0f;

    // Builds the layers from the resource of that name in the database: "layer1" .. "layer10", each
    // "mesh <name>" or "effect <name>", up to the first missing number. Without such a resource, a mesh
    // system of the sky's own name makes the one layer. The engine may be null (no layers).
    SkyDome(InternedName skyName, WorldEngine* engine, ResourceDatabase* database);
    // Releases the layers' meshes and effects.
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    void Render(uint32_t skyColour, const Vector3d& eye, float dt);
    void DisableEffects();
    // True when an effect layer has that name.
    bool HasEffectLayer(InternedName name) const;

    const std::vector<std::unique_ptr<SkyLayer>>& GetLayers() const { return m_layers; }
    // The sun's alpha at a time of day in seconds: 255 but from 18:00 to 24:00, where it falls to 128 and
    // rises again.
    static int32_t SunAlpha(float timeOfDay);

private:
    void AddLayer(InternedName name, EngineHandle* mesh, const EffectHandle& effect, int32_t index);

    WorldEngine* m_engine;
    std::vector<std::unique_ptr<SkyLayer>> m_layers;
};
