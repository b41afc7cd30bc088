// The world controller, as the UI controller makes and keeps it.
#pragma once

#include <cstdint>

struct ViewState;

// The world calls its owner while it renders, so that the first-person arms and weapon are drawn into the
// scene.
class WorldRenderOwner {
public:
    virtual ~WorldRenderOwner() = default;
    virtual void OnOwnerEvent(float seconds) = 0;
};

// What the UI controller calls of the world; the world itself implements it.
class VorlaneEngine {
public:
    virtual ~VorlaneEngine() = default;

    // The world's per-frame view step once a map is loaded (camera, clock, engine exceptions logged).
    virtual void ReportEngineExceptions(const ViewState& view, float seconds) = 0;
    // The world's frame; the owner is called while the world renders.
    virtual void Update(const ViewState& view, float seconds, WorldRenderOwner& owner) = 0;
    // One step of the phased map load: the status text with its percentage (0..100), or null when no load is
    // in progress. Every call moves the load on.
    virtual const char* LoadMapStep(int32_t* /*percent*/) { return nullptr; }
};
