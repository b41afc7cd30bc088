// A mesh system: the meshes, skeletons and portals loaded from one mesh file.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the mesh subsystem lands: the defaults of the pool's storage and the embedded handle.
class MeshSystem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsystem;

    MeshSystem() : handle{this, EHT_MESH_SYSTEM} {}
    MeshSystem(const MeshSystem&) = delete;
    MeshSystem& operator=(const MeshSystem&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    EngineHandle handle;
    const char* name = "null";
    int32_t meshCount = 0;
};
