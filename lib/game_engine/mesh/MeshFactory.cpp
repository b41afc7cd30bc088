// The mesh factory: resolving names once, the uber mesh file's records, and releasing systems.
#include "game_engine/mesh/MeshFactory.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMesh.h"

#include <cstring>

namespace {

// Takes null because the registry keeps null entries for names that failed, and ReleaseAll and
// DeleteMeshSystem pass their entries here unchecked.
void Destroy(MeshSystem* system)
{
    if (system)
        if (MyMem* memory = MyMem::Get())
            memory->Return(system);
}

} // namespace

MeshFactory::~MeshFactory()
{
    ReleaseAll();
}

MeshSystem* MeshFactory::GetMeshSystem(InternedName name, bool& newlyLoaded)
{
    newlyLoaded = false;
    if (std::strcmp(name.Text(), "null") == 0)
        return nullptr;
    const auto found = m_systems.find(name);
    // A registered name never gets past this line: an entry that is null or not valid answers null
    // without another attempt to load.
    if (found != m_systems.end())
        return found->second && found->second->IsValid() ? found->second : nullptr;
    MyMem* memory = MyMem::Get();
    if (!memory)
        return nullptr;
    if (const UberMesh* uber = UberMesh::GetGlobal()) {
        if (uber->IsLoaded()) {
            // The null entry makes the lookup above answer later requests, and AddFromUberMesh
            // then treats the name as already defined.
            m_systems[name] = nullptr;
            return nullptr;
        }
        MeshSystem* placeholder = memory->Take<MeshSystem>(name, MeshSystem::kPlaceholder);
        m_systems[name] = placeholder;
        return placeholder;
    }
    MeshSystem* system = memory->Take<MeshSystem>(name, MeshSystem::kLoaded);
    if (!system)
        return nullptr;
    newlyLoaded = true;
    // With mode 1 nothing is registered, so the next request for this name tries the load again.
    // newlyLoaded stays true even though null is returned.
    if (!system->IsValid() && mode == 1) {
        Destroy(system);
        return nullptr;
    }
    m_systems[name] = system;
    // A failed system stays registered, empty, and answers null from now on.
    return system->IsValid() ? system : nullptr;
}

MeshSystem* MeshFactory::CreateMeshSystem(InternedName name, bool withPortalSystem)
{
    MyMem* memory = MyMem::Get();
    MeshSystem* system = memory ? memory->Take<MeshSystem>(name, MeshSystem::kBuilt) : nullptr;
    if (system && withPortalSystem)
        system->CreatePortalSystem();
    return system;
}

bool MeshFactory::DeleteMeshSystem(InternedName name)
{
    const auto found = m_systems.find(name);
    if (found == m_systems.end())
        return false;
    // The system goes first, because erasing the entry invalidates the iterator that leads to it.
    Destroy(found->second);
    m_systems.erase(found);
    return true;
}

bool MeshFactory::ReleaseMeshSystem(MeshSystem* system)
{
    // The registry is not searched. A registered system must go through DeleteMeshSystem instead,
    // or its entry would keep pointing at a destroyed object.
    Destroy(system);
    return true;
}

void MeshFactory::ReleaseAll()
{
    for (auto& [name, system] : m_systems)
        Destroy(system);
    // Emptying the map lets the destructor run this again after an explicit call without returning
    // a system twice.
    m_systems.clear();
}

MeshSystem* MeshFactory::AddFromUberMesh(InternedName name, UberMeshReader& cursor)
{
    const auto found = m_systems.find(name);
    if (found != m_systems.end()) {
        MeshSystem* system = found->second;
        if (system && system->kind == MeshSystem::kPlaceholder) {
            // The placeholder is filled in place, so pointers that GetMeshSystem handed out
            // earlier now lead to the loaded system.
            if (system->LoadFromUber(cursor)) {
                system->flags |= MeshSystem::kValid;
                return system;
            }
            system->flags &= ~uint32_t(MeshSystem::kValid);
            return nullptr;
        }
        EngineLogPrintf(
            GetEngineLog(),
            "WARNING!! MeshSystem located in UberMesh is *ALREADY* defined by the MeshFactory!!??\n");
        return nullptr;
    }
    MyMem* memory = MyMem::Get();
    MeshSystem* system =
        memory ? memory->Take<MeshSystem>(name, MeshSystem::kFromUber, nullptr, &cursor) : nullptr;
    if (system && !system->IsValid()) {
        Destroy(system);
        system = nullptr;
    }
    // A damaged record is registered as null too, which settles the name for GetMeshSystem.
    m_systems[name] = system;
    return system;
}
