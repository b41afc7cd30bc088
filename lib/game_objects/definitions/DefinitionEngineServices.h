// The engine calls that the client definitions make: bone lookups for weapon fire modes, the end of a
// building mount zone's effect and the wheel materials.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "utils/InternedName.h"

#include <cstdint>

class Material;
struct EngineHandle;

// The client's object manager sets the services it wants; without one the definitions reach the engine's
// own (EngineDefinitionServices). Tests set a fake.
class DefinitionEngineServices {
public:
    virtual ~DefinitionEngineServices() = default;

    // The index of the named bone in the mesh sequence; 0 when it has none of that name or the handle is bad.
    virtual int32_t GetBoneIndex(EngineHandle* meshSequence, InternedName bone) = 0;
    // Ends a running effect; one that has already ended is left alone.
    virtual void TerminateEffect(const EffectHandle& effect) = 0;
    // The engine material of that name, made on first use from the "materials" database; null without one.
    virtual Material* FindMaterial(InternedName name) = 0;

    // The services in use.
    static DefinitionEngineServices& Get();
    // Installs services, which outlive their use; null goes back to the engine's.
    static void Set(DefinitionEngineServices* services);
};
