// Creating, finding and releasing mesh sequences, and the bases they share.
#include "game_engine/mesh/MeshSequenceFactory.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/anim/MeshSequenceTriangleRaytest.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshFactory.h"

#include <algorithm>
#include <cstdio>

namespace {

// Creating a sequence checks the mesh system first, then finds or makes the base shared under that
// name, then enters the new sequence in the id table. Releasing only moves the pointer to the
// released list, and FlushReleased deletes it from there. Bases stay in their own table until the
// destructor, because sequences are built on them. Installing a factory also switches the precise
// ray test on or off.
MeshSequenceFactory* g_instance = nullptr;

} // namespace

MeshSequenceFactory::~MeshSequenceFactory()
{
    // Listed sequences join those already released, so one flush destroys both before the bases
    // they were built on are deleted.
    for (const auto& [id, sequence] : m_sequences)
        m_released.push_back(sequence);
    m_sequences.clear();
    FlushReleased();
    MyMem* memory = MyMem::Get();
    for (const auto& [name, base] : m_bases)
        if (memory)
            memory->Delete(base);
    m_bases.clear();
}

MeshSequenceBase* MeshSequenceFactory::GetBase(InternedName meshSystemName)
{
    const auto found = m_bases.find(meshSystemName);
    if (found != m_bases.end())
        return found->second;
    MyMem* memory = MyMem::Get();
    MeshSequenceBase* base = memory ? memory->New<MeshSequenceBase>(meshSystemName) : nullptr;
    if (!base)
        return nullptr;
    // An invalid base is deleted without being stored, so a later call for the same name tries
    // again.
    if (!base->IsValid()) {
        memory->Delete(base);
        return nullptr;
    }
    m_bases[meshSystemName] = base;
    return base;
}

MeshSequence* MeshSequenceFactory::CreateMeshSequence(int32_t uniqueId, InternedName meshSystemName)
{
    MeshFactory* meshes = MeshFactory::Get();
    bool newlyLoaded = false;
    if (!meshes || !meshes->GetMeshSystem(meshSystemName, newlyLoaded))
        return nullptr;
    MeshSequenceBase* base = GetBase(meshSystemName);
    if (!base)
        return nullptr;
    // The counter starts at 0 and is lowered before use, giving -1, then -2. A number is used up
    // even when creation then fails.
    if (uniqueId == 0)
        uniqueId = --m_automaticIds;
    if (m_sequences.count(uniqueId))
        return nullptr;
    MyMem* memory = MyMem::Get();
    MeshSequence* sequence = memory ? memory->New<MeshSequence>(uniqueId, base) : nullptr;
    if (!sequence)
        return nullptr;
    m_sequences[uniqueId] = sequence;
    // The second result is not checked: a sequence with neither package is still returned.
    if (!sequence->SetSwapPackage(InternedName("default"), nullptr))
        sequence->SetSwapPackage(InternedName("swap00"), nullptr);
    return sequence;
}

void MeshSequenceFactory::ReleaseMeshSequence(MeshSequence* sequence)
{
    if (!sequence)
        return;
    // Id and pointer must both match. A second release before the flush finds no entry, so the
    // sequence is queued, and deleted, once.
    const auto found = m_sequences.find(sequence->GetUniqueId());
    if (found == m_sequences.end() || found->second != sequence)
        return;
    m_sequences.erase(found);
    m_released.push_back(sequence);
}

void MeshSequenceFactory::FlushReleased()
{
    // A destructor may release further sequences (none does today); they wait for the next flush.
    std::vector<MeshSequence*> releasing;
    // Swapping empties the member list first, so a release during the loop cannot invalidate the
    // iteration.
    releasing.swap(m_released);
    for (MeshSequence* sequence : releasing)
        Destroy(sequence);
}

void MeshSequenceFactory::Destroy(MeshSequence* sequence)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(sequence);
}

MeshSequence* MeshSequenceFactory::FindMeshSequence(int32_t uniqueId) const
{
    const auto found = m_sequences.find(uniqueId);
    return found != m_sequences.end() ? found->second : nullptr;
}

void MeshSequenceFactory::PrintIds() const
{
    for (const auto& [id, sequence] : m_sequences)
        std::printf("%d\n", id);
}

MeshSequenceFactory* MeshSequenceFactory::Get()
{
    return g_instance;
}

// The sphere-pack ray queries test bound sequences precisely while there are sequences.
MeshSequenceFactory* MeshSequenceFactory::Install(MeshSequenceFactory* instance)
{
    MeshSequenceFactory* previous = g_instance;
    g_instance = instance;
    // Removing the factory uninstalls the precise test only if it is still the current one; a test
    // installed by other code stays.
    MeshSequenceRaytest* precise = &MeshSequenceTriangleRaytest::Instance();
    if (instance)
        MeshSequenceRaytest::Install(precise);
    else if (MeshSequenceRaytest::Get() == precise)
        MeshSequenceRaytest::Install(nullptr);
    return previous;
}

MeshSequenceFactory* MeshSequenceFactory::Create()
{
    MyMem* memory = MyMem::Get();
    MeshSequenceFactory* instance = memory ? memory->New<MeshSequenceFactory>() : nullptr;
    if (instance)
        Install(instance);
    return instance;
}
