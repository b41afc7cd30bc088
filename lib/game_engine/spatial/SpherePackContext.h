// The record in which a sphere pack is described to the game and to listeners.
#pragma once

#include <cstdint>

struct EngineHandle;
class MeshSequence;

// Filled by SpherePack::GetContext; also the payload of the sphere-pack system's messages.
struct SpherePackContext {
    EngineHandle* handle = nullptr;       // the sphere pack's handle
    MeshSequence* meshSequence = nullptr; // the bound mesh sequence, through which its placement is read
    int32_t guid = 0;
    uint32_t listenerMask = 0;      // of its listener; 0 without listener
    uint32_t listenerTypeFlags = 0; // of its listener; 0 without listener
    void* userData = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    int32_t searchStamp = 0;    // not filled here: range searches mark their results with it
    int32_t visibilityKind = 0; // 1, 2 or 3: filled only in the results of the visibility scan
};
