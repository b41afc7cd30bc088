// The per-placement state of a mesh system with a portal system: one mesh state per placed item and per
// region, and the interior lighting its rooms are drawn with, blended over time between named lights.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/Light.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <functional>

class LeafNode;
class LodCurve;
class MeshState;
class PortalSystem;

// Made by a leaf whose mesh system has a portal system with items or regions; the states live as long as the
// block. Broadcasts call the same operation with scope 9 on every region state, then every item state, whose
// item lies in the given portal space (kAllSpaces: every state) and are true when any call was.
class PortalSystemState {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalsystemstate;
    static constexpr int32_t kAllSpaces = -1;

    enum Flags : uint32_t { kBlending = 0x2 };

    // An empty block without states.
    PortalSystemState();
    // Item states for the portal system's items and regions + 1 region states, each initialised by the
    // portal system for the leaf.
    PortalSystemState(PortalSystem* system, LeafNode* leafNode);
    // Destroys both state arrays.
    ~PortalSystemState();
    PortalSystemState(const PortalSystemState&) = delete;
    PortalSystemState& operator=(const PortalSystemState&) = delete;

    // Replaces the arrays by new ones of the given lengths (not initialised). False without a memory manager.
    bool AllocateStates(int32_t items, int32_t regions);
    // The state of an item index or region index; null, with a log line, outside the array.
    MeshState* GetItemState(int32_t index) const;
    MeshState* GetRegionState(int32_t index) const;
    // Every item state's handle in order.
    void VisitItemStates(const std::function<void(EngineHandle*)>& visitor);

    bool FadeInKey(InternedName key, float value, int32_t space);
    bool FadeOutKey(InternedName key, float value, int32_t space);
    bool ToggleKey(InternedName key, float value, int32_t space);
    bool SetEmitterTimeScale(InternedName key, float value, int32_t space);
    bool AddSurfaceEffect(InternedName key, const char* name, int32_t space);
    bool RemoveSurfaceEffect(const char* name, int32_t space);
    bool TriggerAnimation(InternedName animation, int32_t space);
    bool StopAnimation(InternedName animation, int32_t space);

    // Starts a blend from the light in use to the named one (else "global_interior") over the duration;
    // true when a blend runs.
    bool SetInteriorLighting(InternedName lightName, float duration);
    // Chooses this frame's light (the blend's, its end, or the one held) and points the mesh renderer's
    // lighting slot at it; false, changing nothing, without a light.
    bool UpdateLighting();

    uint32_t flags = 0;
    InternedName name{"null"};
    PortalSystem* portalSystem = nullptr;
    Light* currentLight = nullptr;
    MeshState* itemStates = nullptr;
    MeshState* regionStates = nullptr;
    int32_t regionStateCount = 0;
    int32_t itemStateCount = 0;
    LeafNode* leaf = nullptr;
    Light blendedLight{InternedName("null")};
    Light* targetLight = nullptr;
    Light* previousLight = nullptr;
    float blendStart = 0.0f;
    float blendDuration = 0.0f;
    // The portal system's level-of-detail cache.
    float lodScale = 1.0f;
    int32_t lodLevel = 0;
    int32_t lodViewStamp = -1;
    LodCurve* lodCurve = nullptr;

private:
    // Calls the operation on every state of the space (or all), regions first; true when any call was.
    bool Broadcast(int32_t space, const std::function<bool(MeshState&)>& call);
    void ReleaseStates();
};
