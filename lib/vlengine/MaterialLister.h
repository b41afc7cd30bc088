// Lists the material names of a mesh system or mesh sequence through the engine's material listing.
#pragma once

#include "game_engine/spatial/GeometryCallback.h"
#include "utils/InternedName.h"

#include <vector>

struct EngineHandle;
class WorldEngine;

class MaterialLister final : public GeometryCallback {
public:
    explicit MaterialLister(WorldEngine& engine) : m_engine(engine) {}

    // Appends each name to the current output.
    void OnMaterialName(const char* name) override;

    void ListSequenceMaterials(EngineHandle* sequence, std::vector<InternedName>* output);
    void ListMeshMaterials(EngineHandle* meshSystem, std::vector<InternedName>* output);
    // Lists one mesh system's materials to the debug trace; answers how many there were.
    size_t TraceMeshMaterials(InternedName meshName);

private:
    void List(EngineHandle* handle, std::vector<InternedName>* output);

    WorldEngine& m_engine;
    std::vector<InternedName>* m_output = nullptr;
};
