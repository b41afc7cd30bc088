// The mesh systems registered by name, each resolved once: found, loaded from its file, or taken from the
// uber mesh file.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>

class MeshSystem;
class UberMeshReader;

// Made once when the engine's resources start. A name that could not be resolved stays registered with no
// system and is not tried again.
class MeshFactory : public EngineSingleton<MeshFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshfactory;

    MeshFactory() = default;
    virtual ~MeshFactory();
    MeshFactory(const MeshFactory&) = delete;
    MeshFactory& operator=(const MeshFactory&) = delete;

    // The registered system of the name, else one loaded now (newlyLoaded set) or, with an uber mesh file
    // not yet loaded, an empty placeholder it fills later; null for "null", for a name that failed, and for a
    // name the loaded uber mesh file did not hold.
    virtual MeshSystem* GetMeshSystem(InternedName name, bool& newlyLoaded);
    // A new empty system built at run time (with an empty portal system when asked); not registered.
    MeshSystem* CreateMeshSystem(InternedName name, bool withPortalSystem);
    // Destroys the registered system of the name and forgets the name; false when it is not registered.
    bool DeleteMeshSystem(InternedName name);
    // Destroys an unregistered system (one CreateMeshSystem made). True.
    bool ReleaseMeshSystem(MeshSystem* system);
    // Destroys every registered system and empties the registry.
    void ReleaseAll();
    // One system record of the uber mesh file: fills a placeholder, refuses a name already resolved, else
    // registers what the record holds (null when it is damaged).
    MeshSystem* AddFromUberMesh(InternedName name, UberMeshReader& cursor);

    const std::map<InternedName, MeshSystem*>& Systems() const { return m_systems; }

    // 1: a system that fails to load is not registered. Nothing in the program sets it.
    uint8_t mode = 0;

private:
    std::map<InternedName, MeshSystem*> m_systems;
};
