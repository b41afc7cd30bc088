// Collecting material names.
#include "vlengine/MaterialLister.h"

#include "utils/DebugTrace.h"
#include "vlengine/WorldEngine.h"

// Collects material names by handing itself to the engine as the receiver: List notes the caller's
// vector in m_output, starts the engine's listing, and OnMaterialName appends what arrives to that
// vector.
void MaterialLister::OnMaterialName(const char* name)
{
    if (m_output != nullptr)
        m_output->emplace_back(name);
}

void MaterialLister::List(EngineHandle* handle, std::vector<InternedName>* output)
{
    m_output = output;
    if (handle != nullptr)
        m_engine.GetMaterialList(handle, *this);
    // The caller's vector is only borrowed for the call, so a name arriving later is dropped
    // instead of going through a stale pointer.
    m_output = nullptr;
}

void MaterialLister::ListSequenceMaterials(EngineHandle* sequence, std::vector<InternedName>* output)
{
    List(sequence, output);
}

void MaterialLister::ListMeshMaterials(EngineHandle* meshSystem, std::vector<InternedName>* output)
{
    List(meshSystem, output);
}

size_t MaterialLister::TraceMeshMaterials(InternedName meshName)
{
    std::vector<InternedName> materials;
    ListMeshMaterials(m_engine.LocateMeshSystem(meshName), &materials);
    DebugMessage("%d materials used by mesh system %s are:\n", int(materials.size()), meshName.Text());
    for (size_t i = 0; i < materials.size(); ++i)
        DebugMessage("Material: %d => %s\n", int(i), materials[i].Text());
    return materials.size();
}
